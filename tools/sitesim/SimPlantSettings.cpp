// The scenario's "plant" lines. Any "plant room" or "plant fault" line puts
// the plant model in charge of the units' rooms and of the logged devices
// of those units; without one the logger's values are random walks.
//
//   plant seed N                 seed of the door openings, the sensor noise
//                                and the random faults (default 1)
//   plant room UNIT [airspace I] [KEY VALUE ...]
//                                the room of airspace I (default 1) of unit
//                                UNIT (1..30); temperatures in tenths of a
//                                degree C, times in minutes:
//       set V                    set point: the compressor stops here (40)
//       diff V                   differential: it starts this much above (20)
//       set-ee ADDRESS           the set point is the unit's EE word there,
//                                read as the room runs (a changed setting
//                                moves the room)
//       diff-ee ADDRESS          the differential is the unit's EE byte there
//       ambient V                the air around the room (200)
//       high V                   high alarm: this much above set + diff (50)
//       low V                    low alarm: this much below the set point (30)
//       alarm-delay MIN          past a limit this long before the alarm (10)
//       defrost-every MIN        defrost interval (360)
//       defrost-first MIN        the first defrost (the interval)
//       defrost-for MIN          defrost length (25)
//       doors-every MIN          mean time between door openings, 0 none (120)
//       faults-every MIN         mean time between random lasting faults,
//                                0 none (0)
//       leak MIN                 time constant of the warming through the
//                                walls (480)
//   plant fault UNIT [airspace I] door|compressor AT FOR
//                                a door left open, or a compressor tripped,
//                                AT minutes after the start for FOR minutes
//
// The plant's time starts with the logger's oldest prefilled entry.
#include "SimPlantSettings.h"

#include "ScenarioWords.h"

#include <algorithm>
#include <map>

