/*
 * Dropped counts attempts and sets the due time from the injected clock; WaitBefore doubles the
 * first wait per attempt; Left and Due measure against the same clock.
 */
#include "app/ReconnectPolicy.h"

#include <algorithm>

namespace Quorvel1 {

TReconnectPolicy::TReconnectPolicy(NowFunction now, int attempts, std::chrono::milliseconds firstWait)
    : now_(std::move(now)), attempts_(attempts), firstWait_(firstWait)
{
}

bool TReconnectPolicy::Dropped()
{
    if (attempt_ >= attempts_) {
        // With attempts used up, the due time is cleared, so Attempt returns 0 and Due is false.
        due_.reset();
        return false;
    }
    ++attempt_;
    due_ = now_() + WaitBefore(attempt_);
    return true;
}

std::chrono::milliseconds TReconnectPolicy::WaitBefore(int n) const
{
    // Doubling stops short of overflow; no policy here waits that long.
    return firstWait_ * (1LL << std::clamp(n - 1, 0, 20));
}

std::chrono::milliseconds TReconnectPolicy::Left() const
{
    if (!due_)
        return std::chrono::milliseconds(0);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*due_ - now_());
    return std::max(left, std::chrono::milliseconds(0));
}

} // namespace Quorvel1
