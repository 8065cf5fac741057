#pragma once
// The fixture every store test runs on, once for each back end: a fresh
// store (an SQLite file in a folder of its own, or a new database on the
// test program's PostgreSQL server) with the schema applied, and log files
// made by hand with every value and time known.
#include "history/HistoryAddress.h"
#include "history/HistoryConnection.h"
#include "history/HistoryImport.h"
#include "history/HistorySchema.h"
#include "logger/HandLog.h"
#include "logger/LogReader.h"
#include "support/PgCluster.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>

namespace HistoryTest {

using namespace Quorvel1;

constexpr std::int64_t TestIdentity = 4660;

inline std::string BackendName(const testing::TestParamInfo<THistoryBackend>& info)
{
    return info.param == THistoryBackend::Sqlite ? "Sqlite" : "PostgreSql";
}

// The store's address for a back end: a file in `folder`, or a new database.
inline QString NewStoreAddress(THistoryBackend backend, const QuorvelTest::TempFolder& folder)
{
    if (backend == THistoryBackend::Sqlite)
        return HistorySqliteScheme + folder.file(QStringLiteral("History.sqlite"));
    return QuorvelTest::SharedPgCluster().NewDatabase();
}

inline TLogTable TableOf(const LogTest::THandLog& hand, const QString& name = QStringLiteral("4660A00.LOG"))
{
    const std::vector<std::uint8_t> bytes = LogTest::LogBytes(hand);
    return ReadLogBytes(bytes, name);
}

// Two sensors and an ASM whose values are the row number plus 10, 20 and 30.
inline LogTest::THandLog CountingLog(int entries, std::uint32_t newestUtc = LogTest::NewestUtc)
{
    LogTest::THandLog hand;
    hand.BufferSize = 4096;
    hand.StartByte = 0;
    hand.NewestPC = newestUtc;
    hand.NewestLocal = newestUtc + LogTest::LocalAhead;
    hand.Keys = {{LogTest::SensorTypeByte, 0x61}, {LogTest::SensorTypeByte, 0x62}, {LogTest::AsmTypeByte, 0x0221}};
    for (int i = 0; i < entries; ++i)
        hand.Values.push_back({std::uint16_t(i + 10), std::uint16_t(i + 20), std::uint16_t(i + 30)});
    return hand;
}

class HistoryStoreTest : public testing::TestWithParam<THistoryBackend> {
protected:
    void SetUp() override
    {
        if (GetParam() == THistoryBackend::PostgreSql && !QuorvelTest::PgCluster::Installed())
            GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/setup.sh installs it)";
        address_ = NewStoreAddress(GetParam(), folder_);
        connection_ = Open();
    }

    std::unique_ptr<THistoryConnection> Open() const
    {
        auto connection = OpenHistoryConnection(ParseHistoryAddress(address_, folder_.path() + QChar('/')));
        MigrateHistory(*connection);
        return connection;
    }

    THistoryConnection& Store() { return *connection_; }

    THistoryImportResult Import(const TLogTable& table, const QString& file = QStringLiteral("4660A00.LOG"))
    {
        THistoryImport import(Store());
        return import.ImportTable(Site(), table, {file, 100, 1}, 1'800'000'000);
    }

    static THistorySite Site() { return {TestIdentity, QStringLiteral("/sites/Test.ste"), QStringLiteral("Test site")}; }

    QuorvelTest::TempFolder folder_;
    QString address_;
    std::unique_ptr<THistoryConnection> connection_;
};

} // namespace HistoryTest
