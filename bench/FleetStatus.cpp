// `fleet status` over a store that holds a year of nightly rounds of 200
// sites (73 000 runs, every tenth failed, a few alarms): the time to read
// every site's status and write the JSON, on SQLite and PostgreSQL.
//
//   bench_FleetStatus [sites=200] [days=365] [nopg]
#include "fleet/FleetStatus.h"
#include "fleet/FleetStore.h"
#include "history/HistoryAddress.h"
#include "support/PgCluster.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace Quorvel1;
using Clock = std::chrono::steady_clock;

// Every row is stored under this fleet name, and every status query asks for it. The path is never
// opened; it only serves as a key.
const QString Fleet = QStringLiteral("/srv/fleet/chain.ini");

// The rows go in by the store's own connection in one transaction, as many
// rounds would have left them.
void Fill(const QString& address, int sites, int days)
{
    // Fill opens its own connection with "/" as the base, the same base Measure passes to
    // TFleetStore::Open. The rows therefore land in the database whose schema was just created.
    auto connection = OpenHistoryConnection(ParseHistoryAddress(address, "/"));
    // The fifteen placeholders follow the column list in order, and Run binds the values by
    // position.
    const THistoryQuery insert{
        "bench_run_add",
        "INSERT INTO fleet_run (fleet, site, file, started_ms, ended_ms, succeeded, log_file, entries, alarms_collected,"
        " alarms, trips, logger_entries, logger_level, logger_interval, error)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
    const std::int64_t first = 1'767'225'600'000; // 2026-01-01
    // One transaction for every insert (73 000 with the defaults). Nothing is kept until Commit
    // below.
    THistoryTransaction transaction(*connection);
    for (int day = 0; day < days; ++day) {
        for (int site = 0; site < sites; ++site) {
            // The site that fails changes each day. On day 3, sites 7, 17, 27 and so on fail,
            // which is 20 of 200 sites, a tenth.
            const bool ok = (day + site) % 10 != 0;
            // For example, day 2 at site 5 starts at first + 172'800'000 + 8'100'000 + 5'000 ms.
            // Every run ends 40 s after it starts.
            const std::int64_t start = first + std::int64_t(day) * 86'400'000 + 8'100'000 + site * 1000;
            // Only successful runs of sites 0, 7, 14 and so on carry an alarm. Site 14 on day 1
            // has one, because (1 + 14) % 10 is not 0.
            const QString alarms = ok && site % 7 == 0 ? QStringLiteral("{\"3\":[\"HIGH TEMPERATURE\"]}") : QStringLiteral("{}");
            // A failed run has an empty log file, zero entries, alarms_collected 0 and the error
            // text.
            connection->Run(insert, {Fleet, QString("Store %1").arg(site), QString("/srv/sites/%1.ste").arg(site), start,
                                     start + 40'000, std::int64_t(ok), ok ? QString("/srv/sites/A%1.LOG").arg(day) : QString(),
                                     std::int64_t(ok ? 96 : 0), std::int64_t(ok), alarms, QStringLiteral("{}"),
                                     std::int64_t(800), std::int64_t(40), std::int64_t(900),
                                     ok ? QString() : QStringLiteral("Couldn't open port")});
        }
    }
    transaction.Commit();
}

void Measure(const char* backend, const QString& address, int sites, int days)
{
    QString error;
    // If the store cannot be opened, the backend is reported and skipped, so the fill and the
    // timings never run against it.
    if (!TFleetStore::Open(address, "/", error)) { // the schema
        std::printf("%s: %s\n", backend, qPrintable(error));
        return;
    }
    const auto fillStart = Clock::now();
    Fill(address, sites, days);
    const double fill = std::chrono::duration<double>(Clock::now() - fillStart).count();
    std::vector<double> times;
    std::size_t bytes = 0;
    // There are five passes, each timed from opening the store to the finished JSON. The times are
    // sorted below, so the median is pass index 2.
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = Clock::now();
        // As the command does: open the store, one status per site, the JSON.
        auto store = TFleetStore::Open(address, "/", error);
        std::vector<TFleetStatusRow> rows;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The names must be built exactly as Fill built them ("Store %1"), or Status would find no
        // runs for the site.
        for (int site = 0; site < sites; ++site)
            rows.push_back(MakeStatusRow(QString("Store %1").arg(site), QString(), store->Status(Fleet, QString("Store %1").arg(site)), now, 26));
        // Every pass reads the same rows, so the last pass's size stands for all of them.
        bytes = std::size_t(StatusJson(rows).size());
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%s: %d runs stored in %.1f s; status of %d sites as JSON (%zu bytes): median %.3f s, worst %.3f s\n",
                backend, sites * days, fill, sites, bytes, times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int sites = args.size() > 0 ? args[0].toInt() : 200;
    const int days = args.size() > 1 ? args[1].toInt() : 365;
    QTemporaryDir folder;
    Measure("SQLite", HistorySqliteScheme + folder.filePath("History.sqlite"), sites, days);
    // PostgreSQL runs only when "nopg" appears nowhere among the arguments and a cluster is
    // installed. It gets a fresh database.
    if (!args.contains("nopg") && QuorvelTest::PgCluster::Installed())
        Measure("PostgreSQL", QuorvelTest::SharedPgCluster().NewDatabase(), sites, days);
    return 0;
}
