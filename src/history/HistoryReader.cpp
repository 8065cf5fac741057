/*
 * Reads the history store back as site listings, log tables and chart columns. ReadTable loads the
 * site's devices, then the period's entries as rows. For each device it decodes the days covering
 * those rows and puts every reading into the row with the same logger time, rescaling values kept
 * under an older exponent. A device with no reading in the period gets no column. Reduce buckets a
 * device's values into pixel columns, using a day's stored summary when the whole day fits in one
 * column and decoding the other days in one range query.
 */
#include "history/HistoryReader.h"

#include "history/HistoryBlock.h"
#include "history/HistoryDev.h"
#include "history/HistoryError.h"
#include "history/HistoryQueries.h"
#include "site/Site.h"

#include <algorithm>
#include <map>

namespace Quorvel1 {

namespace {

// A device row as SiteDevices returns it; Exponent is the current one, the target for rescaling.
struct TStoredDevice {
    std::int64_t Id = 0;
    std::int64_t Key = 0;
    QString Name;
    QString Units;
    int Exponent = 0;
};

// One device_version row: the time it starts and its exponent.
struct TVersion {
    std::int64_t From = 0;
    int Exponent = 0;
};

// A value kept at an older exponent, brought to the device's current one.
std::int64_t Rescaled(std::int64_t value, int from, int to)
{
    // Each step up multiplies by 10 and each step down divides, truncating toward zero: 5 from 1
    // to 0 gives 50, 1234 from 0 to 2 gives 12, and 5000 from 1 to 0 gives 50000, clamped to 32767
    // to fit a signed 16-bit word.
    for (; from > to; --from)
        value *= 10;
    for (; from < to; ++from)
        value /= 10;
    return std::clamp<std::int64_t>(value, -32767, 32767);
}

} // namespace

std::optional<std::int64_t> THistoryReader::SiteId(std::int64_t identity)
{
    // The -1 default is returned when no row matches, since store ids are not negative.
    const std::int64_t id = connection_.RunForInt(HistoryQuery::FindSite, {identity}, -1);
    if (id < 0)
        return std::nullopt;
    return id;
}

THistorySpan THistoryReader::Span(std::int64_t siteId)
{
    THistorySpan span;
    // With no entries the MIN and MAX columns are null, so the span keeps its zero times.
    connection_.Run(HistoryQuery::SiteSpan, {siteId}, [&](const THistoryRow& row) {
        span.Entries = row.Int(4);
        if (span.Entries == 0)
            return;
        span.FirstLocal = row.Int(0);
        span.LastLocal = row.Int(1);
        span.FirstUtc = row.Int(2);
        span.LastUtc = row.Int(3);
    });
    return span;
}

std::vector<THistoryDownload> THistoryReader::Downloads(std::int64_t siteId)
{
    std::vector<THistoryDownload> downloads;
    connection_.Run(HistoryQuery::SiteDownloads, {siteId}, [&](const THistoryRow& row) {
        // first_time and last_time may be null and read as 0.
        downloads.push_back({row.Int(0), row.Text(1), row.Int(2), row.IsNull(3) ? 0 : row.Int(3),
                             row.IsNull(4) ? 0 : row.Int(4), row.Int(5), row.Text(6)});
    });
    return downloads;
}

TLogTable THistoryReader::ReadTable(std::int64_t siteId, const THistoryPeriod& period, const QStringList& devices)
{
    TLogTable table;
    table.FileName = connection_.Describe();

    std::vector<TStoredDevice> stored;
    connection_.Run(HistoryQuery::SiteDevices, {siteId}, [&](const THistoryRow& row) {
        stored.push_back({row.Int(0), row.Int(1), row.Text(2), row.Text(3), int(row.Int(4))});
    });
    // With names given, the columns follow the order of the names, and an unknown name throws
    // before any entry is read.
    if (!devices.isEmpty()) {
        std::vector<TStoredDevice> chosen;
        for (const QString& name : devices) {
            const auto found = std::find_if(stored.begin(), stored.end(), [&](const TStoredDevice& device) {
                return device.Name.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
            });
            if (found == stored.end())
                throw EHistoryError(QStringLiteral("The history has no device named %1").arg(name.trimmed()));
            chosen.push_back(*found);
        }
        stored = std::move(chosen);
    }

    // The entries: rows in logger time order.
    const THistoryQuery& entries = period.Utc ? HistoryQuery::EntriesByUtc : HistoryQuery::EntriesByLocal;
    std::vector<std::int64_t> times;
    std::vector<std::int64_t> intervals;
    connection_.Run(entries, {siteId, period.From, period.To}, [&](const THistoryRow& row) {
        TLogRow logRow;
        logRow.Local = std::uint32_t(row.Int(0));
        logRow.Utc = std::uint32_t(row.Int(1));
        times.push_back(row.Int(0));
        intervals.push_back(row.Int(2));
        table.Rows.push_back(std::move(logRow));
    });
    // A row is marked when it lies more than one and a half of its own interval after the previous
    // one: with interval 600, 900 apart is not marked (1800 > 1800 fails) and 901 is; interval 0
    // never marks.
    for (std::size_t i = 1; i < table.Rows.size(); ++i) {
        const std::int64_t apart = times[i] - times[i - 1];
        table.Rows[i].GapBefore = intervals[i] > 0 && apart * 2 > 3 * intervals[i];
    }
    // The table's interval is taken from the last entry.
    if (!intervals.empty())
        table.Interval = std::uint16_t(intervals.back());

    auto site = std::make_unique<TSite>();
    std::vector<TLogColumn> columns;
    // With no entries no device is read, so the table has no columns.
    if (!times.empty()) {
        for (const TStoredDevice& device : stored) {
            std::vector<TVersion> versions;
            connection_.Run(HistoryQuery::DeviceVersions, {device.Id}, [&](const THistoryRow& row) {
                versions.push_back({row.Int(0), int(row.Int(1))});
            });
            const std::size_t column = columns.size();
            bool any = false;
            // The row index only moves forward across all the device's days, which arrive in day
            // order, so readings must come in time order; one pass then matches readings to rows.
            std::size_t at = 0;
            auto take = [&](const THistoryReading& reading) {
                const std::int64_t t = reading.Time;
                while (at < times.size() && times[at] < t)
                    ++at;
                // A reading with no entry at exactly its time is dropped.
                if (at == times.size() || times[at] != t)
                    return;
                std::uint16_t word = reading.Word;
                // Rescaling applies only to words with a value and when the device has more than
                // one version; the version before the first one starting after t is in force, and
                // a reading earlier than every version keeps its word.
                if (HistoryWordHasValue(word) && versions.size() > 1) {
                    auto in = std::upper_bound(versions.begin(), versions.end(), t,
                                               [](std::int64_t time, const TVersion& v) { return time < v.From; });
                    if (in != versions.begin() && std::prev(in)->Exponent != device.Exponent)
                        word = std::uint16_t(Rescaled(std::int16_t(word), std::prev(in)->Exponent, device.Exponent));
                }
                TLogRow& logRow = table.Rows[at];
                // Raw grows only as far as this column; every row is brought to the full column
                // count after the loop.
                if (logRow.Raw.size() <= column)
                    logRow.Raw.resize(column + 1);
                logRow.Raw[column] = word;
                any = true;
            };
            // Fetches every day from the day of the first row through the day of the last.
            connection_.Run(HistoryQuery::BlocksBetween,
                            {device.Id, HistoryBlockStart(times.front()), HistoryBlockStart(times.back())},
                            [&](const THistoryRow& row) {
                                const std::int64_t day = row.Int(0);
                                const auto readings = DecodeHistoryBlock(day, row.Blob(1));
                                if (!readings)
                                    throw EHistoryError(QStringLiteral("History store %1: the readings of %2 on day %3 are damaged")
                                                            .arg(connection_.Describe(), device.Name)
                                                            .arg(day));
                                for (const THistoryReading& reading : *readings)
                                    take(reading);
                            });
            // A device that filled no row is left out of both the site and the columns, keeping
            // the two lists index for index.
            if (!any)
                continue;
            // Splits the stored key back into type byte (above bit 16) and 16-bit address.
            const TDeviceKey key(std::uint8_t(device.Key >> 16), std::uint16_t(device.Key & 0xFFFF));
            site->Devices.push_back(std::make_unique<THistoryDev>(key, device.Name, device.Units, device.Exponent));
            TLogColumn logColumn;
            logColumn.Key = key;
            logColumn.Name = device.Name;
            logColumn.Units = device.Units;
            columns.push_back(std::move(logColumn));
        }
    }
    for (TLogRow& row : table.Rows)
        row.Raw.resize(columns.size());
    // The site passes to the table first, and each column then points at the table's device of the
    // same index, which holds because both lists were filled together.
    table.SetSite(std::move(site));
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].Device = table.Site().Devices[c].get();
    table.Columns = std::move(columns);
    return table;
}

