// The plant model's rooms run for a simulated week: the physics a person
// expects of a cold store (the room held in its band, defrosts at their
// interval, the outputs following the compressor, alarms from the room's own
// temperature) and the repeatability that tests and demonstrations rely on.
#include "SimRoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using SiteSim::SimFaultKind;
using SiteSim::SimRoom;
using SiteSim::SimRoomFault;
using SiteSim::SimRoomSettings;
using Phase = SiteSim::SimRoom::Phase;

namespace {

constexpr uint32_t RoomMinute = 60;
constexpr uint32_t RoomHour = 60 * RoomMinute;
constexpr uint32_t RoomDay = 24 * RoomHour;
constexpr uint32_t RoomWeek = 7 * RoomDay;

// What the room was at one step of its week.
struct Sample {
    uint64_t Seconds;
    double Air;
    int16_t AirTenths;
    Phase CurrentPhase;
    bool Compressor;
    uint8_t Fan;
    bool Heater;
    bool Door;
    bool Fault;
    bool Tripped;
    uint16_t Alarms;
};

struct RoomCase {
    std::string Name;
    SimRoomSettings Settings;
};

void PrintTo(const RoomCase& room, std::ostream* out)
{
    *out << room.Name;
}

SimRoomSettings RoomOf(int16_t set, int16_t diff, uint32_t defrostEvery, uint32_t defrostFirst)
{
    SimRoomSettings room;
    room.SetPoint = set;
    room.Differential = diff;
    room.DefrostEvery = defrostEvery;
    room.DefrostFirst = defrostFirst;
    return room;
}

// The demonstration's three rooms, with faults at known times.
std::vector<RoomCase> ColdStoreRooms()
{
    RoomCase freezer{"Freezer", RoomOf(-200, 20, 6 * RoomHour, 2 * RoomHour)};
    freezer.Settings.LeakTime = 12 * RoomHour; // better insulated
    freezer.Settings.Faults = {{SimFaultKind::Door, 2 * RoomDay + 10 * RoomHour, 60 * RoomMinute}};
    RoomCase chiller{"Chiller", RoomOf(20, 15, 8 * RoomHour, 3 * RoomHour)};
    chiller.Settings.Faults = {{SimFaultKind::Compressor, 4 * RoomDay + 9 * RoomHour, 4 * RoomHour}};
    RoomCase fridge{"Fridge", RoomOf(40, 25, 6 * RoomHour, 4 * RoomHour)};
    fridge.Settings.Faults = {{SimFaultKind::Door, 5 * RoomDay + 14 * RoomHour, 60 * RoomMinute},
                              {SimFaultKind::Compressor, 3 * RoomDay + 2 * RoomHour, 5 * RoomHour}};
    return {freezer, chiller, fridge};
}

std::vector<Sample> RunFor(const SimRoomSettings& settings, uint64_t seed, uint32_t seconds)
{
    SimRoom room(settings, seed);
    std::vector<Sample> samples;
    samples.reserve(seconds / SimRoom::StepSeconds);
    while (room.Seconds() < seconds) {
        room.Step(SimRoom::StepSeconds);
        samples.push_back({room.Seconds(), room.Air(), room.AirTenths(), room.CurrentPhase(),
                           room.CompressorRunning(), room.FanPercent(), room.HeaterOn(), room.DoorOpen(),
                           room.ActiveFault().has_value(), room.CompressorTripped(), room.AlarmBits()});
    }
    return samples;
}

// Each room's week, run once for all the tests that look at it.
const std::vector<Sample>& WeekOf(const RoomCase& room)
{
    static std::map<std::string, std::vector<Sample>> weeks;
    auto found = weeks.find(room.Name);
    if (found == weeks.end())
        found = weeks.emplace(room.Name, RunFor(room.Settings, 7, RoomWeek)).first;
    return found->second;
}

// The times at which `test` turns true.
template <typename Test>
std::vector<uint64_t> Rises(const std::vector<Sample>& samples, Test test)
{
    std::vector<uint64_t> times;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (test(samples[i]) && !test(samples[i - 1]))
            times.push_back(samples[i].Seconds);
    }
    return times;
}

