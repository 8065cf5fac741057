/*
 * Two jobs for a unit's EE memory, run by a TPelkThread one Step at a time, with Update showing
 * the progress. TDjEEReadBytes reads a list of addresses into the TEEBlock image. TDjEERestore
 * writes each (address, value) pair of a shared TEERestoreOutcome and reads it back into the
 * image. It records for each byte whether the byte was verified or failed, so the caller still has
 * the results after the job ends or is cancelled.
 */
#include "units/DjEERestore.h"

#include "comms/MestraIF.h"
#include "comms/PelkExceptions.h"
#include "jobs/PelkThread.h"
#include "site/EEBlock.h"

#include <algorithm>

namespace Quorvel1 {

using Pelk::TMestraIF;

TDjEEReadBytes::TDjEEReadBytes(TPelkThread& runner, int unit, TEEBlock& image, std::vector<int> addresses)
    : TPelkJob(runner, 0), link_(runner.Link()), unit_(unit), image_(image), addresses_(std::move(addresses))
{
    Name = QStringLiteral("Read Unit Settings");
    Status = QStringLiteral("Reading the settings of Unit %1").arg(unit);
}

void TDjEEReadBytes::Step()
{
    if (next_ >= addresses_.size()) {
        Status = DoneStatus;
        SetDone(true);
        return;
    }
    // The unit is selected again before every transfer.
    link_.SelectUnit(std::uint8_t(unit_), false);
    const int address = addresses_[next_];
    // Two neighbours in the list are read as one word: half the messages.
    const bool word = next_ + 1 < addresses_.size() && addresses_[next_ + 1] == address + 1;
    if (word) {
        const std::uint16_t value = link_.ReadWord(std::uint16_t(address), TMestraIF::Ee);
        image_.StoreRead(address, std::uint8_t(value & 0xFF));
        image_.StoreRead(address + 1, std::uint8_t(value >> 8));
        next_ += 2;
    } else {
        image_.StoreRead(address, link_.ReadByte(std::uint16_t(address), TMestraIF::Ee));
        next_ += 1;
    }
    // After the first of those steps, 2 * 100 / 3 gives 66.
    Progress = int(next_ * 100 / std::max<std::size_t>(addresses_.size(), 1));
}

void TDjEEReadBytes::Update()
{
    Runner().ShowProgress(*this);
}

TEERestoreOutcome::TEERestoreOutcome(std::vector<std::pair<int, std::uint8_t>> bytes)
    : Bytes(std::move(bytes)), Outcomes(Bytes.size(), TByteOutcome::NotWritten), Errors(Bytes.size())
{
}

int TEERestoreOutcome::Count(TByteOutcome outcome) const
{
    // Counts the bytes with one outcome, for example how many were verified.
    return int(std::count(Outcomes.begin(), Outcomes.end(), outcome));
}

TDjEERestore::TDjEERestore(TPelkThread& runner, int unit, TEEBlock& image, std::shared_ptr<TEERestoreOutcome> outcome)
    : TPelkJob(runner, 0), link_(runner.Link()), unit_(unit), image_(image), outcome_(std::move(outcome))
{
    Name = QStringLiteral("Restore Unit Settings");
    Status = QStringLiteral("Restoring the settings of Unit %1").arg(unit);
}

void TDjEERestore::Step()
{
    if (next_ >= outcome_->Bytes.size()) {
        Status = DoneStatus;
        SetDone(true);
        return;
    }
    const std::size_t index = next_;
    const auto [address, value] = outcome_->Bytes[index];
    try {
        link_.SelectUnit(std::uint8_t(unit_), false);
        link_.WriteByte(value, std::uint16_t(address), TMestraIF::Ee);
        // Written marks a byte that was sent but not yet checked; a cancel during the read-back
        // leaves it so.
        outcome_->Outcomes[index] = TByteOutcome::Written;
        const std::uint8_t back = link_.ReadByte(std::uint16_t(address), TMestraIF::Ee);
        // The image keeps what the unit returned, not the value that was meant.
        image_.StoreRead(address, back);
        if (back == value) {
            outcome_->Outcomes[index] = TByteOutcome::Verified;
        } else {
            outcome_->Outcomes[index] = TByteOutcome::Failed;
            // The error text gets the byte read back first and the intended value second.
            outcome_->Errors[index] = QString::fromLatin1(ReadBackText).arg(back).arg(value);
        }
    } catch (const Pelk::EPelkUserAbort&) {
        // Cancel: this byte stays as far as it got, the rest unwritten; the
        // runner ends the job and resets the link.
        outcome_->Cancelled = true;
        throw;
    } catch (const Pelk::EPelkUserBreak&) {
        outcome_->Cancelled = true;
        throw;
    } catch (const Pelk::EPelkException& error) {
        // One byte that fails does not stop the others; the link is
        // resynchronised for the next.
        outcome_->Outcomes[index] = TByteOutcome::Failed;
        outcome_->Errors[index] = error.Message();
        try {
            link_.Reset();
        } catch (const Pelk::EPelkException&) {
            // The next byte's transfer fails too and the runner reports it.
        }
    }
    next_ = index + 1;
    // Here index < size, so the size is never zero.
    Progress = int(next_ * 100 / outcome_->Bytes.size());
}

void TDjEERestore::Update()
{
    Runner().ShowProgress(*this);
}

} // namespace Quorvel1
