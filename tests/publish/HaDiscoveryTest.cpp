// Home Assistant discovery: the config topics and the keys Home Assistant
// documents for MQTT binary sensors and sensors.
#include "publish/HaDiscovery.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

using namespace Quorvel1;

namespace {

// Builds one site snapshot and parses every discovery message for it into configs, keyed by topic.
// Each test then looks configs up through Config.
class HaDiscoveryTest : public ::testing::Test {
protected:
    HaDiscoveryTest()
    {
        // Each unit row holds the unit number, application, program, alarm list and trips, as the
        // payload tests' golden texts show. Unit 3 has one alarm and unit 12 has none.
        site.Units = {{3, "012-005", "FREEZER3", {"SENSOR FAILURE"}, 0}, {12, "012-005", "CHILLER", {}, 0}};
        // Each device row holds the id, name, unit, value, text and units. freezer_1 is on unit 12
        // and door has no value. The sensor rows expect fan, whose unit 9 is not in the site,
        // under the interface unit 0.
        site.Devices = {{"freezer_1", "Freezer 1", 12, 4.5, "4.5C", "C"},
                        {"fan", "Fan", 9, 50, "50%", "%"}, // on a unit the site does not have
                        {"door", "Door", 3, std::nullopt, "-----", ""}};
        // The 210 passed here is what the unit alarm and sensor configs must carry as
        // expire_after.
        for (const TRetainedMessage& message : DiscoveryMessages(topics, site, 210)) {
            QJsonParseError error;
            const QJsonDocument json = QJsonDocument::fromJson(message.Payload, &error);
            // A payload that is not JSON is reported with its topic but still stored, so its key
            // checks fail too.
            EXPECT_EQ(error.error, QJsonParseError::NoError) << message.Topic.toStdString();
            configs[message.Topic] = json.object();
        }
    }

    // A missing topic is a failure. The lookup then returns a static empty object instead of
    // dereferencing end(), so the test goes on and its key checks fail with readable values.
    const QJsonObject& Config(const char* topic)
    {
        const auto found = configs.find(QString::fromLatin1(topic));
        EXPECT_NE(found, configs.end()) << topic;
        static const QJsonObject none;
        return found == configs.end() ? none : found->second;
    }

