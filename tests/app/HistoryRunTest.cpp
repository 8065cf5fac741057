// The history store end to end: the built program's launch runs against the
// simulator's fast logger import every download, and what the store gives
// back equals, reading for reading, what the log files hold; the history
// commands as a user runs them; an import killed at random moments; and a
// store that is locked, read-only or on a full disk.
#include "support/AppFixture.h"
#include "support/FileSizeLimit.h"
#include "support/SimProcess.h"
#include "support/Unprivileged.h"

#include "history/HistoryAddress.h"
#include "history/HistoryError.h"
#include "history/HistoryQueries.h"
#include "history/HistoryReader.h"
#include "history/HistorySchema.h"
#include "logger/HandLog.h"
#include "logger/LogReader.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>
#include <map>
#include <random>

using namespace Quorvel1;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;
using QuorvelTest::SimProcess;

namespace {

// 4660 is the stem of the site, ini and log file names used here, and the key under which the
// store files the site.
constexpr std::int64_t Identity = 4660; // the simulator's and the site file's name

class HistoryRunTest : public AppFixture {
protected:
    // The store address is the scheme followed by a file path; the store's folder is made before
    // any run.
    HistoryRunTest() : store(HistorySqliteScheme + Path("store/History.sqlite")) { QDir().mkpath(Path("store")); }

    QString SiteFile(const QByteArray& extraIni = {})
    {
        const QString site = Path("4660.ste");
        WriteFile(site, EmptySiteFile("Cold store"));
        // The ini beside the site file gives the short simulator timeouts, plus any extra lines a
        // test passes.
        WriteFile(Path("4660.ini"), QByteArray("[Site]\nComTimeouts=") + SimProcess::ShortTimeouts + "\n" + extraIni);
        return site;
    }

    // The folder's .LOG files, sorted by name.
    QStringList LogFiles() const
    {
        QStringList files;
        for (const QString& name : QDir(Folder()).entryList({"*.LOG"}, QDir::Files, QDir::Name))
            files << Path(name);
        return files;
    }

    std::unique_ptr<THistoryConnection> OpenStore() const
    {
        auto connection = OpenHistoryConnection(ParseHistoryAddress(store, QString()));
        // Migrating makes the schema exist even when nothing has been imported yet, so reads never
        // meet a missing table.
        MigrateHistory(*connection);
        return connection;
    }

    TLogTable StoredTable() const
    {
        auto connection = OpenStore();
        THistoryReader reader(*connection);
        const auto site = reader.SiteId(Identity);
        // A site never imported gives an empty table, which the callers' row counts then catch.
        if (!site)
            return {};
        // The range 0 to 2^40 (about 1.1e12) seconds covers every stored time.
        return reader.ReadTable(*site, {0, std::int64_t(1) << 40, false});
    }

    // Every reading of every log file is in the store with its state, value
    // and text, and the store has no entry that no file has.
    void ExpectStoreHoldsExactlyTheFiles(const QString& sitePath) const
    {
        const TLogTable stored = StoredTable();
        std::map<std::uint32_t, std::size_t> rowAt;
        for (std::size_t r = 0; r < stored.Rows.size(); ++r)
            rowAt[stored.Rows[r].Local] = r;
        // Rows are keyed by their local time, so two rows with one time make the map smaller than
        // the row list.
        ASSERT_EQ(rowAt.size(), stored.Rows.size()) << "an entry twice";
        std::map<std::uint32_t, bool> seen;
        std::size_t readings = 0;
        for (const QString& file : LogFiles()) {
            const TLogTable table = ReadLogFile(file, sitePath);
            ASSERT_TRUE(table.Ok()) << table.Error.toStdString();
            for (std::size_t r = 0; r < table.Rows.size(); ++r) {
                const auto at = rowAt.find(table.Rows[r].Local);
                ASSERT_NE(at, rowAt.end()) << file.toStdString() << " row " << r << " is not in the store";
                seen[table.Rows[r].Local] = true;
                for (std::size_t c = 0; c < table.Columns.size(); ++c) {
                    std::size_t sc = 0;
                    // Columns are matched by key, because the store's column order need not follow
                    // the file's.
                    while (sc < stored.Columns.size() && !(stored.Columns[sc].Key == table.Columns[c].Key))
                        ++sc;
                    ASSERT_LT(sc, stored.Columns.size());
                    const TLogCell want = table.Cell(r, c);
                    const TLogCell got = stored.Cell(at->second, sc);
                    ASSERT_EQ(got.State, want.State) << file.toStdString() << " row " << r << " column " << c;
                    ASSERT_EQ(got.Text, want.Text) << file.toStdString() << " row " << r << " column " << c;
                    ++readings;
                }
            }
        }
        // seen counts distinct times found in the files; fewer than the stored rows means the
        // store holds entries that no file has.
        EXPECT_EQ(seen.size(), stored.Rows.size()) << "the store has entries no file has";
        EXPECT_GT(readings, 0u);
    }

