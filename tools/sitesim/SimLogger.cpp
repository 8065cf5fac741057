/*
 * Keeps the simulated logger's memory image in step with its own state. The constructor writes the
 * header and the configuration block into EE, then restart() reads that block back into the device
 * list and empties the ring. Advance() turns real time into logger seconds and step() runs the
 * source and makes the entries that fall due. makeEntry() packs each device's change into the RAM
 * ring. OnWrite() reacts to the PC's timer and command writes, and publish() rewrites the status,
 * control, readings and last-value blocks after every change. Entry lengths in entryBits_ must
 * match the start_/end_ positions, so dropping and appending always move both together.
 */
#include "SimLogger.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace SiteSim {

namespace {

using Space = SimMemory::Space;

// Group index is the position here: its count byte sits at block[10 + group] and its list follows
// the previous group's list.
constexpr std::array<uint8_t, 5> GroupOrder = {SimDevSensor, SimDevTrip, SimDevOutput, SimDevOnOff, SimDevAsm};
constexpr uint32_t SecondsPerDay = 86400;
// Markers a reading takes when a sensor or ASM has no value; wander() moves into and out of them.
constexpr uint16_t SensorNoValue = 0x8001;
constexpr uint16_t AsmNoValue = 0x7FFF;
constexpr int16_t AsmLimit = 999;
constexpr uint16_t SensorTop = 4095;
constexpr uint16_t OnValue = 100; // an on/off output reads 0 or 100
constexpr uint16_t OnOffLogScale = 50; // and is logged as 0..2
// The device lists start at byte 15, right after the five count bytes at 10..14.
constexpr std::size_t ConfigLists = 15;
constexpr uint8_t StopWhenFullOption = 0x01;
// At least a byte stays free, so the end never meets the start's byte.
constexpr uint32_t RingGapBits = 8;

// ASM entries are two-byte little-endian addresses; every other type uses one byte.
std::size_t entryWidth(uint8_t type) { return type == SimDevAsm ? 2 : 1; }

bool isEmptyEntry(uint8_t type, uint16_t entry)
{
    return type == SimDevAsm ? (entry & 0x1F) == 0 : entry == 0xFF;
}

// An on/off output reads 0 or 100 and is logged as the reading divided by 50, so 100 becomes 2.
uint16_t loggedValue(uint8_t type, uint16_t reading)
{
    return type == SimDevOnOff ? uint16_t(reading / OnOffLogScale) : reading;
}

} // namespace

SimLogger::SimLogger(SimMemory& memory, const SimLoggerSettings& settings, uint16_t headerAddress,
                     TimePoint now, uint32_t localClock, SimLoggerSource* source)
    : memory_(memory), settings_(settings), header_(headerAddress), source_(source), random_(settings.Seed),
      clock_(localClock), lastAdvance_(now)
{
    writeHeader();
    writeConfig();
    restart();
    // timer_ now holds the seconds since the last grid point. The source is run one interval per
    // prefilled entry, then the remaining onGrid seconds.
    const uint16_t onGrid = timer_;
    for (uint32_t i = 0; i < settings_.Prefill; ++i) {
        if (source_)
            source_->Run(interval_);
        makeEntry();
    }
    if (source_) {
        source_->Run(onGrid);
        for (Device& device : devices_)
            sample(device);
    }
    // The prefilled entries were made one interval apart up to the grid
    // point before now, as if logging had run that long.
    timer_ = onGrid;
    // Example: with interval 600, Prefill 3 and onGrid 120, logging appears to have started 1920 s
    // before the clock.
    startTime_ = clock_ - onGrid - settings_.Prefill * uint32_t(interval_);
    // Every prefilled entry still in the ring counts as new. If the ring dropped some, this is
    // fewer than Prefill.
    newEntries_ = entries_;
    publish();
}

uint16_t SimLogger::BufferAddress() const
{
    // A zero size falls back to 0xC000. Otherwise the buffer ends at the top of RAM, so a size of
    // 0x2000 starts at 0xE000.
    return settings_.BufferSize == 0 ? 0xC000 : uint16_t(0x10000 - settings_.BufferSize);
}

