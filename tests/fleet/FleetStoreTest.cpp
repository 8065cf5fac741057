// The fleet's store: runs, told conditions and events kept across opening
// it again; the status rows and their JSON, CSV and table; and the retry
// policy that delivery uses.
#include "fleet/FleetStatus.h"
#include "fleet/FleetStore.h"
#include "fleet/RetryPolicy.h"
#include "base/ProgramFolder.h"
#include "history/HistoryAddress.h"
#include "settings/Properties.h"
#include "support/PgCluster.h"
#include "support/TempFolder.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Quorvel1;
using namespace std::chrono_literals;

namespace {

const QString Fleet = QStringLiteral("/srv/fleet.ini");
const QDateTime T0 = QDateTime(QDate(2026, 12, 12), QTime(2, 15), Qt::UTC);

// Every store test runs on both back ends: an SQLite file of its own, or a
// new database on the test program's PostgreSQL server.
class FleetStoreTest : public testing::TestWithParam<THistoryBackend> {
protected:
    // The PostgreSQL case is skipped when no server is installed. SQLite gets a file in this
    // test's own temporary folder and PostgreSQL a new database, so rows never carry over from one
    // test to another.
    void SetUp() override
    {
        if (GetParam() == THistoryBackend::PostgreSql && !QuorvelTest::PgCluster::Installed())
            GTEST_SKIP() << "PostgreSQL 15 is not installed (scripts/setup.sh installs it)";
        // The address needs the SQLite scheme in front of the path, because HistoryAddressTest
        // shows that a bare path is refused.
        address = GetParam() == THistoryBackend::Sqlite ? HistorySqliteScheme + folder.file("History.sqlite")
                                                        : QuorvelTest::SharedPgCluster().NewDatabase();
    }

