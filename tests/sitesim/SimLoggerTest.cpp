// The simulator's data logger driven in-process: its blocks as the program's
// logger model reads them, entries on the local-clock grid, the full ring,
// the commands and the fast clock. The model's own log check is the judge of
// every ring the simulator writes.
#include "SimLogger.h"
#include "SimLoggerImage.h"
#include "SimLoggerSettings.h"

#include "logger/Log1.h"
#include "logger/LogTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace SiteSim;
using Quorvel1::TLog1;
using Quorvel1::TDeviceKey;
using namespace std::chrono_literals;

namespace {

// RAM address of the logger header; every test builds the logger here, and the model reads the
// header back from the same address.
constexpr uint16_t Header = 0x3100;
// 2023-09-13 10:00:20 local: 20 s into a 900 s interval, 40 s before the
// next grid point (60 s after a multiple of the interval).
constexpr uint32_t TenOhOhTwenty = Quorvel1::LoggerDateToStamp({45180, 10, 0, 20});

std::vector<uint8_t> Read(const SimMemory& memory, SimMemory::Space space, uint16_t address, std::size_t length)
{
    return SimTest::ReadBytes(memory, space, address, length);
}

// Rebuilds the program's logger model from memory on each call, so it shows the simulator's state
// at the moment of the call rather than a stored copy.
std::unique_ptr<TLog1> Model(const SimMemory& memory)
{
    return SimTest::LoggerImage(memory, Header);
}

bool ModelChecksLog(const SimMemory& memory)
{
    auto log = Model(memory);
    // CheckLog takes one slot per logged device, so the vector is sized from the model's device
    // count before the check runs.
    std::vector<uint16_t> sums(log->LoggedDevices);
    return log->CheckLog(sums);
}

class SimLoggerTest : public ::testing::Test {
protected:
    // Each call replaces any earlier logger on the same memory, starting it at the fixture's
    // current time with the given local clock.
    SimLogger& Start(const SimLoggerSettings& settings, uint32_t clock = TenOhOhTwenty)
    {
        logger = std::make_unique<SimLogger>(*memory, settings, Header, now, clock);
        return *logger;
    }
    // The logger is given the absolute test time, not the step, so successive calls add up:
    // Pass(39s) then Pass(1s) reaches 40 s.
    void Pass(std::chrono::milliseconds time)
    {
        now += time;
        logger->Advance(now);
    }
    // Writes the command block as the program does and lets the logger see it.
    void Command(uint8_t code, std::vector<uint8_t> dateOrParameter = {})
    {
        const uint16_t at = logger->CommandAddress();
        for (std::size_t i = 0; i < dateOrParameter.size(); ++i)
            memory->SetByte(Ram, uint16_t(at + (dateOrParameter.size() == 1 ? 4 : i)), dateOrParameter[i]);
        // The command byte at offset 5 is written after its parameters, and OnWrite then reports
        // all six bytes at once.
        memory->SetByte(Ram, uint16_t(at + 5), code);
        logger->OnWrite(Ram, at, 6, now);
    }
    uint16_t StatusWord(int offset) const { return memory->Word(Ram, uint16_t(logger->StatusAddress() + offset)); }

    std::unique_ptr<SimMemory> memory = std::make_unique<SimMemory>();
    std::unique_ptr<SimLogger> logger;
    // Starts at the clock's epoch, so test times are plain offsets from zero.
    SimLogger::TimePoint now{};
};

// With FastMs set, each period of that many milliseconds advances the logger clock by one whole
// interval.
SimLoggerSettings Fast(uint32_t ms = 100)
{
    SimLoggerSettings settings;
    settings.FastMs = ms;
    return settings;
}

} // namespace

