/*
 * Counts, and on request deletes, every site's entries and readings older than a logger time.
 * Count and Delete each wrap the shared Run in a transaction. Run first tallies entries and wholly
 * old days by query. It then decodes each day that straddles the cut, counting its older readings
 * and keeping the newer ones. Only when removing does it delete the old rows and write each
 * straddling day back with the kept readings and a new summary.
 */
#include "history/HistoryPrune.h"

#include "history/HistoryBlock.h"
#include "history/HistoryError.h"
#include "history/HistoryQueries.h"

#include <vector>

namespace Quorvel1 {

THistoryPruneCount THistoryPrune::Count(std::int64_t before)
{
    THistoryTransaction transaction(connection_);
    const THistoryPruneCount count = Run(before, false);
    transaction.Commit();
    return count;
}

THistoryPruneCount THistoryPrune::Delete(std::int64_t before)
{
    // Commit is reached only after Run returns, so a damaged day that throws inside Run leaves the
    // transaction uncommitted.
    THistoryTransaction transaction(connection_);
    const THistoryPruneCount count = Run(before, true);
    transaction.Commit();
    return count;
}

THistoryPruneCount THistoryPrune::Run(std::int64_t before, bool remove)
{
    THistoryPruneCount count;
    count.Entries = connection_.RunForInt(HistoryQuery::CountOldEntries, {before});
    // This sum covers only days whose last reading is before the cut; the older part of a
    // straddling day is added in the loop below.
    count.Readings = connection_.RunForInt(HistoryQuery::CountOldBlockReadings, {before});
    struct TAcross {
        std::int64_t Device, Day;
        std::vector<THistoryReading> Rest;
    };
    std::vector<TAcross> across;
    // Both parameters are the cut, selecting days with first_time below it and last_time at or
    // after it; DeleteOldBlocks leaves these rows alone.
    connection_.Run(HistoryQuery::BlocksAcross, {before, before}, [&](const THistoryRow& row) {
        const auto readings = DecodeHistoryBlock(row.Int(1), row.Blob(2));
        if (!readings)
            throw EHistoryError(QStringLiteral("History store %1: the readings of device %2 on day %3 are damaged")
                                    .arg(connection_.Describe())
                                    .arg(row.Int(0))
                                    .arg(row.Int(1)));
        TAcross day{row.Int(0), row.Int(1), {}};
        for (const THistoryReading& reading : *readings) {
            if (reading.Time >= before)
                day.Rest.push_back(reading);
        }
        // A day of 96 readings with 40 at or after the cut adds 56 here.
        count.Readings += std::int64_t(readings->size() - day.Rest.size());
        across.push_back(std::move(day));
    });
    if (!remove)
        return count;
    // The scan runs before the deletes, and the straddling days survive them because their
    // last_time is at or after the cut.
    connection_.Run(HistoryQuery::DeleteOldBlocks, {before});
    connection_.Run(HistoryQuery::DeleteOldEntries, {before});
    for (const TAcross& day : across) {
        const THistoryBlockSummary s = SummariseHistoryBlock(day.Rest);
        // A day whose kept readings carry no value has no low or high, so these are written as an
        // empty THistoryValue.
        auto optional = [](const std::optional<std::int64_t>& value) -> THistoryValue {
            return value ? THistoryValue(*value) : THistoryValue();
        };
        // PutBlock upserts, so the device's existing row for the day is replaced by the kept
        // readings and their recomputed summary.
        connection_.Run(HistoryQuery::PutBlock, {day.Device, day.Day, s.Count, s.FirstTime, s.LastTime, optional(s.Low),
                                                 optional(s.High), s.FirstValueTime, s.First, s.LastValueTime, s.Last,
                                                 EncodeHistoryBlock(day.Day, day.Rest)});
    }
    return count;
}

} // namespace Quorvel1
