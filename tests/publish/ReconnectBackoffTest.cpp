// The reconnection policy followed on a clock that moves only when told.
#include "publish/ReconnectBackoff.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quorvel1;
using namespace std::chrono_literals;

namespace {

class ReconnectBackoffTest : public ::testing::Test {
protected:
    TReconnectBackoff::TimePoint now{std::chrono::hours(1)};
    // The backoff reads time only through this lambda, so in these tests time passes only when now
    // is moved.
    TReconnectBackoff backoff{[this] { return now; }};
};

TEST_F(ReconnectBackoffTest, DueAtOnceBeforeAnyFailure)
{
    EXPECT_TRUE(backoff.Due());
    EXPECT_EQ(backoff.Remaining(), 0ms);
}

TEST_F(ReconnectBackoffTest, DelaysDoubleFromOneSecondUpToAMinute)
{
    std::vector<std::chrono::milliseconds> delays;
    // Each failure doubles the delay from 1 s: after 32 s the next would be 64 s, capped at 60 s,
    // where it stays.
    for (int i = 0; i < 9; ++i) {
        backoff.Failed();
        delays.push_back(backoff.CurrentDelay());
    }
    EXPECT_EQ(delays, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 16s, 32s, 60s, 60s, 60s}));
}

TEST_F(ReconnectBackoffTest, NotDueUntilTheDelayHasPassed)
{
    backoff.Failed();
    // Remaining counts from the last failure: 2 s after the second one.
    backoff.Failed(); // 2 s from now
    EXPECT_FALSE(backoff.Due());
    EXPECT_EQ(backoff.Remaining(), 2000ms);
    // Still 1 ms short. It becomes due exactly when the whole delay has passed.
    now += 1999ms;
    EXPECT_FALSE(backoff.Due());
    EXPECT_EQ(backoff.Remaining(), 1ms);
    now += 1ms;
    EXPECT_TRUE(backoff.Due());
    EXPECT_EQ(backoff.Remaining(), 0ms);
}

TEST_F(ReconnectBackoffTest, AConnectionStartsTheDelaysAgain)
{
    for (int i = 0; i < 5; ++i)
        backoff.Failed();
    // A connection makes a new attempt due at once, and the next failure starts again at 1 s.
    backoff.Connected();
    EXPECT_TRUE(backoff.Due());
    backoff.Failed();
    EXPECT_EQ(backoff.CurrentDelay(), 1s);
    EXPECT_EQ(backoff.Remaining(), 1s);
}

} // namespace