TEST_F(SimLoggerTest, HeaderPointsAtTheBlocksAndTheConfiguration)
{
    Start({});
    EXPECT_EQ(memory->Word(Ram, Header), 0x0100);
    EXPECT_EQ(memory->Word(Ram, Header + 2), SimLogger::ConfigStart);
    EXPECT_EQ(memory->Word(Ram, Header + 4), SimLogger::ConfigStart + 1023);
    // Offsets 6, 8 and 10 point 0x10, 0x30 and 0x40 past the header; the block at 0x30 carries the
    // buffer address and size.
    EXPECT_EQ(memory->Word(Ram, Header + 6), Header + 0x10);
    EXPECT_EQ(memory->Word(Ram, Header + 8), Header + 0x30);
    EXPECT_EQ(memory->Word(Ram, Header + 10), Header + 0x40);
    // Buffer 16384 bytes at the top of RAM.
    EXPECT_EQ(memory->Word(Ram, Header + 0x30), 0xC000);
    EXPECT_EQ(memory->Word(Ram, Header + 0x32), 16384);
}

TEST_F(SimLoggerTest, DevicesFollowTheProgramsGroupOrder)
{
    SimLoggerSettings settings;
    settings.Devices = {{SimDevAsm, 0x0221, 0}, {SimDevOnOff, 0x0A, 0}, {SimDevSensor, 0x61, 5},
                        {SimDevTrip, 0x63, 8},  {SimDevOutput, 0x09, 0}, {SimDevSensor, 0x62, 2}};
    Start(settings);
    // Configuration: counts 2 1 1 1 1, lists in group order, then sensor types.
    const auto config = Read(*memory, Ee, SimLogger::ConfigStart, 25);
    // From byte 10: the counts 2 1 1 1 1, then sensors 0x61 0x62, trip 0x63, output 0x09, on-off
    // 0x0A, the ASM 0x0221 low byte first, then sensor types 5 and 2 and a closing 0.
    EXPECT_EQ(std::vector<uint8_t>(config.begin() + 10, config.end()),
              (std::vector<uint8_t>{2, 1, 1, 1, 1, 0x61, 0x62, 0x63, 0x09, 0x0A, 0x21, 0x02, 5, 2, 0}));
    auto model = Model(*memory);
    EXPECT_EQ(model->LoggedDevices, 6);
    // The model's device order follows the configuration lists, not the order the settings gave,
    // so the ASM listed first ends up as device 5.
    EXPECT_EQ(model->GetDevice(0), TDeviceKey(0x20, 0x61));
    EXPECT_EQ(model->GetDevice(2), TDeviceKey(0x21, 0x63));
    EXPECT_EQ(model->GetDevice(5), TDeviceKey(0x30, 0x0221));
}

TEST_F(SimLoggerTest, EmptyListEntriesAreNotLoggedOrCounted)
{
    SimLoggerSettings settings = Fast();
    settings.Devices = {{SimDevSensor, 0x61, 2}, {SimDevSensor, 0xFF, 2}, {SimDevAsm, 0x0040, 0},
                        {SimDevAsm, 0x0221, 0}};
    Start(settings);
    const uint16_t status = logger->StatusAddress();
    // Status offset 22 holds the five group counts; the sensor numbered 0xFF and the ASM 0x0040
    // are left out, leaving one sensor and one ASM.
    EXPECT_EQ(Read(*memory, Ram, uint16_t(status + 22), 5), (std::vector<uint8_t>{1, 0, 0, 0, 1}));
    Pass(1000ms);
    auto model = Model(*memory);
    EXPECT_EQ(model->GetDevice(1), TDeviceKey(0x30, 0x0221));
    EXPECT_TRUE(ModelChecksLog(*memory));
}

TEST_F(SimLoggerTest, TimerPutsTheNextEntrySixtySecondsAfterAGridPoint)
{
    Start({});
    // The timer counts up toward the 900 s interval: 10:00:20 is 40 s before 10:01:00, so it
    // starts at 900 - 40 = 860.
    EXPECT_EQ(logger->Timer(), 860);
    EXPECT_EQ(StatusWord(4), 860);
    Pass(39s);
    EXPECT_EQ(logger->Entries(), 0);
    Pass(1s);
    EXPECT_EQ(logger->Entries(), 1);
    // Reaching 900 makes the entry and the timer restarts from 0; the entry is stamped 10:01:00.
    EXPECT_EQ(StatusWord(4), 0);
    EXPECT_EQ(logger->NewestEntryTime(), TenOhOhTwenty + 40);
}