void SimLogger::writeHeader()
{
    // These six words sit at header, header+2 ... header+10.
    const uint16_t words[6] = {settings_.FormatWord, ConfigStart,      ConfigEnd(),
                               StatusAddress(),      ControlAddress(), CommandAddress()};
    for (int i = 0; i < 6; ++i)
        memory_.SetWord(Space::Ram, uint16_t(header_ + 2 * i), words[i]);
}

void SimLogger::writeConfig()
{
    // Block layout: interval at bytes 0–1, first file number at 2–3, options at 9, counts at
    // 10..14, lists from 15, then one sensor-type byte per sensor entry.
    std::vector<uint8_t> block(settings_.ConfigSize, 0);
    block[0] = uint8_t(settings_.Interval);
    block[1] = uint8_t(settings_.Interval >> 8);
    block[2] = uint8_t(FirstFileNumber);
    block[3] = uint8_t(FirstFileNumber >> 8);
    block[9] = settings_.StopWhenFull ? StopWhenFullOption : 0;
    std::size_t at = ConfigLists;
    std::vector<uint8_t> sensorTypes;
    for (std::size_t group = 0; group < GroupOrder.size(); ++group) {
        const uint8_t type = GroupOrder[group];
        unsigned count = 0;
        for (const SimLoggerDevice& device : settings_.Devices) {
            // A list longer than its count byte, or than the block, is cut.
            if (device.Type != type || count == 0xFF || at + entryWidth(type) > block.size())
                continue;
            block[at++] = uint8_t(device.Address);
            if (entryWidth(type) == 2)
                block[at++] = uint8_t(device.Address >> 8);
            if (type == SimDevSensor)
                sensorTypes.push_back(device.SensorType);
            ++count;
        }
        block[10 + group] = uint8_t(count);
    }
    // Sensor types follow all the lists, in sensor-list order; any that do not fit in the block
    // are dropped.
    for (uint8_t type : sensorTypes) {
        if (at < block.size())
            block[at++] = type;
    }
    for (std::size_t i = 0; i < block.size(); ++i)
        memory_.SetByte(Space::Ee, uint16_t(ConfigStart + i), block[i]);
}

std::vector<uint8_t> SimLogger::bytes(Space space, uint16_t address, std::size_t length) const
{
    std::vector<uint8_t> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = memory_.Byte(space, uint16_t(address + i));
    return out;
}

void SimLogger::readConfig()
{
    // Reads EE as it is now, so a configuration the PC changed takes effect here, StopWhenFull
    // included.
    const std::vector<uint8_t> block = bytes(Space::Ee, ConfigStart, settings_.ConfigSize);
    interval_ = uint16_t(block[0] | block[1] << 8);
    settings_.StopWhenFull = block[9] & StopWhenFullOption;
    devices_.clear();
    groupCounts_ = {};
    std::size_t at = ConfigLists;
    std::vector<std::size_t> sensorEntries; // device index of each sensor list entry, or none
    for (std::size_t group = 0; group < GroupOrder.size(); ++group) {
        const uint8_t type = GroupOrder[group];
        // Stops at the count byte or at the block's end, whichever comes first.
        for (unsigned i = 0; i < block[10 + group] && at + entryWidth(type) <= block.size(); ++i) {
            const uint16_t entry = entryWidth(type) == 2 ? uint16_t(block[at] | block[at + 1] << 8) : block[at];
            at += entryWidth(type);
            if (type == SimDevSensor)
                sensorEntries.push_back(isEmptyEntry(type, entry) ? SIZE_MAX : devices_.size());
            if (isEmptyEntry(type, entry))
                continue;
            devices_.push_back({type, entry, 0, 0, 0});
            ++groupCounts_[group];
        }
    }
    for (std::size_t index : sensorEntries) {
        if (at >= block.size())
            break;
        const uint8_t sensorType = block[at++];
        if (index != SIZE_MAX)
            devices_[index].SensorType = sensorType;
    }
}

