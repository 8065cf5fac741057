/*
 * Turns a unit's or a device's state and the time it was taken into compact JSON for the state
 * topics.
 */
#include "publish/PublishPayloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Quorvel1 {

QString IsoTime(const QDateTime& time)
{
    // The time is put in UTC first, so the trailing Z is right, and milliseconds are dropped.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

QByteArray UnitStatePayload(const TUnitState& unit, const QDateTime& time)
{
    QJsonObject json;
    json[QStringLiteral("application")] = unit.Application;
    json[QStringLiteral("program")] = unit.Program;
    json[QStringLiteral("alarms")] = QJsonArray::fromStringList(unit.Alarms);
    // Written as four upper-case hex digits padded with zeros, so 160 gives "00A0".
    json[QStringLiteral("trips")] = QStringLiteral("%1").arg(unit.Trips, 4, 16, QLatin1Char('0')).toUpper();
    json[QStringLiteral("time")] = IsoTime(time);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

QByteArray DeviceStatePayload(const TDeviceState& device, const QDateTime& time)
{
    QJsonObject json;
    // A missing value is written as JSON null, so "value" is always present.
    json[QStringLiteral("value")] = device.Value ? QJsonValue(*device.Value) : QJsonValue(QJsonValue::Null);
    json[QStringLiteral("text")] = device.Text;
    json[QStringLiteral("units")] = device.Units;
    json[QStringLiteral("time")] = IsoTime(time);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace Quorvel1