TEST_F(SimLoggerTest, FastTimeMakesOneIntervalEveryGivenMilliseconds)
{
    Start(Fast(100));
    // The first 100 ms moves the clock 900 s, past the entry due after 40 s.
    Pass(100ms);
    EXPECT_EQ(logger->Entries(), 1);
    EXPECT_EQ(logger->Clock(), TenOhOhTwenty + 900);
    Pass(250ms); // 2250 s more: entries at 940, 1840 and 2740 s
    EXPECT_EQ(logger->Entries(), 4);
    // Offsets 8 and 10 both count the four entries here; only offset 10 goes back to zero in the
    // Downloaded test.
    EXPECT_EQ(StatusWord(8), 4);
    EXPECT_EQ(StatusWord(10), 4);
    EXPECT_TRUE(ModelChecksLog(*memory));
}

TEST_F(SimLoggerTest, PrefilledEntriesEndOnTheGridPointBeforeNow)
{
    SimLoggerSettings settings;
    settings.Prefill = 200;
    Start(settings);
    EXPECT_EQ(logger->Entries(), 200);
    EXPECT_EQ(logger->Timer(), 860);
    // The logging start is 200 intervals before the newest entry.
    const uint32_t start = TenOhOhTwenty - 860 - 200 * 900;
    const Quorvel1::TLoggerDate date = Quorvel1::StampToLoggerDate(start);
    // Status offset 16 holds the start's day word and offset 18 its hour byte.
    EXPECT_EQ(StatusWord(16), date.Day);
    EXPECT_EQ(memory->Byte(Ram, uint16_t(logger->StatusAddress() + 18)), date.Hour);
    EXPECT_TRUE(ModelChecksLog(*memory));
}

TEST_F(SimLoggerTest, WanderingValuesUseEveryCodeLength)
{
    SimLoggerSettings settings;
    settings.Prefill = 300;
    Start(settings);
    auto model = Model(*memory);
    Quorvel1::TLogBitPosition at{model->Control.StartPosition, model->Control.StartBit};
    std::set<unsigned> lengths;
    // One code per device per entry: 300 entries times the logged device count.
    for (int code = 0; code < 300 * model->LoggedDevices; ++code) {
        const Quorvel1::TLogBitPosition before = at;
        ASSERT_TRUE(Quorvel1::DecodeLogCode(model->BufferImage(), at));
        // The code's length in bits is the change in the absolute bit position, byte times 8 plus
        // bit.
        lengths.insert(unsigned((at.Byte * 8 + at.Bit) - (before.Byte * 8 + before.Bit)));
    }
    EXPECT_EQ(lengths, (std::set<unsigned>{1, 4, 7, 12, 21}));
}

TEST_F(SimLoggerTest, FullRingDropsTheOldestWholeEntries)
{
    SimLoggerSettings settings = Fast(10);
    settings.BufferSize = 64;
    Start(settings);
    // At 10 ms per interval, 2000 ms makes 200 intervals, far more than a 64-byte ring can hold.
    Pass(2000ms); // 200 entries into a ring that holds a few dozen
    EXPECT_LT(logger->Entries(), 200);
    EXPECT_GT(logger->Entries(), 5);
    EXPECT_EQ(logger->NewEntries(), logger->Entries());
    // A start moved away from byte 0, bit 0 shows that the oldest entries were dropped.
    EXPECT_NE(logger->Start(), (SimRingPosition{0, 0}));
    EXPECT_TRUE(ModelChecksLog(*memory));
    // At least a byte stays free between the newest entry and the oldest.
    EXPECT_GE(RingBitsBetween(logger->End(), logger->Start(), 64), 8u);
}

