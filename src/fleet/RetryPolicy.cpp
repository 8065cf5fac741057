/*
 * Runs `attempt` once, then once more after each pause in turn, so the default pauses of 1, 2 and
 * 4 s allow four tries.
 */
#include "fleet/RetryPolicy.h"

#include <thread>

namespace Quorvel1 {

void TSystemFleetClock::Sleep(std::chrono::milliseconds pause)
{
    std::this_thread::sleep_for(pause);
}

bool TRetryPolicy::Run(TFleetClock& clock, const std::function<bool()>& attempt) const
{
    for (std::size_t i = 0;; ++i) {
        if (attempt())
            return true;
        // Once every pause has been used, the failed try just made is the last one.
        if (i >= pauses_.size())
            return false;
        clock.Sleep(pauses_[i]);
    }
}

} // namespace Quorvel1
