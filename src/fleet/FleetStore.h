#pragma once
// Where a fleet keeps its results between rounds: each site's runs, the
// conditions already told, and the events not yet delivered. One SQLite
// database (by default History.sqlite in the program folder), its schema
// in numbered migrations; every value goes in as a bound parameter.
#include "fleet/FleetEvents.h"
#include "fleet/SiteReport.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

struct sqlite3;

namespace Quorvel1 {

struct TSiteRunRecord {
    QString Site;
    QString File;
    QDateTime Started; // UTC
    QDateTime Ended;
    bool Succeeded = false;
    QString LogFile;
    int Entries = 0;
    bool AlarmsCollected = false;
    TUnitNames Alarms;
    TUnitNames Trips;
    std::optional<TLoggerFill> Logger;
    QString Error;
};

// A site as the status shows it.
struct TSiteStatus {
    std::optional<TSiteRunRecord> LastAttempt;
    std::optional<QDateTime> LastSuccess;
    std::optional<QDateTime> FirstAttempt;
    // The alarms and trips of the last run that collected them.
    bool AlarmsKnown = false;
    TUnitNames Alarms;
    TUnitNames Trips;
};

struct TStoredEvent {
    qint64 Id = 0;
    TFleetEvent Event;
    bool MailPending = false;
    bool WebhookPending = false;
};

namespace FleetChannel {
constexpr int Mail = 1;
constexpr int Webhook = 2;
} // namespace FleetChannel

class TFleetStore {
public:
    inline static const QString DefaultFileName = QStringLiteral("History.sqlite");

    // Opens (creating and migrating) the store at `location`: a file path.
    // Null with `error` set when it cannot be opened.
    static std::unique_ptr<TFleetStore> Open(const QString& location, QString& error);
    ~TFleetStore();
    TFleetStore(const TFleetStore&) = delete;
    TFleetStore& operator=(const TFleetStore&) = delete;

    // Everything below belongs to the fleet `fleet` (its file's path).
    TSiteStatus Status(const QString& fleet, const QString& site);
    std::set<QString> Notices(const QString& fleet, const QString& site);

    // The run, the conditions now told and the run's events, in one
    // transaction: a crash never keeps the run without its events.
    void RecordRun(const QString& fleet, const TSiteRunRecord& run, const std::set<QString>& notices,
                   const std::vector<TFleetEvent>& events, bool mail, bool webhook);

    // Events with a channel still to deliver, oldest first.
    std::vector<TStoredEvent> PendingEvents(const QString& fleet);
    void MarkDelivered(qint64 id, int channel);

    // The schema version now in the database.
    int SchemaVersion();

private:
    explicit TFleetStore(sqlite3* db);
    void Migrate();
    void Exec(const char* sql);

    sqlite3* db_;
};

} // namespace Quorvel1
