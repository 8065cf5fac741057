// The simulator's plant model: how long a simulated week of one room takes,
// and how long the simulator takes to start with a week of history for three
// rooms in its logger (the demonstration's scenario).
//
//   bench_PlantWeek [repeats]
#include "SimRoom.h"
#include "SimSite.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Turns a steady-clock duration into fractional milliseconds, so per-repeat averages keep their
// decimals.
double Milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The logger prefill matches a week at this interval: 2016 entries × 300 s = 604800 s. The devices
// line lists 14 devices, as the summary line states.
constexpr const char* DemoScenario = R"(
unit 3
unit 5
unit 12
logger interval 300
logger buffer 32000
logger prefill 2016
logger devices sensor:0x18:2 sensor:0x19:2 sensor:0x28:2 sensor:0x60:2 sensor:0x61:2 trip:0x1B trip:0x2A output:0x19 output:0x61 onoff:0x18 onoff:0x1A onoff:0x28 onoff:0x60 asm:0x0223
plant room 3 set -200 defrost-first 150 leak 720
plant room 5 set 20 diff 15 defrost-every 480
plant room 12 set 40 diff 25
plant fault 3 door 2950 70
)";

} // namespace

int main(int argc, char** argv)
{
    using namespace SiteSim;
    // A count that is not a number reads as 0 and is raised to 1, so the divisions by repeats
    // below never divide by zero.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    constexpr uint32_t Week = 7 * 24 * 3600;

    SimRoomSettings freezer;
    freezer.SetPoint = -200;
    freezer.FaultsEvery = 24 * 3600;
    // The results of every repeat are summed and printed, so the work of each run is used.
    double checksum = 0;
    auto start = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        // Each repeat seeds its room with its own index, so the repeats do not all run from one
        // seed.
        SimRoom room(freezer, uint64_t(i));
        room.Step(Week);
        checksum += room.Air();
    }
    const double roomMs = Milliseconds(Clock::now() - start) / repeats;

    const SimScenario scenario = SimScenario::Parse(DemoScenario);
    start = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        // A new memory for each repeat, so Apply and the site start always begin from empty
        // memory; the allocation falls inside the timed loop.
        auto memory = std::make_unique<SimMemory>();
        scenario.Apply(*memory);
        SimSite site(*memory, scenario, {}, 1, SimSite::TimePoint{}, 1709546520);
        checksum += site.Logger()->Entries();
    }
    const double siteMs = Milliseconds(Clock::now() - start) / repeats;

    // The step count is Week divided by StepSeconds, the number of steps one Step(Week) covers.
    std::printf("one room, a simulated week (%u steps of %u s): %.2f ms\n", Week / SimRoom::StepSeconds,
                SimRoom::StepSeconds, roomMs);
    std::printf("site start with three rooms and a week of history (2016 entries, 14 devices): %.2f ms\n", siteMs);
    std::printf("(checksum %.1f)\n", checksum);
    return 0;
}
