// The plant model behind a whole simulated site: a week of history in the
// logger, read back with the program's own decoder and converters, and the
// units' airspaces, alarm words and alarm table following the rooms.
#include "SimLoggerImage.h"
#include "SimSite.h"

#include "site/SensorTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace SiteSim;
using namespace std::chrono_literals;

namespace {

constexpr uint32_t SiteMinute = 60;
constexpr uint32_t Interval = 300;
constexpr uint32_t WeekOfEntries = 7 * 24 * 3600 / Interval;
constexpr uint16_t LoggerHeader = 0x3100;
const SimSite::TimePoint SiteStart{};
// 2024-03-04 10:02:00 local, on the five-minute grid.
constexpr uint32_t SiteClock = 1709546520;

// The freezer of unit 3 keeps its set point and differential in EE as the
// demonstration's definition file names them; its door is left open on the
// third day and again just after the week of history. The chiller of unit 5
// has its set point in the scenario and a compressor failure on day five.
// Unit 12 is not in the plant: its sensor keeps its random walk.
constexpr const char* PlantScenario = R"(
unit 3 name FREEZER3
unit 5 name CHILLER5
unit 12 name FRIDGE12
unit 3 ee 32 bytes 0x38 0xFF 20
logger interval 300
logger buffer 32000
logger prefill 2016
logger devices sensor:0x18:2 sensor:0x19:2 trip:0x1A trip:0x1B onoff:0x18 output:0x19 onoff:0x1A asm:0x0223 asm:0x0423 sensor:0x28:2 onoff:0x28 sensor:0x61:2
plant seed 5
plant room 3 set-ee 32 diff-ee 34 defrost-first 120 defrost-every 360 leak 720 high 70
plant fault 3 door 3000 60
plant fault 3 door 10140 60
plant room 5 set 20 diff 15 defrost-every 480
plant fault 5 compressor 6000 240
)";

// The freezer's high alarm limit: set point, differential and its margin.
constexpr int FreezerHigh = -200 + 20 + 70;

// The logged devices, in the logger's order (sensors, trips, outputs, on-offs, ASMs).
enum Device {
    FreezerAir, FreezerCoil, ChillerAir, FridgeAir, CompressorTrip, Door, Fan,
    FreezerCompressor, Heater, ChillerCompressor, AsmActual, AsmSetPoint, DeviceCount
};

class SimPlantSite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        memory = std::make_unique<SimMemory>().release();
        const SimScenario scenario = SimScenario::Parse(PlantScenario);
        scenario.Apply(*memory);
        site = new SimSite(*memory, scenario, {}, 1, SiteStart, SiteClock);
        auto image = SimTest::LoggerImage(*memory, LoggerHeader);
        history = SimTest::LoggedValues(*image);
    }
    static void TearDownTestSuite()
    {
        delete site;
        delete memory;
    }

    // Plant time of entry j: the prefill began one week before the newest.
    static uint64_t EntryTime(std::size_t j) { return (j + 1) * uint64_t(Interval); }
    static int Tenths(std::size_t j, Device device) { return Quorvel1::ThermistorTenths(history[j][device]); }
    static SimUnit& Unit(uint8_t number) { return *site->Lan().Unit(number); }
    static uint16_t AlarmTableWord(uint8_t number) { return memory->Word(Ram, uint16_t(0x3000 + 2 * number)); }

    static SimMemory* memory;
    static SimSite* site;
    static std::vector<std::vector<uint16_t>> history;
};

SimMemory* SimPlantSite::memory = nullptr;
SimSite* SimPlantSite::site = nullptr;
std::vector<std::vector<uint16_t>> SimPlantSite::history;

} // namespace

TEST_F(SimPlantSite, TheLoggerHoldsAWeekThatTheProgramsCheckPasses)
{
    ASSERT_EQ(history.size(), WeekOfEntries);
    ASSERT_EQ(history[0].size(), std::size_t(DeviceCount));
}

