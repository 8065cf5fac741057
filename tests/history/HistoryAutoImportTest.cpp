// The import after a download when the store fails: locked by another
// process, read-only, or on a full disk. The failure is reported once,
// nothing half-written stays in the store, and the next import that works
// catches up.
#include "HistoryStoreFixture.h"

#include "history/HistoryAutoImport.h"
#include "history/HistoryQueries.h"
#include "support/FileSizeLimit.h"
#include "support/Unprivileged.h"

#include <QFile>
#include <QProcess>

namespace HistoryTest {
namespace {

// Each test gets a fresh folder with its own SQLite store. One THistoryAutoImport serves all the
// calls in a test, and it is what remembers that a failure was already reported.
class HistoryAutoImportTest : public testing::Test {
protected:
    HistoryAutoImportTest()
    {
        sitePath = folder.file(QStringLiteral("4660.ste"));
        address = ParseHistoryAddress(HistorySqliteScheme + folder.file(QStringLiteral("History.sqlite")), QString());
    }

    // A log file of `entries` entries of eight devices, the n-th of the site.
    void WriteLog(int n, int entries)
    {
        // Every entry stores one reading per device, so a log of 100 entries adds 8 × 100 = 800
        // readings.
        LogTest::THandLog hand;
        hand.BufferSize = 32000;
        hand.StartByte = 0;
        // Log n's newest time is n × entries × 900 s later. Log 1 of 100 entries, for example, is
        // 90000 s later, one 900 s step per entry, so successive logs cover successive spans.
        hand.NewestPC = LogTest::NewestUtc + std::uint32_t(n) * std::uint32_t(entries) * 900;
        hand.NewestLocal = hand.NewestPC + 3600;
        for (int d = 0; d < 8; ++d)
            hand.Keys.push_back({LogTest::AsmTypeByte, std::uint16_t(0x0021 + 0x0200 * d)});
        // In entry e every device reads e.
        for (int e = 0; e < entries; ++e)
            hand.Values.push_back(std::vector<std::uint16_t>(8, std::uint16_t(e)));
        const std::vector<std::uint8_t> bytes = LogTest::LogBytes(hand);
        // Files are named 4660A00.LOG, 4660A01.LOG and so on, with a two-digit number.
        ASSERT_TRUE(folder.WriteBytes(QStringLiteral("4660A%1.LOG").arg(n, 2, 10, QChar('0')),
                                      QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))));
    }

    std::int64_t StoredReadings() const
    {
        // Migrating first lets the count run against a store in its current schema.
        auto connection = OpenHistoryConnection(address);
        MigrateHistory(*connection);
        return connection->RunForInt(HistoryQuery::CountAllReadings, {});
    }

    THistorySite Site() const { return {TestIdentity, sitePath, QStringLiteral("Cold store")}; }

    QuorvelTest::TempFolder folder;
    QString sitePath;
    THistoryAddress address;
    THistoryAutoImport import;
};

