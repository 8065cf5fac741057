// The simulated site's timed events, and the site's tick that runs them.
#include "SimSite.h"
#include "SimTimedEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace SiteSim;
using namespace std::chrono_literals;

namespace {

// An hour past the clock's zero; every time in these tests is an offset in milliseconds from this
// one start.
const SimTimedEvents::TimePoint EventsStart{1h};

} // namespace

TEST(SimTimedEvents, DueEventsRunEarliestFirstAndInOrderOfAddingAtOneTime)
{
    SimTimedEvents events;
    std::string ran;
    // Added out of order, with a and b sharing 10 ms. RunDue(20 ms) runs everything due at or
    // before 20 ms, earliest first and ties in the order they were added, giving "abc". The 30 ms
    // event stays queued and becomes NextDue.
    events.At(EventsStart + 20ms, [&](auto) { ran += 'c'; });
    events.At(EventsStart + 10ms, [&](auto) { ran += 'a'; });
    events.At(EventsStart + 10ms, [&](auto) { ran += 'b'; });
    events.At(EventsStart + 30ms, [&](auto) { ran += 'd'; });

    events.RunDue(EventsStart + 20ms);

    EXPECT_EQ(ran, "abc");
    ASSERT_TRUE(events.NextDue().has_value());
    EXPECT_EQ(*events.NextDue(), EventsStart + 30ms);
}

TEST(SimTimedEvents, AnEventAddedForATimeAlreadyReachedRunsInTheSamePass)
{
    SimTimedEvents events;
    std::vector<SimTimedEvents::TimePoint> ran;
    // The handler schedules two more events while it runs. Due + 1 ms (11 ms) is already reached
    // by 30 ms, so it runs in the same pass. Due + 50 ms (60 ms) is left as the one pending event.
    events.At(EventsStart + 10ms, [&](SimTimedEvents::TimePoint due) {
        ran.push_back(due);
        events.At(due + 1ms, [&](SimTimedEvents::TimePoint next) { ran.push_back(next); });
        events.At(due + 50ms, [&](SimTimedEvents::TimePoint next) { ran.push_back(next); });
    });

    events.RunDue(EventsStart + 30ms);

    EXPECT_EQ(ran, (std::vector<SimTimedEvents::TimePoint>{EventsStart + 10ms, EventsStart + 11ms}));
    EXPECT_EQ(events.Pending(), 1u);
}

TEST(SimTimedEvents, NothingPendingHasNoNextTime)
{
    // An empty queue reports no time at all, rather than some sentinel time.
    EXPECT_FALSE(SimTimedEvents().NextDue().has_value());
}

TEST(SimSite, TheTickAsksToComeBackWhenTheLanNextHasSomethingToDo)
{
    // There is no logger here, so only the LAN can give the tick a reason to come back. With
    // nothing written to the LAN buffer, Tick returns max().
    const SimScenario scenario = SimScenario::Parse("logger none\nlan take 3\nunit 5\n");
    auto memory = std::make_unique<SimMemory>();
    scenario.Apply(*memory);
    SimSite site(*memory, scenario, {}, 1, EventsStart, 0);
    EXPECT_EQ(site.Tick(EventsStart), SimSite::TimePoint::max());

    const uint16_t buffer = scenario.Link.LanBufferAddress;
    // Writing the buffer byte and reporting it through OnWrite gives the LAN a job. The tick then
    // asks to return 3 ms later, the "lan take 3" of the scenario. The byte stays 0xFF until that
    // tick and is cleared to 0 by it.
    memory->SetByte(SimMemory::Space::Ram, buffer, 0xFF);
    site.OnWrite(SimMemory::Space::Ram, buffer, 1, EventsStart);

    EXPECT_EQ(site.Tick(EventsStart), EventsStart + 3ms);
    EXPECT_EQ(memory->Byte(SimMemory::Space::Ram, buffer), 0xFF);
    site.Tick(EventsStart + 3ms);
    EXPECT_EQ(memory->Byte(SimMemory::Space::Ram, buffer), 0x00);
}

TEST(SimSite, WithALoggerTheTickComesBackAtLeastAsOftenAsTheLoggerWants)
{
    // The LAN is given 500 ms, so the logger's period comes first. Tick returns that earlier time.
    const SimScenario scenario = SimScenario::Parse("lan take 500\nunit 5\n");
    auto memory = std::make_unique<SimMemory>();
    scenario.Apply(*memory);
    SimSite site(*memory, scenario, {}, 1, EventsStart, 0);
    ASSERT_NE(site.Logger(), nullptr);

    const uint16_t buffer = scenario.Link.LanBufferAddress;
    memory->SetByte(SimMemory::Space::Ram, buffer, 0xFF);
    site.OnWrite(SimMemory::Space::Ram, buffer, 1, EventsStart);

    EXPECT_EQ(site.Tick(EventsStart), EventsStart + site.Logger()->TickPeriod());
}
