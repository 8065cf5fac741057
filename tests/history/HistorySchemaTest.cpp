// The schema's migrations on both back ends.
#include "HistoryStoreFixture.h"

#include "history/HistoryError.h"

namespace HistoryTest {
namespace {

class HistorySchemaTest : public HistoryStoreTest {};

TEST_P(HistorySchemaTest, NewStoreIsAtTheNewestVersionAndReopeningKeepsIt)
{
    // The newest version is that of the last migration in the list.
    const int newest = HistoryMigrations().back().Version;
    EXPECT_EQ(HistorySchemaVersion(Store()), newest);
    // Three entries go in before reopening, so the count afterwards shows that migrating an
    // up-to-date store keeps its data.
    THistoryImport(Store()).ImportTable({TestIdentity, "s", "n"}, TableOf(CountingLog(3)), {"f", 1, 1}, 1);
    connection_.reset();
    // Open migrates again; the version must not change.
    auto reopened = Open();
    EXPECT_EQ(HistorySchemaVersion(*reopened), newest);
    EXPECT_EQ(reopened->RunForInt({"count_entries", "SELECT COUNT(*) FROM entry"}, {}), 3);
}

TEST_P(HistorySchemaTest, StoreOfANewerProgramIsRefused)
{
    // Marks the store with version 999, above any migration, so opening it must throw.
    Store().Run({"schema_future", "INSERT INTO history_schema (version) VALUES (?)"}, {std::int64_t(999)});
    connection_.reset();
    EXPECT_THROW(Open(), EHistoryError);
}

TEST(HistoryMigrationsTest, NumbersRiseByOneFromOne)
{
    int expected = 1;
    // Versions run 1, 2, 3 and on, with no gap or repeat.
    for (const THistoryMigration& migration : HistoryMigrations())
        EXPECT_EQ(migration.Version, expected++);
}

INSTANTIATE_TEST_SUITE_P(Backends, HistorySchemaTest,
                         testing::Values(THistoryBackend::Sqlite, THistoryBackend::PostgreSql), BackendName);

} // namespace
} // namespace HistoryTest
