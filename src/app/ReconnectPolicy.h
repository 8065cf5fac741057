#pragma once
// When to try a dropped network connection again: a bounded number of
// attempts, each after a wait twice as long as the one before (2, 4, 8 s by
// default). The policy only keeps the count and the due time by the clock it
// is given; whoever holds it waits and reconnects, so it is tested without
// waiting.
#include <chrono>
#include <functional>
#include <optional>

namespace Quorvel1 {

class TReconnectPolicy {
public:
    using Clock = std::chrono::steady_clock;
    using NowFunction = std::function<Clock::time_point()>;
    static constexpr int DefaultAttempts = 3;
    static constexpr std::chrono::milliseconds DefaultFirstWait{2000};

    explicit TReconnectPolicy(NowFunction now = Clock::now, int attempts = DefaultAttempts,
                              std::chrono::milliseconds firstWait = DefaultFirstWait);

    // The connection has dropped (or an attempt failed): the next attempt is
    // due after the next wait. False once the attempts are used up.
    bool Dropped();
    // The connection is up again: a later drop starts from the first wait.
    void Connected() { attempt_ = 0; due_.reset(); }

    // 1.. for the attempt that is due or waited for; 0 when none is.
    int Attempt() const { return due_ ? attempt_ : 0; }
    std::optional<Clock::time_point> DueAt() const { return due_; }
    bool Due() const { return due_ && now_() >= *due_; }
    // The time left until the attempt is due (zero when it is).
    std::chrono::milliseconds Left() const;
    // The wait before attempt `n` (1-based).
    std::chrono::milliseconds WaitBefore(int n) const;

private:
    NowFunction now_;
    int attempts_;
    std::chrono::milliseconds firstWait_;
    int attempt_ = 0;
    std::optional<Clock::time_point> due_;
};

} // namespace Quorvel1
