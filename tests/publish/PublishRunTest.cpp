// The built program publishing without a window: a gateway run (-ALO
// --publish) that stays online until it is stopped, and launch runs that
// publish the state they found once at their end, whatever the broker does.
#include "BrokerEnvironment.h"

#include "app/QuorvelW.h"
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

// The upper limit in milliseconds for each wait on a program run or on the messages it publishes.
constexpr int RunWaitMs = 20000;

class PublishRunTest : public AppTest::AppFixture {
protected:
    // The simulator gets a line for unit 3's alarms. The tests only check that unit 3's state
    // shows a non-empty alarm list.
    PublishRunTest() : sim({}, "unit 3 alarms 0x0009\n")
    {
        // The program talks to the simulator's port. No broker is stored, so only --publish on the
        // command line gives one.
        StoreSetting("Settings/Comms/LocalPort", sim.PortPath());
        StoreSetting("Settings/Publish/Broker", "");
        // The broker outlives the tests: each has topics of its own, so no
        // retained message of another test answers its waits.
        StoreSetting("Settings/Publish/BaseTopic", base);
        // Runs after the settings above are stored, so the scan uses the simulator's port.
        PrepareSite();
    }

    // The site as a scan leaves it, with the short time-outs. Every test's
    // simulator has the same units: the first test scans, the others take
    // its files.
    void PrepareSite()
    {
        const QString ini = Path("Depot.ini");
        // After the first scan, each later test only writes back the saved site and ini files.
        if (!scannedSite.isEmpty()) {
            WriteFile(site, scannedSite);
            WriteFile(ini, scannedIni);
            return;
        }
        // The first test scans: an empty site is opened, connected with short time-outs, scanned
        // and saved. If an assertion returns early, scannedSite stays empty and the next test
        // scans again.
        WriteFile(site, AppTest::EmptySiteFile("Depot"));
        AppTest::TRecordingView view;
        TQuorvelW controller(view);
        ASSERT_TRUE(controller.OpenSite(site));
        // Set before Connect, so both the connection and the scan use them.
        controller.Site().ComTimeouts = SimProcess::ShortTimeouts;
        ASSERT_TRUE(controller.Connect(false));
        controller.ScanUnits();
        controller.Disconnect();
        ASSERT_TRUE(controller.SaveSite());
        // The ini written next to the site is kept too, so later tests get both files.
        scannedSite = ReadFile(site);
        scannedIni = ReadFile(ini);
    }
    static inline QByteArray scannedSite;
    static inline QByteArray scannedIni;

    static bool HasAlarms(const QByteArray& payload)
    {
        // Text that is not JSON gives an empty object and so counts as no alarms.
        return !QJsonDocument::fromJson(payload).object()["alarms"].toArray().isEmpty();
    }

    // The first line of the launch file, trimmed. The launch tests expect "0".
    QString LaunchResult() { return QString::fromUtf8(ReadFile(LaunchPath())).section('\n', 0, 0).trimmed(); }

    QuorvelTest::MosquittoBroker& broker = PublishTest::Broker();
    // A base topic of this test's own. The run's messages appear under base/depot/.
    QString base = PublishTest::TestBaseTopic();
    QString RunRoot = base + "/depot/";
    SimProcess sim;
    QString site = Path("Depot.ste");
};

TEST_F(PublishRunTest, AGatewayStaysOnlinePublishingUntilItIsStopped)
{
    MqttProbe probe(broker.PlainPort(), {base + "/#"});
    // A gateway run, -ALO, started in the background so it can be stopped later.
    auto gateway = StartProgram({"-ALO", "--publish", broker.PlainUrl(), site});
    ASSERT_TRUE(probe.WaitFor(RunRoot + "status", [](const QByteArray& p) { return p == "online"; }, RunWaitMs))
        << gateway->readAllStandardError().toStdString();
    EXPECT_TRUE(probe.WaitFor(RunRoot + "unit/3/state", HasAlarms, RunWaitMs));
    // Still running after it has gone online and published unit 3.
    EXPECT_EQ(gateway->state(), QProcess::Running);

    // After terminate the run must end with exit code 0, and the status topic must read offline.
    gateway->terminate();
    const AppTest::TProgramRun run = FinishProgram(*gateway);
    EXPECT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_TRUE(probe.WaitFor(RunRoot + "status", [](const QByteArray& p) { return p == "offline"; }, RunWaitMs));
}

TEST_F(PublishRunTest, ALaunchRunPublishesWhatItFoundOnceThenOffline)
{
    MqttProbe probe(broker.PlainPort(), {base + "/#"});
    // A launch run, -ALF, that runs to its end.
    const AppTest::TProgramRun run = RunProgram({"-ALF", "--publish", broker.PlainUrl(), site});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(LaunchResult(), "0");
    ASSERT_TRUE(probe.WaitFor(RunRoot + "status", [](const QByteArray& p) { return p == "offline"; }, RunWaitMs));
    ASSERT_TRUE(probe.Latest(RunRoot + "unit/3/state"));
    EXPECT_TRUE(HasAlarms(*probe.Latest(RunRoot + "unit/3/state")));
    // The state is published exactly once, at the end of the run.
    EXPECT_EQ(probe.Count(RunRoot + "unit/3/state"), 1);
}

struct BadBrokerCase {
    const char* Name;
    QString (*Url)(const QuorvelTest::MosquittoBroker&);
    const char* Reason;
};

class PublishRunBadBrokerTest : public PublishRunTest, public ::testing::WithParamInterface<BadBrokerCase> {};

TEST_P(PublishRunBadBrokerTest, TheRunStillSucceedsWithOneLineInTheErrorLog)
{
    // The broker refuses the run or is not there, yet the run itself must succeed.
    const AppTest::TProgramRun run = RunProgram({"-ALF", "--publish", GetParam().Url(broker), site});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString();
    EXPECT_EQ(LaunchResult(), "0");
    // Only error-log lines containing ": Publish" count. Exactly one is allowed however many
    // attempts were made.
    const QStringList lines = QString::fromUtf8(ReadFile(ErrorLogPath())).split('\n').filter(": Publish");
    ASSERT_EQ(lines.size(), 1) << ReadFile(ErrorLogPath()).toStdString();
    EXPECT_TRUE(lines.front().contains(QString::fromLatin1(GetParam().Reason), Qt::CaseInsensitive))
        << lines.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Brokers, PublishRunBadBrokerTest,
    ::testing::Values(BadBrokerCase{"RefusesTheLogin",
                                    [](const QuorvelTest::MosquittoBroker& b) { return b.LoginUrl(); }, "not authori"},
                      BadBrokerCase{"NotThere",
                                    [](const QuorvelTest::MosquittoBroker&) {
                                        // A free loopback port that nothing listens on.
                                        return QStringLiteral("mqtt://127.0.0.1:%1")
                                            .arg(QuorvelTest::FreeLoopbackPort());
                                    },
                                    "refused"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PublishRunTest, ABadBrokerUrlIsAMistakeOnTheCommandLine)
{
    // An URL that does not parse is refused before the run starts. It gives exit code 2 and names
    // the option on the error output.
    const AppTest::TProgramRun run = RunProgram({"-ALF", "--publish", "http://broker", site});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Errors.contains("--publish")) << run.Errors.toStdString();
}

} // namespace
