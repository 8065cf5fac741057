#pragma once
// A device's readings of one day of the logger's clock, kept as one row of
// the store: the readings packed into bytes, with the day's summary beside
// them (how many, first and last time, lowest and highest value, first and
// last value). One row a device and day instead of one a reading is what
// keeps a year of 30 devices at a few bytes a reading and lets a chart of a
// year be drawn from the summaries alone.
//
// The bytes: for each reading in time order, the seconds since the one
// before it (since the day's start for the first) as an unsigned LEB128
// number, then the 16-bit word little-endian: the value, or
// THistoryDev::NoValueWord or NotSetWord for a reading without one. A
// reading is known by its time: merging keeps the first of two at one time.
#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvel1 {

constexpr std::int64_t HistoryBlockSpan = 86400; // seconds of logger time a row holds

struct THistoryReading {
    std::int64_t Time = 0;
    std::uint16_t Word = 0;
    friend bool operator==(const THistoryReading&, const THistoryReading&) = default;
};

struct THistoryBlockSummary {
    std::int64_t Count = 0;
    std::int64_t FirstTime = 0, LastTime = 0;
    // Over the readings with a value; nothing when none has one.
    std::optional<std::int64_t> Low, High;
    std::int64_t FirstValueTime = 0, LastValueTime = 0;
    std::int64_t First = 0, Last = 0;
};

// The start of the row that holds `time`.
constexpr std::int64_t HistoryBlockStart(std::int64_t time)
{
    return time - ((time % HistoryBlockSpan) + HistoryBlockSpan) % HistoryBlockSpan;
}

// Whether the word is a value (not one of the two state words).
bool HistoryWordHasValue(std::uint16_t word);

// `readings` in time order, all of one row starting at `start`.
QByteArray EncodeHistoryBlock(std::int64_t start, const std::vector<THistoryReading>& readings);
// Nothing when the bytes are not a block's (cut off, or time running back).
std::optional<std::vector<THistoryReading>> DecodeHistoryBlock(std::int64_t start, const QByteArray& bytes);
THistoryBlockSummary SummariseHistoryBlock(const std::vector<THistoryReading>& readings);
// `kept` and `added`, each in time order, as one list in time order; a
// time in both keeps the reading of `kept`. `added` counts those taken from
// `added`.
std::vector<THistoryReading> MergeHistoryReadings(const std::vector<THistoryReading>& kept,
                                                  const std::vector<THistoryReading>& added, std::int64_t& taken);

} // namespace Quorvel1
