/*
 * Answers one unit's LAN messages from its own memory and settings. Answer sorts a request by kind
 * and subcode: a read with subcode 0 reads memory or an identity, alarm or scale word; a read with
 * another subcode reads that airspace; a write with subcode 0 writes memory; anything else gets no
 * reply. Replies carry up to two 16-bit words, and the bytes after them are zero. The constructor
 * writes the identity before the settings' memory lines, so a memory line can overwrite identity
 * words.
 */
#include "SimUnit.h"

namespace SiteSim {

namespace {

using namespace SimLanWire;
using Space = SimMemory::Space;

struct MemoryCode {
    Space Where;
    bool Word;
};

// Only these four codes address memory; any other read code falls through to the identity and
// alarm codes in answerRead.
std::optional<MemoryCode> memoryCode(uint8_t code)
{
    switch (code) {
    case CodeRamByte:
        return MemoryCode{Space::Ram, false};
    case CodeRamWord:
        return MemoryCode{Space::Ram, true};
    case CodeEeByte:
        return MemoryCode{Space::Ee, false};
    case CodeEeWord:
        return MemoryCode{Space::Ee, true};
    default:
        return std::nullopt;
    }
}

SimLanData words(uint16_t first, uint16_t second)
{
    // Value-initialised, so every data byte not set by the two PutWord calls is zero.
    SimLanData data{};
    PutWord(data, 0, first);
    PutWord(data, 2, second);
    return data;
}

} // namespace

SimUnit::SimUnit(const SimUnitSettings& settings)
    : settings_(settings), memory_(std::make_unique<SimMemory>())
{
    writeIdentity();
    for (const SimMemoryFill& fill : settings_.Fills)
        ApplyMemoryFill(*memory_, fill);
}

void SimUnit::writeIdentity()
{
    memory_->SetWord(Space::Ee, SimUnitSettings::ProcessorIdAddress, settings_.ProcessorId);
    memory_->SetWord(Space::Ram, SimUnitSettings::RomIdAddress, settings_.RomId);
    memory_->SetWord(Space::Ram, SimUnitSettings::TypeWordAddress, settings_.AppId);
    // A name shorter than its 16 bytes ends with a zero byte.
    for (std::size_t i = 0; i < SimUnitSettings::NameLength; ++i) {
        // A name of 16 or more characters is cut to 16 bytes and has no ending zero byte.
        const auto c = i < settings_.Name.size() ? uint8_t(settings_.Name[i]) : uint8_t(0);
        memory_->SetByte(Space::Ram, uint16_t(SimUnitSettings::NameAddress + i), c);
    }
}

std::optional<SimLanData> SimUnit::Answer(const SimLanMessage& request)
{
    const uint8_t kind = KindOf(request);
    const uint8_t subCode = SubCodeOf(request);
    const uint8_t code = request[Code];
    const SimLanData data = DataOf(request);
    // Subcode 0 selects plain memory and identity access, so an airspace read never sees index 0.
    if (kind == KindRead && subCode == 0)
        return answerRead(code, data);
    if (kind == KindRead)
        return answerAirspace(subCode, code);
    if (kind == KindWrite && subCode == 0)
        return answerWrite(code, data);
    return std::nullopt;
}

std::optional<SimLanData> SimUnit::answerRead(uint8_t code, const SimLanData& request) const
{
    if (const auto memory = memoryCode(code)) {
        // The address comes back beside the value: the program checks it.
        const uint16_t address = WordOf(request, 0);
        const uint16_t value = memory->Word ? memory_->Word(memory->Where, address)
                                            : memory_->Byte(memory->Where, address);
        // A byte read returns the byte widened to a word, so the reply has the same shape as a
        // word read.
        return words(address, value);
    }
    switch (code) {
    case CodeIdentify:
        return words(settings_.AppId, 0);
    case CodeAlarmWord:
        return words(AlarmWord(), 0);
    case CodeScaleWord:
        return words(settings_.ScaleWord, 0);
    case CodeIdentityBytes:
        return SimLanData{settings_.Identity};
    default:
        return std::nullopt;
    }
}

std::optional<SimLanData> SimUnit::answerWrite(uint8_t code, const SimLanData& request)
{
    const auto memory = memoryCode(code);
    if (!memory)
        return std::nullopt;
    const uint16_t address = WordOf(request, 0);
    if (memory->Word) {
        memory_->SetWord(memory->Where, address, WordOf(request, 2));
        // The reply echoes the address and the value written, the same shape as a read reply.
        return words(address, WordOf(request, 2));
    }
    // A byte write takes its value from data byte 2, right after the two address bytes.
    memory_->SetByte(memory->Where, address, request[2]);
    return words(address, request[2]);
}

std::optional<SimLanData> SimUnit::answerAirspace(std::size_t index, uint8_t code) const
{
    // Identity[0] bounds the airspace index: with Identity[0] = 4, subcode 5 gets no reply.
    if (index > settings_.Identity[0])
        return std::nullopt; // no such airspace: no answer
    const SimAirspace& airspace = Airspace(index);
    switch (code) {
    case CodeAirspaceValues:
        // Negative values go out modulo 65536, so -25 tenths is sent as 0xFFE7.
        return words(uint16_t(airspace.Actual), uint16_t(airspace.Set));
    case CodeAirspaceExtremes:
        return words(uint16_t(airspace.Max), uint16_t(airspace.Min));
    case CodeAirspaceMinVent:
        return SimLanData{airspace.MinVent, 0, 0, 0};
    default:
        return std::nullopt;
    }
}

uint16_t SimUnit::AlarmWord() const
{
    uint16_t word = settings_.AlarmWord;
    // Room bits are ORed in on every read, so ClearAlarms, which zeroes only the settings' word,
    // cannot remove them. For example, scenario 0x0001 with room bits 0x0004 reads 0x0005.
    for (uint16_t bits : roomAlarms_)
        word |= bits;
    return word;
}

void SimUnit::ClearMaxMins()
{
    for (SimAirspace& airspace : settings_.Airspaces) {
        // After this, each airspace's extremes equal its current reading until the plant moves it.
        airspace.Max = airspace.Actual;
        airspace.Min = airspace.Actual;
    }
}

} // namespace SiteSim
