#pragma once
// The news of a fleet round: what changed at each site since what the
// store knew, as events, each told once. Pure: the previous state and the
// run's outcome in, the events and the new set of conditions already told
// out.
#include "fleet/SiteReport.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace Quorvel1 {

namespace FleetEvent {
inline const QString AlarmRaised = QStringLiteral("alarm_raised");
inline const QString AlarmCleared = QStringLiteral("alarm_cleared");
inline const QString TripRaised = QStringLiteral("trip_raised");
inline const QString CollectionFailed = QStringLiteral("collection_failed");
inline const QString SiteStale = QStringLiteral("site_stale");
inline const QString LoggerFilling = QStringLiteral("logger_filling");
} // namespace FleetEvent

// Conditions of a site that were told and are not told again until they
// have gone away.
namespace FleetNotice {
inline const QString Failed = QStringLiteral("failed");
inline const QString Stale = QStringLiteral("stale");
inline const QString Filling = QStringLiteral("filling");
} // namespace FleetNotice

struct TFleetEvent {
    QString Event;
    QString Site;
    QString File;
    std::optional<int> Unit;
    QStringList Alarms; // alarm names, or trip words for trip_raised
    QString Text;       // the sentence a mail carries
    QDateTime Time;     // UTC

    // The webhook's body: one JSON object.
    QByteArray Json() const;
    static std::optional<TFleetEvent> FromJson(const QByteArray& json);
    // The mail's subject line.
    QString Subject() const;
};

// What the store knew of a site before this run.
struct TSiteHistory {
    bool AlarmsKnown = false; // some run collected the alarms
    TUnitNames Alarms;
    TUnitNames Trips;
    std::optional<QDateTime> LastSuccess;
    std::optional<QDateTime> FirstAttempt; // before this run
    std::set<QString> Notices;
};

struct TSiteNews {
    std::vector<TFleetEvent> Events;
    std::set<QString> Notices; // to keep for the next run
};

struct TSiteRunFacts {
    QString Site;
    QString File;
    bool Succeeded = false;
    QString Error;
    bool AlarmsCollected = false;
    TUnitNames Alarms;
    TUnitNames Trips;
    std::optional<TLoggerFill> Logger;
    QDateTime Time; // when the run ended, UTC
};

struct TFleetPolicy {
    int StaleHours = 26;
    int PeriodHours = 24;
};

TSiteNews SiteNews(const TSiteHistory& before, const TSiteRunFacts& run, const TFleetPolicy& policy);

// ISO 8601 UTC to the second ("2026-12-13T02:15:00Z").
QString IsoUtc(const QDateTime& time);

} // namespace Quorvel1