bool HighAlarm(const Sample& s) { return s.Alarms & SimRoom::AlarmHighTemperature; }

class SimRoomWeek : public ::testing::TestWithParam<RoomCase> {
protected:
    const SimRoomSettings& Settings() const { return GetParam().Settings; }
    const std::vector<Sample>& Week() const { return WeekOf(GetParam()); }
    double SetPoint() const { return Settings().SetPoint / 10.0; }
    double CutIn() const { return (Settings().SetPoint + Settings().Differential) / 10.0; }
    // Whether a fault lasted into the three hours before sample i or the two after.
    bool FaultNear(std::size_t i) const
    {
        const std::size_t before = 3 * RoomHour / SimRoom::StepSeconds;
        const std::size_t after = 2 * RoomHour / SimRoom::StepSeconds;
        for (std::size_t j = i > before ? i - before : 0; j < Week().size() && j < i + after; ++j) {
            if (Week()[j].Fault)
                return true;
        }
        return false;
    }
    // Whether the room is in its normal running at each sample: cooling, no
    // fault now and none in the last two hours (the recovery).
    std::vector<bool> Normal() const
    {
        std::vector<bool> normal(Week().size());
        uint64_t lastFault = 0;
        bool faulted = false;
        for (std::size_t i = 0; i < Week().size(); ++i) {
            if (Week()[i].Fault) {
                lastFault = Week()[i].Seconds;
                faulted = true;
            }
            normal[i] = Week()[i].CurrentPhase == Phase::Cooling
                && (!faulted || Week()[i].Seconds > lastFault + 2 * RoomHour);
        }
        return normal;
    }
};

} // namespace

TEST_P(SimRoomWeek, TheRoomStaysInItsBandOutsideDefrostsAndFaults)
{
    // The band: a degree below the cut-out for the cold coil's overshoot,
    // two above the cut-in for the warm air of a door opening.
    const std::vector<bool> running = Normal();
    std::size_t normal = 0;
    for (std::size_t i = 0; i < Week().size(); ++i) {
        if (!running[i])
            continue;
        ++normal;
        ASSERT_GE(Week()[i].Air, SetPoint() - 1.0) << "at " << Week()[i].Seconds << " s";
        ASSERT_LE(Week()[i].Air, CutIn() + 2.0) << "at " << Week()[i].Seconds << " s";
    }
    // Most of the week is normal running.
    EXPECT_GT(normal, Week().size() * 3 / 4);
}

TEST_P(SimRoomWeek, DefrostsComeAtTheirIntervalAndTheRoomRisesAFewDegreesAndRecovers)
{
    const std::vector<uint64_t> starts = Rises(Week(), [](const Sample& s) { return s.CurrentPhase == Phase::Defrost; });
    const uint32_t every = Settings().DefrostEvery;
    const uint32_t first = Settings().DefrostFirst;
    ASSERT_EQ(starts.size(), (RoomWeek - first) / every + 1);
    for (std::size_t n = 0; n < starts.size(); ++n) {
        // The sample after the step in which the defrost began.
        EXPECT_EQ(starts[n], first + n * every + SimRoom::StepSeconds) << "defrost " << n;
        const auto begin = std::size_t(starts[n] / SimRoom::StepSeconds) - 1;
        const auto heaterSteps = std::count_if(Week().begin() + long(begin), Week().begin() + long(begin) + 400,
                                               [](const Sample& s) { return s.Heater; });
        EXPECT_EQ(uint64_t(heaterSteps), Settings().DefrostFor / SimRoom::StepSeconds) << "defrost " << n;
        // Warmer at its warmest (by half a degree in a fridge, a few in a
        // freezer), never near the alarm, and back to cooling within two hours.
        double warmest = Week()[begin].Air;
        bool recovered = false;
        for (std::size_t i = begin; i < Week().size() && i < begin + 2 * RoomHour / SimRoom::StepSeconds; ++i) {
            warmest = std::max(warmest, Week()[i].Air);
            recovered = recovered || (i > begin + 10 && Week()[i].CurrentPhase == Phase::Cooling);
        }
        if (begin + 2 * RoomHour / SimRoom::StepSeconds >= Week().size() || FaultNear(begin))
            continue; // the week ended during this one, or a fault warmed the room
        EXPECT_GT(warmest - Week()[begin].Air, 0.5) << "defrost " << n;
        EXPECT_LT(warmest * 10, Settings().SetPoint + Settings().Differential + Settings().HighAlarm - 10)
            << "defrost " << n;
        EXPECT_TRUE(recovered) << "defrost " << n;
    }
}