uint16_t SimLogger::gridTimer() const
{
    if (interval_ == 0)
        return 0;
    // Grid points lie GridPhase seconds after each multiple of the interval since midnight.
    // Example: interval 600 at 1000 s into the day: phase 400, wanted (600-400+60)%600 = 260,
    // result 340, which is the seconds since the 660 s grid point.
    const uint32_t phase = clock_ % SecondsPerDay % interval_;
    const uint32_t wanted = (interval_ - phase + GridPhase) % interval_;
    return uint16_t((interval_ - wanted) % interval_);
}

void SimLogger::restart()
{
    readConfig();
    for (Device& device : devices_) {
        // A device the source runs starts at the source's value; the others start at a random
        // value within their type's range.
        if (sample(device)) {
            device.Logged = loggedValue(device.Type, device.Reading);
            continue;
        }
        switch (device.Type) {
        case SimDevSensor: device.Reading = uint16_t(random_() % (SensorTop + 1)); break;
        case SimDevTrip: device.Reading = uint16_t(random_() % 2); break;
        case SimDevOutput: device.Reading = uint16_t(random_() % 101); break;
        case SimDevOnOff: device.Reading = random_() % 2 ? OnValue : 0; break;
        // ASM values are -999..999, stored as two's complement in the word.
        default: device.Reading = uint16_t(int16_t(random_() % (2 * AsmLimit + 1)) - AsmLimit); break;
        }
        device.Logged = loggedValue(device.Type, device.Reading);
    }
    // Empties the ring where it ends, without moving the end.
    start_ = end_;
    entries_ = 0;
    newEntries_ = 0;
    miscounting_ = false;
    entryBits_.clear();
    usedBits_ = 0;
    startTime_ = clock_;
    timer_ = gridTimer();
    publish();
}

void SimLogger::Advance(TimePoint now)
{
    // Elapsed time is capped at an hour. lastAdvance_ moves even while the clock is stopped, so
    // stopped time is never replayed later.
    if (now <= lastAdvance_)
        return;
    const auto elapsed = std::min<std::chrono::nanoseconds>(now - lastAdvance_, std::chrono::hours(1));
    lastAdvance_ = now;
    if (settings_.ClockStopped)
        return;
    // Fast time: `interval` logger seconds every FastMs milliseconds.
    const bool fast = settings_.FastMs != 0 && interval_ != 0;
    const uint64_t perSecond = fast ? uint64_t(settings_.FastMs) * 1'000'000 : 1'000'000'000;
    // carry_ is in nanoseconds times the scale. Example: FastMs 500, interval 600, 250 ms elapsed
    // gives 1.5e11 / 5e8 = 300 logger seconds, and the remainder stays in carry_.
    carry_ += uint64_t(elapsed.count()) * (fast ? interval_ : timeScale_);
    const uint64_t seconds = carry_ / perSecond;
    carry_ %= perSecond;
    if (seconds > 0)
        step(seconds);
}

std::chrono::milliseconds SimLogger::TickPeriod() const
{
    using std::chrono::milliseconds;
    if (settings_.FastMs == 0)
        return milliseconds(100);
    // A tenth of the fast period, kept within 1..100 ms: FastMs 500 gives 50 ms, FastMs 5 gives 1
    // ms.
    return std::clamp(milliseconds(settings_.FastMs / 10), milliseconds(1), milliseconds(100));
}

uint32_t SimLogger::LocalClockNow()
{
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    // Adds the current UTC offset, so day boundaries in gridTimer() and the clock commands fall at
    // local midnight.
    return uint32_t(utc.toSecsSinceEpoch() + QTimeZone::systemTimeZone().offsetFromUtc(utc));
}

void SimLogger::step(uint64_t seconds)
{
    while (seconds > 0) {
        // The source's time stops at each entry, so every entry holds the
        // values of its own moment however much time this step covers.
        uint64_t piece = seconds;
        // With a source, the step stops at the next due entry so the source's time matches that
        // entry.
        if (source_ && interval_ != 0 && !held_ && timer_ < interval_)
            piece = std::min<uint64_t>(piece, interval_ - timer_);
        if (source_)
            source_->Run(piece);
        clock_ += uint32_t(piece);
        // Saturates rather than wrapping when a long hold keeps entries from being taken off the
        // timer.
        timer_ = uint16_t(std::min<uint64_t>(timer_ + piece, 0xFFFF));
        makeDueEntries();
        seconds -= piece;
    }
    for (Device& device : devices_)
        sample(device);
    publish();
}