    // EXPECT rather than ASSERT is used because gtest's fatal assertions can't be used in a
    // function that returns a value. On failure the store's error text is printed with the check.
    std::unique_ptr<TFleetStore> Open()
    {
        QString error;
        auto store = TFleetStore::Open(address, folder.path() + "/", error);
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    // A successful run gets a log file, 96 entries and its alarms marked collected. A failed run
    // gets no log, 0 entries and the error "Couldn't open port". Ended is always Started plus 60
    // s, and that end time is what Status later reports as the last success.
    static TSiteRunRecord Run(const QString& site, bool ok, const QDateTime& start, TUnitNames alarms = {})
    {
        TSiteRunRecord run;
        run.Site = site;
        run.File = "/srv/" + site + ".ste";
        run.Started = start;
        run.Ended = start.addSecs(60);
        run.Succeeded = ok;
        run.LogFile = ok ? "/srv/A01.LOG" : QString();
        run.Entries = ok ? 96 : 0;
        run.AlarmsCollected = ok;
        run.Alarms = std::move(alarms);
        run.Error = ok ? QString() : QStringLiteral("Couldn't open port");
        return run;
    }

    // Every field except the kind is fixed, so the tests tell events apart only by their kind and
    // their order.
    static TFleetEvent Event(const QString& kind)
    {
        return {kind, "north", "/srv/north.ste", 3, {"A"}, "text", T0};
    }

    QuorvelTest::TempFolder folder;
    QString address;
};

// The clock records each pause instead of sleeping. Retry tests therefore finish at once and can
// compare the exact delays asked for.
class ManualFleetClock final : public TFleetClock {
public:
    void Sleep(std::chrono::milliseconds pause) override { pauses.push_back(pause); }
    std::vector<std::chrono::milliseconds> pauses;
};

} // namespace

// A site with no recorded run has no attempt, no success and unknown alarms. A freshly created
// store reports schema version 1.
TEST_P(FleetStoreTest, StatusOfASiteNeverCollectedIsEmpty)
{
    auto store = Open();
    const TSiteStatus status = store->Status(Fleet, "north");
    EXPECT_FALSE(status.LastAttempt.has_value());
    EXPECT_FALSE(status.LastSuccess.has_value());
    EXPECT_FALSE(status.AlarmsKnown);
    EXPECT_EQ(store->SchemaVersion(), 1);
}


// Status is keyed by fleet file and site. North's later failure becomes its LastAttempt, while
// LastSuccess and the alarms stay those of the earlier successful run. The run under
// "/other/fleet.ini" is later still but does not show for this fleet.
TEST_P(FleetStoreTest, LastAttemptLastSuccessAndAlarmsOfTheLastCollection)
{
    {
        auto store = Open();
        // After the run come the notices, then the events, then two flags saying whether those
        // events wait for mail and for webhook delivery, as EventsWaitPerChannelUntilDelivered
        // shows.
        store->RecordRun(Fleet, Run("north", true, T0, {{3, {"A", "B"}}}), {}, {}, false, false);
        store->RecordRun(Fleet, Run("north", false, T0.addDays(1)), {"failed"}, {}, false, false);
        store->RecordRun(Fleet, Run("south", true, T0.addDays(1)), {}, {}, false, false);
        store->RecordRun("/other/fleet.ini", Run("north", true, T0.addDays(2)), {}, {}, false, false);
    }
    auto store = Open(); // what was written is there after opening again
    EXPECT_EQ(store->SchemaVersion(), 1);
    const TSiteStatus north = store->Status(Fleet, "north");
    ASSERT_TRUE(north.LastAttempt.has_value());
    EXPECT_FALSE(north.LastAttempt->Succeeded);
    EXPECT_EQ(north.LastAttempt->Started, T0.addDays(1));
    EXPECT_EQ(north.LastAttempt->Error, "Couldn't open port");
    ASSERT_TRUE(north.LastSuccess.has_value());
    // LastSuccess is the end of the good run, T0 + 60 s. FirstAttempt is the start of the earliest
    // run, T0.
    EXPECT_EQ(*north.LastSuccess, T0.addSecs(60));
    EXPECT_EQ(north.FirstAttempt, T0);
    EXPECT_TRUE(north.AlarmsKnown);
    EXPECT_EQ(north.Alarms, (TUnitNames{{3, {"A", "B"}}}));
    // North's notices are the {"failed"} given with its second run. South was recorded with none.
    EXPECT_EQ(store->Notices(Fleet, "north"), std::set<QString>{"failed"});
    EXPECT_TRUE(store->Notices(Fleet, "south").empty());
}

// Events come back in the order they were recorded. Each one stays pending until it is marked
// delivered on every channel it was queued for. South's event was queued for neither channel, so
// it is never listed.
TEST_P(FleetStoreTest, EventsWaitPerChannelUntilDelivered)
{
    auto store = Open();
    store->RecordRun(Fleet, Run("north", true, T0), {}, {Event("alarm_raised"), Event("alarm_cleared")}, true, true);
    store->RecordRun(Fleet, Run("south", true, T0), {}, {Event("trip_raised")}, false, false); // nowhere to send
    std::vector<TStoredEvent> pending = store->PendingEvents(Fleet);
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].Event.Event, "alarm_raised");
    EXPECT_EQ(pending[1].Event.Event, "alarm_cleared");
    EXPECT_TRUE(pending[0].MailPending && pending[0].WebhookPending);

    store->MarkDelivered(pending[0].Id, FleetChannel::Mail);
    store->MarkDelivered(pending[1].Id, FleetChannel::Mail);
    store->MarkDelivered(pending[1].Id, FleetChannel::Webhook);
    // Event 0 still waits for its webhook. Event 1 was delivered on both channels, so it drops out
    // and only one event is left.
    pending = store->PendingEvents(Fleet);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_FALSE(pending[0].MailPending);
    EXPECT_TRUE(pending[0].WebhookPending);
    // Pending events are kept per fleet file.
    EXPECT_TRUE(store->PendingEvents("/other/fleet.ini").empty());
}

// A missing folder gives an error that contains the path. Text with no scheme is reported as "is
// not a history store".
TEST(FleetStoreOpenTest, StoreThatCannotBeOpenedSaysWhere)
{
    QuorvelTest::TempFolder folder;
    QString error;
    EXPECT_FALSE(TFleetStore::Open(HistorySqliteScheme + folder.file("missing/folder/History.sqlite"), "/", error));
    EXPECT_TRUE(error.contains("missing/folder/History.sqlite")) << error.toStdString();
    EXPECT_FALSE(TFleetStore::Open("fleet.sqlite", "/", error));
    EXPECT_TRUE(error.contains("is not a history store")) << error.toStdString();
}

