#pragma once
// One cold room as its controller runs it: the plant model of the
// simulator. Pure state advanced by simulated time, so a simulated week runs
// in milliseconds and a seed repeats it exactly.
//
// The room's air warms towards the ambient through the walls, and faster
// while a door is open; the evaporator cools it while the compressor runs
// and the fan moves air over the coil. The controller starts the compressor
// when the air reaches set point + differential and stops it at the set
// point (after at least MinimumOff seconds off). Every defrost interval it
// stops the compressor and the fan and heats the coil for the defrost
// length, then lets it drip before cooling again. Door openings come at
// random (mean interval from the settings); lasting faults (a door left
// open, a compressor tripped) at the settings' times or at random. The high
// and low temperature alarms come from the air's own temperature, after the
// alarm delay, and go when it is back inside its limits.
//
// Time advances in fixed steps of StepSeconds whatever pieces Step is given,
// so the state after a given time does not depend on how it was divided.
#include "SimPlantSettings.h"

#include <cstdint>
#include <optional>
#include <random>
#include <utility>

namespace SiteSim {

class SimRoom {
public:
    static constexpr uint32_t StepSeconds = 10;
    static constexpr uint32_t MinimumOff = 180;
    static constexpr uint32_t DripTime = 180;
    // The alarm bits of a unit's alarm word that the room raises.
    static constexpr uint16_t AlarmLowTemperature = 0x0004;
    static constexpr uint16_t AlarmHighTemperature = 0x0008;
    static constexpr uint16_t AlarmTripFailure = 0x0020;

    enum class Phase : uint8_t {
        Cooling,  // the thermostat runs the compressor
        Defrost,  // heater on, compressor and fan off
        Drip,     // all off while the coil drains
        Recovery, // cooling again after a defrost or a fault, until the first cut-out
    };

    // Starts with the air halfway between cut-out and cut-in, the
    // compressor off and the first defrost and faults ahead.
    SimRoom(const SimRoomSettings& settings, uint64_t seed);

    // Lets `seconds` of the room's time pass.
    void Step(uint64_t seconds);

    // The set point and differential in use; a change takes effect at the
    // next step (the unit's EE settings, changed from the program).
    void SetSetPoint(int16_t tenths) { setPoint_ = tenths; }
    void SetDifferential(int16_t tenths) { differential_ = tenths > 0 ? tenths : int16_t(1); }
    int16_t SetPoint() const { return setPoint_; }
    int16_t Differential() const { return differential_; }
    int16_t HighLimit() const { return int16_t(setPoint_ + differential_ + settings_.HighAlarm); }
    int16_t LowLimit() const { return int16_t(setPoint_ - settings_.LowAlarm); }

    uint64_t Seconds() const { return seconds_; }
    // The air as the room sensor reads it: tenths, with a tenth of noise.
    int16_t AirTenths() const { return int16_t(airTenths() + noise_); }
    // The air without the sensor's noise, in degrees.
    double Air() const { return air_; }
    int16_t CoilTenths() const;
    Phase CurrentPhase() const { return phase_; }
    bool CompressorRunning() const { return compressor_; }
    bool CompressorTripped() const { return activeFault_ && activeFault_->Kind == SimFaultKind::Compressor; }
    uint8_t FanPercent() const;
    bool HeaterOn() const { return phase_ == Phase::Defrost; }
    bool DoorOpen() const;
    const std::optional<SimRoomFault>& ActiveFault() const { return activeFault_; }
    uint16_t AlarmBits() const;

    // The lowest and highest sensor readings since the last call (the
    // present reading when nothing was stepped).
    std::pair<int16_t, int16_t> TakeExtremes();

private:
    void tick();
    void runEvents();
    void runController();
    void runPhysics();
    void runAlarms();
    int airTenths() const;
    uint32_t draw(uint32_t mean); // an exponential wait of that mean, at least one step
    uint32_t drawBetween(uint32_t least, uint32_t most);

    SimRoomSettings settings_;
    std::mt19937_64 random_;
    int16_t setPoint_;
    int16_t differential_;
    uint64_t seconds_ = 0;
    uint64_t pending_ = 0;
    double air_;
    double coil_;
    int noise_ = 0;
    Phase phase_ = Phase::Cooling;
    uint64_t phaseEnds_ = 0;
    uint64_t nextDefrost_;
    bool demand_ = false;
    bool compressor_ = false;
    uint64_t offSince_ = 0;
    uint64_t nextDoor_ = 0;
    uint64_t doorCloses_ = 0;
    uint64_t nextRandomFault_ = 0;
    std::size_t nextFault_ = 0; // of the settings' faults, sorted by time
    std::optional<SimRoomFault> activeFault_;
    uint64_t faultEnds_ = 0;
    uint64_t highSince_ = 0;
    uint64_t lowSince_ = 0;
    bool high_ = false;
    bool low_ = false;
    int16_t lowest_;
    int16_t highest_;
};

} // namespace SiteSim
