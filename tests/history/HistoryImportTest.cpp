// Filling the store from log tables and reading it back, on both back ends.
#include "HistoryStoreFixture.h"

#include "history/HistoryDev.h"
#include "history/HistoryError.h"
#include "history/HistoryQueries.h"
#include "history/HistoryReader.h"
#include "site/Site.h"

#include <algorithm>
#include <random>

namespace HistoryTest {
namespace {

// 2^40 seconds lies far beyond any time these tests use, so 0 to AllTime reads the whole record.
constexpr std::int64_t AllTime = std::int64_t(1) << 40;

class HistoryImportTest : public HistoryStoreTest {
protected:
    // Reads every stored row of the test site by the logger's clock, since the period's third
    // field is false. An empty device list yields all columns.
    TLogTable ReadAll(const QStringList& devices = {})
    {
        THistoryReader reader(Store());
        // If the site is missing, the expectation fails and -1 is passed on, so the test goes on
        // and reports what it reads.
        const auto site = reader.SiteId(TestIdentity);
        EXPECT_TRUE(site.has_value());
        return reader.ReadTable(site.value_or(-1), {0, AllTime, false}, devices);
    }

    // Counts the readings of the whole store, not of one site.
    std::int64_t StoredReadings() { return Store().RunForInt(HistoryQuery::CountAllReadings, {}); }

