/*
 * Builds Home Assistant discovery messages for one site from a snapshot and the topic names, each
 * a retained config topic with a compact JSON payload. NodeId and DeviceId give every entity and
 * device an id that holds the base topic and the site. UnitDevice points each unit at the
 * interface unit's id through via_device. DiscoveryKey sums up the snapshot fields these messages
 * are made from, so a caller can compare two keys to tell whether discovery must be sent again.
 */
#include "publish/HaDiscovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace Quorvel1 {

namespace {

// The base topic is part of the node, so that two programs publishing
// sites of the same name under different bases stay apart.
QString NodeId(const TTopicNames& topics)
{
    return TopicWord(topics.Base()) + QLatin1Char('_') + topics.SiteWord();
}

// Unit 0 is the interface unit. With base word "quorvel" and site word "north", unit 3 gives
// "quorvel_north_unit3".
QString DeviceId(const TTopicNames& topics, int unit)
{
    return NodeId(topics) + QStringLiteral("_unit") + QString::number(unit);
}

// Example: component "sensor" and object "device_T1" give
// "homeassistant/sensor/quorvel_north/device_T1/config".
QString ConfigTopic(const QString& component, const TTopicNames& topics, const QString& object)
{
    return DiscoveryPrefix + QLatin1Char('/') + component + QLatin1Char('/') + NodeId(topics) + QLatin1Char('/')
           + object + QStringLiteral("/config");
}

QJsonObject InterfaceDevice(const TTopicNames& topics)
{
    QJsonObject device;
    device[QStringLiteral("identifiers")] = QJsonArray{DeviceId(topics, 0)};
    device[QStringLiteral("name")] = topics.SiteWord() + QStringLiteral(" interface unit");
    device[QStringLiteral("model")] = QStringLiteral("Interface unit");
    return device;
}

QJsonObject UnitDevice(const TTopicNames& topics, const TUnitState& unit)
{
    QJsonObject device;
    device[QStringLiteral("identifiers")] = QJsonArray{DeviceId(topics, unit.Number)};
    // trimmed drops the trailing space left by an empty program, so "north unit 3 " becomes "north
    // unit 3".
    device[QStringLiteral("name")] = QStringLiteral("%1 unit %2 %3").arg(topics.SiteWord()).arg(unit.Number).arg(unit.Program).trimmed();
    device[QStringLiteral("model")] = QStringLiteral("Application ") + unit.Application;
    // Links the unit to the interface unit's identifier, the same one InterfaceDevice gives.
    device[QStringLiteral("via_device")] = DeviceId(topics, 0);
    return device;
}

// What every entity of the site shares: availability on the status topic.
void Availability(QJsonObject& config, const TTopicNames& topics)
{
    config[QStringLiteral("availability_topic")] = topics.Status();
    config[QStringLiteral("payload_available")] = QStringLiteral("online");
    config[QStringLiteral("payload_not_available")] = QStringLiteral("offline");
}

QByteArray Compact(const QJsonObject& json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

// Only an exact "C" or "F" is changed, so "c" is returned as it is.
QString HaUnitOfMeasurement(const QString& units)
{
    if (units == QLatin1String("C"))
        return QStringLiteral("\u00B0C");
    if (units == QLatin1String("F"))
        return QStringLiteral("\u00B0F");
    return units;
}

// Holds the identity fields of the units and devices but no values or alarms, so the key stays the
// same while only states change. Unit 1, application "012-005", program "FREEZER3" adds
// "u1|012-005|FREEZER3\n".
QString DiscoveryKey(const TSiteSnapshot& site)
{
    QString key;
    for (const TUnitState& unit : site.Units)
        key += QStringLiteral("u%1|%2|%3\n").arg(unit.Number).arg(unit.Application, unit.Program);
    for (const TDeviceState& device : site.Devices)
        key += QStringLiteral("d%1|%2|%3|%4\n").arg(device.Word, device.Name, device.Units).arg(device.Unit);
    return key;
}

std::vector<TRetainedMessage> DiscoveryMessages(const TTopicNames& topics, const TSiteSnapshot& site,
                                                int expireAfterS)
{
    std::vector<TRetainedMessage> messages;

    // The connection sensor gets no availability block and no expire_after, because it reads the
    // status topic itself and must still show "offline".
    QJsonObject link;
    link[QStringLiteral("name")] = QStringLiteral("Connection");
    link[QStringLiteral("unique_id")] = DeviceId(topics, 0) + QStringLiteral("_connection");
    link[QStringLiteral("object_id")] = DeviceId(topics, 0) + QStringLiteral("_connection");
    link[QStringLiteral("state_topic")] = topics.Status();
    link[QStringLiteral("payload_on")] = QStringLiteral("online");
    link[QStringLiteral("payload_off")] = QStringLiteral("offline");
    link[QStringLiteral("device_class")] = QStringLiteral("connectivity");
    link[QStringLiteral("device")] = InterfaceDevice(topics);
    messages.push_back({ConfigTopic(QStringLiteral("binary_sensor"), topics, QStringLiteral("unit0_connection")),
                        Compact(link)});

    for (const TUnitState& unit : site.Units) {
        const QString object = QStringLiteral("unit%1_alarms").arg(unit.Number);
        QJsonObject alarms;
        alarms[QStringLiteral("name")] = QStringLiteral("Alarms");
        alarms[QStringLiteral("unique_id")] = NodeId(topics) + QLatin1Char('_') + object;
        alarms[QStringLiteral("object_id")] = NodeId(topics) + QLatin1Char('_') + object;
        alarms[QStringLiteral("state_topic")] = topics.UnitState(unit.Number);
        // The value is "ON" while the unit's alarm list is not empty.
        alarms[QStringLiteral("value_template")] =
            QStringLiteral("{{ 'ON' if value_json.alarms | length > 0 else 'OFF' }}");
        alarms[QStringLiteral("json_attributes_topic")] = topics.UnitState(unit.Number);
        // The alarm names and the trips field of the unit's state payload become attributes of the
        // alarms sensor.
        alarms[QStringLiteral("json_attributes_template")] =
            QStringLiteral("{{ {'alarms': value_json.alarms, 'trips': value_json.trips} | tojson }}");
        alarms[QStringLiteral("device_class")] = QStringLiteral("problem");
        alarms[QStringLiteral("expire_after")] = expireAfterS;
        alarms[QStringLiteral("device")] = UnitDevice(topics, unit);
        Availability(alarms, topics);
        messages.push_back({ConfigTopic(QStringLiteral("binary_sensor"), topics, object), Compact(alarms)});
    }

    for (const TDeviceState& device : site.Devices) {
        // A device whose unit number is not in the snapshot goes under the interface unit's
        // device, not a unit's.
        const auto unit = std::find_if(site.Units.begin(), site.Units.end(),
                                       [&](const TUnitState& u) { return u.Number == device.Unit; });
        QJsonObject sensor;
        sensor[QStringLiteral("name")] = device.Name;
        sensor[QStringLiteral("unique_id")] = NodeId(topics) + QStringLiteral("_device_") + device.Word;
        sensor[QStringLiteral("object_id")] = NodeId(topics) + QStringLiteral("_") + device.Word;
        sensor[QStringLiteral("state_topic")] = topics.Device(device.Word);
        sensor[QStringLiteral("value_template")] = QStringLiteral("{{ value_json.value }}");
        const QString measure = HaUnitOfMeasurement(device.Units);
        // An empty unit of measurement is left out of the config.
        if (!measure.isEmpty())
            sensor[QStringLiteral("unit_of_measurement")] = measure;
        // Only a unit starting with the degree sign gets the temperature class, which from
        // HaUnitOfMeasurement means "C", "F" or a unit already written with the sign.
        if (measure.startsWith(QChar(0x00B0)))
            sensor[QStringLiteral("device_class")] = QStringLiteral("temperature");
        sensor[QStringLiteral("state_class")] = QStringLiteral("measurement");
        sensor[QStringLiteral("expire_after")] = expireAfterS;
        sensor[QStringLiteral("device")] =
            unit != site.Units.end() ? UnitDevice(topics, *unit) : InterfaceDevice(topics);
        Availability(sensor, topics);
        messages.push_back({ConfigTopic(QStringLiteral("sensor"), topics, QStringLiteral("device_") + device.Word),
                            Compact(sensor)});
    }
    return messages;
}

} // namespace Quorvel1