TEST_F(SimPlantSite, TheFreezersAirIsLoggedNearItsSetPointWithExcursionsOnlyWhenItsDoorWasLeftOpen)
{
    ASSERT_EQ(history.size(), WeekOfEntries);
    const uint64_t doorOpen = 3000 * SiteMinute;
    const uint64_t doorShut = doorOpen + 60 * SiteMinute;
    int warmest = -999;
    std::size_t nearSetPoint = 0;
    for (std::size_t j = 0; j < history.size(); ++j) {
        const int air = Tenths(j, FreezerAir);
        const bool afterFault = EntryTime(j) > doorOpen && EntryTime(j) < doorShut + 120 * SiteMinute;
        if (afterFault)
            warmest = std::max(warmest, air);
        else
            EXPECT_LT(air, FreezerHigh) << "entry " << j;
        nearSetPoint += air >= -215 && air <= -170;
    }
    EXPECT_GT(warmest, FreezerHigh);
    EXPECT_GT(nearSetPoint, history.size() * 8 / 10);
    // The door switch was logged open while the door stood open.
    for (std::size_t j = 0; j < history.size(); ++j) {
        if (EntryTime(j) > doorOpen && EntryTime(j) < doorShut) {
            EXPECT_EQ(history[j][Door], 1) << "entry " << j;
        }
    }
}

TEST_F(SimPlantSite, DefrostsAreLoggedAtTheirIntervalWithTheCompressorAndFanStopped)
{
    ASSERT_EQ(history.size(), WeekOfEntries);
    std::vector<uint64_t> starts;
    for (std::size_t j = 0; j < history.size(); ++j) {
        // An on/off output is logged as 0 or 2 (100 %).
        ASSERT_TRUE(history[j][Heater] == 0 || history[j][Heater] == 2) << "entry " << j;
        if (history[j][Heater] && (j == 0 || !history[j - 1][Heater]))
            starts.push_back(EntryTime(j));
        if (history[j][Heater]) {
            EXPECT_EQ(history[j][FreezerCompressor], 0) << "entry " << j;
            EXPECT_EQ(history[j][Fan], 0) << "entry " << j;
        }
        // The fan runs at full speed exactly while the compressor does.
        EXPECT_EQ(history[j][Fan] == 100, history[j][FreezerCompressor] == 2) << "entry " << j;
    }
    ASSERT_EQ(starts.size(), (7u * 24 * 60 - 120) / 360 + 1);
    for (std::size_t n = 0; n < starts.size(); ++n) {
        const uint64_t due = (120 + 360 * n) * SiteMinute;
        EXPECT_GE(starts[n], due) << "defrost " << n;
        EXPECT_LT(starts[n], due + Interval + SiteMinute) << "defrost " << n;
    }
}

TEST_F(SimPlantSite, TheChillersCompressorFailureIsLoggedAsATripAndAWarmRoom)
{
    ASSERT_EQ(history.size(), WeekOfEntries);
    const uint64_t failed = 6000 * SiteMinute;
    const uint64_t repaired = failed + 240 * SiteMinute;
    int warmest = -999;
    for (std::size_t j = 0; j < history.size(); ++j) {
        if (EntryTime(j) > failed && EntryTime(j) < repaired) {
            EXPECT_EQ(history[j][ChillerCompressor], 0) << "entry " << j;
            warmest = std::max(warmest, Tenths(j, ChillerAir));
        }
    }
    EXPECT_GT(warmest, 20 + 15 + 50);
    // The trip input logged is the freezer's, which never tripped.
    EXPECT_TRUE(std::all_of(history.begin(), history.end(), [](auto& e) { return e[CompressorTrip] == 0; }));
}

TEST_F(SimPlantSite, AsmsCarryTheRoomsActualAndSetPointInTenths)
{
    ASSERT_EQ(history.size(), WeekOfEntries);
    for (std::size_t j = 0; j < history.size(); ++j) {
        EXPECT_EQ(int16_t(history[j][AsmSetPoint]), -200) << "entry " << j;
        // The same reading, through the thermistor's steps.
        EXPECT_LE(std::abs(int16_t(history[j][AsmActual]) - Tenths(j, FreezerAir)), 2) << "entry " << j;
    }
}

TEST_F(SimPlantSite, ADeviceThePlantDoesNotRunKeepsItsRandomWalk)
{
    ASSERT_EQ(history.size(), WeekOfEntries);
    const auto changes = std::count_if(history.begin() + 1, history.end(), [&](const auto& entry) {
        return entry[FridgeAir] != (&entry)[-1][FridgeAir];
    });
    EXPECT_GT(changes, long(history.size() / 2));
}

