// The controller publishing the simulator's site to a real mosquitto: the
// topics with the simulator's values, an alarm appearing and clearing by
// itself, commands refused unless turned on and then clearing exactly one
// unit, and a broker that is not there reported once.
#include "BrokerEnvironment.h"

#include "app/QuorvelW.h"
#include "logger/LogIF.h"
#include "logger/ReadingText.h"
#include "publish/SitePublisher.h"
#include "publish/TopicNames.h"
#include "publish/SiteSnapshot.h"
#include "site/Dev.h"
#include "site/SiteExt.h"
#include "support/AppFixture.h"
#include "support/MqttProbe.h"
#include "support/SimProcess.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Quorvel1;
using QuorvelTest::MqttProbe;
using QuorvelTest::SimProcess;

namespace {

constexpr int SiteWaitMs = 15000;

// Units 3 and 4 have alarms; unit 5's alarm comes and goes every 600 ms;
// unit 12 carries the logged sensor.
const QString Scenario = QStringLiteral("unit 3 alarms 0x0009\n"
                                        "unit 4 alarms 0x0004\n"
                                        "unit 5 alarm-every 600 0x0002\n"
                                        "unit 12 name FREEZER3\n");

QJsonObject StateJson(const QByteArray& payload)
{
    return QJsonDocument::fromJson(payload).object();
}

QStringList Alarms(const QByteArray& payload)
{
    QStringList names;
    for (const QJsonValue& name : StateJson(payload)["alarms"].toArray())
        names << name.toString();
    return names;
}

class SitePublisherTest : public AppTest::AppFixture {
protected:
    SitePublisherTest() : sim({}, Scenario)
    {
        StoreSetting("Settings/Comms/LocalPort", sim.PortPath());
        StoreSetting("Settings/Publish/Broker", broker.PlainUrl());
        StoreSetting("Settings/Publish/AcceptCommands", "0");
        // The broker outlives the tests: each has topics of its own, so no
        // retained message of another test answers its waits.
        StoreSetting("Settings/Publish/BaseTopic", base);
    }
    ~SitePublisherTest() override
    {
        if (controller)
            controller->Disconnect();
    }

    // Opens "North Store.ste", connects, scans (the first test; the others
    // open what it saved, the simulators all having the same units) and
    // names the first logged sensor "Freezer 1".
    void ConnectSite()
    {
        const QString site = Path("North Store.ste");
        const QString ini = Path("North Store.ini");
        WriteFile(site, scannedSite.isEmpty() ? AppTest::EmptySiteFile("North") : scannedSite);
        if (!scannedIni.isEmpty())
            WriteFile(ini, scannedIni);
        controller = std::make_unique<TQuorvelW>(view);
        ASSERT_TRUE(controller->OpenSite(site));
        controller->Site().ComTimeouts = SimProcess::ShortTimeouts;
        ASSERT_TRUE(controller->Connect(false));
        ASSERT_NE(controller->Publisher(), nullptr);
        if (scannedSite.isEmpty()) {
            controller->ScanUnits();
            ASSERT_TRUE(controller->SaveSite());
            scannedSite = ReadFile(site);
            scannedIni = ReadFile(ini);
        }
        // Attached, the site takes the logger's devices it did not have; the
        // first sensor is renamed, as a user would.
        controller->Site().AttachDevices(controller->Logger());
        for (const auto& device : controller->Site().Devices) {
            if (device->DevType() == DevSensor && device->LoggerIndex >= 0) {
                device->SetName("Freezer 1");
                sensor = device.get();
                break;
            }
        }
        ASSERT_NE(sensor, nullptr);
    }

