/*
 * Builds the site's parts from a scenario and passes the link's writes and the serving loop's
 * ticks on to them. The LAN is always built; the plant is built only when its settings are active,
 * and the logger only when the scenario has one and a non-zero logger slot. On each tick either
 * the logger drives the plant or, without a logger, the plant runs on its own scaled clock. Then
 * the due timed events run, and the earliest next wake-up is returned.
 */
#include "SimSite.h"

#include <algorithm>

namespace SiteSim {

namespace {

// The LAN buffer of the link descriptor, when the scenario gives one.
uint16_t lanBuffer(const SimScenario& scenario)
{
    // A link slot of 0 means there is no link descriptor, so the LAN is given buffer address 0.
    return scenario.Slots[SimScenario::LinkSlot] != 0 ? scenario.Link.LanBufferAddress : 0;
}

// The alarm table's slot is valid only when all three slots are in use.
uint16_t alarmTable(const SimScenario& scenario)
{
    // With DescriptorCount 2 this gives 0, even though the default Slots[0] still holds 0x3000.
    return scenario.DescriptorCount == 3 ? scenario.Slots[SimScenario::AlarmSlot] : 0;
}

} // namespace

// events_ is declared before lan_, so it is already constructed when SimLan receives a reference
// to it.
SimSite::SimSite(SimMemory& interfaceUnit, const SimScenario& scenario, const SimLanFaultSettings& lanFaults,
                 uint64_t seed, TimePoint now, uint32_t localClock, uint32_t timeScale)
    : lan_(std::make_unique<SimLan>(interfaceUnit, lanBuffer(scenario), alarmTable(scenario), scenario.Lan,
                                    lanFaults, seed, events_)),
      timeScale_(timeScale), lastTick_(now)
{
    if (scenario.Plant.Active())
        plant_ = std::make_unique<SimPlant>(scenario.Plant, *lan_);
    // The plant is built first, so the logger receives it, or null when the plant is inactive.
    if (const uint16_t header = scenario.Slots[SimScenario::LoggerSlot]; scenario.Logger.Present && header != 0) {
        logger_ = std::make_unique<SimLogger>(interfaceUnit, scenario.Logger, header, now, localClock, plant_.get());
        logger_->SetTimeScale(timeScale);
    }
}

void SimSite::OnWrite(SimMemory::Space space, uint16_t address, std::size_t length, TimePoint now)
{
    lan_->OnWrite(space, address, length, now);
    if (logger_)
        logger_->OnWrite(space, address, length, now);
}

SimSite::TimePoint SimSite::Tick(TimePoint now)
{
    TimePoint next = TimePoint::max();
    if (logger_) {
        // The logger runs the plant up to each of its entries.
        logger_->Advance(now);
        next = now + logger_->TickPeriod();
    } else if (plant_) {
        runPlant(now);
        next = now + PlantTick;
    }
    events_.RunDue(now);
    if (const auto due = events_.NextDue())
        next = std::min(next, *due);
    return next;
}

void SimSite::runPlant(TimePoint now)
{
    // A tick at or before the last one adds no time.
    if (now <= lastTick_)
        return;
    // Site time is scaled real time, and the part below a second stays in carry_. At scale 1 with
    // ticks 100 ms apart, the plant runs one second on every tenth tick.
    carry_ += (now - lastTick_) * timeScale_;
    lastTick_ = now;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(carry_);
    carry_ -= seconds;
    plant_->Run(uint64_t(seconds.count()));
}

} // namespace SiteSim