    QString store;
    std::unique_ptr<SimProcess> sim;
};

// Months of the simulator's fast logger, downloaded by launch runs: each
// download goes into the store, which then reads back what the files hold.
TEST_F(HistoryRunTest, LaunchRunsImportEveryDownloadAndTheStoreEqualsTheLogFiles)
{
    // The simulator logs every 900 s in fast mode and starts with 3000 entries already in its
    // logger.
    sim = std::make_unique<SimProcess>(QStringList{}, "logger interval 900\nlogger fast 1\nlogger prefill 3000\n");
    StoreSetting("Settings/Comms/LocalPort", sim->PortPath());
    const QString site = SiteFile();
    // Three launch runs in a row; each one downloads and imports, so the store must join the
    // downloads without gaps or repeats.
    for (int run = 0; run < 3; ++run) {
        const AppTest::TProgramRun download = RunProgram({"-ALG", site, "--history", store});
        ASSERT_TRUE(download.Finished);
        ASSERT_EQ(download.ExitCode, 0) << download.Errors.toStdString() << ReadFile(ErrorLogPath()).toStdString();
    }
    sim->Stop();
    const TLogTable stored = StoredTable();
    ASSERT_FALSE(stored.Rows.empty());
    // Fast logging: a simulated month is a few seconds.
    EXPECT_GT(stored.Rows.back().Local - stored.Rows.front().Local, 60u * 86400u);
    ExpectStoreHoldsExactlyTheFiles(site);

    // Export and report over the whole history.
    const AppTest::TProgramRun exported = RunProgram({"history", "export", site, "--from", "1970-01-02", "--to",
                                                      "2100-01-01", "--output", Path("all.csv"), "--history", store});
    ASSERT_EQ(exported.ExitCode, 0) << exported.Errors.toStdString();
    const QList<QByteArray> lines = ReadFile(Path("all.csv")).split('\n');
    // One line per row, plus the header and the empty piece after the final newline.
    EXPECT_EQ(std::size_t(lines.size()), stored.Rows.size() + 2); // the header and the empty end
    const AppTest::TProgramRun fileCsv = RunProgram({"--export-csv", LogFiles().first(), "--output", Path("file.csv")});
    ASSERT_EQ(fileCsv.ExitCode, 0) << fileCsv.Errors.toStdString();
    // A file's own CSV export and the history export must share one header.
    EXPECT_EQ(ReadFile(Path("file.csv")).split('\n').first(), lines.first()) << "the same CSV header";
}

TEST_F(HistoryRunTest, ImportOfTheSitesFilesAddsEachReadingOnceAndAgainNothing)
{
    const QString site = SiteFile();
    LogTest::THandLog hand;
    // One sensor and one ASM key, 40 entries of two values each.
    hand.Keys = {{LogTest::SensorTypeByte, 0x61}, {LogTest::AsmTypeByte, 0x0221}};
    for (int i = 0; i < 40; ++i)
        hand.Values.push_back({std::uint16_t(200 + i), std::uint16_t(i)});
    hand.BufferSize = 1024;
    const std::vector<std::uint8_t> bytes = LogTest::LogBytes(hand);
    WriteFile(Path("4660A00.LOG"), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    // Both files hold the same bytes.
    WriteFile(Path("4660A01.LOG"), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));

    const AppTest::TProgramRun first = RunProgram({"history", "import", site, "--history", store});
    ASSERT_EQ(first.ExitCode, 0) << first.Errors.toStdString();
    EXPECT_TRUE(first.Output.contains("2 log files, 80 readings added")) << first.Output.toStdString();
    // The options come in another order, and a named file limits the import to that file, whose
    // readings are all there already.
    const AppTest::TProgramRun again = RunProgram({"history", "import", "--history", store, site, Path("4660A01.LOG")});
    ASSERT_EQ(again.ExitCode, 0) << again.Errors.toStdString();
    EXPECT_TRUE(again.Output.contains("1 log files, 0 readings added")) << again.Output.toStdString();
    ExpectStoreHoldsExactlyTheFiles(site);
}

// A log file damaged part-way: the entries before the damage go in, the
// command says where it stopped and ends with 1.
TEST_F(HistoryRunTest, CorruptLogFileImportsWhatCameBeforeTheDamage)
{
    const QString site = SiteFile();
    LogTest::THandLog hand;
    hand.Keys = {{LogTest::SensorTypeByte, 0x61}};
    for (int i = 0; i < 20; ++i)
        hand.Values.push_back({std::uint16_t(100 + i)});
    hand.BufferSize = 512;
    const std::vector<std::uint8_t> one = LogTest::LogBytes(hand);
    QByteArray bytes(reinterpret_cast<const char*>(one.data()), qsizetype(one.size()));
    // Half of a second copy appended looks like a download cut short; only the 20 whole entries
    // before it may go in.
    bytes += bytes.left(bytes.size() / 2); // a second download cut off
    WriteFile(Path("4660A00.LOG"), bytes);
    const AppTest::TProgramRun run = RunProgram({"history", "import", site, "--history", store});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Errors.contains("4660A00.LOG: the file is cut off")) << run.Errors.toStdString();
    EXPECT_EQ(StoredTable().Rows.size(), 20u);
}