    // Every row and cell of `stored` equals the file's, by time, state,
    // value and text.
    static void ExpectSameCells(const TLogTable& file, const TLogTable& stored)
    {
        // Sizes are asserted first so the indexing below stays in range.
        ASSERT_EQ(stored.Rows.size(), file.Rows.size());
        ASSERT_EQ(stored.Columns.size(), file.Columns.size());
        for (std::size_t c = 0; c < file.Columns.size(); ++c) {
            EXPECT_EQ(stored.Columns[c].Key, file.Columns[c].Key);
            EXPECT_EQ(stored.Heading(c), file.Heading(c));
        }
        for (std::size_t r = 0; r < file.Rows.size(); ++r) {
            EXPECT_EQ(stored.Rows[r].Local, file.Rows[r].Local) << "row " << r;
            EXPECT_EQ(stored.Rows[r].Utc, file.Rows[r].Utc) << "row " << r;
            EXPECT_EQ(stored.Rows[r].GapBefore, file.Rows[r].GapBefore) << "row " << r;
            for (std::size_t c = 0; c < file.Columns.size(); ++c) {
                const TLogCell want = file.Cell(r, c);
                const TLogCell got = stored.Cell(r, c);
                EXPECT_EQ(got.State, want.State) << "row " << r << " column " << c;
                EXPECT_EQ(got.Text, want.Text) << "row " << r << " column " << c;
                // Value and Exponent are compared only for value cells; the other states are
                // checked by state and text alone.
                if (want.State == TLogCellState::Value) {
                    EXPECT_EQ(got.Value, want.Value);
                    EXPECT_EQ(got.Exponent, want.Exponent);
                }
            }
        }
    }
};

TEST_P(HistoryImportTest, ReadsBackEveryCellOfTheFile)
{
    const TLogTable file = TableOf(CountingLog(50));
    ASSERT_TRUE(file.Ok()) << file.Error.toStdString();
    const THistoryImportResult result = Import(file);
    EXPECT_EQ(result.Entries, 50);
    EXPECT_EQ(result.EntriesAdded, 50);
    // Three devices per entry: 50 × 3 = 150 readings.
    EXPECT_EQ(result.ReadingsAdded, 150);
    ExpectSameCells(file, ReadAll());
}

TEST_P(HistoryImportTest, ImportingTheSameFileAgainAddsNothing)
{
    const TLogTable file = TableOf(CountingLog(40));
    Import(file);
    const THistoryImportResult again = Import(file);
    // All 120 readings of the file are seen again, none is new, and the store still holds 120.
    EXPECT_EQ(again.Readings, 120);
    EXPECT_EQ(again.ReadingsAdded, 0);
    EXPECT_EQ(again.EntriesAdded, 0);
    EXPECT_EQ(StoredReadings(), 120);
    ExpectSameCells(file, ReadAll());
}

// A later download of a file that was appended to holds the earlier
// entries too: only the new ones go in.
TEST_P(HistoryImportTest, AppendedDownloadAddsOnlyItsNewEntries)
{
    const LogTest::THandLog first = CountingLog(40);
    // Newest entry 30 intervals later, so the 70 entries reach back 40 intervals past the first
    // file's newest: 40 shared entries, 30 new, 90 new readings, 210 stored.
    LogTest::THandLog later = CountingLog(70, LogTest::NewestUtc + 30 * 900);
    const TLogTable firstTable = TableOf(first, QStringLiteral("4660A00.LOG"));
    const TLogTable laterTable = TableOf(later, QStringLiteral("4660A01.LOG"));
    // The same entry has the same logger time in both files.
    ASSERT_EQ(laterTable.Rows[39].Local, firstTable.Rows.back().Local);
    Import(firstTable);
    const THistoryImportResult added = Import(laterTable, QStringLiteral("4660A01.LOG"));
    EXPECT_EQ(added.EntriesAdded, 30);
    EXPECT_EQ(added.ReadingsAdded, 3 * 30);
    EXPECT_EQ(StoredReadings(), 3 * 70);
    ExpectSameCells(laterTable, ReadAll());
}

TEST_P(HistoryImportTest, EntriesMissingBetweenDownloadsReadAsABreak)
{
    Import(TableOf(CountingLog(10)));
    // The second log's oldest entry is 21 intervals after the first log's newest, so 20 entries
    // are missing between them.
    Import(TableOf(CountingLog(10, LogTest::NewestUtc + 30 * 900)), QStringLiteral("4660A01.LOG"));
    const TLogTable stored = ReadAll();
    ASSERT_EQ(stored.Rows.size(), 20u);
    for (std::size_t r = 0; r < stored.Rows.size(); ++r)
        EXPECT_EQ(stored.Rows[r].GapBefore, r == 10) << "row " << r;
}

// A table made by hand with stored devices: each state of a cell goes in and
// comes back as it was.
TEST_P(HistoryImportTest, ValueNoValueAndNotSetComeBackApart)
{
    TLogTable table;
    auto site = std::make_unique<TSite>();
    site->Devices.push_back(std::make_unique<THistoryDev>(TDeviceKey(0x20, 0x61), QStringLiteral("Freezer 3"),
                                                          QStringLiteral("C"), -1));
    table.SetSite(std::move(site));
    table.Interval = 900;
    table.Columns.push_back({TDeviceKey(0x20, 0x61), QStringLiteral("Freezer 3"), QStringLiteral("C"),
                             table.Site().Devices[0].get()});
    // The words cover a negative value, both state words, zero and the largest positive word.
    const std::uint16_t words[] = {std::uint16_t(-185), THistoryDev::NoValueWord, THistoryDev::NotSetWord, 0, 32767};
    std::uint32_t t = 1'700'000'000;
    for (std::uint16_t word : words) {
        // Local is an hour ahead of UTC here.
        table.Rows.push_back({t + 3600, t, false, {word}});
        t += 900;
    }
    Import(table);
    const TLogTable stored = ReadAll();
    ASSERT_EQ(stored.Rows.size(), std::size(words));
    const TLogCellState states[] = {TLogCellState::Value, TLogCellState::NoValue, TLogCellState::NotSet,
                                    TLogCellState::Value, TLogCellState::Value};
    // The texts show each word read with one decimal: -185 gives "-18.5" and 32767 gives "3276.7".
    // No value reads as empty text and not set as "-----".
    const char* texts[] = {"-18.5", "", "-----", "0.0", "3276.7"};
    for (std::size_t r = 0; r < std::size(words); ++r) {
        EXPECT_EQ(stored.Cell(r, 0).State, states[r]) << "row " << r;
        EXPECT_EQ(stored.Cell(r, 0).Text.toStdString(), texts[r]) << "row " << r;
    }
    // The heading joins the device name and its unit in brackets.
    EXPECT_EQ(stored.Heading(0), QStringLiteral("Freezer 3 [C]"));
}

// A logger whose clock was set back between two downloads merged into one
// file: later entries at earlier logger times. Every one is kept, in the
// order of the logger's clock.
TEST_P(HistoryImportTest, EntriesOfAClockSetBackAreKeptInLoggerTimeOrder)
{
    TLogTable table;
    auto site = std::make_unique<TSite>();
    site->Devices.push_back(std::make_unique<THistoryDev>(TDeviceKey(0x20, 0x61), QStringLiteral("Room"),
                                                          QStringLiteral("C"), 0));
    table.SetSite(std::move(site));
    table.Interval = 900;
    table.Columns.push_back({TDeviceKey(0x20, 0x61), QStringLiteral("Room"), QStringLiteral("C"),
                             table.Site().Devices[0].get()});
    const std::uint32_t day = 1'780'012'800;
    // UTC rises by 900 s a row while local time jumps back twice. Local 86800 lies past the day's
    // 86400 seconds, so the readings fall in two day blocks.
    const std::uint32_t locals[] = {day + 85000, day + 85900, day + 86800, day + 85300, day + 86200};
    for (std::size_t i = 0; i < std::size(locals); ++i)
        table.Rows.push_back({locals[i], day + std::uint32_t(i) * 900, false, {std::uint16_t(i)}});
    EXPECT_EQ(Import(table).ReadingsAdded, 5);
    const TLogTable stored = ReadAll();
    ASSERT_EQ(stored.Rows.size(), 5u);
    // Sorting by local time gives 85000, 85300, 85900, 86200, 86800, which are file rows 0, 3, 1,
    // 4 and 2.
    const int order[] = {0, 3, 1, 4, 2};
    for (std::size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(stored.Rows[r].Local, locals[order[r]]) << r;
        EXPECT_EQ(stored.Cell(r, 0).Value, order[r]) << r;
    }
}

// One period to read and the number of rows it must return.
struct TPeriodCase {
    const char* Name;
    bool Utc;
    int FromRow; // the period from this row's time to ToRow's, in rows of the log
    int ToRow;
    int Rows;
};

class HistoryPeriodTest : public HistoryImportTest {};

TEST_P(HistoryPeriodTest, FromIsInclusiveAndToExclusiveOnEitherClock)
{
    const TLogTable file = TableOf(CountingLog(20));
    Import(file);
    THistoryReader reader(Store());
    const std::int64_t site = reader.SiteId(TestIdentity).value();
    const TPeriodCase cases[] = {
        {"local 5..10", false, 5, 10, 5}, {"utc 5..10", true, 5, 10, 5},   {"local all", false, 0, 20, 20},
        {"local empty", false, 7, 7, 0},  {"utc tail", true, 15, 20, 5},
    };
    for (const TPeriodCase& c : cases) {
        // Row 20 is past the end, so the last row's time plus one stands in as the exclusive end
        // that still takes the last row in.
        auto time = [&](int row) -> std::int64_t {
            if (row >= 20)
                return std::int64_t(c.Utc ? file.Rows.back().Utc : file.Rows.back().Local) + 1;
            return c.Utc ? file.Rows[std::size_t(row)].Utc : file.Rows[std::size_t(row)].Local;
        };
        // The third field chooses the clock the period is measured on: UTC when true, the logger's
        // local time when false.
        const TLogTable part = reader.ReadTable(site, {time(c.FromRow), time(c.ToRow), c.Utc});
        // "local empty" has equal ends, so the exclusive end leaves no row.
        ASSERT_EQ(part.Rows.size(), std::size_t(c.Rows)) << c.Name;
        if (c.Rows > 0) {
            EXPECT_EQ(part.Rows.front().Local, file.Rows[std::size_t(c.FromRow)].Local) << c.Name;
        }
    }
}

TEST_P(HistoryImportTest, DevicesAreChosenByNameInTheOrderGiven)
{
    const TLogTable file = TableOf(CountingLog(5));
    Import(file);
    const QString second = file.Columns[1].Name;
    const QString first = file.Columns[0].Name;
    // Names match without regard to case, and the columns come back in the order asked, not the
    // file's.
    const TLogTable chosen = ReadAll({second.toLower(), first});
    ASSERT_EQ(chosen.Columns.size(), 2u);
    EXPECT_EQ(chosen.Columns[0].Name, second);
    EXPECT_EQ(chosen.Columns[1].Name, first);
    // Row 3 of the first chosen column holds what row 3 of the file's second column holds.
    EXPECT_EQ(chosen.Cell(3, 0).Text, file.Cell(3, 1).Text);
    // An unknown name throws rather than giving an empty column.
    EXPECT_THROW(ReadAll({QStringLiteral("Nothing such")}), EHistoryError);
}

// The database's reduction keeps, per pixel column, exactly the first,
// lowest, highest and last value the rows of that column hold.
TEST_P(HistoryImportTest, ReductionKeepsEachPixelColumnsFirstLowestHighestAndLast)
{
    // CountingLog(0) gives the three device keys and no entries; the loop adds 300 entries.
    LogTest::THandLog hand = CountingLog(0);
    // A fixed seed makes the same walk on every run.
    std::mt19937 random(7);
    std::uint16_t value = 100;
    for (int i = 0; i < 300; ++i) {
        // Each step moves the first device's value by -10 to +10; the other two devices take the
        // entry number.
        value = std::uint16_t(value + int(random() % 21) - 10);
        hand.Values.push_back({value, std::uint16_t(i), std::uint16_t(i)});
    }
    const TLogTable file = TableOf(hand);
    Import(file);
    THistoryReader reader(Store());
    const std::int64_t site = reader.SiteId(TestIdentity).value();
    // The expected pixels are built from column 0, so this id has to be that column's device.
    const std::int64_t device = Store().RunForInt(HistoryQuery::SiteDevices, {site});
    const std::int64_t from = file.Rows.front().Local;
    const std::int64_t to = file.Rows.back().Local + 1;
    for (int pixels : {1, 7, 64, 1000}) {
        std::map<int, THistoryPixel> want;
        for (std::size_t r = 0; r < file.Rows.size(); ++r) {
            if (file.Cell(r, 0).State != TLogCellState::Value)
                continue;
            const std::int64_t t = file.Rows[r].Local;
            // The division truncates, and `to` is one past the last time, so px stays below
            // `pixels`. With 300 entries 900 s apart, to - from is 269101, and at 7 pixels the
            // last row gives 269100 × 7 / 269101 = 6.
            const int px = int((t - from) * pixels / (to - from));
            const std::int64_t v = file.Cell(r, 0).Value;
            // A column's first value sets all six fields; later rows change only Low, High and the
            // last time and value.
            auto [at, added] = want.try_emplace(px, THistoryPixel{px, t, v, v, v, t, v});
            if (!added) {
                at->second.Low = std::min(at->second.Low, v);
                at->second.High = std::max(at->second.High, v);
                at->second.LastTime = t;
                at->second.Last = v;
            }
        }
        const std::vector<THistoryPixel> got = reader.Reduce(device, from, to, pixels);
        // Columns without any value are absent from both, so their counts must match.
        ASSERT_EQ(got.size(), want.size()) << pixels << " pixels";
        for (const THistoryPixel& p : got) {
            const THistoryPixel& w = want.at(p.Column);
            EXPECT_EQ(p.FirstTime, w.FirstTime);
            EXPECT_EQ(p.First, w.First);
            EXPECT_EQ(p.Low, w.Low);
            EXPECT_EQ(p.High, w.High);
            EXPECT_EQ(p.LastTime, w.LastTime);
            EXPECT_EQ(p.Last, w.Last);
        }
    }
}

TEST_P(HistoryImportTest, DownloadRecordSaysWhatEachFileBrought)
{
    const TLogTable file = TableOf(CountingLog(12));
    Import(file, QStringLiteral("4660A03.LOG"));
    // The same 12 entries under a second file name: the first download adds 36 readings, the
    // second adds none.
    Import(file, QStringLiteral("4660A04.LOG"));
    THistoryReader reader(Store());
    const std::vector<THistoryDownload> downloads = reader.Downloads(reader.SiteId(TestIdentity).value());
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[0].File, QStringLiteral("4660A03.LOG"));
    EXPECT_EQ(downloads[0].Entries, 12);
    EXPECT_EQ(downloads[0].FirstTime, file.Rows.front().Local);
    EXPECT_EQ(downloads[0].LastTime, file.Rows.back().Local);
    EXPECT_EQ(downloads[0].ReadingsAdded, 36);
    EXPECT_EQ(downloads[1].ReadingsAdded, 0);
    // An empty Result marks the first download as having gone through.
    EXPECT_TRUE(downloads[0].Result.isEmpty());
}

// Each test runs once per back end; BackendName gives the name's suffix.
INSTANTIATE_TEST_SUITE_P(Backends, HistoryImportTest,
                         testing::Values(THistoryBackend::Sqlite, THistoryBackend::PostgreSql), BackendName);
INSTANTIATE_TEST_SUITE_P(Backends, HistoryPeriodTest,
                         testing::Values(THistoryBackend::Sqlite, THistoryBackend::PostgreSql), BackendName);

} // namespace
} // namespace HistoryTest