TEST_F(HistoryAutoImportTest, StoreLockedByAnotherProcessIsReportedOnceAndCaughtUpLater)
{
    WriteLog(0, 100);
    // An empty message means the import worked: 100 entries × 8 devices = 800 readings.
    ASSERT_TRUE(import.ImportSite(address, Site(), sitePath).isEmpty());
    ASSERT_EQ(StoredReadings(), 800);

    // Another program holds the store's write lock.
    QProcess other;
    // The sqlite3 shell takes the write lock with BEGIN IMMEDIATE. The test waits for "held" so
    // the lock is surely taken before the import runs.
    other.start(QStringLiteral("sqlite3"), {address.Path});
    ASSERT_TRUE(other.waitForStarted());
    other.write("PRAGMA busy_timeout=5000; BEGIN IMMEDIATE; SELECT 'held';\n");
    ASSERT_TRUE(other.waitForReadyRead(10000));
    ASSERT_TRUE(other.readAll().contains("held"));

    WriteLog(1, 100);
    const QString first = import.ImportSite(address, Site(), sitePath);
    EXPECT_TRUE(first.contains(QStringLiteral("locked"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("next import will catch up"))) << first.toStdString();
    WriteLog(2, 100);
    // The second failure returns an empty message, so the lock is reported only once, while
    // Failing stays true.
    EXPECT_TRUE(import.ImportSite(address, Site(), sitePath).isEmpty()) << "reported a second time";
    EXPECT_TRUE(import.Failing());

    // The rollback releases the lock. The next import then brings in logs 1 and 2 as well, giving
    // 3 × 800 readings.
    other.write("ROLLBACK;\n.quit\n");
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_TRUE(import.ImportSite(address, Site(), sitePath).isEmpty());
    EXPECT_FALSE(import.Failing());
    EXPECT_EQ(StoredReadings(), 3 * 800);
}

TEST_F(HistoryAutoImportTest, ReadOnlyStoreFailsWithoutChangingIt)
{
    WriteLog(0, 50);
    ASSERT_TRUE(import.ImportSite(address, Site(), sitePath).isEmpty());
    WriteLog(1, 50);
    // Everyone may use the folder and read the store; nobody may write it.
    // Root writes read-only files: the import runs as an unprivileged user.
    const auto everyone = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(folder.path(), everyone | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther
                                             | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    for (const QString& name : folder.Entries())
        QFile::setPermissions(folder.file(name), everyone);
    // RunUnprivileged returns the lambda's result: 1 when the message mentions "readonly".
    const int reported = QuorvelTest::RunUnprivileged([&] {
        const QString message = import.ImportSite(address, Site(), sitePath);
        return message.contains(QStringLiteral("readonly")) ? 1 : 0;
    });
    EXPECT_EQ(reported, 1);
    // The owner gets write permission back before the store is counted.
    for (const QString& name : folder.Entries())
        QFile::setPermissions(folder.file(name), QFile::ReadOwner | QFile::WriteOwner);
    // Only log 0's 50 × 8 = 400 readings are stored.
    EXPECT_EQ(StoredReadings(), 400);
}

TEST_F(HistoryAutoImportTest, FullDiskLeavesNothingHalfWrittenAndTheNextImportCatchesUp)
{
    WriteLog(0, 50);
    ASSERT_TRUE(import.ImportSite(address, Site(), sitePath).isEmpty());
    const std::int64_t before = StoredReadings();
    for (int n = 1; n <= 6; ++n)
        WriteLog(n, 2000);
    {
        // While this limit is in scope, files may grow only 8192 bytes past the store's current
        // size. Six logs of 16000 readings each cannot fit, so the import reports an error.
        const QuorvelTest::FileSizeLimit full(QFileInfo(address.Path).size() + 8192);
        const QString message = import.ImportSite(address, Site(), sitePath);
        EXPECT_FALSE(message.isEmpty());
    }
    // Whole files or nothing of them: each file is one transaction.
    const std::int64_t after = StoredReadings();
    // Any growth must be a whole number of files, a multiple of 2000 × 8 = 16000 readings.
    EXPECT_EQ((after - before) % (2000 * 8), 0) << after;
    auto connection = OpenHistoryConnection(address);
    std::int64_t ok = 0;
    // integrity_check returns a single "ok" row for a sound database.
    connection->Run({"integrity", "PRAGMA integrity_check"}, {},
                    [&](const THistoryRow& row) { ok += row.Text(0) == QStringLiteral("ok"); });
    EXPECT_EQ(ok, 1);
    // This connection is closed before the next import runs.
    connection.reset();
    EXPECT_TRUE(import.ImportSite(address, Site(), sitePath).isEmpty());
    // The catch-up import brings in all six logs: 6 × 16000 = 96000 readings on top of the earlier
    // count.
    EXPECT_EQ(StoredReadings(), before + 6 * 2000 * 8);
}

} // namespace
} // namespace HistoryTest
