/*
 * Keeps the newest rows of the live trace in a deque bounded by capacity_, which is never below 1.
 * The model calls Overflow, then DropOldest, then Append, so it can announce removals first;
 * Append also trims on its own. FileText renders rows in the trace file's layout.
 */
#include "comms/TraceRing.h"

#include "comms/PelkTrace.h"

#include <iterator>

namespace Pelk {

std::size_t TTraceRing::Overflow(std::vector<TTraceRow>& batch) const
{
    // With capacity 5, 4 rows stored and a batch of 7, the batch is cut to its last 5 and 4 + 5 -
    // 5 = 4 stored rows will fall out.
    if (batch.size() > capacity_)
        batch.erase(batch.begin(), batch.end() - std::ptrdiff_t(capacity_));
    const std::size_t total = rows_.size() + batch.size();
    return total > capacity_ ? total - capacity_ : 0;
}

void TTraceRing::DropOldest(std::size_t count)
{
    // min stops a count larger than the size from running past the end.
    rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(std::min(count, rows_.size())));
}

void TTraceRing::Append(std::vector<TTraceRow>&& batch)
{
    rows_.insert(rows_.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    if (rows_.size() > capacity_)
        DropOldest(rows_.size() - capacity_);
}

QString TTraceRing::FileText() const
{
    std::vector<const TTraceRow*> all;
    all.reserve(rows_.size());
    for (const TTraceRow& row : rows_)
        all.push_back(&row);
    return FileText(all);
}

QString TTraceRing::FileText(const std::vector<const TTraceRow*>& rows)
{
    QString text = QString::fromLatin1(TPelkTrace::OpenedLine);
    for (const TTraceRow* row : rows)
        text += '\n' + row->FileLine();
    return text;
}

} // namespace Pelk