TEST_F(SimLoggerTest, StopWhenFullKeepsTheOldEntriesAndLetsTheTimerRun)
{
    SimLoggerSettings settings = Fast(10);
    settings.BufferSize = 64;
    settings.StopWhenFull = true;
    Start(settings);
    Pass(2000ms);
    const uint16_t entries = logger->Entries();
    EXPECT_EQ(logger->Start(), (SimRingPosition{0, 0}));
    // With the ring full the timer keeps counting past 900 instead of making an entry and
    // restarting.
    EXPECT_GT(logger->Timer(), 900);
    Pass(500ms);
    EXPECT_EQ(logger->Entries(), entries);
    // Bit 0 of configuration byte 9 is set in this stop-when-full run.
    EXPECT_EQ(memory->Byte(Ee, SimLogger::ConfigStart + 9) & 1, 1);
    EXPECT_TRUE(ModelChecksLog(*memory));
}

TEST_F(SimLoggerTest, ReportsItsClockBeforeClearingTheCommandByte)
{
    Start({});
    Command(SimLogger::CmdReadClock);
    // The day word comes low byte first, then hour 10, minute 0 and second 20; the command byte
    // reads 0 after the clock is written.
    EXPECT_EQ(Read(*memory, Ram, logger->CommandAddress(), 6),
              (std::vector<uint8_t>{0x7C, 0xB0, 10, 0, 20, 0})); // day 45180
}

TEST_F(SimLoggerTest, SetsItsClockFromTheCommandBlock)
{
    Start({});
    Command(SimLogger::CmdSetClock, {0x7D, 0xB0, 23, 59, 58});
    // Offsets 0 to 4 give day 45181 at 23:59:58; afterwards the command byte is cleared.
    EXPECT_EQ(logger->Clock(), Quorvel1::LoggerDateToStamp({45181, 23, 59, 58}));
    EXPECT_EQ(memory->Byte(Ram, uint16_t(logger->CommandAddress() + 5)), 0);
}

TEST_F(SimLoggerTest, HeldLoggerMakesItsDueEntryOnReleaseStampedOnTheGrid)
{
    Start({});
    // 0xFF at offset 4 holds the logger; the 0x00 below releases it.
    Command(SimLogger::CmdHold, {0xFF});
    EXPECT_TRUE(logger->Held());
    Pass(50s); // the entry fell due 10 s ago
    EXPECT_EQ(logger->Entries(), 0);
    // While held the timer keeps counting past the interval: 860 + 50 = 910.
    EXPECT_EQ(logger->Timer(), 910);
    Command(SimLogger::CmdHold, {0x00});
    EXPECT_FALSE(logger->Held());
    EXPECT_EQ(logger->Entries(), 1);
    // On release the due entry is made and the 10 s over the interval carry into the timer (910 -
    // 900).
    EXPECT_EQ(logger->Timer(), 10);
    // The entry keeps its grid time of 10:01:00, not the release time of 10:01:10.
    EXPECT_EQ(logger->NewestEntryTime(), TenOhOhTwenty + 40);
}

TEST_F(SimLoggerTest, DownloadedCommandReleasesAndCountsNoNewEntries)
{
    SimLoggerSettings settings;
    settings.Prefill = 5;
    Start(settings);
    Command(SimLogger::CmdHold, {0xFF});
    Command(SimLogger::CmdDownloaded, {0x00});
    EXPECT_FALSE(logger->Held());
    EXPECT_EQ(logger->Entries(), 5);
    // Downloaded keeps the five entries and sets only the new-entry count at offset 10 back to
    // zero.
    EXPECT_EQ(StatusWord(10), 0);
}

