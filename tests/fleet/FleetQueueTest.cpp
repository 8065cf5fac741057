// The round's order: sites of one line in turn, others side by side up to
// Jobs, in the fleet file's order.
#include "fleet/FleetQueue.h"
#include "fleet/SiteLine.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Calls Next until it has nothing to start, returning the indexes started in that order; calling
// it after each Done shows what that Done let start.
std::vector<std::size_t> StartAll(TFleetQueue& queue)
{
    std::vector<std::size_t> started;
    while (const auto next = queue.Next())
        started.push_back(*next);
    return started;
}

} // namespace

TEST(FleetQueueTest, SitesOnOneLineTakeTurnsInFileOrder)
{
    // Sites 0, 2 and 4 share /dev/a, so only 0 starts, together with 1 and 3; Done(1) frees no
    // site, Done(0) lets 2 start, and 4 waits for 2.
    TFleetQueue queue({"/dev/a", "/dev/b", "/dev/a", "/dev/c", "/dev/a"}, 10);
    EXPECT_EQ(StartAll(queue), (std::vector<std::size_t>{0, 1, 3}));
    queue.Done(1);
    EXPECT_EQ(StartAll(queue), std::vector<std::size_t>{});
    queue.Done(0);
    EXPECT_EQ(StartAll(queue), std::vector<std::size_t>{2});
    queue.Done(2);
    queue.Done(3);
    EXPECT_EQ(StartAll(queue), std::vector<std::size_t>{4});
    EXPECT_FALSE(queue.AllDone());
    queue.Done(4);
    EXPECT_TRUE(queue.AllDone());
}

TEST(FleetQueueTest, NoMoreThanJobsRunAtOnce)
{
    // With Jobs at 2 a third site starts only when one of the two running ends, and the next one
    // in file order goes first.
    TFleetQueue queue({"a", "b", "c", "d", "e"}, 2);
    EXPECT_EQ(StartAll(queue), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(queue.Running(), 2);
    queue.Done(0);
    EXPECT_EQ(StartAll(queue), std::vector<std::size_t>{2});
    queue.Done(2);
    queue.Done(1);
    EXPECT_EQ(StartAll(queue), (std::vector<std::size_t>{3, 4}));
}

TEST(FleetQueueTest, EndingASiteTwiceOrOneNeverStartedChangesNothing)
{
    TFleetQueue queue({"a", "a"}, 4);
    EXPECT_EQ(StartAll(queue), std::vector<std::size_t>{0});
    // Ending a site that is still waiting neither drops it nor changes Running, and a second
    // Done(0) does not take Running below zero.
    queue.Done(1); // waiting, not running
    queue.Done(0);
    queue.Done(0);
    EXPECT_EQ(queue.Running(), 0);
    EXPECT_EQ(StartAll(queue), std::vector<std::size_t>{1});
}

struct LineCase {
    const char* address;
    const char* localPort;
    const char* name;
    char letter;
};

class SiteLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SiteLineTest, AddressThenLocalPortThenModem)
{
    const LineCase& c = GetParam();
    const TSiteLine line = ChooseSiteLine(c.address, c.localPort);
    EXPECT_EQ(line.Name, c.name);
    EXPECT_EQ(line.Letter, c.letter);
}

// The address wins when it has text after trimming and is used trimmed, with 'N'; a blank address
// falls to the local port with 'L', and with neither the line is "modem" with 'R'.
INSTANTIATE_TEST_SUITE_P(Lines, SiteLineTest,
                         testing::Values(LineCase{"/dev/ttyUSB1", "/dev/ttyS0", "/dev/ttyUSB1", 'N'},
                                         LineCase{" tcp://127.0.0.15:4001 ", "", "tcp://127.0.0.15:4001", 'N'},
                                         LineCase{"", "/dev/ttyS0", "/dev/ttyS0", 'L'},
                                         LineCase{"  ", "", "modem", 'R'}));
