/*
 * Advances one cold room in fixed steps of StepSeconds. Each tick runs the events (doors and
 * faults), then the controller (defrost phases, thermostat, compressor rest), then the physics
 * (coil and air each relaxing towards a target). Only after that does it draw the sensor noise and
 * update the alarms and the lowest and highest readings. Temperatures are held internally as
 * degrees in doubles, while the settings and readings are in tenths.
 */
#include "SimRoom.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace SiteSim {

namespace {

constexpr uint64_t Never = std::numeric_limits<uint64_t>::max();
constexpr double CoilBelowSet = 10.0;   // degrees: the running coil's temperature under the set point
constexpr double CoilTime = 180.0;      // seconds for the coil to follow the compressor or the heater
constexpr double HeaterCoil = 10.0;     // degrees the defrost heater brings the coil to
constexpr double FanFullCoupling = 20 * 60.0; // air to coil time constant with the fan at full speed
constexpr double FanLowCoupling = 60 * 60.0;  // with the fan circulating
constexpr double StillCoupling = 10 * 3600.0; // with the fan stopped
constexpr double DoorTime = 20 * 60.0;        // air to ambient time constant through an open door
constexpr uint8_t FanFull = 100;
constexpr uint8_t FanCirculating = 30;
constexpr uint32_t DoorOpenLeast = 20; // a door opened for a moment
constexpr uint32_t DoorOpenMost = 60;
constexpr uint32_t DoorFaultLeast = 45 * 60;
constexpr uint32_t DoorFaultMost = 90 * 60;
constexpr uint32_t CompressorFaultLeast = 3 * 3600;
constexpr uint32_t CompressorFaultMost = 6 * 3600;

} // namespace

// The air starts halfway up the differential; for example, a set point of 20 and a differential of
// 20 tenths give 3.0 degrees. The coil starts at the air's temperature.
SimRoom::SimRoom(const SimRoomSettings& settings, uint64_t seed)
    : settings_(settings), random_(seed), setPoint_(settings.SetPoint), differential_(settings.Differential),
      air_((settings.SetPoint + settings.Differential / 2.0) / 10.0), coil_(air_),
      nextDefrost_(settings.DefrostEvery == 0 ? Never : settings.DefrostFirst)
{
    // Sorting lets runEvents look only at Faults[nextFault_] and move forward through the list.
    std::sort(settings_.Faults.begin(), settings_.Faults.end(),
              [](const SimRoomFault& a, const SimRoomFault& b) { return a.AtSeconds < b.AtSeconds; });
    // A mean of zero disables that kind of event by scheduling it at Never.
    nextDoor_ = settings_.DoorsEvery == 0 ? Never : draw(settings_.DoorsEvery);
    nextRandomFault_ = settings_.FaultsEvery == 0 ? Never : draw(settings_.FaultsEvery);
    lowest_ = highest_ = AirTenths();
}

uint32_t SimRoom::draw(uint32_t mean)
{
    // From the generator's bits, not a library distribution, so a seed
    // gives the same plant with any standard library.
    const double u = double((random_() >> 11) + 1) * 0x1.0p-53;
    // The top 53 bits plus one, scaled by 2^-53, lie in (0, 1], so the log is finite. Then -log(u)
    // times the mean is an exponential wait. A result of u = 1 gives 0, which is raised to one
    // step.
    return std::max<uint32_t>(StepSeconds, uint32_t(-std::log(u) * mean));
}

uint32_t SimRoom::drawBetween(uint32_t least, uint32_t most)
{
    // Inclusive at both ends; for example, 20..60 gives 41 possible values.
    return least + uint32_t(random_() % (most - least + 1));
}

void SimRoom::Step(uint64_t seconds)
{
    // The remainder carries over. Step(25) runs two ticks and keeps 5 seconds, so a following
    // Step(5) runs one more.
    pending_ += seconds;
    while (pending_ >= StepSeconds) {
        pending_ -= StepSeconds;
        tick();
    }
}

void SimRoom::tick()
{
    // The controller decides on the air left by the previous tick's physics. The noise and alarms
    // then see the new air and time.
    runEvents();
    runController();
    runPhysics();
    seconds_ += StepSeconds;
    // The sensor's last digit: a tenth either way now and then.
    const unsigned roll = unsigned(random_() % 4);
    noise_ = roll == 0 ? -1 : roll == 3 ? 1 : 0;
    runAlarms();
    lowest_ = std::min(lowest_, AirTenths());
    highest_ = std::max(highest_, AirTenths());
}

void SimRoom::runEvents()
{
    if (seconds_ >= nextDoor_) {
        doorCloses_ = seconds_ + drawBetween(DoorOpenLeast, DoorOpenMost);
        // The next opening is drawn from the moment the door closes, so openings never overlap.
        nextDoor_ = doorCloses_ + draw(settings_.DoorsEvery);
    }
    if (activeFault_ && seconds_ >= faultEnds_) {
        activeFault_.reset();
        if (phase_ == Phase::Cooling)
            phase_ = Phase::Recovery;
    }
    // A fault at a known time replaces one that came at random.
    if (nextFault_ < settings_.Faults.size() && seconds_ >= settings_.Faults[nextFault_].AtSeconds) {
        activeFault_ = settings_.Faults[nextFault_++];
        faultEnds_ = activeFault_->AtSeconds + uint64_t(activeFault_->ForSeconds);
    }
    if (seconds_ >= nextRandomFault_) {
        uint32_t length = 0;
        // While a fault is active, no random fault starts; the length stays 0 and only the next
        // draw is rescheduled.
        if (!activeFault_) {
            const bool door = random_() % 2 == 0;
            length = door ? drawBetween(DoorFaultLeast, DoorFaultMost)
                          : drawBetween(CompressorFaultLeast, CompressorFaultMost);
            activeFault_ = SimRoomFault{door ? SimFaultKind::Door : SimFaultKind::Compressor, uint32_t(seconds_),
                                        length};
            faultEnds_ = seconds_ + length;
        }
        nextRandomFault_ = seconds_ + length + draw(settings_.FaultsEvery);
    }
}