std::vector<THistoryPixel> THistoryReader::Reduce(std::int64_t deviceId, std::int64_t from, std::int64_t to, int pixels)
{
    std::vector<THistoryPixel> result;
    // This also rules out a zero width in pixelOf's division.
    if (to <= from || pixels <= 0)
        return result;
    const std::int64_t width = to - from;
    // With from 0, to 86400 and 100 pixels, t = 43200 falls in column 50.
    auto pixelOf = [&](std::int64_t t) { return int((t - from) * pixels / width); };
    auto add = [&](std::int64_t firstTime, std::int64_t first, std::int64_t low, std::int64_t high, std::int64_t lastTime,
                   std::int64_t last) {
        const int px = pixelOf(firstTime);
        // A call that lands in the current column merges into it, keeping its first time and
        // value, widening low and high and taking the last; calls must come in time order.
        if (result.empty() || result.back().Column != px) {
            result.push_back({px, firstTime, first, low, high, lastTime, last});
            return;
        }
        THistoryPixel& p = result.back();
        p.Low = std::min(p.Low, low);
        p.High = std::max(p.High, high);
        p.LastTime = lastTime;
        p.Last = last;
    };
    // A day that lies inside the range and inside one pixel column counts by
    // its summary alone; the few others (at the range's ends, or wider than
    // a column when zoomed in) are read reading by reading.
    struct TDay {
        std::int64_t Day, FirstTime, LastTime;
        std::optional<std::int64_t> Low, High;
        std::int64_t FirstValueTime, First, LastValueTime, Last;
    };
    std::vector<TDay> days;
    // Selects the days overlapping [from, to): ending at or after from and starting before it.
    connection_.Run(HistoryQuery::BlockSummaries, {deviceId, from, to}, [&](const THistoryRow& row) {
        days.push_back({row.Int(0), row.Int(1), row.Int(2), row.IsNull(3) ? std::nullopt : std::optional(row.Int(3)),
                        row.IsNull(4) ? std::nullopt : std::optional(row.Int(4)), row.Int(5), row.Int(6), row.Int(7),
                        row.Int(8)});
    });
    // Days read whole, by their start; fetched in one query.
    std::map<std::int64_t, std::vector<THistoryReading>> whole;
    std::vector<std::int64_t> wanted;
    auto bySummary = [&](const TDay& day) {
        // A day counts by summary only when all its readings lie inside the range and its first
        // and last land in the same column.
        return day.FirstTime >= from && day.LastTime < to && pixelOf(day.FirstTime) == pixelOf(day.LastTime);
    };
    for (const TDay& day : days) {
        // A day without a low has no value and is skipped here and below.
        if (day.Low && !bySummary(day))
            wanted.push_back(day.Day);
    }
    if (!wanted.empty()) {
        // One query spans the first to the last wanted day, since days come ordered by day; the
        // days between that count by summary are skipped by the binary search.
        connection_.Run(HistoryQuery::BlocksBetween, {deviceId, wanted.front(), wanted.back()}, [&](const THistoryRow& row) {
            const std::int64_t day = row.Int(0);
            if (!std::binary_search(wanted.begin(), wanted.end(), day))
                return;
            auto readings = DecodeHistoryBlock(day, row.Blob(1));
            if (!readings)
                throw EHistoryError(QStringLiteral("History store %1: the readings of device %2 on day %3 are damaged")
                                        .arg(connection_.Describe())
                                        .arg(deviceId)
                                        .arg(day));
            whole.emplace(day, std::move(*readings));
        });
    }
    for (const TDay& day : days) {
        if (!day.Low)
            continue;
        if (bySummary(day)) {
            add(day.FirstValueTime, day.First, *day.Low, *day.High, day.LastValueTime, day.Last);
            continue;
        }
        for (const THistoryReading& reading : whole[day.Day]) {
            // Readings outside the range or without a value are left out; a day's summary already
            // counts only values.
            if (reading.Time < from || reading.Time >= to || !HistoryWordHasValue(reading.Word))
                continue;
            // The word holds a signed 16-bit value.
            const std::int64_t v = std::int16_t(reading.Word);
            add(reading.Time, v, v, v, reading.Time, v);
        }
    }
    return result;
}

} // namespace Quorvel1