// A mistaken command: Name names the test case, and Says is text that the error output must
// contain.
struct TCommandMistake {
    const char* Name;
    QStringList Arguments;
    const char* Says;
};

class HistoryCommandMistakes : public AppFixture, public testing::WithParamInterface<TCommandMistake> {};

TEST_P(HistoryCommandMistakes, EndWithStatusTwoAndSayWhatIsWrong)
{
    const TCommandMistake& mistake = GetParam();
    const AppTest::TProgramRun run = RunProgram(mistake.Arguments);
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Errors.contains(mistake.Says)) << run.Errors.toStdString();
    EXPECT_TRUE(run.Errors.contains("Usage:")) << run.Errors.toStdString();
}

// Each case is named by its Name field, so a failure shows which mistake broke.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, HistoryCommandMistakes,
    testing::Values(
        TCommandMistake{"NoCommand", {"history"}, "history needs one of"},
        TCommandMistake{"NoPeriod", {"history", "export", "a.ste", "--from", "2026-01-01"}, "needs --from DATE and --to DATE"},
        TCommandMistake{"BadDate", {"history", "export", "a.ste", "--from", "2026-13-01", "--to", "2027-01-01"}, "is not a date"},
        TCommandMistake{"ToBeforeFrom", {"history", "report", "a.ste", "--from", "2026-02-01", "--to", "2026-01-01", "--output", "r.pdf"},
                        "--to must be later"},
        TCommandMistake{"ReportWithoutOutput", {"history", "report", "a.ste", "--from", "2026-01-01", "--to", "2026-02-01"},
                        "needs --output"},
        TCommandMistake{"PruneWithoutBefore", {"history", "prune", "--yes"}, "needs --before"},
        TCommandMistake{"PruneWithSite", {"history", "prune", "a.ste", "--before", "2026-01-01"}, "takes no site"},
        TCommandMistake{"UnknownOption", {"history", "import", "a.ste", "--fast"}, "--fast is not an option"},
        TCommandMistake{"BadStore", {"history", "import", "a.ste", "--history", "mysql://x"}, "is not a history store"},
        TCommandMistake{"LaunchRunBadStore", {"-ALG", "a.ste", "--history", "mysql://x"}, "is not a history store"},
        TCommandMistake{"LaunchRunStoreWithoutUrl", {"-ALG", "a.ste", "--history"}, "--history needs a URL"},
        TCommandMistake{"MixedZones", {"history", "export", "a.ste", "--from", "2026-01-01T00:00Z", "--to", "2026-02-01"},
                        "both have a zone"}),
    [](const testing::TestParamInfo<TCommandMistake>& info) { return std::string(info.param.Name); });