namespace SiteSim {

namespace {

using Words = ScenarioWords;

constexpr int64_t MaxTenths = 1000;   // 100 degrees either way
constexpr int64_t MaxMinutes = 60 * 24 * 366; // a year
constexpr uint32_t Minute = 60;

// The room a line names: UNIT [airspace I]; `next` is the first word after it.
SimRoomSettings& namedRoom(SimPlantSettings& settings, const Words& words, std::size_t& next, int line)
{
    if (words.size() < 3)
        throw ScenarioError(line, "plant " + words[1] + ": the unit is missing");
    const auto unit = uint8_t(ScenarioNumber(words[2], 1, 30, line));
    uint8_t airspace = 1;
    next = 3;
    if (words.size() > 4 && words[3] == "airspace") {
        airspace = uint8_t(ScenarioNumber(words[4], 1, 15, line));
        next = 5;
    }
    return settings.Room(unit, airspace);
}

int16_t tenths(const std::string& word, int64_t least, int line)
{
    return int16_t(ScenarioNumber(word, least, MaxTenths, line));
}

uint32_t minutes(const std::string& word, int64_t least, int line)
{
    return uint32_t(ScenarioNumber(word, least, MaxMinutes, line)) * Minute;
}

void parseRoom(SimPlantSettings& settings, const Words& words, int line)
{
    using Setter = void (*)(SimRoomSettings&, const std::string&, int);
    static const std::map<std::string, Setter> keys{
        {"set", [](SimRoomSettings& r, const std::string& w, int l) { r.SetPoint = tenths(w, -MaxTenths, l); }},
        {"diff", [](SimRoomSettings& r, const std::string& w, int l) { r.Differential = tenths(w, 1, l); }},
        {"set-ee", [](SimRoomSettings& r, const std::string& w, int l) { r.SetPointEe = ScenarioWord(w, l); }},
        {"diff-ee", [](SimRoomSettings& r, const std::string& w, int l) { r.DifferentialEe = ScenarioWord(w, l); }},
        {"ambient", [](SimRoomSettings& r, const std::string& w, int l) { r.Ambient = tenths(w, -MaxTenths, l); }},
        {"high", [](SimRoomSettings& r, const std::string& w, int l) { r.HighAlarm = tenths(w, 0, l); }},
        {"low", [](SimRoomSettings& r, const std::string& w, int l) { r.LowAlarm = tenths(w, 0, l); }},
        {"alarm-delay", [](SimRoomSettings& r, const std::string& w, int l) { r.AlarmDelay = minutes(w, 0, l); }},
        {"defrost-every", [](SimRoomSettings& r, const std::string& w, int l) { r.DefrostEvery = minutes(w, 0, l); }},
        {"defrost-first", [](SimRoomSettings& r, const std::string& w, int l) { r.DefrostFirst = minutes(w, 0, l); }},
        {"defrost-for", [](SimRoomSettings& r, const std::string& w, int l) { r.DefrostFor = minutes(w, 1, l); }},
        {"doors-every", [](SimRoomSettings& r, const std::string& w, int l) { r.DoorsEvery = minutes(w, 0, l); }},
        {"faults-every", [](SimRoomSettings& r, const std::string& w, int l) { r.FaultsEvery = minutes(w, 0, l); }},
        {"leak", [](SimRoomSettings& r, const std::string& w, int l) { r.LeakTime = minutes(w, 10, l); }},
    };
    std::size_t next = 0;
    SimRoomSettings& room = namedRoom(settings, words, next, line);
    const bool defrostFirstGiven = std::find(words.begin(), words.end(), "defrost-first") != words.end();
    if ((words.size() - next) % 2 != 0)
        throw ScenarioError(line, "plant room: give KEY VALUE pairs after the unit");
    for (std::size_t i = next; i < words.size(); i += 2) {
        const auto key = keys.find(words[i]);
        if (key == keys.end())
            throw ScenarioError(line, "plant room: unknown setting: " + words[i]);
        key->second(room, words[i + 1], line);
    }
    // The first defrost follows a changed interval unless it was given.
    if (!defrostFirstGiven && std::find(words.begin(), words.end(), "defrost-every") != words.end())
        room.DefrostFirst = room.DefrostEvery;
}

void parseFault(SimPlantSettings& settings, const Words& words, int line)
{
    std::size_t next = 0;
    SimRoomSettings& room = namedRoom(settings, words, next, line);
    if (words.size() != next + 3)
        throw ScenarioError(line, "plant fault: give door|compressor AT FOR after the unit");
    SimRoomFault fault;
    if (words[next] == "door")
        fault.Kind = SimFaultKind::Door;
    else if (words[next] == "compressor")
        fault.Kind = SimFaultKind::Compressor;
    else
        throw ScenarioError(line, "plant fault: not door or compressor: " + words[next]);
    fault.AtSeconds = minutes(words[next + 1], 0, line);
    fault.ForSeconds = minutes(words[next + 2], 1, line);
    room.Faults.push_back(fault);
}

} // namespace

SimRoomSettings& SimPlantSettings::Room(uint8_t unit, uint8_t airspace)
{
    for (SimRoomSettings& room : Rooms) {
        if (room.Unit == unit && room.Airspace == airspace)
            return room;
    }
    SimRoomSettings room;
    room.Unit = unit;
    room.Airspace = airspace;
    Rooms.push_back(room);
    return Rooms.back();
}

void ParsePlantDirective(SimPlantSettings& settings, const Words& words, int line)
{
    if (words.size() < 2)
        throw ScenarioError(line, "plant: what to set is missing");
    const std::string& what = words[1];
    if (what == "seed") {
        if (words.size() != 3)
            throw ScenarioError(line, "plant seed: wrong number of arguments");
        settings.Seed = uint64_t(ScenarioNumber(words[2], 0, INT64_MAX, line));
    } else if (what == "room") {
        parseRoom(settings, words, line);
    } else if (what == "fault") {
        parseFault(settings, words, line);
    } else {
        throw ScenarioError(line, "plant: unknown setting: " + what);
    }
}

} // namespace SiteSim