    static inline QByteArray scannedSite;
    static inline QByteArray scannedIni;
    QuorvelTest::MosquittoBroker& broker = PublishTest::Broker();
    QString base = PublishTest::TestBaseTopic();
    QString SiteRoot = base + "/north_store/";
    QString node = TopicWord(base) + "_north_store";
    SimProcess sim;
    AppTest::TRecordingView view;
    std::unique_ptr<TQuorvelW> controller;
    TDev* sensor = nullptr;
};

TEST_F(SitePublisherTest, SubscriberSeesTheSimulatorsUnitsReadingsAndDiscovery)
{
    MqttProbe probe(broker.PlainPort(), {base + "/#", "homeassistant/#"});
    ConnectSite();

    ASSERT_TRUE(probe.WaitFor(SiteRoot + "status", [](const QByteArray& p) { return p == "online"; }, SiteWaitMs));
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/3/state", [](const QByteArray& p) { return !p.isEmpty(); }, SiteWaitMs));
    const QJsonObject unit3 = StateJson(*probe.Latest(SiteRoot + "unit/3/state"));
    EXPECT_EQ(unit3["application"], "012-005");
    EXPECT_EQ(unit3["program"], "UNIT3");
    EXPECT_EQ(unit3["trips"], "0000");
    EXPECT_TRUE(QDateTime::fromString(unit3["time"].toString(), Qt::ISODate).isValid());
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/3/state", [](const QByteArray& p) {
        return Alarms(p) == QStringList{"SENSOR FAILURE", "HIGH TEMPERATURE"};
    }, SiteWaitMs));
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/12/state",
                              [](const QByteArray& p) { return StateJson(p)["program"] == "FREEZER3"; }, SiteWaitMs));

    // The reading as the Log tab shows it, from the logger's own readings.
    int16_t value = 0;
    int exponent = 0;
    const auto shown = [&](const QByteArray& p) {
        const QJsonObject reading = StateJson(p);
        if (!sensor->Reading(controller->Logger().Readings(), value, exponent, 1))
            return reading["text"] == NoReadingText && reading["value"].isNull();
        return reading["text"].toString() == ReadingText(value, exponent, sensor->UnitsChar())
            && reading["value"].toDouble() == ReadingValue(value, exponent)
            && reading["units"] == UnitsText(sensor->UnitsChar());
    };
    EXPECT_TRUE(probe.WaitFor(SiteRoot + "device/freezer_1", shown, SiteWaitMs))
        << probe.Latest(SiteRoot + "device/freezer_1").value_or("none").toStdString();

    ASSERT_TRUE(probe.WaitFor("homeassistant/sensor/" + node + "/device_freezer_1/config",
                              [&](const QByteArray& p) { return StateJson(p)["state_topic"] == SiteRoot + "device/freezer_1"; },
                              SiteWaitMs));
    EXPECT_TRUE(probe.Latest("homeassistant/binary_sensor/" + node + "/unit3_alarms/config"));

    // Home Assistant starting again gets discovery again.
    const int before = probe.Count("homeassistant/binary_sensor/" + node + "/unit3_alarms/config");
    probe.Publish("homeassistant/status", "online");
    EXPECT_TRUE(MqttProbe::WaitUntil([&] {
        return probe.Count("homeassistant/binary_sensor/" + node + "/unit3_alarms/config") > before;
    }, SiteWaitMs));

    controller->Disconnect();
    EXPECT_TRUE(probe.WaitFor(SiteRoot + "status", [](const QByteArray& p) { return p == "offline"; }, SiteWaitMs));
    EXPECT_TRUE(view.Messages.empty());
}

TEST_F(SitePublisherTest, AnAlarmAppearsAndClearsOnItsUnitsTopic)
{
    MqttProbe probe(broker.PlainPort(), {base + "/#"});
    ConnectSite();
    const QString topic = SiteRoot + "unit/5/state";
    const auto raised = [](const QByteArray& p) { return Alarms(p) == QStringList{"SENSOR VARIANCE"}; };
    const auto clear = [](const QByteArray& p) { return !p.isEmpty() && Alarms(p).isEmpty(); };
    ASSERT_TRUE(probe.WaitFor(topic, raised, SiteWaitMs));
    ASSERT_TRUE(probe.WaitFor(topic, clear, SiteWaitMs));
    EXPECT_TRUE(probe.WaitFor(topic, raised, SiteWaitMs));
}