TEST_P(SimRoomWeek, TheOutputsFollowTheCompressorsCycle)
{
    uint64_t offSince = 0;
    for (std::size_t i = 1; i < Week().size(); ++i) {
        const Sample& now = Week()[i];
        const Sample& before = Week()[i - 1];
        ASSERT_EQ(now.Fan == 100, now.Compressor) << "at " << now.Seconds;
        ASSERT_EQ(now.Heater, now.CurrentPhase == Phase::Defrost) << "at " << now.Seconds;
        if (now.CurrentPhase == Phase::Defrost || now.CurrentPhase == Phase::Drip) {
            ASSERT_FALSE(now.Compressor) << "at " << now.Seconds;
            ASSERT_EQ(now.Fan, 0) << "at " << now.Seconds;
        }
        if (now.Compressor && !before.Compressor) {
            // Started above the set point, after its rest.
            ASSERT_GT(before.Air, SetPoint()) << "at " << now.Seconds;
            ASSERT_GE(now.Seconds - offSince, SimRoom::MinimumOff) << "at " << now.Seconds;
        }
        if (!now.Compressor && before.Compressor) {
            // Stopped at the cut-out, by a defrost or by a trip.
            ASSERT_TRUE(before.Air <= SetPoint() + 0.2 || now.CurrentPhase == Phase::Defrost || now.Tripped)
                << "at " << now.Seconds << ": " << before.Air;
            offSince = now.Seconds - SimRoom::StepSeconds;
        }
    }
    const auto starts = Rises(Week(), [](const Sample& s) { return s.Compressor; });
    // A cold room cycles a few times an hour to once in a few hours.
    EXPECT_GT(starts.size(), 7u * 6);
    EXPECT_LT(starts.size(), 7u * 24 * 4);
}

TEST_P(SimRoomWeek, HighAlarmsComeOnlyFromFaultsAndClearWhenTheRoomRecovers)
{
    const std::vector<uint64_t> raised = Rises(Week(), HighAlarm);
    const std::vector<uint64_t> cleared = Rises(Week(), [](const Sample& s) { return !HighAlarm(s); });
    std::vector<SimRoomFault> alarming;
    for (const SimRoomFault& fault : Settings().Faults) {
        // The freezer's open door and every compressor failure warm the room
        // past its limit; the fridge's compressor keeps up with an open door.
        if (fault.Kind == SimFaultKind::Compressor || Settings().SetPoint < 0)
            alarming.push_back(fault);
    }
    std::sort(alarming.begin(), alarming.end(), [](auto& a, auto& b) { return a.AtSeconds < b.AtSeconds; });
    ASSERT_EQ(raised.size(), alarming.size());
    ASSERT_EQ(cleared.size(), alarming.size());
    for (std::size_t n = 0; n < alarming.size(); ++n) {
        const uint64_t start = alarming[n].AtSeconds;
        const uint64_t end = start + alarming[n].ForSeconds;
        // Raised while the fault lasts, at least the alarm delay after it began.
        EXPECT_GE(raised[n], start + Settings().AlarmDelay) << "fault " << n;
        EXPECT_LT(raised[n], end) << "fault " << n;
        // Cleared once the room is back below its limit, within two hours of the end.
        EXPECT_GT(cleared[n], end) << "fault " << n;
        EXPECT_LT(cleared[n], end + 2 * RoomHour) << "fault " << n;
        const Sample& after = Week()[std::size_t(cleared[n] / SimRoom::StepSeconds) - 1];
        EXPECT_LE(after.AirTenths, Settings().SetPoint + Settings().Differential + Settings().HighAlarm);
    }
}

