// The history store's figures: a year of 15-minute entries of 30 devices
// (about a million readings) imported into SQLite and PostgreSQL, the bytes
// an SQLite reading takes on disk, reading the year back as the viewer opens
// it, and the database's reduction of the year to a chart's pixel columns.
//
//   bench_HistoryStore [days=365] [nopg]
#include "history/HistoryAddress.h"
#include "history/HistoryDev.h"
#include "history/HistoryImport.h"
#include "history/HistoryQueries.h"
#include "history/HistoryReader.h"
#include "history/HistorySchema.h"
#include "site/Site.h"
#include "support/PgCluster.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

using namespace Quorvel1;
using Clock = std::chrono::steady_clock;

constexpr int Devices = 30;
// Readings are 900 s (15 minutes) apart, which gives 96 entries a day.
constexpr std::uint32_t Interval = 900;
constexpr std::uint32_t FirstUtc = 1'767'225'600; // 2026-01-01T00:00:00Z
constexpr int ChartPixels = 1200;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Devices wandering as temperatures do, in tenths of a degree.
TLogTable YearTable(int days)
{
    TLogTable table;
    // The devices are made before SetSite. The columns below then take their pointers from
    // table.Site(), the owner after the move.
    auto site = std::make_unique<TSite>();
    for (int d = 0; d < Devices; ++d)
        site->Devices.push_back(std::make_unique<THistoryDev>(TDeviceKey(0x20, std::uint16_t(0x40 + d)),
                                                              QStringLiteral("Room %1").arg(d + 1), QStringLiteral("C"), -1));
    table.SetSite(std::move(site));
    table.Interval = Interval;
    for (int d = 0; d < Devices; ++d)
        table.Columns.push_back({table.Site().Devices[std::size_t(d)]->DeviceKey(), QStringLiteral("Room %1").arg(d + 1),
                                 QStringLiteral("C"), table.Site().Devices[std::size_t(d)].get()});
    // Seed 1 makes every run build the same year.
    std::mt19937 random(1);
    // Every device starts at -180 tenths, which is -18.0 degrees.
    std::vector<int> values(Devices, -180);
    // The default 365 days give 35 040 rows, and 30 devices make that 1 051 200 readings.
    const int entries = days * 96;
    table.Rows.reserve(std::size_t(entries));
    for (int e = 0; e < entries; ++e) {
        TLogRow row;
        row.Utc = FirstUtc + std::uint32_t(e) * Interval;
        row.Local = row.Utc + 3600;
        row.Raw.resize(Devices);
        for (int d = 0; d < Devices; ++d) {
            // Each step adds between -3 and +3 tenths.
            values[std::size_t(d)] += int(random() % 7) - 3;
            // Negative values are kept as their 16-bit two's complement, so -180 is stored as
            // 65356.
            row.Raw[std::size_t(d)] = std::uint16_t(std::int16_t(values[std::size_t(d)]));
        }
        table.Rows.push_back(std::move(row));
    }
    return table;
}

void Measure(const char* name, THistoryConnection& store, const TLogTable& year)
{
    // The schema must exist before the import writes to it.
    MigrateHistory(store);
    // The rate below divides this count from the table by the time, not the count the import
    // reports.
    const std::size_t readings = year.Rows.size() * Devices;
    auto start = Clock::now();
    THistoryImport import(store);
    const THistoryImportResult result = import.ImportTable({4660, "/sites/Bench.ste", "Bench"}, year,
                                                           {"4660A00.LOG", 1, 1}, 1);
    const double importSeconds = Seconds(Clock::now() - start);
    std::printf("%s: imported %lld readings (%lld entries) in %.3f s: %.0f readings/s\n", name,
                qlonglong(result.ReadingsAdded), qlonglong(result.EntriesAdded), importSeconds,
                double(readings) / importSeconds);
    start = Clock::now();
    import.ImportTable({4660, "/sites/Bench.ste", "Bench"}, year, {"4660A00.LOG", 1, 1}, 1);
    std::printf("%s: the same year again (nothing added) in %.3f s\n", name, Seconds(Clock::now() - start));

    THistoryReader reader(store);
    // The site is looked up by the same number (4660) the import used. A missing site gives -1.
    const std::int64_t site = reader.SiteId(4660).value_or(-1);
    start = Clock::now();
    // The range from 0 to 2^40 covers every timestamp, so the whole year is read.
    const TLogTable back = reader.ReadTable(site, {0, std::int64_t(1) << 40, false});
    std::printf("%s: the year read back as a table (the viewer's opening) in %.0f ms: %zu rows, %zu columns\n", name,
                Seconds(Clock::now() - start) * 1e3, back.Rows.size(), back.Columns.size());

    std::vector<std::int64_t> ids;
    store.Run(HistoryQuery::SiteDevices, {site}, [&](const THistoryRow& row) { ids.push_back(row.Int(0)); });
    // Times are local, and the end is exclusive, so one is added to include the last entry.
    const std::int64_t from = year.Rows.front().Local;
    const std::int64_t to = year.Rows.back().Local + 1;
    // The widths are the year, a twelfth of it and one day. With 365 days, to - from is 31 535 101
    // s, which prints as 364 days, and the twelfth prints as 30.
    for (std::int64_t width : {to - from, (to - from) / 12, std::int64_t(86400)}) {
        start = Clock::now();
        std::size_t points = 0;
        for (std::int64_t id : ids)
            points += reader.Reduce(id, to - width, to, ChartPixels).size();
        std::printf("%s: %d devices over %lld days reduced to %d pixel columns in %.0f ms (%zu columns)\n", name, Devices,
                    qlonglong(width / 86400), ChartPixels, Seconds(Clock::now() - start) * 1e3, points);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int days = argc > 1 ? std::atoi(argv[1]) : 365;
    const bool postgres = !(argc > 2 && std::strcmp(argv[2], "nopg") == 0);
    const TLogTable year = YearTable(days);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("History.sqlite"));
    {
        auto store = OpenHistoryConnection(ParseHistoryAddress(HistorySqliteScheme + path, folder.path() + '/'));
        Measure("SQLite", *store, year);
        // The checkpoint folds the write-ahead log into the main file, so the file size measured
        // after the scope counts every stored reading.
        store->ExecuteScript("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    const double bytes = double(QFileInfo(path).size());
    // Bytes are divided by the generated readings, 30 for each row.
    std::printf("SQLite: %.0f bytes on disk, %.2f bytes a reading\n", bytes, bytes / (double(year.Rows.size()) * Devices));
    if (postgres && QuorvelTest::PgCluster::Installed()) {
        QuorvelTest::PgCluster cluster;
        auto store = OpenHistoryConnection(ParseHistoryAddress(cluster.NewDatabase(), QString()));
        Measure("PostgreSQL", *store, year);
    }
    return 0;
}
