#pragma once
// The plant model's rooms, from the scenario's "plant" lines (the
// directives are listed in SimPlantSettings.cpp). A scenario without any
// "plant room" line keeps the logger's random walks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SiteSim {

// A fault that lasts: a door left open, or a compressor that trips and
// stays off until it is reset.
enum class SimFaultKind : uint8_t { Door, Compressor };

struct SimRoomFault {
    SimFaultKind Kind = SimFaultKind::Door;
    uint32_t AtSeconds = 0;  // from the start of the plant's time
    uint32_t ForSeconds = 0;

    friend bool operator==(const SimRoomFault&, const SimRoomFault&) = default;
};

// One cold room, kept by the airspace of a unit. Temperatures in tenths of
// a degree C, times in seconds.
struct SimRoomSettings {
    uint8_t Unit = 1;
    uint8_t Airspace = 1;
    int16_t SetPoint = 40;       // the compressor stops here
    int16_t Differential = 20;   // and starts this much above it
    std::optional<uint16_t> SetPointEe;     // the unit's EE word that holds the set point
    std::optional<uint16_t> DifferentialEe; // the unit's EE byte that holds the differential
    int16_t Ambient = 200;       // the air around the room
    int16_t HighAlarm = 50;      // above set point + differential
    int16_t LowAlarm = 30;       // below set point
    uint32_t AlarmDelay = 600;   // how long the room stays past a limit before the alarm
    uint32_t DefrostEvery = 6 * 3600;
    uint32_t DefrostFirst = 6 * 3600; // the first defrost, from the start
    uint32_t DefrostFor = 25 * 60;
    uint32_t DoorsEvery = 2 * 3600; // mean time between door openings; 0: none
    uint32_t FaultsEvery = 0;       // mean time between random faults; 0: none
    uint32_t LeakTime = 8 * 3600;   // time constant of the room's warming through its walls
    std::vector<SimRoomFault> Faults; // at known times

    friend bool operator==(const SimRoomSettings&, const SimRoomSettings&) = default;
};

struct SimPlantSettings {
    uint64_t Seed = 1;
    std::vector<SimRoomSettings> Rooms;

    bool Active() const { return !Rooms.empty(); }
    // The room of that unit and airspace, added with the defaults when first named.
    SimRoomSettings& Room(uint8_t unit, uint8_t airspace);
};

// Applies one "plant ..." line (its words, "plant" first); raises
// ScenarioError naming `line` when the line cannot be used.
void ParsePlantDirective(SimPlantSettings& settings, const std::vector<std::string>& words, int line);

} // namespace SiteSim
