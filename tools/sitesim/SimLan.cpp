/*
 * Plays the interface unit's side of the LAN inside its simulated memory, driven by the PC's
 * writes. OnWrite notices a write that puts SendNow into byte 0 of the RAM message buffer. It then
 * copies the message and schedules take on the shared event queue after the normal or slow take
 * time. take marks the buffer as taken, then either carries out a command on one unit or all of
 * them, or asks the addressed unit for data and posts a reply in two steps. Every write into the
 * buffer raises `serial_`, and each scheduled step checks it, so steps left over from an older
 * message drop themselves as Cancelled. The alarm table is rewritten from the units' alarm words
 * after commands and SetAlarmWord.
 */
#include "SimLan.h"

namespace SiteSim {

namespace {

using namespace SimLanWire;

} // namespace

SimLan::SimLan(SimMemory& interfaceUnit, uint16_t bufferAddress, uint16_t alarmTableAddress,
               const SimLanSettings& settings, const SimLanFaultSettings& faults, uint64_t seed,
               SimTimedEvents& events)
    : memory_(interfaceUnit), buffer_(bufferAddress), alarmTable_(alarmTableAddress),
      interfaceAddress_(settings.InterfaceAddress & AddressMask), takeTime_(settings.TakeMs),
      replyTime_(settings.ReplyMs), slowTakeTime_(settings.SlowTakeMs), faults_(faults, seed), events_(events)
{
    for (const SimUnitSettings& unit : settings.Units)
        units_[unit.Number] = std::make_unique<SimUnit>(unit);
    // Without units the table's memory is left to the scenario's memory lines.
    if (!settings.Units.empty())
        writeAlarmTable();
}

SimUnit* SimLan::Unit(uint8_t number)
{
    // Numbers past the array give nullptr instead of reading beyond it.
    return number < units_.size() ? units_[number].get() : nullptr;
}

bool SimLan::touchesBuffer(uint16_t address, std::size_t length) const
{
    // Checks each of the eight buffer bytes, so a write that overlaps any one of them counts,
    // including a write that starts before the buffer.
    for (std::size_t i = 0; i < MessageLength; ++i) {
        if (SimMemory::Covers(address, length, uint16_t(buffer_ + i)))
            return true;
    }
    return false;
}

SimLanMessage SimLan::snapshot() const
{
    SimLanMessage message{};
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = memory_.Byte(Ram, uint16_t(buffer_ + i));
    return message;
}

void SimLan::OnWrite(SimMemory::Space space, uint16_t address, std::size_t length, TimePoint now)
{
    if (space != Ram || buffer_ == 0 || !touchesBuffer(address, length))
        return;
    // The serial rises before the SendNow check, so even a write that sends nothing cancels any
    // take or reply still pending.
    ++serial_;
    // Only a write that covers byte 0 and leaves SendNow there starts a message; writing the other
    // bytes only cancels.
    if (!SimMemory::Covers(address, length, buffer_) || memory_.Byte(Ram, buffer_) != SendNow)
        return;
    const Pending pending{snapshot(), serial_};
    // Drawn for every message sent, so a run's faults depend only on the
    // seed and the messages.
    const SimLanFaults::Draw faults = faults_.Next();
    const SimUnit* unit = Unit(pending.Message[Destination]);
    // An absent unit gets the normal take time unless a slow take was drawn.
    const bool slow = faults.SlowTake || (unit && unit->SlowTake());
    if (faults.SlowTake)
        ++counts_.SlowTakesInjected;
    events_.At(now + (slow ? slowTakeTime_ : takeTime_),
               [this, pending, faults](TimePoint due) { take(pending, faults, due); });
}

void SimLan::take(const Pending& pending, SimLanFaults::Draw faults, TimePoint due)
{
    if (pending.Serial != serial_) {
        ++counts_.Cancelled;
        return;
    }
    memory_.SetByte(Ram, buffer_, Taken);
    ++counts_.MessagesTaken;
    const uint8_t kind = KindOf(pending.Message);
    if (kind == KindCommand) {
        ++counts_.Commands;
        carryOut(pending.Message);
    } else if (kind == KindRead || kind == KindWrite) {
        ++counts_.Requests;
        answer(pending, Unit(pending.Message[Destination]), faults, due);
    } else {
        ++counts_.OtherKinds;
    }
}

void SimLan::answer(const Pending& pending, SimUnit* unit, SimLanFaults::Draw faults, TimePoint due)
{
    const SimLanMessage& request = pending.Message;
    // Counts an injected silence only when the unit would otherwise have answered.
    if (unit && !unit->Silent() && faults.Silent)
        ++counts_.SilentInjected;
    const std::optional<SimLanData> data =
        unit && !unit->Silent() && !faults.Silent ? unit->Answer(request) : std::nullopt;
    if (!data) {
        ++counts_.Unanswered;
        return;
    }
    SimLanMessage reply{};
    reply[Control] = request[Destination];
    reply[Destination] = interfaceAddress_;
    reply[Command] = uint8_t(KindReply << 4 | SubCodeOf(request));
    reply[Code] = request[Code];
    // The unit's own wrong-code setting and a drawn fault each add 1 to the code. Only the drawn
    // fault is counted, since a bool adds 0 or 1.
    if (unit->WrongCode() || faults.WrongCode) {
        reply[Code] = uint8_t(request[Code] + 1);
        counts_.WrongCodesInjected += faults.WrongCode;
    }
    for (std::size_t i = 0; i < data->size(); ++i)
        reply[Data + i] = (*data)[i];
    // The reply is posted relative to the take's due time, not the current time.
    postReply(reply, pending.Serial, due + replyTime_);
}

void SimLan::postReply(const SimLanMessage& reply, uint64_t serial, TimePoint due)
{
    events_.At(due, [this, reply, serial](TimePoint arrived) {
        if (serial != serial_) {
            ++counts_.Cancelled;
            return;
        }
        // Writes every byte from Destination on but leaves byte 0, so the PC cannot see a source
        // before the reply is complete.
        for (std::size_t i = Destination; i < reply.size(); ++i)
            memory_.SetByte(Ram, uint16_t(buffer_ + i), reply[i]);
        // The serial is checked again because the PC may write the buffer during the ReplySettle
        // gap.
        events_.At(arrived + ReplySettle, [this, source = reply[Control], serial](TimePoint) {
            if (serial != serial_) {
                ++counts_.Cancelled;
                return;
            }
            memory_.SetByte(Ram, buffer_, source);
            ++counts_.Replies;
        });
    });
}

template <typename Action>
void SimLan::forUnits(uint8_t destination, Action action)
{
    // Destination 0 means every unit present; any other number means that unit alone, if it
    // exists.
    if (destination != 0) {
        if (SimUnit* unit = Unit(destination))
            action(*unit);
        return;
    }
    for (const auto& unit : units_) {
        if (unit)
            action(*unit);
    }
}

void SimLan::carryOut(const SimLanMessage& command)
{
    const uint8_t destination = command[Destination];
    switch (command[Code]) {
    case CommandClearAlarms:
        forUnits(destination, [](SimUnit& unit) { unit.ClearAlarms(); });
        break;
    case CommandClearMaxMins:
        forUnits(destination, [](SimUnit& unit) { unit.ClearMaxMins(); });
        break;
    case CommandReset:
        // Only with its key, and never for every unit at once.
        if (destination != 0 && WordOf(DataOf(command), 0) == ResetKey)
            forUnits(destination, [](SimUnit& unit) { unit.Reset(); });
        break;
    // Unknown codes return before the table is rewritten, while known ones rewrite it even when a
    // reset was refused.
    default:
        return;
    }
    writeAlarmTable();
}

void SimLan::SetAlarmWord(uint8_t number, uint16_t word)
{
    if (SimUnit* unit = Unit(number)) {
        unit->SetAlarmWord(word);
        writeAlarmTable();
    }
}

void SimLan::writeAlarmTable()
{
    if (alarmTable_ == 0)
        return;
    // All 31 words are written, 0 for empty numbers including 0. Unit 5's word goes at alarmTable_
    // + 10.
    for (std::size_t number = 0; number < AlarmTableWords; ++number) {
        const uint16_t word = units_[number] ? units_[number]->AlarmWord() : 0;
        memory_.SetWord(Ram, uint16_t(alarmTable_ + 2 * number), word);
    }
}

} // namespace SiteSim
