#pragma once
// The program's model of the logger filled from the simulator's memory the
// way the program reads it, so the program's own decoder and log check
// judge what the simulator wrote.
#include "SimMemory.h"

#include "logger/Log1.h"
#include "logger/LogBlocks.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace SimTest {

inline std::vector<uint8_t> ReadBytes(const SiteSim::SimMemory& memory, SiteSim::SimMemory::Space space,
                                      uint16_t address, std::size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = memory.Byte(space, uint16_t(address + i));
    return bytes;
}

inline std::unique_ptr<Quorvel1::TLog1> LoggerImage(const SiteSim::SimMemory& memory, uint16_t header)
{
    using SiteSim::Ee;
    using SiteSim::Ram;
    auto log = std::make_unique<Quorvel1::TLog1>();
    log->Header = *Quorvel1::TLogHeader::Parse(ReadBytes(memory, Ram, header, 12));
    log->Status = *Quorvel1::TLogStatus::Parse(ReadBytes(memory, Ram, log->Header.StatusAddress, 32));
    log->Control = *Quorvel1::TLogControl::Parse(ReadBytes(memory, Ram, log->Header.ControlAddress, 12));
    const auto config = ReadBytes(memory, Ee, log->Header.ConfigStart, std::size_t(log->Header.ConfigSize()));
    std::copy(config.begin(), config.end(), log->ConfigImage.begin());
    for (uint8_t count : log->Status.Counts)
        log->LoggedDevices = uint16_t(log->LoggedDevices + count);
    log->BufferLength = log->Control.BufferSize;
    const auto ring = ReadBytes(memory, Ram, log->Control.BufferAddress, log->Control.BufferSize);
    std::copy(ring.begin(), ring.end(), log->DataArea.begin());
    for (int i = 0; i < log->LoggedDevices; ++i)
        log->SetLastValue(i, memory.Word(Ram, uint16_t(log->Status.LastValuesAddress + 2 * i)));
    return log;
}

// Every entry's values, oldest first, one per logged device; empty when
// the log fails its check.
inline std::vector<std::vector<uint16_t>> LoggedValues(Quorvel1::TLog1& log)
{
    std::vector<uint16_t> values(log.LoggedDevices);
    if (!log.CheckLog(values))
        return {};
    std::vector<std::vector<uint16_t>> entries;
    for (int i = 0; i < log.Status.Entries; ++i) {
        if (!log.DecodeEntry(values))
            return {};
        entries.push_back(values);
    }
    return entries;
}

} // namespace SimTest
