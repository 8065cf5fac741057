#pragma once
// Where a fleet keeps its results between rounds, in the history store
// (SQLite or PostgreSQL): each site's runs, the conditions already told, the
// events not yet delivered, and the claims of collectors that share the
// store. The fleet's tables have their own numbered migrations beside the
// history's; every value goes in as a bound parameter of a named query.
#include "fleet/FleetEvents.h"
#include "fleet/SiteReport.h"
#include "history/HistoryConnection.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>
#include <set>
#include <vector>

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

// What a collector's claim of a site came to.
enum class TClaim {
    Taken,   // this collector runs the site
    Held,    // another collector holds it (a live claim, or its row is locked now)
    Done,    // another collector has collected it in this round
};

class TFleetStore {
public:
    // Opens the store of the history address `history` (the history
    // setting's text: empty for History.sqlite in `programFolder`) and brings
    // its schema up to date. Null with `error` set when it cannot.
    static std::unique_ptr<TFleetStore> Open(const QString& history, const QString& programFolder, QString& error);
    // The store of a fleet: its History key, else the program's "History"
    // setting, else History.sqlite in the program folder.
    static std::unique_ptr<TFleetStore> OpenForFleet(const QString& fleetHistory, QString& error);
    explicit TFleetStore(std::unique_ptr<THistoryConnection> connection);
    ~TFleetStore();
    TFleetStore(const TFleetStore&) = delete;
    TFleetStore& operator=(const TFleetStore&) = delete;

    THistoryBackend Backend() const { return connection_->Backend(); }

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

    // Claims the site for `collector` in round `round` until `expiresMs`
    // (ms since 1970), unless another collector holds a claim of the round
    // that has not expired or has collected the site in it. On PostgreSQL
    // the site's row is locked while it is claimed, and a row another
    // collector is claiming just now is skipped, never waited for.
    TClaim Claim(const QString& fleet, const QString& site, qint64 round, const QString& collector, qint64 nowMs,
                 qint64 expiresMs);
    // The claimed site has been collected in the round.
    void ClaimDone(const QString& fleet, const QString& site, qint64 round, const QString& collector);

    // The fleet tables' schema version.
    int SchemaVersion();

private:
    void Migrate();

    std::unique_ptr<THistoryConnection> connection_;
};

} // namespace Quorvel1
