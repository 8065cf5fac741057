// The MQTT client against a real mosquitto: retained state reaching a
// subscriber, logins and TLS that work and those that do not (one clear
// failure, no crash), and a broker that goes away and comes back.
#include "BrokerEnvironment.h"

#include "publish/MqttClient.h"
#include "support/MqttProbe.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Quorvel1;
using QuorvelTest::MqttProbe;

namespace {

// The upper limit in milliseconds for each wait on the client or a probe.
constexpr int ClientWaitMs = 10000;

// Each test gets the shared broker and at most one client. failures collects the text of every
// Failed signal that client sends.
class MqttClientTest : public ::testing::Test {
protected:
    // Each connection gets a client id of its own from the counter, because a broker drops an
    // older session that shares a client id. The last will set here, offline on t/status, is what
    // the will test waits for.
    static TMqttConnection Connection(const QString& url)
    {
        TMqttConnection connection;
        connection.Url = *ParseBrokerUrl(url);
        connection.ClientId = QStringLiteral("client-test-%1").arg(++clients);
        connection.WillTopic = "t/status";
        connection.WillPayload = "offline";
        return connection;
    }

    // Starts a client and records its failures.
    TMqttClient& Start(TMqttConnection connection)
    {
        // Failed is connected before Start, so a failure reported from Start itself is recorded
        // too.
        client = std::make_unique<TMqttClient>(std::move(connection));
        QObject::connect(client.get(), &TMqttClient::Failed, [this](const QString& why) { failures << why; });
        client->Start();
        return *client;
    }

    static QString Password(const QString& file)
    {
        // Only the first line counts, trimmed. A file that cannot be opened fails the test and
        // gives an empty password.
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readLine()).trimmed();
    }

    QuorvelTest::MosquittoBroker& broker = PublishTest::Broker();
    std::unique_ptr<TMqttClient> client;
    QStringList failures;
    // Static, so the numbers keep rising across all the tests of the program.
    static inline int clients = 0;
};

TEST_F(MqttClientTest, RetainedStateReachesASubscriberThatComesLater)
{
    TMqttClient& mqtt = Start(Connection(broker.PlainUrl()));
    // These calls come before the connection is up, so the client must keep them until it
    // connects.
    mqtt.Retain("t/a", "first");
    mqtt.Retain("t/a", "second");
    mqtt.Retain("t/b", "bee");
    ASSERT_TRUE(mqtt.WaitConnected(ClientWaitMs));
    // Flush comes before the probe subscribes, so whatever the probe gets can only be the broker's
    // retained copy.
    ASSERT_TRUE(mqtt.Flush(ClientWaitMs));
    MqttProbe probe(broker.PlainPort(), {"t/#"});
    ASSERT_TRUE(probe.WaitFor("t/b", [](const QByteArray& p) { return p == "bee"; }, ClientWaitMs));
    ASSERT_TRUE(probe.WaitFor("t/a", [](const QByteArray& p) { return p == "second"; }, ClientWaitMs));
    // Only the latest of a topic given twice before the connection went out.
    EXPECT_EQ(probe.Count("t/a"), 1);
    // A good connection sends no Failed at all.
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
}

TEST_F(MqttClientTest, AClientThatGoesAwayWithoutStopLeavesItsLastWill)
{
    // The probe subscribes before the client starts, so it sees online first and then the will.
    MqttProbe probe(broker.PlainPort(), {"t/status"});
    TMqttClient& mqtt = Start(Connection(broker.PlainUrl()));
    mqtt.Retain("t/status", "online");
    ASSERT_TRUE(probe.WaitFor("t/status", [](const QByteArray& p) { return p == "online"; }, ClientWaitMs));
    // Destroying the client without Stop makes the broker publish the will, offline, on t/status.
    client.reset();
    EXPECT_TRUE(probe.WaitFor("t/status", [](const QByteArray& p) { return p == "offline"; }, ClientWaitMs));
}

TEST_F(MqttClientTest, TheRightPasswordLogsIn)
{
    TMqttConnection connection = Connection(broker.LoginUrl());
    connection.User = QuorvelTest::MosquittoBroker::User;
    // The login listener needs both the user name and the password from the broker's password
    // file.
    connection.Password = Password(broker.PasswordFile());
    EXPECT_TRUE(Start(connection).WaitConnected(ClientWaitMs)) << failures.join('\n').toStdString();
}

TEST_F(MqttClientTest, TlsWithTheBrokersCaConnectsAndChecksTheHostName)
{
    TMqttConnection connection = Connection(broker.TlsUrl());
    // With the broker's CA the certificate checks out. Name and scheme come from the broker's TLS
    // URL.
    connection.CAFile = broker.CaFile();
    TMqttClient& mqtt = Start(connection);
    ASSERT_TRUE(mqtt.WaitConnected(ClientWaitMs)) << failures.join('\n').toStdString();
    mqtt.Retain("t/tls", "secure");
    EXPECT_TRUE(mqtt.Flush(ClientWaitMs));
}

struct RefusalCase {
    const char* Name;
    // How the connection goes wrong.
    void (*Spoil)(TMqttConnection&, const QuorvelTest::MosquittoBroker&);
    // Case-insensitive text that the one failure message must contain.
    const char* Reason; // in the failure's text
};

