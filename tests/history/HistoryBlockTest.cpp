// The packed readings of one device and day.
#include "history/HistoryBlock.h"
#include "history/HistoryDev.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvel1;

// Day is 20602 × 86400, a whole number of days from the epoch, which is why HistoryBlockStart
// returns it unchanged below.
constexpr std::int64_t Day = 1'780'012'800; // a day's first second

// One case: the readings and the exact bytes they pack to; each case is checked in both
// directions.
struct TBlockCase {
    const char* Name;
    std::vector<THistoryReading> Readings;
    QByteArray Bytes;
};

class HistoryBlockCases : public testing::TestWithParam<TBlockCase> {};

TEST_P(HistoryBlockCases, EncodesAsGivenAndDecodesBack)
{
    const TBlockCase& c = GetParam();
    // Both sides are compared as hex text, so a mismatch prints readable bytes.
    EXPECT_EQ(EncodeHistoryBlock(Day, c.Readings).toHex().toStdString(), c.Bytes.toHex().toStdString());
    const auto decoded = DecodeHistoryBlock(Day, c.Bytes);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, c.Readings);
}

// In "interval" the 900 s packs as 84 07: the low seven bits (0x04) with the top bit set, then 900
// >> 7 = 7. In "last second" 86399 takes three bytes: ff a2 05.
INSTANTIATE_TEST_SUITE_P(
    Blocks, HistoryBlockCases,
    testing::Values(TBlockCase{"empty", {}, QByteArray()},
                    // 60 s in: one byte of time, then the word low byte first
                    TBlockCase{"one", {{Day + 60, 0x1234}}, QByteArray::fromHex("3c3412")},
                    // 900 s apart takes two bytes of time
                    TBlockCase{"interval", {{Day, 5}, {Day + 900, 0xFF4B}}, QByteArray::fromHex("00050084074bff")},
                    TBlockCase{"states",
                               {{Day + 1, THistoryDev::NoValueWord}, {Day + 2, THistoryDev::NotSetWord}},
                               QByteArray::fromHex("010080010180")},
                    TBlockCase{"last second", {{Day + 86399, 1}}, QByteArray::fromHex("ffa2050100")}),
    [](const testing::TestParamInfo<TBlockCase>& info) {
        // Test names may hold only letters, digits and underscores, so "last second" becomes
        // "last_second".
        std::string name = info.param.Name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(HistoryBlockTest, DamagedBytesAreRefused)
{
    // Each input is cut short or runs on: a word with one byte ("3c34"), a time with no word
    // ("3c"), a time byte with its top bit set and nothing after ("80"), or a time of seven bytes
    // whose value lies far past one day.
    for (const char* hex : {"3c34", "3c", "80", "0001000001" /* a second reading at the same time */,
                            "ffffffffffff0100"}) {
        EXPECT_FALSE(DecodeHistoryBlock(Day, QByteArray::fromHex(hex)).has_value()) << hex;
    }
}

TEST(HistoryBlockTest, MergeKeepsWhatIsThereAndTakesOnlyNewTimes)
{
    const std::vector<THistoryReading> kept = {{Day + 10, 1}, {Day + 30, 3}};
    const std::vector<THistoryReading> added = {{Day + 5, 9}, {Day + 10, 99}, {Day + 20, 2}, {Day + 40, 4}};
    // Starting at -1 shows the merge sets the count rather than adding to it.
    std::int64_t taken = -1;
    const auto merged = MergeHistoryReadings(kept, added, taken);
    // Day + 10 keeps its stored 1, not the added 99; only 5, 20 and 40 are new times, hence 3
    // taken.
    const std::vector<THistoryReading> want = {{Day + 5, 9}, {Day + 10, 1}, {Day + 20, 2}, {Day + 30, 3}, {Day + 40, 4}};
    EXPECT_EQ(merged, want);
    EXPECT_EQ(taken, 3);
    // Merging the same readings again finds every time already there, so nothing is taken.
    MergeHistoryReadings(merged, added, taken);
    EXPECT_EQ(taken, 0);
}

TEST(HistoryBlockTest, SummaryCountsOnlyValuesForTheExtremes)
{
    // Count covers all six rows, states included; the extremes and the first and last value skip
    // both state words at either end.
    const std::vector<THistoryReading> readings = {{Day + 1, THistoryDev::NotSetWord},
                                                   {Day + 2, std::uint16_t(-40)},
                                                   {Day + 3, 25},
                                                   {Day + 4, THistoryDev::NoValueWord},
                                                   {Day + 5, 7},
                                                   {Day + 6, THistoryDev::NoValueWord}};
    const THistoryBlockSummary summary = SummariseHistoryBlock(readings);
    EXPECT_EQ(summary.Count, 6);
    EXPECT_EQ(summary.FirstTime, Day + 1);
    EXPECT_EQ(summary.LastTime, Day + 6);
    EXPECT_EQ(summary.Low, -40);
    EXPECT_EQ(summary.High, 25);
    EXPECT_EQ(summary.First, -40);
    EXPECT_EQ(summary.FirstValueTime, Day + 2);
    EXPECT_EQ(summary.Last, 7);
    EXPECT_EQ(summary.LastValueTime, Day + 5);
    EXPECT_FALSE(SummariseHistoryBlock({{Day, THistoryDev::NotSetWord}}).Low.has_value());
}

TEST(HistoryBlockTest, BlockStartIsTheDaysFirstSecond)
{
    EXPECT_EQ(HistoryBlockStart(Day), Day);
    EXPECT_EQ(HistoryBlockStart(Day + 86399), Day);
    EXPECT_EQ(HistoryBlockStart(Day + 86400), Day + 86400);
    // The start rounds down, not toward zero: -1 is in the day that begins at -86400.
    EXPECT_EQ(HistoryBlockStart(-1), -86400);
}

} // namespace
