#pragma once
// The two one-shot jobs of comparing and restoring a unit's settings from an
// image file, each walking a list of EE bytes of one unit:
//   TDjEEReadBytes reads the bytes into the unit's image first, so that a
//     compare with a unit online compares what the unit holds now;
//   TDjEERestore writes each byte and reads it back, recording per byte
//     whether it was written, verified or failed.
// One byte (or word) a step, so a Cancel lands between bytes: the abort
// fails the next transfer, and the outcome says how far the restore got.
#include "jobs/PelkJob.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Pelk {
class TMestraIF;
}

namespace Quorvel1 {

class TEEBlock;

class TDjEEReadBytes : public TPelkJob {
public:
    // Reads `addresses` (ascending) of unit `unit` into `image`.
    TDjEEReadBytes(TPelkThread& runner, int unit, TEEBlock& image, std::vector<int> addresses);
    void Step() override;
    void Update() override;

private:
    Pelk::TMestraIF& link_;
    int unit_;
    TEEBlock& image_;
    std::vector<int> addresses_;
    std::size_t next_ = 0;
};

enum class TByteOutcome : std::uint8_t { NotWritten, Written, Verified, Failed };

// What a restore did, byte by byte; shared with the caller, since the job is
// gone once it has run.
struct TEERestoreOutcome {
    std::vector<std::pair<int, std::uint8_t>> Bytes; // address and value to write
    std::vector<TByteOutcome> Outcomes;              // one per byte
    std::vector<QString> Errors;                     // one per byte; why it failed
    bool Cancelled = false;

    explicit TEERestoreOutcome(std::vector<std::pair<int, std::uint8_t>> bytes);
    int Count(TByteOutcome outcome) const;
};

class TDjEERestore : public TPelkJob {
public:
    static constexpr const char* ReadBackText = "read back %1 instead of %2";

    // Writes outcome->Bytes to unit `unit`; bytes verified are stored in
    // `image` as read from the unit.
    TDjEERestore(TPelkThread& runner, int unit, TEEBlock& image, std::shared_ptr<TEERestoreOutcome> outcome);
    void Step() override;
    void Update() override;

private:
    Pelk::TMestraIF& link_;
    int unit_;
    TEEBlock& image_;
    std::shared_ptr<TEERestoreOutcome> outcome_;
    std::size_t next_ = 0;
};

} // namespace Quorvel1
