/*
 * Puts one log file into the store. ImportFile skips a file whose name, size and time were
 * recorded before; otherwise it reads the file and hands the table to ImportTable. ImportTable
 * does all its writes in one transaction: the site, each device and its version, the entries in
 * bulk, each device's readings merged into the stored day rows, and last a record of the download.
 * A failure at any step therefore leaves the store as it was. SiteLogFiles lists a site's files in
 * number order for the import after a download.
 */
#include "history/HistoryImport.h"

#include "history/HistoryBlock.h"
#include "history/HistoryDev.h"
#include "history/HistoryError.h"
#include "history/HistoryQueries.h"
#include "logger/LogReader.h"
#include "site/SiteExt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace Quorvel1 {

namespace {

// The word the store keeps for a raw reading: its value, or the word of its
// state, as the log table's cells tell them apart.
std::uint16_t StoredWord(const TDev& device, std::uint16_t raw)
{
    // The device's own no-value raw word is checked before converting, so it stays apart from a
    // reading whose converted value equals the marker.
    if (raw == std::uint16_t(device.NoValue()))
        return THistoryDev::NotSetWord;
    const std::int16_t value = device.Convert(raw);
    if (value == device.NoValue())
        return THistoryDev::NoValueWord;
    return std::uint16_t(value);
}

QString UnitsOf(const TLogColumn& column)
{
    return column.Units;
}

} // namespace

// The type byte goes above the 16-bit address, so each pair gets its own key: type 2 with address
// 5 gives 2 * 65536 + 5 = 131077.
std::int64_t HistoryDeviceKey(std::uint8_t typeByte, std::uint16_t address)
{
    return std::int64_t(typeByte) * 65536 + address;
}

THistorySite THistorySite::Of(const TSiteExt& site, const QString& sitePath)
{
    THistorySite result;
    result.Identity = site.ProcId;
    // The path is made absolute, so one site file reached by different relative paths gives one
    // value.
    result.File = QFileInfo(sitePath).absoluteFilePath();
    result.Name = site.DescriptionText();
    return result;
}

THistoryFileStamp THistoryFileStamp::Of(const QString& path)
{
    const QFileInfo info(path);
    // Name, size and modification second are what FileImported compares to find a file imported
    // before.
    return {info.fileName(), info.size(), info.lastModified().toSecsSinceEpoch()};
}

std::int64_t THistoryImport::PutDay(std::int64_t deviceId, std::int64_t dayStart,
                                    const std::vector<THistoryReading>& kept,
                                    const std::vector<THistoryReading>& readings)
{
    std::int64_t taken = 0;
    const std::vector<THistoryReading> merged = MergeHistoryReadings(kept, readings, taken);
    // When the day has nothing new, the stored row is left as it is, so importing a file again
    // writes no readings.
    if (taken == 0)
        return 0;
    const THistoryBlockSummary summary = SummariseHistoryBlock(merged);
    auto optional = [](const std::optional<std::int64_t>& value) -> THistoryValue {
        return value ? THistoryValue(*value) : THistoryValue();
    };
    // Rewrites the whole day row: the summary of the merged readings, NULL for Low and High when
    // none has a value, and the bytes encoded from the day's start.
    connection_.Run(HistoryQuery::PutBlock,
                    {deviceId, dayStart, summary.Count, summary.FirstTime, summary.LastTime, optional(summary.Low),
                     optional(summary.High), summary.FirstValueTime, summary.First, summary.LastValueTime, summary.Last,
                     EncodeHistoryBlock(dayStart, merged)});
    return taken;
}

std::int64_t THistoryImport::SiteId(const THistorySite& site)
{
    // Gives -1 when the upsert returns no row.
    return connection_.RunForInt(HistoryQuery::UpsertSite, {site.Identity, site.File, site.Name}, -1);
}

