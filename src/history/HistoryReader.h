#pragma once
// Reading the history store back: a site's entries over a period as a log
// table (the same table a log file reads into, so that the CSV, the
// summaries, the report and the viewer work on either), and a device's
// values reduced to pixel columns for a chart: a day that falls in one
// column counts by the summary the database keeps beside its readings, so a
// year costs little more than its days' summaries.
#include "history/HistoryConnection.h"
#include "logger/LogReader.h"

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace Quorvel1 {

// A period, `From` inclusive and `To` exclusive: logger times (the site's
// local clock) or, for a period given with a zone, the PC's UTC times.
struct THistoryPeriod {
    std::int64_t From = 0;
    std::int64_t To = 0;
    bool Utc = false;
};

struct THistorySpan {
    std::int64_t Entries = 0;
    std::int64_t FirstLocal = 0, LastLocal = 0;
    std::int64_t FirstUtc = 0, LastUtc = 0;
};

struct THistoryDownload {
    std::int64_t ImportedAt = 0;
    QString File;
    std::int64_t Entries = 0;
    std::int64_t FirstTime = 0, LastTime = 0;
    std::int64_t ReadingsAdded = 0;
    QString Result;
};

// One pixel column of a reduced trend: logger times and values.
struct THistoryPixel {
    int Column = 0;
    std::int64_t FirstTime = 0;
    std::int64_t First = 0;
    std::int64_t Low = 0;
    std::int64_t High = 0;
    std::int64_t LastTime = 0;
    std::int64_t Last = 0;
};

class THistoryReader {
public:
    explicit THistoryReader(THistoryConnection& connection) : connection_(connection) {}

    // The store's number for the site of this identity; nothing when the
    // store has none of its entries.
    std::optional<std::int64_t> SiteId(std::int64_t identity);
    THistorySpan Span(std::int64_t siteId);
    std::vector<THistoryDownload> Downloads(std::int64_t siteId);

    // The site's entries in `period` as a log table, with a column for each
    // device (or only those named in `devices`, matched without regard to
    // case) that has a reading in the period. Raises EHistoryError; an
    // unknown device name is one too.
    TLogTable ReadTable(std::int64_t siteId, const THistoryPeriod& period, const QStringList& devices = {});

    // The device's values (those with a value) from `from` to `to` (logger
    // times, `to` exclusive) reduced to `pixels` columns.
    std::vector<THistoryPixel> Reduce(std::int64_t deviceId, std::int64_t from, std::int64_t to, int pixels);

private:
    THistoryConnection& connection_;
};

} // namespace Quorvel1
