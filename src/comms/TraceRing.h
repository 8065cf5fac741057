#pragma once
// The rows of the live trace, bounded: past the capacity the oldest rows
// fall out, so a window left open for days holds the last stretch only. The
// item model over it asks first how many rows a batch will push out, so that
// it can announce the removal before it happens.
#include "comms/TraceDecoder.h"

#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

namespace Pelk {

class TTraceRing {
public:
    static constexpr std::size_t DefaultCapacity = 50000;

    explicit TTraceRing(std::size_t capacity = DefaultCapacity) : capacity_(capacity ? capacity : 1) {}

    std::size_t Capacity() const { return capacity_; }
    std::size_t Size() const { return rows_.size(); }
    const TTraceRow& Row(std::size_t index) const { return rows_[index]; }

    // Keeps only the newest `capacity` of `batch` (older ones would fall out
    // at once) and returns how many stored rows appending it pushes out.
    std::size_t Overflow(std::vector<TTraceRow>& batch) const;
    void DropOldest(std::size_t count);
    void Append(std::vector<TTraceRow>&& batch);
    void Clear() { rows_.clear(); }

    // The rows as the trace file writes them: an empty line, "Log opened"
    // and one line per row.
    QString FileText() const;
    static QString FileText(const std::vector<const TTraceRow*>& rows);

private:
    std::size_t capacity_;
    std::deque<TTraceRow> rows_;
};

} // namespace Pelk
