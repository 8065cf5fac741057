/*
 * Works out what a site run means to people watching the fleet and converts the resulting events
 * to and from compact JSON. SiteNews compares a run's facts with the site's history and yields
 * events for new alarms, cleared units, changed trips, a first failure, a site without success for
 * too long and a logger that will fill before the next collection. Notices are flags carried from
 * run to run so the last three conditions each raise one event until they end. All times are kept
 * in UTC.
 */
#include "fleet/FleetEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Quorvel1 {

namespace {

QString Names(const QStringList& names)
{
    return names.join(QStringLiteral(", "));
}

QString Readable(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC");
}

TFleetEvent Make(const TSiteRunFacts& run, const QString& event, std::optional<int> unit, const QStringList& names,
                 const QString& text)
{
    // Every event carries the run's time, not the time it is made.
    return {event, run.Site, run.File, unit, names, text, run.Time.toUTC()};
}

QStringList Added(const QStringList& now, const QStringList& before)
{
    QStringList added;
    for (const QString& name : now) {
        if (!before.contains(name))
            added.append(name);
    }
    return added;
}

} // namespace

QString IsoUtc(const QDateTime& time)
{
    // The Z is written only after converting to UTC, so FromJson can read the string back with
    // ISODate.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QByteArray TFleetEvent::Json() const
{
    QJsonObject object;
    object.insert(QStringLiteral("event"), Event);
    object.insert(QStringLiteral("site"), Site);
    object.insert(QStringLiteral("file"), File);
    // No unit becomes JSON null, which FromJson leaves unset since only a number sets Unit.
    object.insert(QStringLiteral("unit"), Unit ? QJsonValue(*Unit) : QJsonValue(QJsonValue::Null));
    // Trip events keep their names under trips and all others under alarms; FromJson chooses the
    // key the same way.
    object.insert(Event == FleetEvent::TripRaised ? QStringLiteral("trips") : QStringLiteral("alarms"),
                  QJsonArray::fromStringList(Alarms));
    object.insert(QStringLiteral("text"), Text);
    object.insert(QStringLiteral("time"), IsoUtc(Time));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TFleetEvent> TFleetEvent::FromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    TFleetEvent event;
    event.Event = o.value(QStringLiteral("event")).toString();
    event.Site = o.value(QStringLiteral("site")).toString();
    event.File = o.value(QStringLiteral("file")).toString();
    if (o.value(QStringLiteral("unit")).isDouble())
        event.Unit = o.value(QStringLiteral("unit")).toInt();
    const QJsonValue names = o.value(event.Event == FleetEvent::TripRaised ? QStringLiteral("trips") : QStringLiteral("alarms"));
    for (const QJsonValue& name : names.toArray())
        event.Alarms.append(name.toString());
    event.Text = o.value(QStringLiteral("text")).toString();
    event.Time = QDateTime::fromString(o.value(QStringLiteral("time")).toString(), Qt::ISODate);
    // Only the event name and a valid time are required; other missing fields come back empty.
    if (event.Event.isEmpty() || !event.Time.isValid())
        return std::nullopt;
    return event;
}

QString TFleetEvent::Subject() const
{
    QString what;
    // Unknown event names fall to the logger-filling subject, and a missing unit reads 0.
    if (Event == FleetEvent::AlarmRaised)
        what = QStringLiteral("unit %1 alarm").arg(Unit.value_or(0));
    else if (Event == FleetEvent::AlarmCleared)
        what = QStringLiteral("unit %1 alarm cleared").arg(Unit.value_or(0));
    else if (Event == FleetEvent::TripRaised)
        what = QStringLiteral("unit %1 trip").arg(Unit.value_or(0));
    else if (Event == FleetEvent::CollectionFailed)
        what = QStringLiteral("collection failed");
    else if (Event == FleetEvent::SiteStale)
        what = QStringLiteral("not collected");
    else
        what = QStringLiteral("logger filling");
    return QStringLiteral("Quorvel: %1: %2").arg(Site, what);
}

TSiteNews SiteNews(const TSiteHistory& before, const TSiteRunFacts& run, const TFleetPolicy& policy)
{
    TSiteNews news;
    news.Notices = before.Notices;
    const QString at = Readable(run.Time);

    if (run.AlarmsCollected) {
        // With no alarms known before, every active alarm is new and nothing counts as cleared.
        const TUnitNames previous = before.AlarmsKnown ? before.Alarms : TUnitNames{};
        for (const auto& [unit, names] : run.Alarms) {
            const auto old = previous.find(unit);
            // An event comes only when a unit gains a name; it lists all active names while the
            // text names the new ones. Before {A}, now {A, B}: one event, new B, active A, B.
            const QStringList added = Added(names, old == previous.end() ? QStringList() : old->second);
            if (!added.isEmpty())
                news.Events.push_back(Make(run, FleetEvent::AlarmRaised, unit, names,
                                           QStringLiteral("Site %1, unit %2: new alarm %3 (active: %4) at %5.")
                                               .arg(run.Site).arg(unit).arg(Names(added), Names(names), at)));
        }
        // A unit counts as cleared only when it is absent altogether; losing one of several alarms
        // raises nothing.
        for (const auto& [unit, names] : previous) {
            const auto now = run.Alarms.find(unit);
            if (now == run.Alarms.end())
                news.Events.push_back(Make(run, FleetEvent::AlarmCleared, unit, names,
                                           QStringLiteral("Site %1, unit %2: alarms cleared (%3) at %4.")
                                               .arg(run.Site).arg(unit).arg(Names(names), at)));
        }
        const TUnitNames previousTrips = before.AlarmsKnown ? before.Trips : TUnitNames{};
        for (const auto& [unit, words] : run.Trips) {
            const auto old = previousTrips.find(unit);
            // Trips raise an event when the unit is new or its words differ at all, order
            // included; the same trips again raise nothing.
            if (old == previousTrips.end() || old->second != words)
                news.Events.push_back(Make(run, FleetEvent::TripRaised, unit, words,
                                           QStringLiteral("Site %1, unit %2: trip %3 at %4.")
                                               .arg(run.Site).arg(unit).arg(Names(words), at)));
        }
    }

    if (run.Succeeded) {
        // Success ends both notices, so the next failure or staleness is announced again.
        news.Notices.erase(FleetNotice::Failed);
        news.Notices.erase(FleetNotice::Stale);
    } else if (!news.Notices.contains(FleetNotice::Failed)) {
        // Only the first failure of a streak raises an event; the Failed notice silences later
        // ones until a success.
        news.Events.push_back(Make(run, FleetEvent::CollectionFailed, std::nullopt, {},
                                   QStringLiteral("Site %1: collection failed at %2: %3.")
                                       .arg(run.Site, at, run.Error.isEmpty() ? QStringLiteral("no reason given") : run.Error)));
        news.Notices.insert(FleetNotice::Failed);
    }

    // Stale: no success for longer than the limit, counted from the first
    // attempt for a site never collected.
    if (!run.Succeeded && !news.Notices.contains(FleetNotice::Stale)) {
        // With neither time known the site is never stale here. With StaleHours 24 and a last
        // success 30 hours before the run, 108,000 s exceeds 86,400 s and the text says 30 hours.
        const std::optional<QDateTime> since = before.LastSuccess ? before.LastSuccess : before.FirstAttempt;
        if (since && since->secsTo(run.Time) > qint64(policy.StaleHours) * 3600) {
            news.Events.push_back(Make(run, FleetEvent::SiteStale, std::nullopt, {},
                                       QStringLiteral("Site %1: %2 since the last collection (%3), more than %4 hours.")
                                           .arg(run.Site,
                                                before.LastSuccess ? QStringLiteral("%1 hours").arg(since->secsTo(run.Time) / 3600)
                                                                   : QStringLiteral("never collected"),
                                                before.LastSuccess ? Readable(*since) : QStringLiteral("none"))
                                           .arg(policy.StaleHours)));
            news.Notices.insert(FleetNotice::Stale);
        }
    }

    if (run.Logger) {
        const std::optional<double> hours = LoggerRingHours(*run.Logger);
        // Fewer ring hours than the period means entries would be overwritten before the next
        // collection: 4.5 hours against 6 raises one event. A known figure at or above the period
        // ends the notice; an unknown one leaves it as it was.
        if (hours && *hours < policy.PeriodHours) {
            if (!news.Notices.contains(FleetNotice::Filling)) {
                news.Events.push_back(Make(run, FleetEvent::LoggerFilling, std::nullopt, {},
                                           QStringLiteral("Site %1: the logger holds %2 hours of entries and will overwrite "
                                                          "entries not yet downloaded before the next collection in %3 hours "
                                                          "(%4 entries fill %5 %, one every %6 s); at %7.")
                                               .arg(run.Site)
                                               .arg(*hours, 0, 'f', 1)
                                               .arg(policy.PeriodHours)
                                               .arg(run.Logger->Entries)
                                               .arg(run.Logger->LevelPercent)
                                               .arg(run.Logger->IntervalS)
                                               .arg(at)));
                news.Notices.insert(FleetNotice::Filling);
            }
        } else if (hours) {
            news.Notices.erase(FleetNotice::Filling);
        }
    }
    return news;
}

} // namespace Quorvel1
