/*
 * Runs the scenario's cold rooms on the logger's clock and mirrors them into the LAN units and the
 * logger's readings. The constructor makes one SimRoom per room setting, sorts them and writes
 * each starting state into its unit's airspace. Each Run reads the unit's EE settings into the
 * room, steps it, then shows air, set point, extremes, fan and alarm bits, writing the alarm table
 * once at the end. Reading answers device reads from the same rooms.
 */
#include "SimPlant.h"

#include "SimLoggerSettings.h"
#include "SimSensorRaw.h"

#include <algorithm>

namespace SiteSim {

namespace {

constexpr uint16_t OnValue = 100; // an on/off output's reading when on

// Each room its own draws, repeatable from the plant's seed.
uint64_t roomSeed(uint64_t seed, const SimRoomSettings& room)
{
    // Airspace is at most 15 from the scenario parser, so unit * 16 + airspace differs for every
    // room; for example, unit 3 with airspace 2 adds 50 to the scaled plant seed.
    return seed * 0x9E3779B97F4A7C15ull + uint64_t(room.Unit) * 16 + room.Airspace;
}

} // namespace

SimPlant::SimPlant(const SimPlantSettings& settings, SimLan& lan) : lan_(lan)
{
    rooms_.reserve(settings.Rooms.size());
    for (SimRoomSettings room : settings.Rooms) {
        // A room starts at the set point its unit holds.
        if (const SimUnit* unit = lan_.Unit(room.Unit)) {
            // The cast reads an EE word above 32767 as negative tenths, so 0xFFEC gives a set
            // point of -20, that is -2.0 C.
            if (room.SetPointEe)
                room.SetPoint = int16_t(unit->Memory().Word(SimMemory::Space::Ee, *room.SetPointEe));
            // An EE byte of 0 would give a zero differential, so it is raised to 1 tenth.
            if (room.DifferentialEe)
                room.Differential = std::max<int16_t>(1, unit->Memory().Byte(SimMemory::Space::Ee, *room.DifferentialEe));
        }
        rooms_.push_back({room, SimRoom(room, roomSeed(settings.Seed, room))});
    }
    // A unit's inputs and outputs are its lowest-numbered room's.
    std::stable_sort(rooms_.begin(), rooms_.end(), [](const Kept& a, const Kept& b) {
        // unitRoom and Room return the first match, so this order makes a unit's lowest airspace
        // the room its inputs and outputs come from; SimPlantSettings::Room never adds the same
        // unit and airspace twice.
        return a.Settings.Unit != b.Settings.Unit ? a.Settings.Unit < b.Settings.Unit
                                                  : a.Settings.Airspace < b.Settings.Airspace;
    });
    bool shown = false;
    for (Kept& room : rooms_) {
        readSettings(room);
        if (SimUnit* unit = lan_.Unit(room.Settings.Unit)) {
            SimAirspace& airspace = unit->Airspace(room.Settings.Airspace);
            // Max and min start from the room's first air reading, so the extremes that show
            // merges in run from the plant's start instead of from what the airspace held.
            airspace.Max = airspace.Min = room.Model.AirTenths();
            shown = true;
        }
        show(room);
    }
    if (shown)
        lan_.WriteAlarmTable();
}

void SimPlant::readSettings(Kept& room)
{
    const SimUnit* unit = lan_.Unit(room.Settings.Unit);
    if (!unit)
        return;
    if (room.Settings.SetPointEe)
        room.Model.SetSetPoint(int16_t(unit->Memory().Word(SimMemory::Space::Ee, *room.Settings.SetPointEe)));
    if (room.Settings.DifferentialEe)
        room.Model.SetDifferential(unit->Memory().Byte(SimMemory::Space::Ee, *room.Settings.DifferentialEe));
}

void SimPlant::show(Kept& room)
{
    SimUnit* unit = lan_.Unit(room.Settings.Unit);
    const auto [lowest, highest] = room.Model.TakeExtremes();
    if (!unit)
        return;
    SimAirspace& airspace = unit->Airspace(room.Settings.Airspace);
    airspace.Actual = room.Model.AirTenths();
    airspace.Set = room.Model.SetPoint();
    // Max and min run on from what the unit holds, so a clear starts them anew.
    airspace.Max = std::max(airspace.Max, highest);
    airspace.Min = std::min(airspace.Min, lowest);
    airspace.MinVent = room.Model.FanPercent();
    unit->SetRoomAlarms(room.Settings.Airspace, room.Model.AlarmBits());
}

void SimPlant::Run(uint64_t seconds)
{
    if (rooms_.empty() || seconds == 0)
        return;
    bool shown = false;
    for (Kept& room : rooms_) {
        readSettings(room);
        room.Model.Step(seconds);
        show(room);
        shown = shown || lan_.Unit(room.Settings.Unit);
    }
    if (shown)
        lan_.WriteAlarmTable();
}

const SimRoom* SimPlant::Room(uint8_t unit, uint8_t airspace) const
{
    for (const Kept& room : rooms_) {
        if (room.Settings.Unit == unit && room.Settings.Airspace == airspace)
            return &room.Model;
    }
    return nullptr;
}

const SimRoom* SimPlant::unitRoom(uint8_t unit) const
{
    for (const Kept& room : rooms_) {
        if (room.Settings.Unit == unit)
            return &room.Model;
    }
    return nullptr;
}

std::optional<uint16_t> SimPlant::Reading(uint8_t type, uint16_t address, uint8_t sensorType) const
{
    if (type == SimDevAsm) {
        // An ASM address packs the unit in bits 0-4, the airspace in bits 5-8 and the message from
        // bit 9 up: 1059 gives unit 3, airspace 1, message 2, the set point.
        const SimRoom* room = Room(uint8_t(address & 0x1F), uint8_t(address >> 5 & 0x0F));
        const unsigned message = address >> 9;
        if (!room || (message != AsmActual && message != AsmSetPoint))
            return std::nullopt;
        return uint16_t(message == AsmActual ? room->AirTenths() : room->SetPoint());
    }
    // Other devices pack the unit above three channel bits: address 25 is unit 3, channel 1, the
    // coil sensor.
    const SimRoom* room = unitRoom(uint8_t(address >> 3));
    const uint8_t channel = uint8_t(address & 7);
    if (!room)
        return std::nullopt;
    switch (type) {
    case SimDevSensor:
        if (channel == InputAir)
            return SimSensorRaw(sensorType, room->AirTenths());
        if (channel == InputCoil)
            return SimSensorRaw(sensorType, room->CoilTenths());
        return std::nullopt;
    case SimDevTrip:
        if (channel == InputCompressorTrip)
            return uint16_t(room->CompressorTripped());
        if (channel == InputDoor)
            return uint16_t(room->DoorOpen());
        return std::nullopt;
    case SimDevOutput:
    case SimDevOnOff: {
        // Only the fan can give a value between 0 and 100; for an on/off output, any running fan
        // reads 100 at the end.
        uint16_t percent = 0;
        if (channel == OutputCompressor)
            percent = room->CompressorRunning() ? OnValue : 0;
        else if (channel == OutputFan)
            percent = room->FanPercent();
        else if (channel == OutputHeater)
            percent = room->HeaterOn() ? OnValue : 0;
        else
            return std::nullopt;
        // An on/off output reads fully on or off.
        return type == SimDevOnOff ? uint16_t(percent ? OnValue : 0) : percent;
    }
    default:
        return std::nullopt;
    }
}

} // namespace SiteSim
