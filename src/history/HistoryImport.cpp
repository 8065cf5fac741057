#include "history/HistoryImport.h"

#include "history/HistoryDev.h"
#include "history/HistoryQueries.h"
#include "logger/LogReader.h"
#include "site/SiteExt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

namespace Quorvel1 {

namespace {

// The value and state of a raw reading, as the log table's cells have them,
// without the text they would also make.
struct TStoredValue {
    std::int64_t Value = 0;
    std::int64_t State = 0;
};

constexpr std::int64_t StateValue = 0;
constexpr std::int64_t StateNoValue = 1;
constexpr std::int64_t StateNotSet = 2;

TStoredValue Decode(const TDev& device, std::uint16_t raw)
{
    if (raw == std::uint16_t(device.NoValue()))
        return {0, StateNotSet};
    const std::int16_t value = device.Convert(raw);
    if (value == device.NoValue())
        return {0, StateNoValue};
    return {value, StateValue};
}

QString UnitsOf(const TLogColumn& column)
{
    return column.Units;
}

} // namespace

std::int64_t HistoryDeviceKey(std::uint8_t typeByte, std::uint16_t address)
{
    return std::int64_t(typeByte) * 65536 + address;
}

THistorySite THistorySite::Of(const TSiteExt& site, const QString& sitePath)
{
    THistorySite result;
    result.Identity = site.ProcId;
    result.File = QFileInfo(sitePath).absoluteFilePath();
    result.Name = site.DescriptionText();
    return result;
}

THistoryFileStamp THistoryFileStamp::Of(const QString& path)
{
    const QFileInfo info(path);
    return {info.fileName(), info.size(), info.lastModified().toSecsSinceEpoch()};
}

std::int64_t THistoryImport::SiteId(const THistorySite& site)
{
    return connection_.RunForInt(HistoryQuery::UpsertSite, {site.Identity, site.File, site.Name}, -1);
}

THistoryImportResult THistoryImport::ImportTable(const THistorySite& site, const TLogTable& table,
                                                 const THistoryFileStamp& stamp, std::int64_t importedAt)
{
    THistoryImportResult result;
    result.Error = table.Error;
    result.Entries = std::int64_t(table.Rows.size());
    THistoryTransaction transaction(connection_);
    const std::int64_t siteId = SiteId(site);

    const std::int64_t firstTime = table.Rows.empty() ? 0 : table.Rows.front().Local;
    const std::int64_t lastTime = table.Rows.empty() ? 0 : table.Rows.back().Local;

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
        connection_.Run(HistoryQuery::VersionAt, {deviceIds[c], firstTime}, [&](const THistoryRow& row) {
            same = row.Text(0) == column.Name && row.Text(1) == UnitsOf(column) && row.Int(2) == exponent;
        });
        if (!same)
            connection_.Run(HistoryQuery::AddVersion,
                            {deviceIds[c], firstTime, column.Name, UnitsOf(column), std::int64_t(exponent)});
    }

    std::vector<std::int64_t> cells;
    cells.reserve(table.Rows.size() * 4);
    for (const TLogRow& row : table.Rows)
        cells.insert(cells.end(), {siteId, std::int64_t(row.Local), std::int64_t(row.Utc), std::int64_t(table.Interval)});
    result.EntriesAdded = connection_.BulkInsert(HistoryQuery::Entries, cells);

    // Readings in key order (device, then time): each device's rows go in at
    // one place of the table, which keeps its pages full.
    std::vector<std::size_t> order(table.Columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return deviceIds[a] < deviceIds[b]; });
    cells.clear();
    cells.reserve(table.Rows.size() * table.Columns.size() * 4);
    for (std::size_t c : order) {
        const TDev* device = table.Columns[c].Device;
        if (!device)
            continue;
        std::int64_t previous = -1;
        for (const TLogRow& row : table.Rows) {
            if (c >= row.Raw.size() || !row.Raw[c] || std::int64_t(row.Local) == previous)
                continue;
            previous = row.Local;
            const TStoredValue stored = Decode(*device, *row.Raw[c]);
            cells.insert(cells.end(), {deviceIds[c], std::int64_t(row.Local), stored.Value, stored.State});
        }
    }
    result.Readings = std::int64_t(cells.size() / 4);
    result.ReadingsAdded = connection_.BulkInsert(HistoryQuery::Readings, cells);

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