TEST_P(SimRoomWeek, ATrippedCompressorStaysOffAndReportsItsTrip)
{
    for (const Sample& s : Week()) {
        ASSERT_EQ(bool(s.Alarms & SimRoom::AlarmTripFailure), s.Tripped) << "at " << s.Seconds;
        ASSERT_TRUE(!s.Tripped || s.Fault) << "at " << s.Seconds;
        if (s.Tripped) {
            ASSERT_FALSE(s.Compressor) << "at " << s.Seconds;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ColdStore, SimRoomWeek, ::testing::ValuesIn(ColdStoreRooms()),
                         [](const auto& info) { return info.param.Name; });

TEST(SimRoom, ASeedRepeatsTheRoomHoweverItsTimeIsDivided)
{
    SimRoomSettings settings = ColdStoreRooms()[0].Settings;
    settings.FaultsEvery = 12 * RoomHour;
    SimRoom inSteps(settings, 42);
    SimRoom inOneGo(settings, 42);
    SimRoom otherSeed(settings, 43);
    constexpr uint64_t Pieces = 2 * RoomDay / 7;
    for (uint64_t i = 0; i < Pieces; ++i)
        inSteps.Step(7);
    inOneGo.Step(7 * Pieces);
    otherSeed.Step(7 * Pieces);
    ASSERT_EQ(inSteps.Seconds(), inOneGo.Seconds());
    EXPECT_EQ(inSteps.Air(), inOneGo.Air());
    EXPECT_EQ(inSteps.AirTenths(), inOneGo.AirTenths());
    EXPECT_EQ(inSteps.CompressorRunning(), inOneGo.CompressorRunning());
    EXPECT_NE(inSteps.Air(), otherSeed.Air());
}

TEST(SimRoom, RandomFaultsAndDoorsComeAtTheirMeanRate)
{
    SimRoomSettings settings = RoomOf(-200, 20, 6 * RoomHour, 6 * RoomHour);
    settings.FaultsEvery = RoomDay;
    const std::vector<Sample> weeks = RunFor(settings, 3, 2 * RoomWeek);
    const auto faults = Rises(weeks, [](const Sample& s) { return s.Fault; }).size();
    const auto doors = Rises(weeks, [](const Sample& s) { return s.Door && !s.Fault; }).size();
    // About one fault a day and a door opening every two hours, over two weeks.
    EXPECT_GT(faults, 14u / 2);
    EXPECT_LT(faults, 14u * 2);
    EXPECT_GT(doors, 14u * 12 / 2);
    EXPECT_LT(doors, 14u * 12 * 2);
}

TEST(SimRoom, ANewSetPointMovesTheRoom)
{
    SimRoom room(RoomOf(-200, 20, 0, 0), 5);
    room.Step(6 * RoomHour);
    EXPECT_NEAR(room.Air(), -19.0, 2.5);
    room.SetSetPoint(-150);
    room.Step(6 * RoomHour);
    EXPECT_NEAR(room.Air(), -14.0, 2.5);
    EXPECT_EQ(room.HighLimit(), -150 + 20 + 50);
}

TEST(SimRoom, TheSensorReadsTheAirWithinATenth)
{
    SimRoom room(ColdStoreRooms()[2].Settings, 9);
    int differences[3] = {};
    for (int i = 0; i < 2000; ++i) {
        room.Step(SimRoom::StepSeconds);
        const int noise = room.AirTenths() - int(std::lround(room.Air() * 10));
        ASSERT_LE(std::abs(noise), 1);
        ++differences[noise + 1];
    }
    // Noise both ways, and mostly none.
    EXPECT_GT(differences[0], 0);
    EXPECT_GT(differences[2], 0);
    EXPECT_GT(differences[1], differences[0]);
}

TEST(SimRoom, ExtremesAreThoseSinceTheyWereLastTaken)
{
    SimRoom room(ColdStoreRooms()[0].Settings, 1);
    room.Step(3 * RoomHour); // through the first defrost
    const auto [lowest, highest] = room.TakeExtremes();
    EXPECT_LT(lowest, -200);
    EXPECT_GT(highest, -200 + 20 + 10);
    const auto [now, same] = room.TakeExtremes();
    EXPECT_EQ(now, room.AirTenths());
    EXPECT_EQ(same, room.AirTenths());
}
