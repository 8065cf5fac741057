#pragma once
// Home Assistant's MQTT discovery for a site: one retained config message per
// entity under "homeassistant/<component>/<node>/<object>/config", the node
// being "<base>_<site>" made a topic word ("quorvel_north").
//   - the interface unit is a device with a connectivity binary sensor on
//     the site's status topic;
//   - each unit is a device (via_device the interface unit) with a problem
//     binary sensor for its alarms, the alarm names as an attribute;
//   - each logged device is a sensor of the unit it sits on (the interface
//     unit when the site has no such unit), with its unit of measurement.
// Every entity is available only while the site's status is "online", and
// a state that stops coming expires after `expireAfterS`.
#include "publish/SiteSnapshot.h"
#include "publish/TopicNames.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace Quorvel1 {

struct TRetainedMessage {
    QString Topic;
    QByteArray Payload;
};

inline const QString DiscoveryPrefix = QStringLiteral("homeassistant");
// Home Assistant publishes "online" here when it starts: discovery is sent
// again then.
inline const QString HaStatusTopic = QStringLiteral("homeassistant/status");
inline const QByteArray HaOnlinePayload = QByteArrayLiteral("online");

// "C" is "°C", "F" "°F"; any other character stands for itself; none is "".
QString HaUnitOfMeasurement(const QString& units);

// What the discovery of a snapshot depends on: the same text, the same
// messages.
QString DiscoveryKey(const TSiteSnapshot& site);

std::vector<TRetainedMessage> DiscoveryMessages(const TTopicNames& topics, const TSiteSnapshot& site,
                                                int expireAfterS);

} // namespace Quorvel1