// The arguments are fleet, site, round, collector, then the current time and the claim's expiry,
// both in milliseconds.
TEST_P(FleetStoreTest, ClaimsKeepCollectorsApartAndExpire)
{
    auto store = Open();
    // A holds the site in round 7 until 10 s.
    EXPECT_EQ(store->Claim(Fleet, "north", 7, "A", 0, 10'000), TClaim::Taken);
    // B asks at 5000 ms, before A's claim expires at 10000 ms, so the site is Held.
    EXPECT_EQ(store->Claim(Fleet, "north", 7, "B", 5'000, 15'000), TClaim::Held);
    EXPECT_EQ(store->Claim(Fleet, "south", 7, "B", 5'000, 15'000), TClaim::Taken); // another site
    EXPECT_EQ(store->Claim("/other/fleet.ini", "north", 7, "B", 5'000, 15'000), TClaim::Taken);
    // A died: its claim expires and B takes the site over.
    EXPECT_EQ(store->Claim(Fleet, "north", 7, "B", 10'001, 20'000), TClaim::Taken);
    store->ClaimDone(Fleet, "north", 7, "A"); // too late: not A's any more
    // C asks at 12000 ms, before B's expiry of 20000 ms, so the site is Held.
    EXPECT_EQ(store->Claim(Fleet, "north", 7, "C", 12'000, 22'000), TClaim::Held);
    // B, the current holder, finishes, which marks the site collected in round 7.
    store->ClaimDone(Fleet, "north", 7, "B");
    // Collected in round 7: nobody collects it again in that round, even
    // after the claim's time.
    EXPECT_EQ(store->Claim(Fleet, "north", 7, "C", 30'000, 40'000), TClaim::Done);
    // Round 8 is a new round, so C takes the site and holds it until 40000 ms.
    EXPECT_EQ(store->Claim(Fleet, "north", 8, "C", 30'000, 40'000), TClaim::Taken);
    // A claim still running from an older round keeps a new round out.
    EXPECT_EQ(store->Claim(Fleet, "north", 9, "D", 35'000, 45'000), TClaim::Held);
}

// With 26 as the last argument, north (3.0 hours since success) is not stale, while south (51
// hours) and east (never collected) are.
TEST_P(FleetStoreTest, StatusRowsAsJsonCsvAndTable)
{
    auto store = Open();
    store->RecordRun(Fleet, Run("north", true, T0, {{3, {"SENSOR FAILURE"}}}), {}, {}, false, false);
    store->RecordRun(Fleet, Run("south", true, T0), {}, {}, false, false);
    store->RecordRun(Fleet, Run("south", false, T0.addDays(2)), {"failed"}, {}, false, false);
    // Now is T0 + 3 h 1 min. North's success ended at T0 + 1 min, so its hours since success come
    // to exactly 3.0.
    const QDateTime now = T0.addSecs(3 * 3600 + 60);
    std::vector<TFleetStatusRow> rows;
    for (const char* site : {"north", "south", "east"})
        rows.push_back(MakeStatusRow(site, QString("/srv/%1.ste").arg(site), store->Status(Fleet, site), now.addDays(QString(site) == "south" ? 2 : 0), 26));

    const QJsonArray array = QJsonDocument::fromJson(StatusJson(rows)).array();
    ASSERT_EQ(array.size(), 3);
    const QJsonObject north = array[0].toObject();
    EXPECT_EQ(north["site"].toString(), "north");
    EXPECT_EQ(north["file"].toString(), "/srv/north.ste");
    EXPECT_EQ(north["last_attempt"].toString(), "2026-12-12T02:15:00Z");
    EXPECT_EQ(north["last_success"].toString(), "2026-12-12T02:16:00Z");
    EXPECT_EQ(north["result"].toString(), "ok");
    // A successful row carries a JSON null for its error, not an empty string.
    EXPECT_TRUE(north["error"].isNull());
    EXPECT_EQ(north["entries"].toInt(), 96);
    // Alarms are an object keyed by the unit number as a string, holding an array of names.
    EXPECT_EQ(north["alarms"].toObject()["3"].toArray(), QJsonArray({"SENSOR FAILURE"}));
    EXPECT_TRUE(north["trips"].toObject().isEmpty());
    EXPECT_FALSE(north["stale"].toBool());
    EXPECT_DOUBLE_EQ(north["hours_since_success"].toDouble(), 3.0);

    const QJsonObject south = array[1].toObject();
    EXPECT_EQ(south["result"].toString(), "failed");
    EXPECT_EQ(south["error"].toString(), "Couldn't open port");
    EXPECT_EQ(south["entries"].toInt(), 0);
    EXPECT_TRUE(south["stale"].toBool()); // 51 hours since its success

    const QJsonObject east = array[2].toObject();
    EXPECT_EQ(east["result"].toString(), "never");
    EXPECT_TRUE(east["last_attempt"].isNull());
    EXPECT_TRUE(east["last_success"].isNull());
    EXPECT_TRUE(east["stale"].toBool());
    EXPECT_TRUE(east["alarms"].toObject().isEmpty());

    // CSV rows end in CRLF. Null values become empty cells, alarms are written "unit: name" and
    // the hours get one decimal.
    const QStringList csv = QString::fromUtf8(StatusCsv(rows)).split("\r\n");
    EXPECT_EQ(csv[0], "site,file,last_attempt,last_success,result,error,entries,alarms,trips,hours_since_success,stale");
    EXPECT_EQ(csv[1], "north,/srv/north.ste,2026-12-12T02:15:00Z,2026-12-12T02:16:00Z,ok,,96,3: SENSOR FAILURE,,3.0,false");
    // East's entries read 0, but its hours cell is empty because it never succeeded.
    EXPECT_EQ(csv[3], "east,/srv/east.ste,,,never,,0,,,,true");

    const QStringList table = QString::fromUtf8(StatusTable(rows)).split('\n');
    EXPECT_TRUE(table[0].startsWith("Site")) << table[0].toStdString();
    EXPECT_TRUE(table[2].contains("failed stale")) << table[2].toStdString();
    EXPECT_TRUE(table[3].contains("never stale")) << table[3].toStdString();
}

// The two instantiations are named Sqlite and PostgreSql in the test names.
INSTANTIATE_TEST_SUITE_P(Backends, FleetStoreTest, testing::Values(THistoryBackend::Sqlite, THistoryBackend::PostgreSql),
                         [](const testing::TestParamInfo<THistoryBackend>& info) {
                             return info.param == THistoryBackend::Sqlite ? "Sqlite" : "PostgreSql";
                         });

TEST(RetryPolicyTest, TriesAgainAfterOneTwoAndFourSecondsThenGivesUp)
{
    ManualFleetClock clock;
    int tries = 0;
    // The action never returns true, since ++tries starts at 1. Run gives up after four tries with
    // pauses of 1, 2 and 4 seconds between them.
    EXPECT_FALSE(TRetryPolicy().Run(clock, [&] { return ++tries == 0; }));
    EXPECT_EQ(tries, 4);
    EXPECT_EQ(clock.pauses, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s}));
}

