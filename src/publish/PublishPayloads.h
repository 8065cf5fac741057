#pragma once
// The JSON of the state topics, pure functions of a snapshot's parts and the
// time they were taken:
//   unit:   {"application": "012-005", "program": "FREEZER3",
//            "alarms": ["SENSOR FAILURE"], "trips": "00A0", "time": "..."}
//   device: {"value": 4.5, "text": "4.5C", "units": "C", "time": "..."}
// The time is ISO 8601 in UTC to the second ("2026-12-13T13:20:22Z").
#include "publish/SiteSnapshot.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace Quorvel1 {

QString IsoTime(const QDateTime& time);
QByteArray UnitStatePayload(const TUnitState& unit, const QDateTime& time);
QByteArray DeviceStatePayload(const TDeviceState& device, const QDateTime& time);

// The payloads of the status topic.
inline const QByteArray OnlinePayload = QByteArrayLiteral("online");
inline const QByteArray OfflinePayload = QByteArrayLiteral("offline");

} // namespace Quorvel1
