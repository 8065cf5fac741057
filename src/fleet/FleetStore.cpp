/*
 * Keeps a fleet's records in the history store's database: each site run, the notices last set for
 * a site, events waiting for mail and webhook delivery, and one claim row per site that lets
 * several collectors share a round. Open connects and migrates, first the history's own tables and
 * then the fleet's in one transaction. Status combines the last run with the last run that
 * collected alarms. RecordRun writes a run, its notices and its events together. Claim and
 * ClaimDone take and finish a site for a round. SQLite and PostgreSQL share all queries except the
 * claim read, the migration locks and the id column type.
 */
#include "fleet/FleetStore.h"

#include "base/ProgramFolder.h"
#include "history/HistoryAddress.h"
#include "history/HistoryError.h"
#include "history/HistorySchema.h"
#include "settings/Properties.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <string>

namespace Quorvel1 {

namespace {

// The fleet's tables, one step a migration, recorded in fleet_schema. Times
// are milliseconds since 1970 (UTC). {id} is a key the database numbers.
struct TFleetMigration {
    int Version;
    const char* Sql;
};

// Versions must rise through the array: Migrate takes the last entry as the newest and applies
// every entry above the stored version, in array order.
constexpr TFleetMigration FleetMigrations[] = {
    {1, R"sql(
CREATE TABLE fleet_run (
    id {id},
    fleet TEXT NOT NULL,
    site TEXT NOT NULL,
    file TEXT NOT NULL,
    started_ms BIGINT NOT NULL,
    ended_ms BIGINT NOT NULL,
    succeeded INTEGER NOT NULL,
    log_file TEXT NOT NULL,
    entries BIGINT NOT NULL,
    alarms_collected INTEGER NOT NULL,
    alarms TEXT NOT NULL,
    trips TEXT NOT NULL,
    logger_entries BIGINT,
    logger_level INTEGER,
    logger_interval INTEGER,
    error TEXT NOT NULL
);
CREATE INDEX fleet_run_by_site ON fleet_run (fleet, site, id);
CREATE TABLE fleet_notice (
    fleet TEXT NOT NULL,
    site TEXT NOT NULL,
    notice TEXT NOT NULL,
    PRIMARY KEY (fleet, site, notice)
);
CREATE TABLE fleet_event (
    id {id},
    fleet TEXT NOT NULL,
    site TEXT NOT NULL,
    created_ms BIGINT NOT NULL,
    body TEXT NOT NULL,
    mail_pending INTEGER NOT NULL,
    webhook_pending INTEGER NOT NULL
);
CREATE INDEX fleet_event_by_fleet ON fleet_event (fleet, id);
CREATE TABLE fleet_claim (
    fleet TEXT NOT NULL,
    site TEXT NOT NULL,
    round BIGINT NOT NULL,
    collector TEXT NOT NULL,
    expires_ms BIGINT NOT NULL,
    done INTEGER NOT NULL,
    PRIMARY KEY (fleet, site)
);
)sql"},
};

const THistoryQuery CreateFleetSchema{"fleet_schema_create",
                                      "CREATE TABLE IF NOT EXISTS fleet_schema (version INTEGER PRIMARY KEY)"};
const THistoryQuery FleetSchemaVersion{"fleet_schema_version", "SELECT MAX(version) FROM fleet_schema"};
const THistoryQuery RecordFleetVersion{"fleet_schema_record", "INSERT INTO fleet_schema (version) VALUES (?)"};

const THistoryQuery InsertRun{
    "fleet_run_add",
    "INSERT INTO fleet_run (fleet, site, file, started_ms, ended_ms, succeeded, log_file, entries, alarms_collected,"
    " alarms, trips, logger_entries, logger_level, logger_interval, error)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"};
// These fourteen columns are the ones RunFrom reads by position. LastRun repeats them and adds the
// last success's end time at position 14 and the first attempt's start at position 15.
#define QUORVEL_FLEET_RUN_COLUMNS                                                                                      \
    "SELECT site, file, started_ms, ended_ms, succeeded, log_file, entries, alarms_collected, alarms, trips,"         \
    " logger_entries, logger_level, logger_interval, error FROM fleet_run"
// The last run with the site's last success and first attempt beside it:
// one round trip a site, which is what a server store's status costs.
const THistoryQuery LastRun{
    "fleet_run_last",
    "SELECT r.site, r.file, r.started_ms, r.ended_ms, r.succeeded, r.log_file, r.entries, r.alarms_collected, r.alarms,"
    " r.trips, r.logger_entries, r.logger_level, r.logger_interval, r.error,"
    " (SELECT s.ended_ms FROM fleet_run s WHERE s.fleet = r.fleet AND s.site = r.site AND s.succeeded = 1"
    "  ORDER BY s.id DESC LIMIT 1),"
    " (SELECT f.started_ms FROM fleet_run f WHERE f.fleet = r.fleet AND f.site = r.site ORDER BY f.id LIMIT 1)"
    " FROM fleet_run r WHERE r.fleet = ? AND r.site = ? ORDER BY r.id DESC LIMIT 1"};
// The newest run that collected alarms, used when the last attempt did not collect them.
const THistoryQuery LastAlarmRun{
    "fleet_run_last_alarms",
    QUORVEL_FLEET_RUN_COLUMNS " WHERE fleet = ? AND site = ? AND alarms_collected = 1 ORDER BY id DESC LIMIT 1"};
#undef QUORVEL_FLEET_RUN_COLUMNS
const THistoryQuery SelectNotices{"fleet_notice_list", "SELECT notice FROM fleet_notice WHERE fleet = ? AND site = ?"};
const THistoryQuery DeleteNotices{"fleet_notice_clear", "DELETE FROM fleet_notice WHERE fleet = ? AND site = ?"};
const THistoryQuery InsertNotice{"fleet_notice_add", "INSERT INTO fleet_notice (fleet, site, notice) VALUES (?, ?, ?)"};
const THistoryQuery InsertEvent{
    "fleet_event_add",
    "INSERT INTO fleet_event (fleet, site, created_ms, body, mail_pending, webhook_pending) VALUES (?, ?, ?, ?, ?, ?)"};
// Oldest first by id, and only events that still wait on at least one channel.
const THistoryQuery SelectPending{"fleet_event_pending",
                                  "SELECT id, body, mail_pending, webhook_pending FROM fleet_event"
                                  " WHERE fleet = ? AND (mail_pending = 1 OR webhook_pending = 1) ORDER BY id"};
const THistoryQuery ClearMail{"fleet_event_mailed", "UPDATE fleet_event SET mail_pending = 0 WHERE id = ?"};
const THistoryQuery ClearWebhook{"fleet_event_posted", "UPDATE fleet_event SET webhook_pending = 0 WHERE id = ?"};
// Creates the site's row on first use with round -1, no collector and expiry 0, so the first claim
// finds it free. A row that already exists is left as it is.
const THistoryQuery AddClaimRow{"fleet_claim_row",
                                "INSERT INTO fleet_claim (fleet, site, round, collector, expires_ms, done)"
                                " VALUES (?, ?, -1, '', 0, 0) ON CONFLICT DO NOTHING"};
// SQLite has one writer at a time (the transaction is IMMEDIATE), so its
// row needs no lock of its own.
const THistoryQuery ReadClaimSqlite{"fleet_claim_read",
                                    "SELECT round, collector, expires_ms, done FROM fleet_claim WHERE fleet = ? AND site = ?"};
// SKIP LOCKED returns no row while another transaction holds the row's lock, which Claim reports
// as Held instead of waiting.
const THistoryQuery ReadClaimPg{"fleet_claim_lock", "SELECT round, collector, expires_ms, done FROM fleet_claim"
                                                    " WHERE fleet = ? AND site = ? FOR UPDATE SKIP LOCKED"};
// Taking the claim resets done, so a row finished in an earlier round can be claimed anew.
const THistoryQuery TakeClaim{"fleet_claim_take", "UPDATE fleet_claim SET round = ?, collector = ?, expires_ms = ?, done = 0"
                                                  " WHERE fleet = ? AND site = ?"};
// Only the collector holding the claim for that round can mark it done. Once another collector has
// taken the row over, this update changes nothing.
const THistoryQuery FinishClaim{"fleet_claim_done", "UPDATE fleet_claim SET done = 1"
                                                    " WHERE fleet = ? AND site = ? AND round = ? AND collector = ?"};

void Replace(std::string& text, const std::string& word, const std::string& by)
{
    // The search resumes after the inserted text, so a replacement that itself contains the word
    // is not replaced again.
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + by.size()))
        text.replace(at, word.size(), by);
}

