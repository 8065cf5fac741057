// The food-safety figures of a log table: per device and day, the time out
// of range, the excursions beyond the limits and the gaps in the record.
#include "logger/LogFoodSafety.h"
#include "logger/LogReader.h"
#include "site/Site.h"

#include <QTextStream>

#include <gtest/gtest.h>

namespace {

using namespace Quorvel1;

// A device whose raw words are its values, in whole degrees.
class TPlainDev : public TDev {
public:
    void Print(QTextStream& out) const override { out << "plain"; }
    unsigned UnitNo() const override { return 1; }
    bool IsKind() const override { return false; }
    std::uint8_t DevType() const override { return 0x20; }
    QString MakeName() const override { return "PLAIN"; }
};

constexpr std::uint32_t Day1 = 1'780'012'800; // midnight of the site's clock
constexpr std::uint32_t Step = 900;

// One device; each value at its row's time (seconds after Day1).
TLogTable Table(const std::vector<std::pair<std::uint32_t, int>>& values)
{
    TLogTable table;
    auto site = std::make_unique<TSite>();
    site->Devices.push_back(std::make_unique<TPlainDev>());
    table.SetSite(std::move(site));
    table.Interval = Step;
    table.Columns.push_back({TDeviceKey(0x20, 1), "Freezer", "C", table.Site().Devices[0].get()});
    for (const auto& [at, value] : values) {
        TLogRow row{Day1 + at, Day1 + at, false, {std::uint16_t(std::int16_t(value))}};
        if (!table.Rows.empty())
            row.GapBefore = row.Local - table.Rows.back().Local > Step * 3 / 2;
        table.Rows.push_back(row);
    }
    return table;
}

struct TExcursionCase {
    const char* Name;
    std::vector<std::pair<std::uint32_t, int>> Values;
    std::vector<TFoodSafetyExcursion> Excursions;
    std::int64_t SecondsOut;
    std::size_t Gaps;
};

class LogFoodSafetyCases : public testing::TestWithParam<TExcursionCase> {};

TEST_P(LogFoodSafetyCases, FindTheExcursionsAndTheTimeOutOfRange)
{
    const TExcursionCase& c = GetParam();
    const TFoodSafetyFigures figures = LogFoodSafetyFigures(Table(c.Values), {TLogLimits{-25.0, -15.0}});
    ASSERT_EQ(figures.Excursions.size(), c.Excursions.size());
    for (std::size_t i = 0; i < c.Excursions.size(); ++i) {
        EXPECT_EQ(figures.Excursions[i].FromLocal, Day1 + c.Excursions[i].FromLocal) << i;
        EXPECT_EQ(figures.Excursions[i].ToLocal, Day1 + c.Excursions[i].ToLocal) << i;
        EXPECT_EQ(figures.Excursions[i].Extreme, c.Excursions[i].Extreme) << i;
        EXPECT_EQ(figures.Excursions[i].Above, c.Excursions[i].Above) << i;
    }
    EXPECT_EQ(figures.SecondsOut[0], c.SecondsOut);
    EXPECT_EQ(figures.Gaps.size(), c.Gaps);
}

INSTANTIATE_TEST_SUITE_P(
    Records, LogFoodSafetyCases,
    testing::Values(
        TExcursionCase{"AllInside", {{0, -20}, {900, -16}, {1800, -24}}, {}, 0, 0},
        // The limits themselves are inside.
        TExcursionCase{"OnTheLimits", {{0, -25}, {900, -15}}, {}, 0, 0},
        TExcursionCase{"AboveUntilBack", {{0, -20}, {900, -14}, {1800, -12}, {2700, -20}}, {{0, 900, 2700, -12, true}}, 1800, 0},
        TExcursionCase{"BelowAtTheEnd", {{0, -20}, {900, -30}, {1800, -27}}, {{0, 900, 2700, -30, false}}, 1800, 0},
        // From above straight to below: two excursions.
        TExcursionCase{"AboveThenBelow", {{0, -10}, {900, -40}, {1800, -20}},
                       {{0, 0, 900, -10, true}, {0, 900, 1800, -40, false}}, 1800, 0},
        // A gap ends an excursion one interval after its last entry.
        TExcursionCase{"GapEndsIt", {{0, -10}, {900, -11}, {9000, -9}, {9900, -20}},
                       {{0, 0, 1800, -10, true}, {0, 9000, 9900, -9, true}}, 2700, 1}),
    [](const testing::TestParamInfo<TExcursionCase>& info) { return std::string(info.param.Name); });

TEST(LogFoodSafetyTest, EachDayHasItsOwnFiguresAndTimeOutOfRange)
{
    // 23:30 and 23:45 of the first day, 00:00 and 00:15 of the next.
    const TLogTable table = Table({{84600, -20}, {85500, -10}, {86400, -12}, {87300, -24}});
    const TFoodSafetyFigures figures = LogFoodSafetyFigures(table, {TLogLimits{-25.0, -15.0}});
    ASSERT_EQ(figures.Days[0].size(), 2u);
    const TFoodSafetyDay& first = figures.Days[0][0];
    const TFoodSafetyDay& second = figures.Days[0][1];
    EXPECT_EQ(second.Date, first.Date.addDays(1));
    EXPECT_EQ(first.Summary.Count, 2);
    EXPECT_EQ(first.Summary.Minimum, -20);
    EXPECT_EQ(first.Summary.Maximum, -10);
    EXPECT_EQ(first.Summary.Mean, -15);
    EXPECT_EQ(first.SecondsOut, 900);
    EXPECT_EQ(second.SecondsOut, 900);
    EXPECT_EQ(second.Summary.Minimum, -24);
    // The excursion runs over midnight as one.
    ASSERT_EQ(figures.Excursions.size(), 1u);
    EXPECT_EQ(figures.Excursions[0].ToLocal, Day1 + 87300);
}

TEST(LogFoodSafetyTest, DeviceWithoutLimitsIsNeverOut)
{
    const TFoodSafetyFigures figures = LogFoodSafetyFigures(Table({{0, 100}, {900, -100}}), {TLogLimits{}});
    EXPECT_TRUE(figures.Excursions.empty());
    EXPECT_EQ(figures.SecondsOut[0], 0);
}

} // namespace