THistoryImportResult THistoryImport::ImportTable(const THistorySite& site, const TLogTable& table,
                                                 const THistoryFileStamp& stamp, std::int64_t importedAt)
{
    THistoryImportResult result;
    result.Error = table.Error;
    result.Entries = std::int64_t(table.Rows.size());
    // Every write below is in this transaction; an exception, such as a damaged stored day, rolls
    // the whole file back.
    THistoryTransaction transaction(connection_);
    const std::int64_t siteId = SiteId(site);
    if (connection_.Backend() == THistoryBackend::PostgreSql)
        connection_.Run(HistoryQuery::LockSite, {siteId});

    // First and last are searched over all rows, since a clock set back leaves the rows out of
    // order; an empty table gives 0 for both.
    std::int64_t firstTime = table.Rows.empty() ? 0 : table.Rows.front().Local;
    std::int64_t lastTime = firstTime;
    for (const TLogRow& row : table.Rows) {
        firstTime = std::min<std::int64_t>(firstTime, row.Local);
        lastTime = std::max<std::int64_t>(lastTime, row.Local);
    }

    // The devices, each with the name, units and exponent it has now; a
    // change starts a new version from this file's first entry.
    std::vector<std::int64_t> deviceIds(table.Columns.size(), -1);
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        const TLogColumn& column = table.Columns[c];
        const int exponent = column.Device ? column.Device->ValueExponent() : 0;
        const std::int64_t key = HistoryDeviceKey(column.Key.TypeByte(), column.Key.Address());
        deviceIds[c] = connection_.RunForInt(HistoryQuery::UpsertDevice,
                                             {siteId, key, column.Name, UnitsOf(column), std::int64_t(exponent)}, -1);
        bool same = false;
        // With no version at firstTime, `same` stays false, so a device's first import adds its
        // first version.
        connection_.Run(HistoryQuery::VersionAt, {deviceIds[c], firstTime}, [&](const THistoryRow& row) {
            same = row.Text(0) == column.Name && row.Text(1) == UnitsOf(column) && row.Int(2) == exponent;
        });
        if (!same)
            connection_.Run(HistoryQuery::AddVersion,
                            {deviceIds[c], firstTime, column.Name, UnitsOf(column), std::int64_t(exponent)});
    }

    std::vector<std::int64_t> cells;
    cells.reserve(table.Rows.size() * 4);
    // Four cells make each row, in the column order of the Entries target. BulkInsert skips
    // entries already stored and counts the rest.
    for (const TLogRow& row : table.Rows)
        cells.insert(cells.end(), {siteId, std::int64_t(row.Local), std::int64_t(row.Utc), std::int64_t(table.Interval)});
    result.EntriesAdded = connection_.BulkInsert(HistoryQuery::Entries, cells);

    // Each device's readings by day: a day already in the store takes in
    // the readings it lacks and keeps those it has.
    for (std::size_t c = 0; c < table.Columns.size(); ++c) {
        const TDev* device = table.Columns[c].Device;
        if (!device)
            continue;
        // The days the store has of this device over the file's span, in
        // one query rather than one a day.
        std::map<std::int64_t, std::vector<THistoryReading>> stored;
        // An empty table has no span to ask for.
        if (!table.Rows.empty()) {
            connection_.Run(HistoryQuery::BlocksBetween,
                            {deviceIds[c], HistoryBlockStart(firstTime), HistoryBlockStart(lastTime)},
                            [&](const THistoryRow& row) {
                                const std::int64_t start = row.Int(0);
                                auto decoded = DecodeHistoryBlock(start, row.Blob(1));
                                // A stored day that cannot be decoded aborts the import rather
                                // than being overwritten with only the file's readings.
                                if (!decoded)
                                    throw EHistoryError(
                                        QStringLiteral("History store %1: the readings of %2 on day %3 are damaged")
                                            .arg(connection_.Describe(), table.Columns[c].Name)
                                            .arg(start));
                                stored.emplace(start, std::move(*decoded));
                            });
        }
        // The device's readings in time order, one a time: a logger whose
        // clock was set back can have later entries at earlier times.
        std::vector<THistoryReading> readings;
        readings.reserve(table.Rows.size());
        for (const TLogRow& row : table.Rows) {
            // Only cells that hold a raw word become readings; rows missing this column are
            // skipped.
            if (c < row.Raw.size() && row.Raw[c])
                readings.push_back({std::int64_t(row.Local), StoredWord(*device, *row.Raw[c])});
        }
        // A stable sort followed by unique keeps the first row in file order at each time: rows at
        // times 100, 50, 100 give 50 and the first 100.
        std::stable_sort(readings.begin(), readings.end(),
                         [](const THistoryReading& a, const THistoryReading& b) { return a.Time < b.Time; });
        readings.erase(std::unique(readings.begin(), readings.end(),
                                   [](const THistoryReading& a, const THistoryReading& b) { return a.Time == b.Time; }),
                       readings.end());
        const std::vector<THistoryReading> none;
        // Groups the sorted readings into runs sharing one day start, and merges each run with the
        // stored day, or with an empty list when the store has none.
        for (auto at = readings.begin(); at != readings.end();) {
            const std::int64_t dayStart = HistoryBlockStart(at->Time);
            auto end = at;
            while (end != readings.end() && HistoryBlockStart(end->Time) == dayStart)
                ++end;
            const std::vector<THistoryReading> day(at, end);
            result.Readings += std::int64_t(day.size());
            const auto kept = stored.find(dayStart);
            result.ReadingsAdded += PutDay(deviceIds[c], dayStart, kept == stored.end() ? none : kept->second, day);
            at = end;
        }
    }

    // The download's record is written last, with the totals, inside the same transaction.
    connection_.Run(HistoryQuery::AddDownload,
                    {siteId, importedAt, stamp.Name, stamp.Size, stamp.ModifiedAt, result.Entries, firstTime, lastTime,
                     result.ReadingsAdded, table.Error});
    transaction.Commit();
    return result;
}

THistoryImportResult THistoryImport::ImportFile(const THistorySite& site, const QString& logPath,
                                                const QString& sitePath)
{
    const THistoryFileStamp stamp = THistoryFileStamp::Of(logPath);
    const std::int64_t siteId = connection_.RunForInt(HistoryQuery::FindSite, {site.Identity}, -1);
    // A file is skipped only when the site is known and a download with this name, size and
    // modification time is recorded; a new site always goes on to read its file.
    if (siteId >= 0
        && connection_.RunForInt(HistoryQuery::FileImported, {siteId, stamp.Name, stamp.Size, stamp.ModifiedAt}) > 0) {
        THistoryImportResult skipped;
        skipped.Skipped = true;
        return skipped;
    }
    const TLogTable table = ReadLogFile(logPath, sitePath);
    return ImportTable(site, table, stamp, QDateTime::currentSecsSinceEpoch());
}

QStringList SiteLogFiles(const QString& sitePath, std::int64_t identity)
{
    const QDir folder = QFileInfo(sitePath).absoluteDir();
    // The identity in decimal, then one letter and two digits, as in 42A07.LOG, in any case.
    const QRegularExpression name(QStringLiteral("^%1[A-Z][0-9][0-9]\\.LOG$").arg(identity),
                                  QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (const QString& entry : folder.entryList(QDir::Files, QDir::Name)) {
        if (name.match(entry).hasMatch())
            files << folder.filePath(entry);
    }
    // A..Z then two digits: the name's order is the number's order.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QFileInfo(a).fileName().toUpper() < QFileInfo(b).fileName().toUpper();
    });
    return files;
}

} // namespace Quorvel1
