#include "fleet/FleetStore.h"

#include "base/Exception.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace Quorvel1 {

namespace {

// The schema, one step a migration; a database at version n gets the
// steps after n.
const char* const Migrations[] = {
    // 1: runs, told conditions, events.
    "CREATE TABLE fleet_runs ("
    " id INTEGER PRIMARY KEY, fleet TEXT NOT NULL, site TEXT NOT NULL, file TEXT NOT NULL,"
    " started TEXT NOT NULL, ended TEXT NOT NULL, succeeded INTEGER NOT NULL, log_file TEXT NOT NULL,"
    " entries INTEGER NOT NULL, alarms_collected INTEGER NOT NULL, alarms TEXT NOT NULL, trips TEXT NOT NULL,"
    " logger_entries INTEGER, logger_level INTEGER, logger_interval INTEGER, error TEXT NOT NULL);"
    "CREATE INDEX fleet_runs_site ON fleet_runs (fleet, site, id);"
    "CREATE TABLE fleet_notices (fleet TEXT NOT NULL, site TEXT NOT NULL, notice TEXT NOT NULL,"
    " PRIMARY KEY (fleet, site, notice));"
    "CREATE TABLE fleet_events ("
    " id INTEGER PRIMARY KEY, fleet TEXT NOT NULL, site TEXT NOT NULL, created TEXT NOT NULL,"
    " body TEXT NOT NULL, mail_pending INTEGER NOT NULL, webhook_pending INTEGER NOT NULL);"
    "CREATE INDEX fleet_events_pending ON fleet_events (fleet, id) WHERE mail_pending OR webhook_pending;",
};

const char* const InsertRun =
    "INSERT INTO fleet_runs (fleet, site, file, started, ended, succeeded, log_file, entries, alarms_collected,"
    " alarms, trips, logger_entries, logger_level, logger_interval, error)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)";
const char* const RunColumns =
    "SELECT site, file, started, ended, succeeded, log_file, entries, alarms_collected, alarms, trips,"
    " logger_entries, logger_level, logger_interval, error FROM fleet_runs";
const char* const SelectLastRun = " WHERE fleet = ?1 AND site = ?2 ORDER BY id DESC LIMIT 1";
const char* const SelectLastAlarmRun = " WHERE fleet = ?1 AND site = ?2 AND alarms_collected ORDER BY id DESC LIMIT 1";
const char* const SelectLastSuccess =
    "SELECT ended FROM fleet_runs WHERE fleet = ?1 AND site = ?2 AND succeeded ORDER BY id DESC LIMIT 1";
const char* const SelectFirstAttempt =
    "SELECT started FROM fleet_runs WHERE fleet = ?1 AND site = ?2 ORDER BY id LIMIT 1";
const char* const SelectNotices = "SELECT notice FROM fleet_notices WHERE fleet = ?1 AND site = ?2";
const char* const DeleteNotices = "DELETE FROM fleet_notices WHERE fleet = ?1 AND site = ?2";
const char* const InsertNotice = "INSERT INTO fleet_notices (fleet, site, notice) VALUES (?1, ?2, ?3)";
const char* const InsertEvent =
    "INSERT INTO fleet_events (fleet, site, created, body, mail_pending, webhook_pending) VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
const char* const SelectPending =
    "SELECT id, body, mail_pending, webhook_pending FROM fleet_events"
    " WHERE fleet = ?1 AND (mail_pending OR webhook_pending) ORDER BY id";
const char* const ClearMail = "UPDATE fleet_events SET mail_pending = 0 WHERE id = ?1";
const char* const ClearWebhook = "UPDATE fleet_events SET webhook_pending = 0 WHERE id = ?1";

// One prepared statement, finalised on every way out.
class TStatement {
public:
    TStatement(sqlite3* db, const QByteArray& sql) : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &statement_, nullptr) != SQLITE_OK)
            Fail();
    }
    ~TStatement() { sqlite3_finalize(statement_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    TStatement& Bind(int index, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        sqlite3_bind_text(statement_, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& Bind(int index, qint64 value)
    {
        sqlite3_bind_int64(statement_, index, value);
        return *this;
    }
    TStatement& BindNull(int index)
    {
        sqlite3_bind_null(statement_, index);
        return *this;
    }
    // True while there is a row.
    bool Step()
    {
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            Fail();
        return false;
    }
    QString Text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                                 sqlite3_column_bytes(statement_, column));
    }
    qint64 Int(int column) const { return sqlite3_column_int64(statement_, column); }
    bool IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

private:
    [[noreturn]] void Fail() const
    {
        throw Exception(QStringLiteral("History store: %1").arg(QString::fromUtf8(sqlite3_errmsg(db_))));
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

QString NamesJson(const TUnitNames& names)
{
    QJsonObject object;
    for (const auto& [unit, list] : names)
        object.insert(QString::number(unit), QJsonArray::fromStringList(list));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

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

QDateTime Time(const QString& iso)
{
    QDateTime time = QDateTime::fromString(iso, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

QString Iso(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

TSiteRunRecord RunFrom(const TStatement& s)
{
    TSiteRunRecord run;
    run.Site = s.Text(0);
    run.File = s.Text(1);
    run.Started = Time(s.Text(2));
    run.Ended = Time(s.Text(3));
    run.Succeeded = s.Int(4) != 0;
    run.LogFile = s.Text(5);
    run.Entries = int(s.Int(6));
    run.AlarmsCollected = s.Int(7) != 0;
    run.Alarms = NamesFromJson(s.Text(8));
    run.Trips = NamesFromJson(s.Text(9));
    if (!s.IsNull(10))
        run.Logger = TLoggerFill{int(s.Int(10)), int(s.Int(11)), int(s.Int(12))};
    run.Error = s.Text(13);
    return run;
}

} // namespace

std::unique_ptr<TFleetStore> TFleetStore::Open(const QString& location, QString& error)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(location).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        error = QStringLiteral("cannot open the history store %1: %2")
                    .arg(location, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
        sqlite3_close(db);
        return nullptr;
    }
    // Several site runs end at once and another collector may read: wait
    // for a writer rather than fail.
    sqlite3_busy_timeout(db, 10000);
    std::unique_ptr<TFleetStore> store(new TFleetStore(db));
    try {
        store->Exec("PRAGMA journal_mode=WAL");
        store->Migrate();
    } catch (const Exception& e) {
        error = QStringLiteral("cannot use the history store %1: %2").arg(location, e.Message());
        return nullptr;
    }
    return store;
}

TFleetStore::TFleetStore(sqlite3* db) : db_(db)
{
}

TFleetStore::~TFleetStore()
{
    sqlite3_close(db_);
}

void TFleetStore::Exec(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "unknown error");
        sqlite3_free(message);
        throw Exception(QStringLiteral("History store: %1").arg(text));
    }
}

int TFleetStore::SchemaVersion()
{
    TStatement s(db_, "PRAGMA user_version");
    return s.Step() ? int(s.Int(0)) : 0;
}

void TFleetStore::Migrate()
{
    Exec("BEGIN IMMEDIATE");
    try {
        const int have = SchemaVersion();
        const int want = int(std::size(Migrations));
        for (int step = have; step < want; ++step)
            Exec(Migrations[step]);
        if (have < want)
            Exec(QByteArray("PRAGMA user_version = " + QByteArray::number(want)).constData());
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

TSiteStatus TFleetStore::Status(const QString& fleet, const QString& site)
{
    TSiteStatus status;
    {
        TStatement s(db_, QByteArray(RunColumns) + SelectLastRun);
        s.Bind(1, fleet).Bind(2, site);
        if (s.Step())
            status.LastAttempt = RunFrom(s);
    }
    if (!status.LastAttempt)
        return status;
    {
        TStatement s(db_, SelectLastSuccess);
        s.Bind(1, fleet).Bind(2, site);
        if (s.Step())
            status.LastSuccess = Time(s.Text(0));
    }
    {
        TStatement s(db_, SelectFirstAttempt);
        s.Bind(1, fleet).Bind(2, site);
        if (s.Step())
            status.FirstAttempt = Time(s.Text(0));
    }
    if (status.LastAttempt->AlarmsCollected) {
        status.AlarmsKnown = true;
        status.Alarms = status.LastAttempt->Alarms;
        status.Trips = status.LastAttempt->Trips;
    } else {
        TStatement s(db_, QByteArray(RunColumns) + SelectLastAlarmRun);
        s.Bind(1, fleet).Bind(2, site);
        if (s.Step()) {
            const TSiteRunRecord run = RunFrom(s);
            status.AlarmsKnown = true;
            status.Alarms = run.Alarms;
            status.Trips = run.Trips;
        }
    }
    return status;
}

std::set<QString> TFleetStore::Notices(const QString& fleet, const QString& site)
{
    std::set<QString> notices;
    TStatement s(db_, SelectNotices);
    s.Bind(1, fleet).Bind(2, site);
    while (s.Step())
        notices.insert(s.Text(0));
    return notices;
}

void TFleetStore::RecordRun(const QString& fleet, const TSiteRunRecord& run, const std::set<QString>& notices,
                            const std::vector<TFleetEvent>& events, bool mail, bool webhook)
{
    Exec("BEGIN IMMEDIATE");
    try {
        {
            TStatement s(db_, InsertRun);
            s.Bind(1, fleet).Bind(2, run.Site).Bind(3, run.File).Bind(4, Iso(run.Started)).Bind(5, Iso(run.Ended));
            s.Bind(6, qint64(run.Succeeded)).Bind(7, run.LogFile).Bind(8, qint64(run.Entries));
            s.Bind(9, qint64(run.AlarmsCollected)).Bind(10, NamesJson(run.Alarms)).Bind(11, NamesJson(run.Trips));
            if (run.Logger)
                s.Bind(12, qint64(run.Logger->Entries)).Bind(13, qint64(run.Logger->LevelPercent)).Bind(14, qint64(run.Logger->IntervalS));
            else
                s.BindNull(12).BindNull(13).BindNull(14);
            s.Bind(15, run.Error);
            s.Step();
        }
        {
            TStatement s(db_, DeleteNotices);
            s.Bind(1, fleet).Bind(2, run.Site);
            s.Step();
        }
        for (const QString& notice : notices) {
            TStatement s(db_, InsertNotice);
            s.Bind(1, fleet).Bind(2, run.Site).Bind(3, notice);
            s.Step();
        }
        if (mail || webhook) {
            for (const TFleetEvent& event : events) {
                TStatement s(db_, InsertEvent);
                s.Bind(1, fleet).Bind(2, event.Site).Bind(3, Iso(event.Time)).Bind(4, QString::fromUtf8(event.Json()));
                s.Bind(5, qint64(mail)).Bind(6, qint64(webhook));
                s.Step();
            }
        }
        Exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<TStoredEvent> TFleetStore::PendingEvents(const QString& fleet)
{
    std::vector<TStoredEvent> events;
    TStatement s(db_, SelectPending);
    s.Bind(1, fleet);
    while (s.Step()) {
        const std::optional<TFleetEvent> event = TFleetEvent::FromJson(s.Text(1).toUtf8());
        if (!event)
            continue;
        events.push_back({s.Int(0), *event, s.Int(2) != 0, s.Int(3) != 0});
    }
    return events;
}

void TFleetStore::MarkDelivered(qint64 id, int channel)
{
    TStatement s(db_, channel == FleetChannel::Mail ? ClearMail : ClearWebhook);
    s.Bind(1, id);
    s.Step();
}

} // namespace Quorvel1