bool SimLogger::sample(Device& device) const
{
    if (!source_)
        return false;
    // Leaves the reading unchanged when the source gives no value for this device.
    const std::optional<uint16_t> reading = source_->Reading(device.Type, device.Address, device.SensorType);
    if (reading)
        device.Reading = *reading;
    return reading.has_value();
}

void SimLogger::makeDueEntries()
{
    // While held, due entries wait; released, they are made and stamped on
    // their grid points, because the timer keeps counting from there.
    while (interval_ != 0 && !held_ && timer_ >= interval_) {
        if (!makeEntry())
            return; // full and told to stop: the timer runs on from the newest entry
        // Subtracting keeps the leftover: timer 1250 with interval 600 makes two entries and
        // leaves 50.
        timer_ = uint16_t(timer_ - interval_);
    }
}

uint32_t SimLogger::ringCapacityBits() const
{
    const uint32_t ringBits = uint32_t(settings_.BufferSize) * 8;
    // Buffer sizes of 0 or 1 give no capacity, so no entry ever fits.
    return ringBits > RingGapBits ? ringBits - RingGapBits : 0;
}

void SimLogger::dropOldest()
{
    start_ = RingAdvance(start_, entryBits_.front(), settings_.BufferSize);
    usedBits_ -= entryBits_.front();
    entryBits_.pop_front();
    --entries_;
    // Dropping entries can never leave more new entries than entries.
    newEntries_ = std::min(newEntries_, entries_);
}

bool SimLogger::makeEntry()
{
    for (Device& device : devices_) {
        if (!sample(device))
            wander(device);
    }
    std::vector<SimLogCode> codes;
    uint32_t length = 0;
    for (const Device& device : devices_) {
        // The change is the logged difference in 16-bit wraparound arithmetic, one code per device
        // in device-list order.
        codes.push_back(EncodeLogChange(uint16_t(loggedValue(device.Type, device.Reading) - device.Logged)));
        length += codes.back().Length;
    }
    // An entry larger than the whole ring is refused outright instead of emptying the ring.
    if (length > ringCapacityBits() || settings_.BufferSize == 0)
        return false;
    // Also drops when the entry count would pass 0xFFFF. With stop-when-full nothing is written,
    // and Logged keeps the old baseline.
    while (usedBits_ + length > ringCapacityBits() || entries_ == 0xFFFF) {
        if (settings_.StopWhenFull)
            return false;
        dropOldest();
    }
    // Only the bytes the entry touches, read and written round the ring.
    const std::size_t touched = (end_.Bit + length + 7) / 8;
    std::vector<uint8_t> window(touched);
    const auto ringAddress = [&](std::size_t i) {
        // Wraps modulo the buffer size, so an entry straddling the top continues at the buffer's
        // start.
        return uint16_t(BufferAddress() + (end_.Byte + i) % settings_.BufferSize);
    };
    // Read back first because whole bytes are written back, and the first byte holds earlier bits
    // below end_.Bit.
    for (std::size_t i = 0; i < touched; ++i)
        window[i] = memory_.Byte(Space::Ram, ringAddress(i));
    SimRingPosition at{0, end_.Bit};
    for (const SimLogCode& code : codes)
        WriteLogCode(window, at, code);
    for (std::size_t i = 0; i < touched; ++i)
        memory_.SetByte(Space::Ram, ringAddress(i), window[i]);
    end_ = RingAdvance(end_, length, settings_.BufferSize);
    // The baseline moves only after the write, so a refused entry's change is folded into the next
    // one.
    for (Device& device : devices_)
        device.Logged = loggedValue(device.Type, device.Reading);
    entryBits_.push_back(length);
    usedBits_ += length;
    ++entries_;
    newEntries_ = uint16_t(std::min<uint32_t>(newEntries_ + 1u, 0xFFFF));
    return true;
}