class MqttRefusalTest : public MqttClientTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(MqttRefusalTest, FailsWithOneClearMessageAndKeepsTrying)
{
    // Every case starts from a plain connection that would work. Spoil then changes the URL or the
    // credentials.
    TMqttConnection connection = Connection(broker.PlainUrl());
    GetParam().Spoil(connection, broker);
    TMqttClient& mqtt = Start(connection);
    EXPECT_FALSE(mqtt.WaitConnected(ClientWaitMs));
    // Exactly one failure over the whole wait: repeated attempts to connect must not repeat the
    // message.
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures.front().contains(QString::fromLatin1(GetParam().Reason), Qt::CaseInsensitive))
        << failures.front().toStdString();
    // The message names the URL it tried but never the broker's password.
    EXPECT_TRUE(failures.front().contains(connection.Url.Text())) << failures.front().toStdString();
    EXPECT_FALSE(failures.front().contains(QuorvelTest::MosquittoBroker::Password));
    EXPECT_FALSE(mqtt.IsConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MqttRefusalTest,
    ::testing::Values(
        RefusalCase{"WrongPassword",
                    [](TMqttConnection& c, const QuorvelTest::MosquittoBroker& b) {
                        // The login listener with the right user but a wrong password.
                        c.Url = *ParseBrokerUrl(b.LoginUrl());
                        c.User = QuorvelTest::MosquittoBroker::User;
                        c.Password = "not-the-password";
                    },
                    "not authori"},
        RefusalCase{"NoLogin",
                    [](TMqttConnection& c, const QuorvelTest::MosquittoBroker& b) {
                        // The login listener with no user or password at all.
                        c.Url = *ParseBrokerUrl(b.LoginUrl());
                    },
                    "not authori"},
        RefusalCase{"UntrustedCertificate",
                    [](TMqttConnection& c, const QuorvelTest::MosquittoBroker& b) {
                        c.Url = *ParseBrokerUrl(b.TlsUrl());
                        // TLS against a CA file other than the broker's, so the broker's
                        // certificate cannot be verified.
                        c.CAFile = b.UntrustedCaFile();
                    },
                    "certificate verify failed"},
        RefusalCase{"NobodyListening",
                    [](TMqttConnection& c, const QuorvelTest::MosquittoBroker&) {
                        // A free loopback port that nothing listens on, so the connection is
                        // refused.
                        c.Url = *ParseBrokerUrl(
                            QStringLiteral("mqtt://127.0.0.1:%1").arg(QuorvelTest::FreeLoopbackPort()));
                    },
                    "refused"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Stopped, the broker forgets everything (no persistence); while it is
// away the client keeps one payload per topic, and when it is back every
// topic comes back with its latest payload.
TEST_F(MqttClientTest, ABrokerRestartedGetsTheLatestStateBackAndNothingPilesUp)
{
    // Nothing else runs on this broker during the test, so t/r1 must be on it before the stop for
    // the test to show it coming back.
    TMqttClient& mqtt = Start(Connection(broker.PlainUrl()));
    mqtt.Retain("t/r1", "before");
    ASSERT_TRUE(mqtt.WaitConnected(ClientWaitMs));
    ASSERT_TRUE(mqtt.Flush(ClientWaitMs));
    int disconnects = 0;
    // Connected only after the client is up, so only the loss caused by Stop is counted.
    QObject::connect(&mqtt, &TMqttClient::Disconnected, [&] { ++disconnects; });

    broker.Stop();
    // The Retain calls below must happen while the client knows it is disconnected.
    ASSERT_TRUE(MqttProbe::WaitUntil([&] { return !mqtt.IsConnected(); }, ClientWaitMs));
    // 2000 Retain calls on two topics while the broker is away.
    for (int i = 0; i < 1000; ++i) {
        mqtt.Retain("t/r1", QByteArray::number(i));
        mqtt.Retain("t/r2", QByteArray::number(-i));
    }
    // One payload per topic is waiting, not one per call.
    EXPECT_EQ(mqtt.Waiting(), 2);
    // One Disconnected for the one loss, even though attempts to reconnect fail while the broker
    // is away.
    EXPECT_EQ(disconnects, 1);

    broker.Start();
    // The restarted broker holds nothing retained, so the probe can only get these payloads from
    // the client's resend.
    MqttProbe probe(broker.PlainPort(), {"t/#"});
    // Back after the back-off's delay.
    ASSERT_TRUE(MqttProbe::WaitUntil([&] { return mqtt.IsConnected(); }, 15000)) << failures.join('\n').toStdString();
    ASSERT_TRUE(probe.WaitFor("t/r1", [](const QByteArray& p) { return p == "999"; }, ClientWaitMs));
    ASSERT_TRUE(probe.WaitFor("t/r2", [](const QByteArray& p) { return p == "-999"; }, ClientWaitMs));
    EXPECT_TRUE(mqtt.Flush(ClientWaitMs));
    EXPECT_LE(probe.Count("t/r1"), 2); // the latest, perhaps also a resend of the one in flight
}

TEST_F(MqttClientTest, SubscriptionsAreRenewedAndDeliverMessages)
{
    TMqttClient& mqtt = Start(Connection(broker.PlainUrl()));
    QStringList got;
    // The third argument of MessageArrived is not needed here.
    QObject::connect(&mqtt, &TMqttClient::MessageArrived,
                     [&](const QString& topic, const QByteArray& payload, bool) { got << topic + "=" + payload; });
    // The subscription is asked for before the connection is up, so the client must send it once
    // it connects.
    mqtt.Subscribe("cmd/#", 0);
    ASSERT_TRUE(mqtt.WaitConnected(ClientWaitMs));
    // The probe only publishes. Its subscription to an unused topic gives it nothing to record.
    MqttProbe probe(broker.PlainPort(), {"unused"});
    // The subscription may still be on its way: publish until it is served.
    ASSERT_TRUE(MqttProbe::WaitUntil([&] {
        probe.Publish("cmd/x", "1");
        return !got.isEmpty();
    }, ClientWaitMs));
    // The first message delivered is the first publish that the subscription served.
    EXPECT_EQ(got.front(), "cmd/x=1");
}

} // namespace