std::string FleetSqlFor(const char* sql, THistoryBackend backend)
{
    std::string text(sql);
    // Only the {id} marker differs between back ends: SQLite's INTEGER PRIMARY KEY numbers rows
    // itself, and PostgreSQL gets an identity column.
    Replace(text, "{id}",
            backend == THistoryBackend::Sqlite ? "INTEGER PRIMARY KEY" : "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    return text;
}

// Unlike the status output, units with empty lists are kept here. The compact text goes into the
// alarms and trips columns.
QString NamesJson(const TUnitNames& names)
{
    QJsonObject object;
    for (const auto& [unit, list] : names)
        object.insert(QString::number(unit), QJsonArray::fromStringList(list));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object yields no units. A key that is not a number becomes unit 0, and
// values that are not strings become empty names.
TUnitNames NamesFromJson(const QString& text)
{
    TUnitNames names;
    const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList list;
        for (const QJsonValue& value : it.value().toArray())
            list.append(value.toString());
        names[it.key().toInt()] = list;
    }
    return names;
}

QDateTime FromMs(std::int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::int64_t Ms(const QDateTime& time)
{
    return time.toMSecsSinceEpoch();
}

// Only logger_entries is tested for NULL; when it is NULL, the run has no logger fill.
TSiteRunRecord RunFrom(const THistoryRow& row)
{
    TSiteRunRecord run;
    run.Site = row.Text(0);
    run.File = row.Text(1);
    run.Started = FromMs(row.Int(2));
    run.Ended = FromMs(row.Int(3));
    run.Succeeded = row.Int(4) != 0;
    run.LogFile = row.Text(5);
    run.Entries = int(row.Int(6));
    run.AlarmsCollected = row.Int(7) != 0;
    run.Alarms = NamesFromJson(row.Text(8));
    run.Trips = NamesFromJson(row.Text(9));
    if (!row.IsNull(10))
        run.Logger = TLoggerFill{int(row.Int(10)), int(row.Int(11)), int(row.Int(12))};
    run.Error = row.Text(13);
    return run;
}

// A pointer to member lets one helper serve all three logger columns. No fill gives a NULL value.
THistoryValue OrNull(const std::optional<TLoggerFill>& fill, int TLoggerFill::*field)
{
    return fill ? THistoryValue(std::int64_t((*fill).*field)) : THistoryValue(std::monostate{});
}

} // namespace

// Any EHistoryError from connecting or migrating ends up in error with a null result. A store is
// returned only after Migrate succeeded.
std::unique_ptr<TFleetStore> TFleetStore::Open(const QString& history, const QString& programFolder, QString& error)
{
    const THistoryAddress address = ParseHistoryAddress(history, programFolder);
    try {
        auto store = std::make_unique<TFleetStore>(OpenHistoryConnection(address));
        store->Migrate();
        return store;
    } catch (const EHistoryError& e) {
        error = e.Message();
    }
    return nullptr;
}

// A blank fleet history (spaces count as blank) falls back to the History setting in the program
// folder's properties.
std::unique_ptr<TFleetStore> TFleetStore::OpenForFleet(const QString& fleetHistory, QString& error)
{
    QString history = fleetHistory;
    if (history.trimmed().isEmpty()) {
        TProperties settings(ProgramFolder());
        settings.Load();
        history = settings.History;
    }
    return Open(history, ProgramFolder(), error);
}

TFleetStore::TFleetStore(std::unique_ptr<THistoryConnection> connection) : connection_(std::move(connection))
{
}

TFleetStore::~TFleetStore() = default;

// fleet_schema is created on every call so the version can be read on any store. 0 is passed as
// RunForInt's fallback, which Migrate takes as no step applied.
int TFleetStore::SchemaVersion()
{
    connection_->ExecuteScript(CreateFleetSchema.Sql);
    return int(connection_->RunForInt(FleetSchemaVersion, {}, 0));
}

// The history's own tables come first: the fleet shares its store, and the
// downloads a fleet makes are imported into them.
void TFleetStore::Migrate()
{
    // Two collectors that open a new server store at the same moment would
    // both create the schema tables (CREATE TABLE IF NOT EXISTS is no guard
    // against a concurrent create); one migrates at a time.
    struct TMigrationLock {
        THistoryConnection& connection;
        bool pg;
        // On PostgreSQL a session advisory lock is held from construction to destruction, so all
        // of Migrate, history tables included, runs in one collector at a time. SQLite takes no
        // lock here.
        TMigrationLock(THistoryConnection& c) : connection(c), pg(c.Backend() == THistoryBackend::PostgreSql)
        {
            if (pg)
                connection.ExecuteScript("SELECT pg_advisory_lock(7251027)");
        }
        // Unlock errors are swallowed because the destructor may run while Migrate is already
        // unwinding from an error.
        ~TMigrationLock()
        {
            if (pg) {
                try {
                    connection.ExecuteScript("SELECT pg_advisory_unlock(7251027)");
                } catch (const EHistoryError&) {
                    // The lock goes with the session anyway.
                }
            }
        }
    } lock(*connection_);
    MigrateHistory(*connection_);
    const int newest = std::end(FleetMigrations)[-1].Version;
    // A store that is already up to date returns before any transaction or table lock.
    if (SchemaVersion() == newest)
        return;
    THistoryTransaction transaction(*connection_);
    // Two collectors opening a new server store at once: the second waits
    // here for the first's migrations and then finds them done.
    if (connection_->Backend() == THistoryBackend::PostgreSql)
        connection_->ExecuteScript("LOCK TABLE fleet_schema IN EXCLUSIVE MODE");
    // The version is read again inside the transaction, since another collector may have migrated
    // between the first check and the lock.
    const int version = SchemaVersion();
    // A store migrated by a later program is refused, because its tables may not match these
    // steps.
    if (version > newest)
        throw EHistoryError(QStringLiteral("History store %1: its fleet schema version %2 is newer than this program's %3")
                                .arg(connection_->Describe())
                                .arg(version)
                                .arg(newest));
    for (const TFleetMigration& migration : FleetMigrations) {
        if (migration.Version <= version)
            continue;
        // Commit is reached only after every step has run and been recorded in this same
        // transaction.
        connection_->ExecuteScript(FleetSqlFor(migration.Sql, connection_->Backend()).c_str());
        connection_->Run(RecordFleetVersion, {std::int64_t(migration.Version)});
    }
    transaction.Commit();
}

// A site with no run returns an empty status: no attempt, no success and no alarms.
TSiteStatus TFleetStore::Status(const QString& fleet, const QString& site)
{
    TSiteStatus status;
    connection_->Run(LastRun, {fleet, site}, [&status](const THistoryRow& row) {
        status.LastAttempt = RunFrom(row);
        // With no successful run the last success is NULL and stays unset. The first attempt is
        // present whenever a row came back.
        if (!row.IsNull(14))
            status.LastSuccess = FromMs(row.Int(14));
        status.FirstAttempt = FromMs(row.Int(15));
    });
    if (!status.LastAttempt)
        return status;
    // Alarms come from the last attempt when it collected them, otherwise from the newest run that
    // did. AlarmsKnown stays false when no run ever did.
    std::optional<TSiteRunRecord> alarms;
    if (status.LastAttempt->AlarmsCollected)
        alarms = status.LastAttempt;
    else
        connection_->Run(LastAlarmRun, {fleet, site}, [&alarms](const THistoryRow& row) { alarms = RunFrom(row); });
    if (alarms) {
        status.AlarmsKnown = true;
        status.Alarms = alarms->Alarms;
        status.Trips = alarms->Trips;
    }
    return status;
}

std::set<QString> TFleetStore::Notices(const QString& fleet, const QString& site)
{
    std::set<QString> notices;
    connection_->Run(SelectNotices, {fleet, site}, [&notices](const THistoryRow& row) { notices.insert(row.Text(0)); });
    return notices;
}

void TFleetStore::RecordRun(const QString& fleet, const TSiteRunRecord& run, const std::set<QString>& notices,
                            const std::vector<TFleetEvent>& events, bool mail, bool webhook)
{
    THistoryTransaction transaction(*connection_);
    const THistoryValue values[] = {fleet,
                                    run.Site,
                                    run.File,
                                    Ms(run.Started),
                                    Ms(run.Ended),
                                    std::int64_t(run.Succeeded),
                                    run.LogFile,
                                    std::int64_t(run.Entries),
                                    std::int64_t(run.AlarmsCollected),
                                    NamesJson(run.Alarms),
                                    NamesJson(run.Trips),
                                    OrNull(run.Logger, &TLoggerFill::Entries),
                                    OrNull(run.Logger, &TLoggerFill::LevelPercent),
                                    OrNull(run.Logger, &TLoggerFill::IntervalS),
                                    run.Error};
    connection_->Run(InsertRun, values);
    // The stored notices are replaced, not merged: the given set becomes the site's whole set, and
    // an empty set clears it.
    connection_->Run(DeleteNotices, {fleet, run.Site});
    for (const QString& notice : notices)
        connection_->Run(InsertNotice, {fleet, run.Site, notice});
    // With neither channel wanted, no event is stored. Otherwise each event waits on exactly the
    // given channels, with its JSON as the body.
    if (mail || webhook) {
        for (const TFleetEvent& event : events)
            connection_->Run(InsertEvent, {fleet, event.Site, Ms(event.Time), QString::fromUtf8(event.Json()),
                                           std::int64_t(mail), std::int64_t(webhook)});
    }
    transaction.Commit();
}

std::vector<TStoredEvent> TFleetStore::PendingEvents(const QString& fleet)
{
    std::vector<TStoredEvent> events;
    connection_->Run(SelectPending, {fleet}, [&events](const THistoryRow& row) {
        // A body that does not parse is skipped and stays in the table with its pending flags.
        if (const std::optional<TFleetEvent> event = TFleetEvent::FromJson(row.Text(1).toUtf8()))
            events.push_back({row.Int(0), *event, row.Int(2) != 0, row.Int(3) != 0});
    });
    return events;
}

void TFleetStore::MarkDelivered(qint64 id, int channel)
{
    // Any channel other than Mail clears the webhook flag.
    connection_->Run(channel == FleetChannel::Mail ? ClearMail : ClearWebhook, {std::int64_t(id)});
}

// Returns Taken when the row is free, expired, finished in another round, or already this
// collector's; Done when another collector finished this same round; otherwise Held. Example: A
// holds round 5. B asking for round 5 gets Held before the expiry, Done once A marked it done, and
// Taken after the expiry if A never did.
TClaim TFleetStore::Claim(const QString& fleet, const QString& site, qint64 round, const QString& collector,
                          qint64 nowMs, qint64 expiresMs)
{
    THistoryTransaction transaction(*connection_);
    connection_->Run(AddClaimRow, {fleet, site});
    struct {
        bool found = false;
        qint64 round = 0;
        QString collector;
        qint64 expires = 0;
        bool done = false;
    } held;
    const bool pg = connection_->Backend() == THistoryBackend::PostgreSql;
    connection_->Run(pg ? ReadClaimPg : ReadClaimSqlite, {fleet, site}, [&held](const THistoryRow& row) {
        held = {true, row.Int(0), row.Text(1), row.Int(2), row.Int(3) != 0};
    });
    if (!held.found)
        return TClaim::Held; // another collector is claiming it this moment
    if (held.collector != collector) {
        if (held.round == round && held.done)
            return TClaim::Done;
        if (!held.done && held.expires > nowMs)
            return TClaim::Held;
    }
    // Held and Done return before Commit. Only a taken claim is committed, with the new round,
    // collector and expiry.
    connection_->Run(TakeClaim, {std::int64_t(round), collector, std::int64_t(expiresMs), fleet, site});
    transaction.Commit();
    return TClaim::Taken;
}

void TFleetStore::ClaimDone(const QString& fleet, const QString& site, qint64 round, const QString& collector)
{
    // Runs as a single update outside any transaction.
    connection_->Run(FinishClaim, {fleet, site, std::int64_t(round), collector});
}

} // namespace Quorvel1
