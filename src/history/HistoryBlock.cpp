/*
 * Packs a day's readings into bytes and back, summarises them and merges two lists of them. Encode
 * writes each time as the gap since the one before, so a gap under 128 seconds takes one byte and
 * its reading three bytes in all. Decode rejects anything it cannot read whole. The import decodes
 * a stored day, merges the file's readings in, summarises the result and encodes it again.
 */
#include "history/HistoryBlock.h"

#include "history/HistoryDev.h"

namespace Quorvel1 {

bool HistoryWordHasValue(std::uint16_t word)
{
    return word != THistoryDev::NoValueWord && word != THistoryDev::NotSetWord;
}

QByteArray EncodeHistoryBlock(std::int64_t start, const std::vector<THistoryReading>& readings)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(readings.size()) * 4);
    std::int64_t previous = start;
    for (const THistoryReading& reading : readings) {
        // The gap is unsigned, so readings must come in time order. Seven bits go in each byte,
        // with the high bit set when more bytes follow: a gap of 300 seconds becomes 0xAC 0x02,
        // then the word comes low byte first.
        std::uint64_t delta = std::uint64_t(reading.Time - previous);
        previous = reading.Time;
        do {
            const char low = char(delta & 0x7F);
            delta >>= 7;
            bytes.append(delta ? char(low | 0x80) : low);
        } while (delta);
        bytes.append(char(reading.Word & 0xFF));
        bytes.append(char(reading.Word >> 8));
    }
    return bytes;
}

std::optional<std::vector<THistoryReading>> DecodeHistoryBlock(std::int64_t start, const QByteArray& bytes)
{
    std::vector<THistoryReading> readings;
    readings.reserve(std::size_t(bytes.size() / 4));
    const auto* at = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const auto* end = at + bytes.size();
    std::int64_t time = start;
    while (at < end) {
        std::uint64_t delta = 0;
        int shift = 0;
        for (;;) {
            // A number takes at most six bytes (shifts 0 to 35, 42 bits). A seventh byte, or bytes
            // ending mid-number, makes the block unreadable.
            if (at == end || shift > 35)
                return std::nullopt;
            const std::uint8_t byte = *at++;
            delta |= std::uint64_t(byte & 0x7F) << shift;
            shift += 7;
            if (!(byte & 0x80))
                break;
        }
        // The word needs two more bytes. A zero gap is allowed only for the first reading, at the
        // day's start, because two readings at one time cannot be in a block.
        if (end - at < 2 || (delta == 0 && !readings.empty()))
            return std::nullopt;
        time += std::int64_t(delta);
        readings.push_back({time, std::uint16_t(at[0] | at[1] << 8)});
        at += 2;
    }
    return readings;
}

THistoryBlockSummary SummariseHistoryBlock(const std::vector<THistoryReading>& readings)
{
    THistoryBlockSummary summary;
    summary.Count = std::int64_t(readings.size());
    if (readings.empty())
        return summary;
    summary.FirstTime = readings.front().Time;
    summary.LastTime = readings.back().Time;
    for (const THistoryReading& reading : readings) {
        // State words count toward Count and the times but not toward the values.
        if (!HistoryWordHasValue(reading.Word))
            continue;
        // Values are signed 16-bit, so 0xFFFF counts as -1.
        const std::int64_t value = std::int16_t(reading.Word);
        // Low stays empty until the first value is seen, which also marks that value as First.
        if (!summary.Low) {
            summary.Low = summary.High = value;
            summary.First = value;
            summary.FirstValueTime = reading.Time;
        }
        summary.Low = std::min(*summary.Low, value);
        summary.High = std::max(*summary.High, value);
        summary.Last = value;
        summary.LastValueTime = reading.Time;
    }
    return summary;
}

std::vector<THistoryReading> MergeHistoryReadings(const std::vector<THistoryReading>& kept,
                                                  const std::vector<THistoryReading>& added, std::int64_t& taken)
{
    std::vector<THistoryReading> merged;
    merged.reserve(kept.size() + added.size());
    taken = 0;
    std::size_t k = 0;
    std::size_t a = 0;
    while (k < kept.size() || a < added.size()) {
        // Takes from kept while it is not later. At equal times the added reading is passed over:
        // kept 10, 20 and added 20, 30 give 10, 20 (kept), 30 with taken 1.
        if (a == added.size() || (k < kept.size() && kept[k].Time <= added[a].Time)) {
            if (a < added.size() && kept[k].Time == added[a].Time)
                ++a;
            merged.push_back(kept[k++]);
        } else {
            merged.push_back(added[a++]);
            ++taken;
        }
    }
    return merged;
}

} // namespace Quorvel1
