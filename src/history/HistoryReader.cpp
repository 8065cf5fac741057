#include "history/HistoryReader.h"

#include "history/HistoryDev.h"
#include "history/HistoryError.h"
#include "history/HistoryQueries.h"
#include "site/Site.h"

#include <algorithm>

namespace Quorvel1 {

namespace {

struct TStoredDevice {
    std::int64_t Id = 0;
    std::int64_t Key = 0;
    QString Name;
    QString Units;
    int Exponent = 0;
};

struct TVersion {
    std::int64_t From = 0;
    int Exponent = 0;
};

// A value kept at an older exponent, brought to the device's current one.
std::int64_t Rescaled(std::int64_t value, int from, int to)
{
    for (; from > to; --from)
        value *= 10;
    for (; from < to; ++from)
        value /= 10;
    return std::clamp<std::int64_t>(value, -32767, 32767);
}

std::uint16_t WordOf(std::int64_t value, std::int64_t state)
{
    if (state == 1)
        return THistoryDev::NoValueWord;
    if (state == 2)
        return THistoryDev::NotSetWord;
    return std::uint16_t(std::int16_t(value));
}

} // namespace

std::optional<std::int64_t> THistoryReader::SiteId(std::int64_t identity)
{
    const std::int64_t id = connection_.RunForInt(HistoryQuery::FindSite, {identity}, -1);
    if (id < 0)
        return std::nullopt;
    return id;
}

THistorySpan THistoryReader::Span(std::int64_t siteId)
{
    THistorySpan span;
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
    for (std::size_t i = 1; i < table.Rows.size(); ++i) {
        const std::int64_t apart = times[i] - times[i - 1];
        table.Rows[i].GapBefore = intervals[i] > 0 && apart * 2 > 3 * intervals[i];
    }
    if (!intervals.empty())
        table.Interval = std::uint16_t(intervals.back());

    auto site = std::make_unique<TSite>();
    std::vector<TLogColumn> columns;
    if (!times.empty()) {
        for (const TStoredDevice& device : stored) {
            std::vector<TVersion> versions;
            connection_.Run(HistoryQuery::DeviceVersions, {device.Id}, [&](const THistoryRow& row) {
                versions.push_back({row.Int(0), int(row.Int(1))});
            });
            const std::size_t column = columns.size();
            bool any = false;
            std::size_t at = 0;
            connection_.Run(HistoryQuery::ReadingsBetween, {device.Id, times.front(), times.back()},
                            [&](const THistoryRow& row) {
                                const std::int64_t t = row.Int(0);
                                while (at < times.size() && times[at] < t)
                                    ++at;
                                if (at == times.size() || times[at] != t)
                                    return;
                                std::int64_t value = row.Int(1);
                                const std::int64_t state = row.Int(2);
                                if (state == 0 && versions.size() > 1) {
                                    auto in = std::upper_bound(versions.begin(), versions.end(), t,
                                                               [](std::int64_t time, const TVersion& v) { return time < v.From; });
                                    if (in != versions.begin() && std::prev(in)->Exponent != device.Exponent)
                                        value = Rescaled(value, std::prev(in)->Exponent, device.Exponent);
                                }
                                TLogRow& logRow = table.Rows[at];
                                if (logRow.Raw.size() <= column)
                                    logRow.Raw.resize(column + 1);
                                logRow.Raw[column] = WordOf(value, state);
                                any = true;
                            });
            if (!any)
                continue;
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
    table.SetSite(std::move(site));
    for (std::size_t c = 0; c < columns.size(); ++c)
        columns[c].Device = table.Site().Devices[c].get();
    table.Columns = std::move(columns);
    return table;
}

std::vector<THistoryPixel> THistoryReader::Reduce(std::int64_t deviceId, std::int64_t from, std::int64_t to, int pixels)
{
    std::vector<THistoryPixel> result;
    if (to <= from || pixels <= 0)
        return result;
    connection_.Run(HistoryQuery::ReduceReadings,
                    {from, std::int64_t(pixels), to - from, deviceId, from, to, deviceId, deviceId},
                    [&](const THistoryRow& row) {
                        result.push_back({int(row.Int(0)), row.Int(1), row.Int(2), row.Int(3), row.Int(4), row.Int(5),
                                          row.Int(6)});
                    });
    return result;
}

} // namespace Quorvel1