void SimRoom::runController()
{
    if (seconds_ >= nextDefrost_ && (phase_ == Phase::Cooling || phase_ == Phase::Recovery)) {
        phase_ = Phase::Defrost;
        phaseEnds_ = seconds_ + settings_.DefrostFor;
        // Adding the interval keeps a fixed schedule. A defrost that is due during another phase
        // starts at the next Cooling or Recovery tick.
        nextDefrost_ += settings_.DefrostEvery;
    }
    // Both transitions are checked in the same tick, so a zero DefrostFor goes straight to Drip.
    if (phase_ == Phase::Defrost && seconds_ >= phaseEnds_) {
        phase_ = Phase::Drip;
        phaseEnds_ = seconds_ + DripTime;
    }
    if (phase_ == Phase::Drip && seconds_ >= phaseEnds_)
        phase_ = Phase::Recovery;

    const bool wasRunning = compressor_;
    if (phase_ == Phase::Defrost || phase_ == Phase::Drip) {
        demand_ = false;
    } else {
        // Example: a set point of 20 and a differential of 20 tenths give a cut-in at 4.0 and a
        // cut-out at 2.0 degrees.
        const double cutIn = (setPoint_ + differential_) / 10.0;
        const double cutOut = setPoint_ / 10.0;
        if (!demand_ && air_ >= cutIn)
            demand_ = true;
        if (demand_ && air_ <= cutOut) {
            demand_ = false;
            if (phase_ == Phase::Recovery && !activeFault_)
                phase_ = Phase::Cooling;
        }
    }
    // A running compressor keeps running. A stopped one waits MinimumOff after offSince_, which
    // starts at 0, so the first start comes at 180 s at the earliest.
    const bool rested = wasRunning || seconds_ - offSince_ >= MinimumOff;
    compressor_ = demand_ && !CompressorTripped() && rested;
    if (wasRunning && !compressor_)
        offSince_ = seconds_;
}

void SimRoom::runPhysics()
{
    constexpr double dt = StepSeconds;
    const double ambient = settings_.Ambient / 10.0;
    // Off and without the heater, the coil drifts to the air. Each step moves it 10/180 of the way
    // to its target.
    const double coilTarget = compressor_ ? setPoint_ / 10.0 - CoilBelowSet : HeaterOn() ? HeaterCoil : air_;
    coil_ += (coilTarget - coil_) * dt / CoilTime;
    const uint8_t fan = FanPercent();
    const double coupling = fan >= FanFull ? FanFullCoupling : fan > 0 ? FanLowCoupling : StillCoupling;
    double warming = (ambient - air_) / double(settings_.LeakTime);
    if (DoorOpen())
        warming += (ambient - air_) / DoorTime;
    // This is an explicit Euler step, and LeakTime must not be zero.
    air_ += (warming + (coil_ - air_) / coupling) * dt;
}

void SimRoom::runAlarms()
{
    const int16_t air = AirTenths();
    const bool defrosting = phase_ == Phase::Defrost || phase_ == Phase::Drip;
    // A defrost warms the room on purpose: no new high alarm while it lasts.
    const bool tooWarm = air > HighLimit() && (high_ || !defrosting);
    // Because the start is reset on every tick within the limits, the delay counts from the last
    // such tick. An AlarmDelay of 0 raises the alarm at once.
    if (!tooWarm)
        highSince_ = seconds_;
    high_ = tooWarm && seconds_ - highSince_ >= settings_.AlarmDelay;
    const bool tooCold = air < LowLimit();
    if (!tooCold)
        lowSince_ = seconds_;
    low_ = tooCold && seconds_ - lowSince_ >= settings_.AlarmDelay;
}

int SimRoom::airTenths() const
{
    return int(std::lround(air_ * 10));
}

int16_t SimRoom::CoilTenths() const
{
    return int16_t(std::lround(coil_ * 10));
}

uint8_t SimRoom::FanPercent() const
{
    if (phase_ == Phase::Defrost || phase_ == Phase::Drip)
        return 0;
    return compressor_ ? FanFull : FanCirculating;
}

bool SimRoom::DoorOpen() const
{
    return seconds_ < doorCloses_ || (activeFault_ && activeFault_->Kind == SimFaultKind::Door);
}

uint16_t SimRoom::AlarmBits() const
{
    return uint16_t((high_ ? AlarmHighTemperature : 0) | (low_ ? AlarmLowTemperature : 0)
                    | (CompressorTripped() ? AlarmTripFailure : 0));
}

std::pair<int16_t, int16_t> SimRoom::TakeExtremes()
{
    const std::pair<int16_t, int16_t> extremes{lowest_, highest_};
    // Both extremes restart from the present reading.
    lowest_ = highest_ = AirTenths();
    return extremes;
}

} // namespace SiteSim
