// The store's address as the setting "History" and --history give it.
#include "history/HistoryAddress.h"
#include "history/HistoryError.h"
#include "history/PgConnection.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace Quorvel1;

struct TAddressCase {
    const char* Text;
    bool Ok;
    THistoryBackend Backend;
    // A refused text is checked for Ok only, so its Backend and Where are never compared.
    const char* Where; // the path or URL, "" for an error
};

class HistoryAddressCases : public testing::TestWithParam<TAddressCase> {};

TEST_P(HistoryAddressCases, NamesTheStore)
{
    const TAddressCase& c = GetParam();
    // The folder given here is where the default History.sqlite goes when the text is empty or
    // blank.
    const THistoryAddress address = ParseHistoryAddress(QString::fromUtf8(c.Text), QStringLiteral("/home/u/Quorvel/"));
    EXPECT_EQ(address.Ok(), c.Ok) << address.Error.toStdString();
    if (!c.Ok)
        return;
    EXPECT_EQ(address.Backend, c.Backend);
    // SQLite cases are compared by their resolved path, PostgreSQL cases by their URL kept whole.
    const QString where = c.Backend == THistoryBackend::Sqlite ? address.Path : address.Url;
    EXPECT_EQ(where.toStdString(), c.Where);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HistoryAddressCases,
    testing::Values(TAddressCase{"", true, THistoryBackend::Sqlite, "/home/u/Quorvel/History.sqlite"},
                    TAddressCase{"  ", true, THistoryBackend::Sqlite, "/home/u/Quorvel/History.sqlite"},
                    TAddressCase{"sqlite:///srv/h.sqlite", true, THistoryBackend::Sqlite, "/srv/h.sqlite"},
                    TAddressCase{"postgresql://q@db.example:5433/hist", true, THistoryBackend::PostgreSql,
                                 "postgresql://q@db.example:5433/hist"},
                    TAddressCase{"postgres://db/hist?sslmode=require", true, THistoryBackend::PostgreSql,
                                 "postgres://db/hist?sslmode=require"},
                    TAddressCase{"sqlite://", false, THistoryBackend::Sqlite, ""},
                    TAddressCase{"mysql://db/x", false, THistoryBackend::Sqlite, ""},
                    TAddressCase{"/srv/h.sqlite", false, THistoryBackend::Sqlite, ""}));

// A relative SQLite path is resolved against the current working folder, not the folder passed in.
TEST(HistoryAddressTest, RelativeSqlitePathIsTakenFromTheCurrentFolder)
{
    const THistoryAddress address = ParseHistoryAddress(QStringLiteral("sqlite://h.sqlite"), QStringLiteral("/p/"));
    EXPECT_EQ(address.Path, QDir::current().absoluteFilePath(QStringLiteral("h.sqlite")));
}

// The password is dropped from the shown URL, while user, host, port and database stay.
TEST(HistoryAddressTest, ShownUrlHasNoPassword)
{
    const QString shown = TPgConnection::ShownUrl(QStringLiteral("postgresql://quorvel:s3cret@db:5432/hist"));
    EXPECT_FALSE(shown.contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(shown.contains(QStringLiteral("quorvel@db:5432/hist")));
}

// Each "?" becomes $1, $2 and so on from left to right, as PostgreSQL's numbered parameters
// expect.
TEST(HistoryAddressTest, ParametersAreNumberedInOrder)
{
    EXPECT_EQ(TPgConnection::NumberedParameters("SELECT a FROM t WHERE b = ? AND c < ?"),
              "SELECT a FROM t WHERE b = $1 AND c < $2");
}

// Nothing listens on port 1, and connect_timeout=2 bounds the attempt. Opening must throw
// EHistoryError naming the store, not return a connection.
TEST(HistoryAddressTest, ServerThatIsNotThereIsAnErrorNotAWait)
{
    const THistoryAddress address = ParseHistoryAddress(
        QStringLiteral("postgresql://nobody@127.0.0.1:1/none?connect_timeout=2"), QStringLiteral("/p/"));
    try {
        OpenHistoryConnection(address);
        FAIL() << "connected to nothing";
    } catch (const EHistoryError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("History store postgresql://nobody@127.0.0.1:1/none")))
            << error.what();
    }
}

} // namespace