TEST_F(SimLoggerTest, RestartTakesTheConfigurationNowInEE)
{
    SimLoggerSettings settings;
    settings.Prefill = 10;
    Start(settings);
    // The program's upload: interval 600, one output and one ASM.
    const std::vector<uint8_t> config = {0x58, 0x02, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x11, 0x42, 0x02};
    for (std::size_t i = 0; i < config.size(); ++i)
        memory->SetByte(Ee, uint16_t(SimLogger::ConfigStart + i), config[i]);
    const SimRingPosition end = logger->End();
    Command(SimLogger::CmdRestart);
    EXPECT_EQ(logger->Entries(), 0);
    // Restart empties the log where the last entry ended, so start and end both stay at the old
    // end.
    EXPECT_EQ(logger->Start(), end);
    EXPECT_EQ(logger->End(), end);
    EXPECT_EQ(StatusWord(12), 600);
    EXPECT_EQ(Read(*memory, Ram, uint16_t(logger->StatusAddress() + 22), 5), (std::vector<uint8_t>{0, 0, 1, 0, 1}));
    // 10:00:20 is 20 s into a 600 s interval; the next grid point is in 40 s.
    EXPECT_EQ(logger->Timer(), 560);
    auto model = Model(*memory);
    EXPECT_EQ(model->GetDevice(0), TDeviceKey(0x10, 0x11));
    EXPECT_EQ(model->GetDevice(1), TDeviceKey(0x30, 0x0242));
}

TEST_F(SimLoggerTest, TimerWrittenByTheProgramMovesTheNextEntry)
{
    Start({});
    // The program writes 899 into the timer word, one second short of the 900 s interval.
    memory->SetWord(Ram, uint16_t(logger->StatusAddress() + 4), 899);
    // The write only takes effect once it is reported to the logger as a two-byte write.
    logger->OnWrite(Ram, uint16_t(logger->StatusAddress() + 4), 2, now);
    Pass(1s);
    EXPECT_EQ(logger->Entries(), 1);
}

TEST_F(SimLoggerTest, FrozenLoggerLeavesTheCommandByteSet)
{
    SimLoggerSettings settings;
    settings.Frozen = true;
    Start(settings);
    Command(SimLogger::CmdReadClock);
    // A frozen logger ignores commands, so the command byte stays as the program wrote it.
    EXPECT_EQ(memory->Byte(Ram, uint16_t(logger->CommandAddress() + 5)), SimLogger::CmdReadClock);
}

TEST_F(SimLoggerTest, StoppedClockMakesNoEntries)
{
    SimLoggerSettings settings = Fast(10);
    settings.ClockStopped = true;
    Start(settings);
    Pass(1000ms);
    EXPECT_EQ(logger->Entries(), 0);
    // With the clock stopped, fast time does not advance the clock either.
    EXPECT_EQ(logger->Clock(), TenOhOhTwenty);
}

TEST_F(SimLoggerTest, EmptyBufferNeverLogs)
{
    SimLoggerSettings settings = Fast(10);
    // A zero-size ring has no room for any entry.
    settings.BufferSize = 0;
    Start(settings);
    Pass(1000ms);
    EXPECT_EQ(logger->Entries(), 0);
}

TEST_F(SimLoggerTest, DumpHoldsTheTrueState)
{
    SimLoggerSettings settings;
    settings.Prefill = 3;
    settings.BufferSize = 16;
    Start(settings);
    const std::string dump = logger->DumpText();
    EXPECT_NE(dump.find("entries=3\n"), std::string::npos);
    EXPECT_NE(dump.find("timer=860\n"), std::string::npos);
    // Devices are listed in logged order as group:device in hex.
    EXPECT_NE(dump.find("devices=20:0061,20:0062,21:0063,10:0009,11:000a,30:0221\n"), std::string::npos);
    // The header line starts with the bytes 00 01 of the header's first word, 0x0100.
    EXPECT_NE(dump.find("header=0001000"), std::string::npos);
    EXPECT_NE(dump.find("\nbuffer="), std::string::npos);
}
