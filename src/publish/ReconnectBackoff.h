#pragma once
// When the publisher tries its broker again: 1 s after the first failure,
// doubling with each failure after it up to 60 s, and at once again after a
// connection that worked. Time comes from the clock it is given, so the
// policy is followed in tests without waiting.
#include <chrono>
#include <functional>

namespace Quorvel1 {

class TReconnectBackoff {
public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Now = std::function<TimePoint()>;

    static constexpr std::chrono::milliseconds FirstDelay{1000};
    static constexpr std::chrono::milliseconds LongestDelay{60000};

    explicit TReconnectBackoff(Now now = &Clock::now) : now_(std::move(now)) {}

    // An attempt failed, or a connection was lost: the next attempt waits.
    void Failed();
    // A connection was made: the next failure waits the first delay again.
    void Connected();

    // Whether an attempt may be made now.
    bool Due() const;
    // How long until the next attempt may be made; zero when due.
    std::chrono::milliseconds Remaining() const;
    // The delay the last failure set; zero before any.
    std::chrono::milliseconds CurrentDelay() const { return current_; }

private:
    Now now_;
    std::chrono::milliseconds current_{0};
    TimePoint next_{};
};

} // namespace Quorvel1
