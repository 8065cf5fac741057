/*
 * Holds the delay the last failure set and the time before which no attempt is due; Connected
 * resets both, so the next attempt is due at once.
 */
#include "publish/ReconnectBackoff.h"

#include <algorithm>

namespace Quorvel1 {

void TReconnectBackoff::Failed()
{
    // Doubles from 1 s: 1, 2, 4, 8, 16, 32, then 60 rather than 64.
    current_ = current_.count() == 0 ? FirstDelay : std::min(current_ * 2, LongestDelay);
    next_ = now_() + current_;
}

void TReconnectBackoff::Connected()
{
    current_ = std::chrono::milliseconds(0);
    next_ = TimePoint{};
}

bool TReconnectBackoff::Due() const
{
    return now_() >= next_;
}

std::chrono::milliseconds TReconnectBackoff::Remaining() const
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_ - now_());
    return std::max(left, std::chrono::milliseconds(0));
}

} // namespace Quorvel1