    // With these names the state topics are under quorvel/north/ and the ids and discovery node
    // start with quorvel_north.
    TTopicNames topics{"quorvel", "north"};
    TSiteSnapshot site;
    std::map<QString, QJsonObject> configs;
};

TEST_F(HaDiscoveryTest, OneConfigForTheLinkEachUnitAndEachDevice)
{
    // One config for the link, one for each of the two units and one for each of the three
    // devices. The fan on a unit the site lacks still gets its own config.
    EXPECT_EQ(configs.size(), 1u + 2u + 3u);
    for (const auto& [topic, config] : configs) {
        EXPECT_TRUE(topic.startsWith("homeassistant/")) << topic.toStdString();
        EXPECT_TRUE(topic.endsWith("/config")) << topic.toStdString();
        // The keys every config must have, whatever its kind.
        for (const char* key : {"name", "unique_id", "state_topic", "device"})
            EXPECT_TRUE(config.contains(QLatin1String(key))) << topic.toStdString() << " " << key;
    }
}

TEST_F(HaDiscoveryTest, UnitAlarmsAreAProblemSensorOfTheUnitViaTheInterfaceUnit)
{
    const QJsonObject& alarms = Config("homeassistant/binary_sensor/quorvel_north/unit3_alarms/config");
    // The unit's state topic gives both the on/off value and the attributes, through templates
    // that read value_json.alarms.
    EXPECT_EQ(alarms["state_topic"], "quorvel/north/unit/3/state");
    EXPECT_EQ(alarms["json_attributes_topic"], "quorvel/north/unit/3/state");
    EXPECT_EQ(alarms["device_class"], "problem");
    // Availability follows the site's status topic with the online/offline payloads the client
    // publishes.
    EXPECT_EQ(alarms["availability_topic"], "quorvel/north/status");
    EXPECT_EQ(alarms["payload_available"], "online");
    EXPECT_EQ(alarms["payload_not_available"], "offline");
    EXPECT_EQ(alarms["expire_after"], 210);
    EXPECT_TRUE(alarms["value_template"].toString().contains("value_json.alarms"));
    EXPECT_TRUE(alarms["json_attributes_template"].toString().contains("value_json.alarms"));
    const QJsonObject device = alarms["device"].toObject();
    // The unit is a device of its own, reached through the interface unit 0. Its name includes the
    // program name.
    EXPECT_EQ(device["identifiers"], QJsonArray{"quorvel_north_unit3"});
    EXPECT_EQ(device["via_device"], "quorvel_north_unit0");
    EXPECT_TRUE(device["name"].toString().contains("FREEZER3"));
}

TEST_F(HaDiscoveryTest, TheInterfaceUnitIsADeviceWithTheConnection)
{
    const QJsonObject& link = Config("homeassistant/binary_sensor/quorvel_north/unit0_connection/config");
    // The connection sensor reads the status topic itself, so online/offline map straight to
    // on/off.
    EXPECT_EQ(link["state_topic"], "quorvel/north/status");
    EXPECT_EQ(link["payload_on"], "online");
    EXPECT_EQ(link["payload_off"], "offline");
    EXPECT_EQ(link["device_class"], "connectivity");
    EXPECT_EQ(link["device"].toObject()["identifiers"], QJsonArray{"quorvel_north_unit0"});
}

struct SensorCase {
    const char* Topic;
    const char* StateTopic;
    // The unit_of_measurement the config must show, after HaUnitOfMeasurement has converted the
    // device's units.
    const char* Measurement; // "" for none
    const char* DeviceId;
};

class HaSensorTest : public HaDiscoveryTest, public ::testing::WithParamInterface<SensorCase> {};

TEST_P(HaSensorTest, ASensorPerLoggedDeviceOnItsUnit)
{
    const SensorCase& c = GetParam();
    const QJsonObject& sensor = Config(c.Topic);
    EXPECT_EQ(sensor["state_topic"], QString::fromLatin1(c.StateTopic));
    EXPECT_EQ(sensor["value_template"], "{{ value_json.value }}");
    EXPECT_EQ(sensor["availability_topic"], "quorvel/north/status");
    EXPECT_EQ(sensor["expire_after"], 210);
    // toString() of an absent key is also empty, so the door row passes whether the key is empty
    // or left out.
    EXPECT_EQ(sensor["unit_of_measurement"].toString(), QString::fromUtf8(c.Measurement));
    EXPECT_EQ(sensor["device"].toObject()["identifiers"], QJsonArray{QString::fromLatin1(c.DeviceId)});
}

// freezer_1's C becomes a degree sign and C. fan falls back to unit 0, and door has no units.
INSTANTIATE_TEST_SUITE_P(Sensors, HaSensorTest,
                         ::testing::Values(SensorCase{"homeassistant/sensor/quorvel_north/device_freezer_1/config",
                                                      "quorvel/north/device/freezer_1", "\u00B0C",
                                                      "quorvel_north_unit12"},
                                           SensorCase{"homeassistant/sensor/quorvel_north/device_fan/config",
                                                      "quorvel/north/device/fan", "%", "quorvel_north_unit0"},
                                           SensorCase{"homeassistant/sensor/quorvel_north/device_door/config",
                                                      "quorvel/north/device/door", "", "quorvel_north_unit3"}));

TEST(HaUnitOfMeasurementTest, DegreesGetTheirSign)
{
    // Only C and F gain the degree sign. Other units, and empty ones, come back unchanged.
    EXPECT_EQ(HaUnitOfMeasurement("C"), QString::fromUtf8("\u00B0C"));
    EXPECT_EQ(HaUnitOfMeasurement("F"), QString::fromUtf8("\u00B0F"));
    EXPECT_EQ(HaUnitOfMeasurement("%"), "%");
    EXPECT_EQ(HaUnitOfMeasurement(""), "");
}

} // namespace