TEST_F(SitePublisherTest, CommandsAreRefusedWhileTheSettingIsOff)
{
    MqttProbe probe(broker.PlainPort(), {base + "/#", "homeassistant/#"});
    ConnectSite();
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/3/state", [](const QByteArray& p) { return !Alarms(p).isEmpty(); }, SiteWaitMs));
    const uint64_t commands = sim.GetCounts()["lan_commands"];
    const QString config = "homeassistant/binary_sensor/" + node + "/unit3_alarms/config";
    const int discoveries = probe.Count(config);

    probe.Publish(SiteRoot + "unit/3/clear_alarms/set", "1");
    // Sent after the command on the same connection: once discovery has
    // answered it, the command had its turn.
    probe.Publish("homeassistant/status", "online");
    ASSERT_TRUE(MqttProbe::WaitUntil([&] { return probe.Count(config) > discoveries; }, SiteWaitMs));
    ASSERT_TRUE(controller->Site().AlarmWord(3) != 0);
    EXPECT_EQ(sim.GetCounts()["lan_commands"], commands);
    EXPECT_EQ(probe.Count(SiteRoot + "unit/3/clear_alarms"), 0);
}

TEST_F(SitePublisherTest, ACommandClearsExactlyOneUnitsAlarmsWhenTurnedOn)
{
    StoreSetting("Settings/Publish/AcceptCommands", "1");
    MqttProbe probe(broker.PlainPort(), {base + "/#"});
    // A retained command is someone's leftover, found at subscription: not
    // a message to act on.
    probe.Publish(SiteRoot + "unit/4/clear_alarms/set", "1", true);
    ConnectSite();
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/3/state", [](const QByteArray& p) { return !Alarms(p).isEmpty(); }, SiteWaitMs));
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/4/state", [](const QByteArray& p) { return !Alarms(p).isEmpty(); }, SiteWaitMs));
    const uint64_t commands = sim.GetCounts()["lan_commands"];

    probe.Publish(SiteRoot + "unit/3/clear_alarms/set", "2");
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/3/clear_alarms", [](const QByteArray& p) { return p.startsWith("refused"); },
                              SiteWaitMs));
    probe.Publish(SiteRoot + "unit/3/clear_alarms/set", "1");
    ASSERT_TRUE(probe.WaitFor(SiteRoot + "unit/3/clear_alarms", [](const QByteArray& p) { return p == "done"; }, SiteWaitMs));
    EXPECT_TRUE(probe.WaitFor(SiteRoot + "unit/3/state", [](const QByteArray& p) { return Alarms(p).isEmpty(); }, SiteWaitMs));
    EXPECT_EQ(sim.GetCounts()["lan_commands"], commands + 1);
    EXPECT_EQ(controller->Site().AlarmWord(4), 0x0004);
    EXPECT_EQ(Alarms(*probe.Latest(SiteRoot + "unit/4/state")), QStringList{"LOW TEMPERATURE"});
    probe.Publish(SiteRoot + "unit/4/clear_alarms/set", "", true); // the leftover goes
}

TEST_F(SitePublisherTest, ABrokerThatIsNotThereIsReportedOnceAndTheSiteStaysConnected)
{
    StoreSetting("Settings/Publish/Broker", QStringLiteral("mqtt://127.0.0.1:%1").arg(QuorvelTest::FreeLoopbackPort()));
    ConnectSite();
    int failures = 0;
    QObject::connect(&controller->Publisher()->Client(), &TMqttClient::Failed, [&] { ++failures; });
    // The first failure came during the connection; this is the retry a
    // second later, which is not reported again.
    ASSERT_TRUE(MqttProbe::WaitUntil([&] { return failures >= 1 && !view.Messages.empty(); }, SiteWaitMs));
    ASSERT_EQ(view.Messages.size(), 1u);
    EXPECT_EQ(view.Messages.front().Caption, "Publish");
    EXPECT_TRUE(view.Messages.front().Text.contains("refused")) << view.Messages.front().Text.toStdString();
    EXPECT_TRUE(controller->Online);
}

} // namespace