TEST(RetryPolicyTest, StopsAtTheFirstSuccess)
{
    ManualFleetClock clock;
    int tries = 0;
    // Success comes on the third try, so only two pauses were taken.
    EXPECT_TRUE(TRetryPolicy().Run(clock, [&] { return ++tries == 3; }));
    EXPECT_EQ(tries, 3);
    EXPECT_EQ(clock.pauses, (std::vector<std::chrono::milliseconds>{1s, 2s}));
}

// With an empty address, OpenForFleet falls back to the History setting saved in the program
// folder and creates that SQLite file.
TEST(FleetStoreOpenTest, FleetWithoutHistoryUsesTheProgramsSetting)
{
    QuorvelTest::TempFolder folder;
    const QString file = folder.file("Setting.sqlite");
    {
        TProperties settings(ProgramFolder());
        settings.Load();
        settings.History = HistorySqliteScheme + file;
        settings.Save();
    }
    QString error;
    EXPECT_TRUE(TFleetStore::OpenForFleet(QString(), error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
    // The fleet's own key wins.
    const QString own = folder.file("Own.sqlite");
    // An address given for the fleet is used even while the program's setting names another file.
    EXPECT_TRUE(TFleetStore::OpenForFleet(HistorySqliteScheme + own, error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(own));
    TProperties settings(ProgramFolder());
    settings.Load();
    // History is cleared again so that later tests in this program don't open this temporary file.
    settings.History.clear();
    settings.Save();
}
