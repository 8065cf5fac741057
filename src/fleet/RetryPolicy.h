#pragma once
// Delivery is tried again after 1, 2 and 4 s within a run, then left for the
// next run: the time is the policy's clock, so the rule is tested without
// sleeping.
#include <chrono>
#include <functional>
#include <vector>

namespace Quorvel1 {

class TFleetClock {
public:
    virtual ~TFleetClock() = default;
    virtual void Sleep(std::chrono::milliseconds pause) = 0;
};

// The real clock: the thread sleeps.
class TSystemFleetClock final : public TFleetClock {
public:
    void Sleep(std::chrono::milliseconds pause) override;
};

class TRetryPolicy {
public:
    explicit TRetryPolicy(std::vector<std::chrono::milliseconds> pauses = {std::chrono::seconds(1), std::chrono::seconds(2),
                                                                          std::chrono::seconds(4)})
        : pauses_(std::move(pauses))
    {
    }

    // Tries `attempt` until it returns true, pausing between tries on
    // `clock`; false when the last try failed too.
    bool Run(TFleetClock& clock, const std::function<bool()>& attempt) const;
    int Attempts() const { return int(pauses_.size()) + 1; }

private:
    std::vector<std::chrono::milliseconds> pauses_;
};

} // namespace Quorvel1
