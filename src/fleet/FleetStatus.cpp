/*
 * Turns a site's stored status into a status row, and writes rows as indented JSON, CSV with CR LF
 * line ends, or a padded text table. The three writers share the helpers for unit lists and hours.
 * Each writer keeps the rows' order and emits one record per row; the CSV and the table put a
 * header line first.
 */
#include "fleet/FleetStatus.h"

#include "fleet/FleetEvents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace Quorvel1 {

namespace {

// Times are written through IsoUtc, and no time gives JSON null.
QJsonValue TimeOrNull(const std::optional<QDateTime>& time)
{
    return time ? QJsonValue(IsoUtc(*time)) : QJsonValue(QJsonValue::Null);
}

// Keys are the unit numbers as text, e.g. {"3": ["A","B"]}. A unit with an empty list is left out.
QJsonObject UnitObject(const TUnitNames& names)
{
    QJsonObject object;
    for (const auto& [unit, list] : names) {
        if (!list.isEmpty())
            object.insert(QString::number(unit), QJsonArray::fromStringList(list));
    }
    return object;
}

// "3: A, B; 12: C"
QString UnitText(const TUnitNames& names)
{
    QStringList parts;
    for (const auto& [unit, list] : names) {
        if (!list.isEmpty())
            parts.append(QStringLiteral("%1: %2").arg(unit).arg(list.join(QStringLiteral(", "))));
    }
    return parts.join(QStringLiteral("; "));
}

// A field is quoted only when it holds a comma, quote, CR or LF, and each inner quote is doubled:
// a"b,c becomes "a""b,c".
QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// One decimal, e.g. 2.46 gives "2.5". No hours gives an empty field.
QString Hours(const std::optional<double>& hours)
{
    return hours ? QString::number(*hours, 'f', 1) : QString();
}

} // namespace

TFleetStatusRow MakeStatusRow(const QString& site, const QString& file, const TSiteStatus& status,
                              const QDateTime& now, int staleHours)
{
    TFleetStatusRow row;
    row.Site = site;
    row.File = file;
    // Never stays unless a last attempt exists. Error and Entries also come only from that
    // attempt.
    row.Result = FleetResult::Never;
    if (status.LastAttempt) {
        row.LastAttempt = status.LastAttempt->Started;
        row.Result = status.LastAttempt->Succeeded ? FleetResult::Ok : FleetResult::Failed;
        row.Error = status.LastAttempt->Error;
        row.Entries = status.LastAttempt->Entries;
    }
    row.LastSuccess = status.LastSuccess;
    // Alarms and trips stay empty when no run ever collected them.
    if (status.AlarmsKnown) {
        row.Alarms = status.Alarms;
        row.Trips = status.Trips;
    }
    // Hours are whole seconds divided by 3600, e.g. 9000 s gives 2.5. Stale means strictly more
    // than staleHours. A site with no success keeps Stale at its default, true.
    if (status.LastSuccess) {
        row.HoursSinceSuccess = double(status.LastSuccess->secsTo(now)) / 3600.0;
        row.Stale = *row.HoursSinceSuccess > staleHours;
    }
    return row;
}

QByteArray StatusJson(const std::vector<TFleetStatusRow>& rows)
{
    QJsonArray array;
    for (const TFleetStatusRow& row : rows) {
        QJsonObject o;
        o.insert(QStringLiteral("site"), row.Site);
        o.insert(QStringLiteral("file"), row.File);
        o.insert(QStringLiteral("last_attempt"), TimeOrNull(row.LastAttempt));
        o.insert(QStringLiteral("last_success"), TimeOrNull(row.LastSuccess));
        o.insert(QStringLiteral("result"), row.Result);
        // An empty error is written as null, not as an empty string.
        o.insert(QStringLiteral("error"), row.Error.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(row.Error));
        o.insert(QStringLiteral("entries"), row.Entries);
        o.insert(QStringLiteral("alarms"), UnitObject(row.Alarms));
        o.insert(QStringLiteral("trips"), UnitObject(row.Trips));
        // Hours are rounded to one decimal here, e.g. 2.46 becomes 2.5.
        o.insert(QStringLiteral("hours_since_success"),
                 row.HoursSinceSuccess ? QJsonValue(std::round(*row.HoursSinceSuccess * 10) / 10) : QJsonValue(QJsonValue::Null));
        o.insert(QStringLiteral("stale"), row.Stale);
        array.append(o);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QByteArray StatusCsv(const std::vector<TFleetStatusRow>& rows)
{
    // Times, result, entries, hours and stale are written without CsvField. Only the site, file,
    // error and unit texts can be quoted.
    QString out = QStringLiteral("site,file,last_attempt,last_success,result,error,entries,alarms,trips,hours_since_success,stale\r\n");
    for (const TFleetStatusRow& row : rows) {
        const QStringList fields{CsvField(row.Site),
                                 CsvField(row.File),
                                 row.LastAttempt ? IsoUtc(*row.LastAttempt) : QString(),
                                 row.LastSuccess ? IsoUtc(*row.LastSuccess) : QString(),
                                 row.Result,
                                 CsvField(row.Error),
                                 QString::number(row.Entries),
                                 CsvField(UnitText(row.Alarms)),
                                 CsvField(UnitText(row.Trips)),
                                 Hours(row.HoursSinceSuccess),
                                 row.Stale ? QStringLiteral("true") : QStringLiteral("false")};
        out += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QByteArray StatusTable(const std::vector<TFleetStatusRow>& rows)
{
    const QStringList headers{QStringLiteral("Site"), QStringLiteral("Result"), QStringLiteral("Last attempt"),
                              QStringLiteral("Last success"), QStringLiteral("Hours"), QStringLiteral("Entries"),
                              QStringLiteral("Alarms"), QStringLiteral("Error")};
    // The header is the first line, so the column widths take it into account.
    std::vector<QStringList> cells{headers};
    for (const TFleetStatusRow& row : rows) {
        QString result = row.Result;
        if (row.Stale)
            result += QStringLiteral(" stale");
        // The table shows alarms but not trips. A missing time or missing hours is shown as "-".
        cells.push_back({row.Site, result, row.LastAttempt ? IsoUtc(*row.LastAttempt) : QStringLiteral("-"),
                         row.LastSuccess ? IsoUtc(*row.LastSuccess) : QStringLiteral("-"),
                         row.HoursSinceSuccess ? Hours(row.HoursSinceSuccess) : QStringLiteral("-"),
                         QString::number(row.Entries), UnitText(row.Alarms), row.Error});
    }
    std::vector<qsizetype> widths(headers.size(), 0);
    for (const QStringList& line : cells) {
        // Widths cover every column but the last, Error, which is never padded.
        for (qsizetype i = 0; i + 1 < line.size(); ++i)
            widths[std::size_t(i)] = std::max(widths[std::size_t(i)], line[i].size());
    }
    QString out;
    for (const QStringList& line : cells) {
        QString text;
        for (qsizetype i = 0; i < line.size(); ++i)
            text += i + 1 < line.size() ? line[i].leftJustified(widths[std::size_t(i)] + 2) : line[i];
        out += text.trimmed() + QLatin1Char('\n');
    }
    return out.toUtf8();
}

} // namespace Quorvel1
