// Two collectors on one PostgreSQL history run the same fleet file at the
// same time: between them every one of ten simulated sites is collected,
// and each exactly once.
#include "support/AppFixture.h"
#include "support/PgCluster.h"
#include "support/SimProcess.h"

#include "history/HistoryAddress.h"
#include "settings/IniText.h"

#include <QDir>
#include <QFileInfo>

#include <map>

using namespace Quorvel1;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;
using QuorvelTest::SimProcess;

namespace {

// The sites and the fleet file are written under the fixture's folder.
class FleetCollectorsTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The test is skipped, not failed, where the PostgreSQL cluster is missing.
        if (!QuorvelTest::PgCluster::Installed())
            GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/setup.sh installs it)";
    }

    // A site without units in a folder of its own, on the simulator's port.
    QString MakeSite(const QString& name, const SimProcess& sim)
    {
        EXPECT_TRUE(QDir(Folder()).mkpath(name));
        const QString site = Path(name + "/" + name + ".ste");
        WriteFile(site, EmptySiteFile(name.toLatin1().constData()));
        // The ini starts empty and gets short link time-outs and the address of this site's own
        // simulator.
        IniText ini = IniText::Parse(QByteArray());
        ini.SetValue("Site", "ComTimeouts", SimProcess::ShortTimeouts);
        ini.SetValue("Site", "Address", sim.PortPath());
        WriteFile(Path(name + "/" + name + ".ini"), ini.Serialise());
        return site;
    }
};

} // namespace

TEST_F(FleetCollectorsTest, TwoCollectorsCollectEverySiteExactlyOnce)
{
    constexpr int SiteCount = 10;
    std::vector<std::unique_ptr<SimProcess>> sims;
    // Three jobs per collector, and a fresh database for the shared history, so runs from other
    // tests are not counted.
    QString fleetText = "[Fleet]\nJobs=3\nOptions=G\nHistory=" + QuorvelTest::SharedPgCluster().NewDatabase() + "\n";
    for (int i = 0; i < SiteCount; ++i) {
        // One simulator process per site, so no two sites share a port.
        sims.push_back(std::make_unique<SimProcess>(QStringList{}, "logger prefill 5\n"));
        const QString name = QString("s%1").arg(i);
        MakeSite(name, *sims.back());
        fleetText += QString("[Site %1]\nFile=%1/%1.ste\n").arg(name);
    }
    const QString fleet = Path("fleet.ini");
    WriteFile(fleet, fleetText.toUtf8());

    // Both collectors are started before either is waited on, so they run the same fleet at the
    // same time.
    auto first = StartProgram({"fleet", "run", fleet});
    auto second = StartProgram({"fleet", "run", fleet});
    const AppTest::TProgramRun runs[2] = {FinishProgram(*first), FinishProgram(*second)};

    std::map<QString, int> collected;
    int skipped = 0;
    for (const AppTest::TProgramRun& run : runs) {
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0) << run.Output.toStdString() << run.Errors.toStdString();
        for (const QByteArray& line : run.Output.split('\n')) {
            // A line "name: ok" counts one collection of that site, and dropping the last four
            // characters gives the name.
            if (line.endsWith(": ok"))
                ++collected[QString::fromUtf8(line.left(line.size() - 4))];
            else if (line.contains(": skipped: "))
                ++skipped;
        }
    }
    // The outputs go with the failure, so a missing or extra site can be seen.
    ASSERT_EQ(int(collected.size()), SiteCount) << runs[0].Output.toStdString() << runs[1].Output.toStdString();
    for (const auto& [site, times] : collected)
        EXPECT_EQ(times, 1) << site.toStdString();
    // Ten skips in all: for each site, the collector that did not collect it reports it skipped.
    EXPECT_EQ(skipped, SiteCount); // each site once by the other collector

    // The store agrees: one run a site, each with its log.
    auto store = OpenHistoryConnection(ParseHistoryAddress(fleetText.section("History=", 1).section('\n', 0, 0), "/"));
    std::map<QString, std::int64_t> rows;
    // Counts fleet_run rows per site in the database named on the fleet file's History line.
    store->Run({"count_runs", "SELECT site, COUNT(*) FROM fleet_run GROUP BY site"}, {},
               [&rows](const THistoryRow& row) { rows[row.Text(0)] = row.Int(1); });
    EXPECT_EQ(int(rows.size()), SiteCount);
    for (const auto& [site, count] : rows)
        EXPECT_EQ(count, 1) << site.toStdString();
    // Each site's folder holds exactly one .LOG file.
    for (int i = 0; i < SiteCount; ++i)
        EXPECT_EQ(QDir(Path(QString("s%1").arg(i))).entryList({"*.LOG"}).size(), 1) << i;
}