void SimLogger::wander(Device& device)
{
    // Mostly small steps, sometimes large ones, so that every code length
    // turns up in a log of a few hundred entries.
    const unsigned roll = unsigned(random_() % 100);
    uint32_t size = 0;
    if (roll < 35)
        return;
    if (roll < 55)
        size = 1 + uint32_t(random_() % 2);
    else if (roll < 75)
        size = 3 + uint32_t(random_() % 8);
    else if (roll < 90)
        size = 11 + uint32_t(random_() % 128);
    else
        size = 139 + uint32_t(random_() % 3000);
    const int step = random_() % 2 ? int(size) : -int(size);
    switch (device.Type) {
    case SimDevSensor:
        // A failed sensor comes back at mid-scale, 2047, on its next move.
        if (device.Reading == SensorNoValue)
            device.Reading = SensorTop / 2;
        else if (roll == 99)
            device.Reading = SensorNoValue; // a sensor failure now and then
        else
            device.Reading = uint16_t(std::clamp<int>(device.Reading + step, 0, SensorTop));
        break;
    // Trips and on/off outputs toggle on any roll that moves at all.
    case SimDevTrip: device.Reading = device.Reading ? 0 : 1; break;
    case SimDevOutput: device.Reading = uint16_t(std::clamp<int>(device.Reading + step, 0, OnValue)); break;
    case SimDevOnOff: device.Reading = device.Reading ? 0 : OnValue; break;
    default:
        if (device.Reading == AsmNoValue)
            device.Reading = 0;
        else if (roll == 99)
            device.Reading = AsmNoValue;
        else
            device.Reading = uint16_t(std::clamp<int>(int16_t(device.Reading) + step, -AsmLimit, AsmLimit));
        break;
    }
}

void SimLogger::OnWrite(Space space, uint16_t address, std::size_t length, TimePoint now)
{
    if (space != Space::Ram)
        return; // the configuration in EE is taken at the next restart
    // Brings time up to now first, so a new timer or a command acts at the current moment.
    Advance(now);
    const uint16_t timerAddress = uint16_t(StatusAddress() + TimerOffset);
    // Writing either byte of the timer reloads the whole word from memory.
    if (SimMemory::Covers(address, length, timerAddress)
        || SimMemory::Covers(address, length, uint16_t(timerAddress + 1)))
        timer_ = memory_.Word(Space::Ram, timerAddress);
    const uint16_t codeAddress = uint16_t(CommandAddress() + CommandCodeOffset);
    // A frozen logger leaves the command byte as written and runs nothing.
    if (SimMemory::Covers(address, length, codeAddress) && memory_.Byte(Space::Ram, codeAddress) != 0
        && !settings_.Frozen)
        execute();
}

void SimLogger::execute()
{
    const uint16_t command = CommandAddress();
    switch (memory_.Byte(Space::Ram, uint16_t(command + CommandCodeOffset))) {
    case CmdRestart:
        restart();
        break;
    case CmdReadClock: {
        const uint32_t second = clock_ % SecondsPerDay;
        // Day number since 1900, then hours, minutes and seconds. Example: clock 90061 gives day
        // 25568 and 01:01:01.
        memory_.SetWord(Space::Ram, command, uint16_t(clock_ / SecondsPerDay + DayOf1970));
        memory_.SetByte(Space::Ram, uint16_t(command + 2), uint8_t(second / 3600));
        memory_.SetByte(Space::Ram, uint16_t(command + 3), uint8_t(second / 60 % 60));
        memory_.SetByte(Space::Ram, uint16_t(command + 4), uint8_t(second % 60));
        break;
    }
    case CmdSetClock:
        // Reads the same day/hour/minute/second layout that the read-clock command writes.
        clock_ = (uint32_t(memory_.Word(Space::Ram, command)) - DayOf1970) * SecondsPerDay
            + memory_.Byte(Space::Ram, uint16_t(command + 2)) * 3600u
            + memory_.Byte(Space::Ram, uint16_t(command + 3)) * 60u + memory_.Byte(Space::Ram, uint16_t(command + 4));
        break;
    case CmdHold:
        held_ = memory_.Byte(Space::Ram, uint16_t(command + HoldParameterOffset)) != 0;
        // The first CorruptHolds holds report one entry too many, until release or a download.
        miscounting_ = held_ && corruptHolds_ < settings_.CorruptHolds;
        corruptHolds_ += miscounting_ ? 1 : 0;
        // Releasing makes at once the entries that fell due while held.
        makeDueEntries();
        break;
    case CmdDownloaded:
        held_ = false;
        miscounting_ = false;
        newEntries_ = 0;
        makeDueEntries();
        break;
    default:
        break;
    }
    // Results are published before the command byte is cleared, so the PC can read them as soon as
    // it sees 0.
    publish();
    memory_.SetByte(Space::Ram, uint16_t(command + CommandCodeOffset), 0);
}