TEST_F(SimPlantSite, TheUnitsAirspaceAndAlarmsFollowTheRoom)
{
    const SimRoom& freezer = *site->Plant()->Room(3, 1);
    const SimAirspace& airspace = Unit(3).Airspace(1);
    EXPECT_EQ(airspace.Actual, freezer.AirTenths());
    EXPECT_EQ(airspace.Set, -200);
    EXPECT_EQ(airspace.MinVent, freezer.FanPercent());
    EXPECT_GE(airspace.Max, airspace.Actual);
    EXPECT_LE(airspace.Min, airspace.Actual);

    // The second open door, an hour after the week of history, half an hour on.
    site->Plant()->Run(90 * SiteMinute);
    ASSERT_TRUE(freezer.DoorOpen());
    EXPECT_TRUE(Unit(3).AlarmWord() & SimRoom::AlarmHighTemperature);
    EXPECT_EQ(AlarmTableWord(3), Unit(3).AlarmWord());
    EXPECT_GT(airspace.Max, FreezerHigh);

    // A clear cannot take away an alarm whose condition still holds.
    Unit(3).ClearAlarms();
    site->Plant()->Run(SiteMinute);
    EXPECT_TRUE(Unit(3).AlarmWord() & SimRoom::AlarmHighTemperature);

    // Recovered: the alarm goes, and cleared max/mins start again from the room.
    site->Plant()->Run(3 * 3600);
    EXPECT_EQ(Unit(3).AlarmWord() & SimRoom::AlarmHighTemperature, 0);
    EXPECT_EQ(AlarmTableWord(3), Unit(3).AlarmWord());
    Unit(3).ClearMaxMins();
    site->Plant()->Run(30 * SiteMinute);
    EXPECT_LT(airspace.Max, FreezerHigh);
    EXPECT_LE(airspace.Min, airspace.Actual);
}

TEST_F(SimPlantSite, ASetPointChangedInTheUnitsEeMovesTheRoom)
{
    Unit(3).Memory().SetWord(Ee, 32, uint16_t(-180));
    site->Plant()->Run(SiteMinute);
    EXPECT_EQ(site->Plant()->Room(3, 1)->SetPoint(), -180);
    EXPECT_EQ(Unit(3).Airspace(1).Set, -180);
    Unit(3).Memory().SetWord(Ee, 32, uint16_t(-200));
    site->Plant()->Run(SiteMinute);
    EXPECT_EQ(site->Plant()->Room(3, 1)->SetPoint(), -200);
}

TEST(SimPlantTime, WithoutALoggerThePlantRunsOnTheSitesTimeScale)
{
    auto memory = std::make_unique<SimMemory>();
    const SimScenario scenario = SimScenario::Parse("logger none\nunit 3\nplant room 3 set -200\n");
    scenario.Apply(*memory);
    SimSite site(*memory, scenario, {}, 1, SiteStart, SiteClock, 600);
    EXPECT_EQ(site.Tick(SiteStart + 1500ms), SiteStart + 1600ms);
    EXPECT_EQ(site.Plant()->Room(3, 1)->Seconds(), 900u);
}

TEST(SimPlantTime, WithALoggerTheTimeScaleRunsTheLoggersClockAndThePlantTogether)
{
    auto memory = std::make_unique<SimMemory>();
    const SimScenario scenario = SimScenario::Parse("logger interval 300\nunit 3\nplant room 3 set -200\n");
    scenario.Apply(*memory);
    SimSite site(*memory, scenario, {}, 1, SiteStart, SiteClock, 300);
    // The plant starts with the logger's oldest entry, here the grid point before now.
    const uint64_t started = site.Plant()->Room(3, 1)->Seconds();
    const uint16_t entries = site.Logger()->Entries();
    site.Tick(SiteStart + 2s);
    EXPECT_EQ(site.Logger()->Clock(), SiteClock + 600);
    EXPECT_EQ(site.Logger()->Entries(), entries + 2);
    EXPECT_EQ(site.Plant()->Room(3, 1)->Seconds(), started + 600);
}