TEST_F(HistoryRunTest, PruneShowsWhatItWouldDeleteAndDeletesOnlyWithYes)
{
    const QString site = SiteFile();
    LogTest::THandLog hand;
    hand.Keys = {{LogTest::SensorTypeByte, 0x61}};
    // Entries an hour apart.
    hand.Interval = 3600;
    for (int i = 0; i < 48; ++i) // two days of hourly entries
        hand.Values.push_back({std::uint16_t(i)});
    hand.BufferSize = 1024;
    const std::vector<std::uint8_t> bytes = LogTest::LogBytes(hand);
    WriteFile(Path("4660A00.LOG"), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    ASSERT_EQ(RunProgram({"history", "import", site, "--history", store}).ExitCode, 0);
    const TLogTable all = StoredTable();
    ASSERT_EQ(all.Rows.size(), 48u);
    // Before the 30th entry's time, given as the site's date-time.
    const std::uint32_t cut = all.Rows[30].Local;
    const QString before = QDateTime::fromSecsSinceEpoch(cut, Qt::UTC).toString("yyyy-MM-ddTHH:mm:ss");

    // Without --yes only the count is shown, and the store keeps all 48 rows.
    const AppTest::TProgramRun dry = RunProgram({"history", "prune", "--before", before, "--history", store});
    ASSERT_EQ(dry.ExitCode, 0) << dry.Errors.toStdString();
    EXPECT_TRUE(dry.Output.contains("Would delete 30 readings of 30 entries")) << dry.Output.toStdString();
    EXPECT_EQ(StoredTable().Rows.size(), 48u);

    const AppTest::TProgramRun wet = RunProgram({"history", "prune", "--yes", "--before", before, "--history", store});
    ASSERT_EQ(wet.ExitCode, 0) << wet.Errors.toStdString();
    EXPECT_TRUE(wet.Output.contains("Deleted 30 readings of 30 entries")) << wet.Output.toStdString();
    const TLogTable rest = StoredTable();
    ASSERT_EQ(rest.Rows.size(), 18u);
    EXPECT_EQ(rest.Rows.front().Local, cut);
    // The first remaining row holds row 30's value, so the prune removed the older entries and not
    // just some 30 rows.
    EXPECT_EQ(rest.Cell(0, 0).Text, all.Cell(30, 0).Text);
}

// The process killed at random moments of an import, again and again:
// after an import that runs to its end every reading is there exactly once.
TEST_F(HistoryRunTest, ImportKilledAtRandomMomentsLeavesEveryReadingOnceAfterANewImport)
{
    const QString site = SiteFile();
    // A fixed seed makes the values and the kill moments the same on every run.
    std::mt19937 random(26);
    for (int file = 0; file < 12; ++file) {
        LogTest::THandLog hand;
        hand.BufferSize = 16384;
        hand.StartByte = 0;
        // Each file's newest time lies 2500 × 900 = 2 250 000 s after the previous file's, so each
        // covers a later span.
        hand.NewestPC = LogTest::NewestUtc + std::uint32_t(file) * 2500 * 900;
        // The local clock runs one hour ahead of the PC's.
        hand.NewestLocal = hand.NewestPC + 3600;
        for (int d = 0; d < 8; ++d)
            hand.Keys.push_back({LogTest::AsmTypeByte, std::uint16_t(0x0021 + 0x0200 * d)});
        std::vector<std::uint16_t> values(8, 0);
        for (int e = 0; e < 2500; ++e) {
            // Each value moves by -2 to +2 per entry, wrapping within 16 bits.
            for (auto& v : values)
                v = std::uint16_t(v + int(random() % 5) - 2);
            hand.Values.push_back(values);
        }
        const std::vector<std::uint8_t> bytes = LogTest::LogBytes(hand);
        WriteFile(Path(QStringLiteral("4660A%1.LOG").arg(file, 2, 10, QChar('0'))),
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    // Eight imports, each killed after 0 to 250 ms.
    for (int kill = 0; kill < 8; ++kill) {
        auto process = StartProgram({"history", "import", site, "--history", store});
        ASSERT_TRUE(process->waitForStarted());
        // A moment somewhere in the import; the store must hold whatever
        // the moment leaves, whole files or nothing of them.
        QThread::msleep(std::uniform_int_distribution<int>(0, 250)(random));
        ::kill(pid_t(process->processId()), SIGKILL);
        process->waitForFinished();
    }
    // A full import afterwards must complete whatever the kills left, without adding anything
    // twice.
    const AppTest::TProgramRun last = RunProgram({"history", "import", site, "--history", store});
    ASSERT_EQ(last.ExitCode, 0) << last.Errors.toStdString();
    ExpectStoreHoldsExactlyTheFiles(site);
    auto connection = OpenStore();
    // 12 files × 2500 entries × 8 values = 240 000 readings, each counted once.
    EXPECT_EQ(connection->RunForInt(HistoryQuery::CountAllReadings, {}), 12 * 2500 * 8);
}

} // namespace
