// The scenario's "plant" lines: what each sets, and the lines it refuses.
#include "SimScenario.h"

#include <gtest/gtest.h>

using SiteSim::ScenarioError;
using SiteSim::SimFaultKind;
using SiteSim::SimPlantSettings;
using SiteSim::SimRoomFault;
using SiteSim::SimRoomSettings;
using SiteSim::SimScenario;

namespace {

// One scenario text and the change it should make to the default room of unit 3, airspace 1.
struct SettingCase {
    const char* Line;
    void (*Change)(SimRoomSettings&);
};

class PlantRoomLine : public ::testing::TestWithParam<SettingCase> {};

// The room of unit 3, airspace 1, as the line leaves it.
SimRoomSettings RoomAfter(const char* line)
{
    const SimPlantSettings plant = SimScenario::Parse(line).Plant;
    EXPECT_EQ(plant.Rooms.size(), 1u);
    // If the room count is wrong, a default room is returned so the comparison still runs and
    // reports the difference.
    return plant.Rooms.empty() ? SimRoomSettings{} : plant.Rooms[0];
}

SimRoomSettings DefaultRoom(uint8_t unit, uint8_t airspace)
{
    SimRoomSettings room;
    room.Unit = unit;
    room.Airspace = airspace;
    return room;
}

} // namespace

TEST_P(PlantRoomLine, SetsWhatItNames)
{
    // "plant room 3" with no airspace names airspace 1, so the expected room starts from that
    // default.
    SimRoomSettings expected = DefaultRoom(3, 1);
    GetParam().Change(expected);
    EXPECT_EQ(RoomAfter(GetParam().Line), expected) << GetParam().Line;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlantRoomLine,
    ::testing::Values(
        SettingCase{"plant room 3", [](SimRoomSettings&) {}},
        SettingCase{"plant room 3 set -200 diff 15",
                    [](SimRoomSettings& r) {
                        r.SetPoint = -200;
                        r.Differential = 15;
                    }},
        SettingCase{"plant room 3 set-ee 32 diff-ee 0x22",
                    [](SimRoomSettings& r) {
                        r.SetPointEe = 32;
                        // 0x22 in the line is taken as hex and stored as 34.
                        r.DifferentialEe = 34;
                    }},
        SettingCase{"plant room 3 ambient 150 high 40 low 20 alarm-delay 5",
                    [](SimRoomSettings& r) {
                        r.Ambient = 150;
                        r.HighAlarm = 40;
                        r.LowAlarm = 20;
                        // Delays and periods are given in minutes and stored in seconds: 5 becomes
                        // 300.
                        r.AlarmDelay = 300;
                    }},
        // A new interval moves the first defrost with it, unless that is given.
        SettingCase{"plant room 3 defrost-every 480 defrost-for 30",
                    [](SimRoomSettings& r) {
                        // defrost-every alone also sets the first defrost to 480 minutes, stored
                        // as 28800 s.
                        r.DefrostEvery = r.DefrostFirst = 480 * 60;
                        r.DefrostFor = 30 * 60;
                    }},
        SettingCase{"plant room 3 defrost-first 90 defrost-every 480",
                    [](SimRoomSettings& r) {
                        r.DefrostEvery = 480 * 60;
                        // Once defrost-first is given, a later defrost-every leaves it alone.
                        r.DefrostFirst = 90 * 60;
                    }},
        SettingCase{"plant room 3 doors-every 0 faults-every 2880 leak 600",
                    [](SimRoomSettings& r) {
                        r.DoorsEvery = 0;
                        r.FaultsEvery = 2880 * 60;
                        r.LeakTime = 600 * 60;
                    }},
        SettingCase{"plant fault 3 door 100 45",
                    [](SimRoomSettings& r) { r.Faults = {{SimFaultKind::Door, 6000, 2700}}; }},
        SettingCase{"plant room 3 set 20\nplant fault 3 compressor 0 1\nplant room 3 diff 5",
                    [](SimRoomSettings& r) {
                        r.SetPoint = 20;
                        r.Differential = 5;
                        r.Faults = {{SimFaultKind::Compressor, 0, 60}};
                    }}));

TEST(PlantLines, RoomsAreKeptByUnitAndAirspaceAndTheSeedIsTheirs)
{
    const SimPlantSettings plant = SimScenario::Parse("plant seed 99\n"
                                                      "plant room 12 airspace 2 set 10\n"
                                                      "plant room 5\n"
                                                      "plant room 12 airspace 2 diff 30\n")
                                       .Plant;
    EXPECT_EQ(plant.Seed, 99u);
    ASSERT_EQ(plant.Rooms.size(), 2u);
    // The second line for unit 12, airspace 2 updates the first, which stays first in the list;
    // the list keeps the order of first appearance.
    EXPECT_EQ(plant.Rooms[0].Unit, 12);
    EXPECT_EQ(plant.Rooms[0].Airspace, 2);
    EXPECT_EQ(plant.Rooms[0].SetPoint, 10);
    EXPECT_EQ(plant.Rooms[0].Differential, 30);
    EXPECT_EQ(plant.Rooms[1].Unit, 5);
    EXPECT_TRUE(plant.Active());
    // Only rooms make the plant active; a seed on its own, or the default scenario, does not.
    EXPECT_FALSE(SimScenario::Parse("plant seed 4\n").Plant.Active());
    EXPECT_FALSE(SimScenario::Default().Plant.Active());
}

TEST(PlantLines, BadLinesNameTheirLine)
{
    for (const char* bad : {
             "plant",
             "plant weather 3",
             "plant seed",
             "plant seed -1",
             "plant room",
             "plant room 0",
             "plant room 31",
             "plant room 3 airspace 16",
             "plant room 3 set",
             "plant room 3 set 1001",
             "plant room 3 diff 0",
             "plant room 3 colour blue",
             "plant room 3 defrost-for 0",
             "plant room 3 set-ee 0x10000",
             "plant fault 3 door 10",
             "plant fault 3 flood 10 10",
             "plant fault 3 compressor 10 0",
         }) {
        const std::string text = std::string("# a comment line\n") + bad + "\n";
        try {
            SimScenario::Parse(text);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const ScenarioError& error) {
            EXPECT_EQ(error.Line(), 2) << bad;
        }
    }
}
