// A unit's alarm word that comes and goes by itself ("alarm-every"), on the
// monotonic clock's grid so that another process knows the moments.
#include "SimScenario.h"
#include "SimSite.h"
#include "SimUnit.h"

#include <gtest/gtest.h>

#include <memory>

using namespace SiteSim;
using namespace std::chrono_literals;

namespace {

// 10.25 s after the clock's epoch: between two points of a 500 ms grid.
const SimSite::TimePoint AlarmStart{10250ms};

class SimAlarmEveryTest : public ::testing::Test {
protected:
    SimAlarmEveryTest()
        : scenario(SimScenario::Parse("logger none\nunit 5 alarms 0x0100 alarm-every 500 0x0009\nunit 6\n"))
    {
        scenario.Apply(*memory);
        site = std::make_unique<SimSite>(*memory, scenario, SimLanFaultSettings{}, 1, AlarmStart, 0);
    }

    uint16_t AlarmTableWord(int unit) const
    {
        return memory->Word(SimMemory::Space::Ram, uint16_t(scenario.Slots[SimScenario::AlarmSlot] + 2 * unit));
    }

    SimScenario scenario;
    std::unique_ptr<SimMemory> memory = std::make_unique<SimMemory>();
    std::unique_ptr<SimSite> site;
};

TEST_F(SimAlarmEveryTest, TheLineSetsThePeriodAndTheWord)
{
    const SimUnitSettings& unit = scenario.Lan.Units.front();
    EXPECT_EQ(unit.AlarmEveryMs, 500u);
    EXPECT_EQ(unit.AlarmEveryWord, 0x0009);
    EXPECT_EQ(unit.AlarmWord, 0x0100);
}

TEST_F(SimAlarmEveryTest, TheWordTogglesOnTheGridAndTheTableFollows)
{
    // Until the first grid point the unit keeps its starting word.
    EXPECT_EQ(site->Tick(AlarmStart), SimSite::TimePoint{10500ms});
    EXPECT_EQ(site->Lan().Unit(5)->AlarmWord(), 0x0100);
    // 10.5 s is point 21 (odd): raised.
    EXPECT_EQ(site->Tick(SimSite::TimePoint{10500ms}), SimSite::TimePoint{11000ms});
    EXPECT_EQ(site->Lan().Unit(5)->AlarmWord(), 0x0009);
    EXPECT_EQ(AlarmTableWord(5), 0x0009);
    site->Tick(SimSite::TimePoint{11000ms}); // point 22: cleared
    EXPECT_EQ(site->Lan().Unit(5)->AlarmWord(), 0);
    EXPECT_EQ(AlarmTableWord(5), 0);
    site->Tick(SimSite::TimePoint{11700ms}); // point 23 passed: raised again
    EXPECT_EQ(site->Lan().Unit(5)->AlarmWord(), 0x0009);
    EXPECT_EQ(site->Lan().Unit(6)->AlarmWord(), 0);
}

struct BadLine {
    const char* Text;
};

class SimAlarmEveryErrorTest : public ::testing::TestWithParam<BadLine> {};

TEST_P(SimAlarmEveryErrorTest, IsAScenarioError)
{
    EXPECT_THROW(SimScenario::Parse(GetParam().Text), ScenarioError) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Lines, SimAlarmEveryErrorTest,
                         ::testing::Values(BadLine{"unit 5 alarm-every\n"}, BadLine{"unit 5 alarm-every 500\n"},
                                           BadLine{"unit 5 alarm-every 0 1\n"},
                                           BadLine{"unit 5 alarm-every 500 0x10000\n"},
                                           BadLine{"unit 5 alarm-every x 1\n"}));

} // namespace