void SimLogger::publish()
{
    const uint16_t status = StatusAddress();
    const std::size_t D = devices_.size();
    memory_.SetWord(Space::Ram, status, ReadingsAddress);
    memory_.SetWord(Space::Ram, uint16_t(status + 2), LastValuesAddress);
    memory_.SetWord(Space::Ram, uint16_t(status + TimerOffset), timer_);
    // Status layout: +0 and +2 the array addresses, +4 timer, +8 entries, +10 new entries, +12
    // interval, +14 hours left, +16..20 start date and time, +22.. group counts, +29 percent used.
    memory_.SetWord(Space::Ram, uint16_t(status + 8), uint16_t(entries_ + (miscounting_ ? 1 : 0)));
    memory_.SetWord(Space::Ram, uint16_t(status + 10), newEntries_);
    memory_.SetWord(Space::Ram, uint16_t(status + 12), interval_);
    // With no entries yet, an entry is assumed to take 4 bits per device, and at least 1 bit.
    const uint64_t averageBits = entries_ ? std::max<uint64_t>(1, usedBits_ / entries_) : std::max<uint64_t>(1, 4 * D);
    const uint64_t entriesLeft = (ringCapacityBits() - std::min<uint64_t>(usedBits_, ringCapacityBits())) / averageBits;
    // Free bits over average entry bits times the interval, in hours: 8000 free bits at 40 bits
    // and 600 s gives 33 hours.
    memory_.SetWord(Space::Ram, uint16_t(status + 14), uint16_t(std::min<uint64_t>(entriesLeft * interval_ / 3600, 0xFFFF)));
    const uint32_t second = startTime_ % SecondsPerDay;
    memory_.SetWord(Space::Ram, uint16_t(status + 16), uint16_t(startTime_ / SecondsPerDay + DayOf1970));
    memory_.SetByte(Space::Ram, uint16_t(status + 18), uint8_t(second / 3600));
    memory_.SetByte(Space::Ram, uint16_t(status + 19), uint8_t(second / 60 % 60));
    memory_.SetByte(Space::Ram, uint16_t(status + 20), uint8_t(second % 60));
    for (std::size_t group = 0; group < groupCounts_.size(); ++group)
        memory_.SetByte(Space::Ram, uint16_t(status + 22 + group), groupCounts_[group]);
    const uint64_t usedBytes = (usedBits_ + 7) / 8;
    memory_.SetByte(Space::Ram, uint16_t(status + 29),
                    uint8_t(settings_.BufferSize ? usedBytes * 100 / settings_.BufferSize : 0));

    const uint16_t control = ControlAddress();
    // Control block: buffer address and size, then end and start byte offsets, then end and start
    // bit positions.
    memory_.SetWord(Space::Ram, control, BufferAddress());
    memory_.SetWord(Space::Ram, uint16_t(control + 2), settings_.BufferSize);
    memory_.SetWord(Space::Ram, uint16_t(control + 4), end_.Byte);
    memory_.SetWord(Space::Ram, uint16_t(control + 6), start_.Byte);
    memory_.SetByte(Space::Ram, uint16_t(control + 8), end_.Bit);
    memory_.SetByte(Space::Ram, uint16_t(control + 9), start_.Bit);

    // One word per logged device, in device-list order, for the current reading and the last
    // logged value.
    for (std::size_t i = 0; i < D; ++i) {
        memory_.SetWord(Space::Ram, uint16_t(ReadingsAddress + 2 * i), devices_[i].Reading);
        memory_.SetWord(Space::Ram, uint16_t(LastValuesAddress + 2 * i), devices_[i].Logged);
    }
}

} // namespace SiteSim
