// The backoff of reconnecting after a drop, on a clock the test moves.
#include "app/ReconnectPolicy.h"

#include <gtest/gtest.h>

using Quorvel1::TReconnectPolicy;
using namespace std::chrono_literals;

namespace {

// The policy reads the time through the lambda, so a test moves its clock by changing now_, which
// starts at the clock's zero point.
class ReconnectPolicyTest : public testing::Test {
protected:
    TReconnectPolicy::Clock::time_point now_{};
    TReconnectPolicy policy_{[this] { return now_; }};
};

TEST_F(ReconnectPolicyTest, ThreeAttemptsAfterTwoFourAndEightSecondsThenNoMore)
{
    const struct {
        int Attempt;
        std::chrono::milliseconds Wait;
    } rows[] = {{1, 2s}, {2, 4s}, {3, 8s}};
    EXPECT_EQ(policy_.Attempt(), 0);
    for (const auto& row : rows) {
        ASSERT_TRUE(policy_.Dropped()) << row.Attempt;
        EXPECT_EQ(policy_.Attempt(), row.Attempt);
        EXPECT_EQ(policy_.Left(), row.Wait);
        // One millisecond short of the wait nothing is due; at the full wait it is, and Left reads
        // zero.
        now_ += row.Wait - 1ms;
        EXPECT_FALSE(policy_.Due()) << row.Attempt;
        now_ += 1ms;
        EXPECT_TRUE(policy_.Due()) << row.Attempt;
        EXPECT_EQ(policy_.Left(), 0ms);
    }
    // A fourth drop is refused and the count goes back to 0 with nothing due, so three attempts is
    // the default bound.
    EXPECT_FALSE(policy_.Dropped());
    EXPECT_EQ(policy_.Attempt(), 0);
    EXPECT_FALSE(policy_.Due());
}

TEST_F(ReconnectPolicyTest, AConnectionThatCameBackStartsAgainFromTheFirstWait)
{
    ASSERT_TRUE(policy_.Dropped());
    ASSERT_TRUE(policy_.Dropped());
    EXPECT_EQ(policy_.Left(), 4s);
    // After two drops the wait stood at 4 s; Connected clears the count, so the next drop is
    // attempt 1 at 2 s again.
    policy_.Connected();
    EXPECT_EQ(policy_.Attempt(), 0);
    EXPECT_FALSE(policy_.DueAt());
    ASSERT_TRUE(policy_.Dropped());
    EXPECT_EQ(policy_.Attempt(), 1);
    EXPECT_EQ(policy_.Left(), 2s);
}

TEST(ReconnectPolicy, OtherBoundsAndWaits)
{
    TReconnectPolicy::Clock::time_point now{};
    // A bound of one attempt and a first wait of 50 ms: WaitBefore(4) is 50 ms times 2 cubed, 400
    // ms, even past the bound. A bound of 0 refuses even the first drop.
    TReconnectPolicy policy([&] { return now; }, 1, 50ms);
    EXPECT_EQ(policy.WaitBefore(1), 50ms);
    EXPECT_EQ(policy.WaitBefore(4), 400ms);
    ASSERT_TRUE(policy.Dropped());
    EXPECT_FALSE(policy.Dropped());
    TReconnectPolicy never([&] { return now; }, 0);
    EXPECT_FALSE(never.Dropped());
}

} // namespace
