// Sites over IP end to end: the simulator served on a TCP port of its own,
// and Debian's ser2net in front of the simulator's pseudo-terminal with a
// raw and an RFC 2217 accepter. Each form of address connects through the
// site's "Address" key, scans, downloads and sets the clock, in the program
// and in a headless launch run with N; failed connects give their message
// and launch line 1 = 1. One simulator of each kind and one ser2net serve
// the whole program; every test has its own site folder.
#include "support/AppFixture.h"
#include "support/LoopbackServer.h"
#include "support/Ser2net.h"
#include "support/SimProcess.h"
#include "support/TempFolder.h"

#include "app/QuorvelW.h"
#include "logger/Log1.h"
#include "serial/LineOpener.h"
#include "serial/SocketLine.h"
#include "settings/Properties.h"
#include "site/SiteExt.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace Quorvel1;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;
using QuorvelTest::SimProcess;

namespace {

const QString Scenario = QStringLiteral("logger prefill 300\n"
                                        "unit 3 alarms 0x0009\n"
                                        "unit 12 app 0x0C05\n");

enum class Route { SimTcp, Ser2netRaw, Ser2netRfc2217 };

class NetworkLineTest : public AppFixture {
public:
    static void SetUpTestSuite()
    {
        linkFolder_ = std::make_unique<QuorvelTest::TempFolder>();
        const QString link = linkFolder_->file("site-port");
        ptySim_ = std::make_unique<SimProcess>(QStringList{"--link", link}, Scenario);
        tcpSim_ = std::make_unique<SimProcess>(QStringList{"--tcp", "127.0.0.1:0"}, Scenario);
        ser2net_ = std::make_unique<QuorvelTest::Ser2net>(link, 4800);
    }

    static void TearDownTestSuite()
    {
        ser2net_.reset();
        tcpSim_.reset();
        ptySim_.reset();
        linkFolder_.reset();
    }

protected:
    // Every test starts with ser2net's device free, whatever the test
    // before did.
    void SetUp() override { ASSERT_TRUE(ser2net_->WaitUntilDeviceFree()); }

    static QString AddressOf(Route path)
    {
        switch (path) {
        case Route::SimTcp:
            return tcpSim_->PortPath();
        case Route::Ser2netRaw:
            return ser2net_->RawAddress();
        case Route::Ser2netRfc2217:
            return ser2net_->Rfc2217Address();
        }
        return {};
    }

    // A site whose ini file names `address` and short link time-outs, and
    // `more` ini lines.
    QString SiteFile(const QString& address, const QByteArray& more = {})
    {
        const QString site = Path("net.ste");
        WriteFile(site, EmptySiteFile("Network site"));
        QByteArray ini = QByteArray("[Site]\nComTimeouts=") + SimProcess::ShortTimeouts + "\n";
        if (!address.isEmpty())
            ini += "Address=" + address.toUtf8() + "\n";
        WriteFile(Path("net.ini"), ini + more);
        return site;
    }

    QStringList LogFiles() const { return QDir(Folder()).entryList({"*.LOG"}, QDir::Files); }
    static QStringList LaunchLines() { return QString::fromUtf8(ReadFile(LaunchPath())).split('\n'); }
    QString ErrorLog() const { return QString::fromUtf8(ReadFile(ErrorLogPath())); }

public:
    static inline std::unique_ptr<QuorvelTest::TempFolder> linkFolder_;
    static inline std::unique_ptr<SimProcess> ptySim_;
    static inline std::unique_ptr<SimProcess> tcpSim_;
    static inline std::unique_ptr<QuorvelTest::Ser2net> ser2net_;
};

class NetworkLinePaths : public NetworkLineTest, public testing::WithParamInterface<Route> {};

TEST_P(NetworkLinePaths, ConnectNetworkSetsTheClockAndDisconnects)
{
    AppTest::TRecordingView view;
    TQuorvelW controller(view);
    ASSERT_TRUE(controller.OpenSite(SiteFile(AddressOf(GetParam()))));
    ASSERT_TRUE(controller.ConnectNetwork()) << (view.Messages.empty() ? "" : view.Messages[0].Text.toStdString());
    EXPECT_TRUE(controller.Online);
    EXPECT_TRUE(controller.NetworkLine);
    EXPECT_TRUE(controller.LoggerPresent);

    EXPECT_TRUE(controller.SetLoggerTime());

    EXPECT_TRUE(controller.Disconnect());
    EXPECT_FALSE(controller.Online);
    EXPECT_FALSE(controller.NetworkLine);
    // The disconnect's abort is over: connecting again works at once.
    EXPECT_TRUE(controller.ConnectNetwork());
    EXPECT_TRUE(controller.Disconnect());
    EXPECT_TRUE(view.Messages.empty()) << view.Messages[0].Text.toStdString();
}

TEST_P(NetworkLinePaths, HeadlessLaunchRunWithNDownloadsTheWholeLog)
{
    const QString site = SiteFile(AddressOf(GetParam()));
    const AppTest::TProgramRun run = RunProgram({"-ANGT", site});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0) << run.Errors.toStdString() << ErrorLog().toStdString();
    const QStringList lines = LaunchLines();
    ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], "0");
    ASSERT_EQ(LogFiles().size(), 1);
    QFile file(Path(LogFiles()[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TLog1 saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    EXPECT_EQ(saved.Status.Entries, 300);
    EXPECT_TRUE(saved.CheckLog());
}

INSTANTIATE_TEST_SUITE_P(Paths, NetworkLinePaths, testing::Values(Route::SimTcp, Route::Ser2netRaw, Route::Ser2netRfc2217),
                         [](const testing::TestParamInfo<Route>& info) {
                             switch (info.param) {
                             case Route::SimTcp:
                                 return "SimulatorTcp";
                             case Route::Ser2netRaw:
                                 return "Ser2netRaw";
                             case Route::Ser2netRfc2217:
                                 return "Ser2netRfc2217";
                             }
                             return "";
                         });

// A scan asks each of the 30 unit numbers across the site's LAN, the absent
// ones until they time out: the longest exchange of all, run once, through
// the RFC 2217 server.
TEST_F(NetworkLineTest, AScanThroughRfc2217FindsTheUnits)
{
    AppTest::TRecordingView view;
    TQuorvelW controller(view);
    ASSERT_TRUE(controller.OpenSite(SiteFile(AddressOf(Route::Ser2netRfc2217))));
    ASSERT_TRUE(controller.ConnectNetwork());
    controller.ScanUnits();
    EXPECT_NE(controller.Site().UnitTable[3].Unit, nullptr);
    EXPECT_NE(controller.Site().UnitTable[12].Unit, nullptr);
    EXPECT_EQ(controller.Site().UnitTable[4].Unit, nullptr);
    controller.Disconnect();
    EXPECT_TRUE(view.Messages.empty()) << view.Messages[0].Text.toStdString();
}

// L wins over N, N over R: with both N and R the run connects to the address,
// not through the modem (there is none here, which would fail the run).
TEST_F(NetworkLineTest, NWinsOverRInALaunchRun)
{
    AppTest::TRecordingView view;
    {
        TQuorvelW controller(view);
        EXPECT_TRUE(controller.RunLaunch("-ARNG", SiteFile(AddressOf(Route::SimTcp))));
        EXPECT_TRUE(controller.LaunchSucceeded()) << ErrorLog().toStdString();
    }
    EXPECT_EQ(LaunchLines().value(0), "0");
}

TEST_F(NetworkLineTest, RfcTwoTwoOneSevenSetsTheSpeedOfTheServersPort)
{
    AppTest::TRecordingView view;
    TQuorvelW controller(view);
    ASSERT_TRUE(controller.OpenSite(SiteFile(AddressOf(Route::Ser2netRfc2217))));
    controller.Site().ComSpeed = 9600; // ser2net opens the port at 4800
    ASSERT_TRUE(controller.ConnectNetwork());
    const int fd = ::open(ptySim_->PortPath().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios settings {};
    ASSERT_EQ(::tcgetattr(fd, &settings), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetospeed(&settings), speed_t(B9600));
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    controller.Disconnect();
}

struct FailedConnect {
    const char* Name;
    std::function<QString(QuorvelTest::LoopbackServer&)> Address;
    QByteArray Slack;
    QString Reason;
};

class NetworkLineFailures : public NetworkLineTest, public testing::WithParamInterface<FailedConnect> {};

TEST_P(NetworkLineFailures, ALaunchRunSaysCouldntConnectAndFails)
{
    QuorvelTest::LoopbackServer server(0);
    const QString address = GetParam().Address(server);
    AppTest::TRecordingView view;
    {
        TQuorvelW controller(view);
        EXPECT_TRUE(controller.RunLaunch("-ANG", SiteFile(address, GetParam().Slack)));
        EXPECT_FALSE(controller.LaunchSucceeded());
    }
    const QString hostPort = address.mid(address.indexOf("//") + 2);
    EXPECT_TRUE(ErrorLog().contains("Couldn't connect to " + hostPort + ": " + GetParam().Reason + ": Quorvel Error\n"))
        << ErrorLog().toStdString();
    EXPECT_EQ(LaunchLines().value(0), "1");
    EXPECT_TRUE(LogFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, NetworkLineFailures,
    testing::Values(
        FailedConnect{"Refused",
                      [](QuorvelTest::LoopbackServer&) {
                          return QStringLiteral("tcp://127.0.0.1:%1").arg(QuorvelTest::LoopbackServer::UnusedPort());
                      },
                      {}, "Connection refused"},
        FailedConnect{"Unresolved", [](QuorvelTest::LoopbackServer&) { return QStringLiteral("tcp://no-such-host.invalid:4001"); },
                      {}, "host 'no-such-host.invalid' not found (Name or service not known)"},
        // The listener's one place is taken: the handshake is never
        // answered, and the run gives up at the site's connect bound.
        FailedConnect{"TimedOut",
                      [](QuorvelTest::LoopbackServer& server) {
                          static std::unique_ptr<Pelk::TSerialLine> filler;
                          filler = Pelk::OpenNamedLine(server.Address(), 4800, {});
                          filler->Establish({});
                          return server.Address();
                      },
                      "NetSlack=500,150,300\n", "no answer within 0.3 s"},
        // The simulator has a client already: the second is turned away.
        FailedConnect{"Busy",
                      [](QuorvelTest::LoopbackServer&) {
                          static std::unique_ptr<Pelk::TSerialLine> first;
                          first = Pelk::OpenNamedLine(NetworkLineTest::tcpSim_->PortPath(), 4800, {});
                          first->Establish({});
                          return NetworkLineTest::tcpSim_->PortPath();
                      },
                      {}, "the server is busy with another client (it said \"Port already in use\")"}),
    [](const testing::TestParamInfo<FailedConnect>& info) { return info.param.Name; });

// A download through ser2net whose connection is cut mid-way (ser2net
// stopped and started again) reconnects and ends with the same log as an
// undisturbed run: the same entries, byte for byte. The simulator runs at
// wire speed here so that the download lasts long enough to be cut.
TEST_F(NetworkLineTest, ADroppedConnectionMidDownloadReconnectsAndEndsWithTheSameLog)
{
    QuorvelTest::TempFolder folder;
    const QString link = folder.file("paced-port");
    SimProcess sim({"--link", link, "--baud", "19200"}, "logger prefill 600\nlogger clock-stopped\n");
    QuorvelTest::Ser2net server(link, 19200);
    const QString site = SiteFile(server.RawAddress());
    const auto downloadedLog = [&](const QString& name) {
        const QStringList logs = LogFiles();
        EXPECT_EQ(logs.size(), 1) << logs.join(' ').toStdString();
        QFile file(Path(logs.value(0)));
        auto log = std::make_unique<TLog1>();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly) && log->LoadFromFile(file)) << name.toStdString();
        file.close();
        EXPECT_TRUE(QFile::rename(file.fileName(), Path(name)));
        return log;
    };

    const AppTest::TProgramRun clean = RunProgram({"-ANG", site});
    ASSERT_TRUE(clean.Finished);
    ASSERT_EQ(clean.ExitCode, 0) << ErrorLog().toStdString();
    const std::unique_ptr<TLog1> expected = downloadedLog("clean.bin");

    const uint64_t before = sim.GetCounts()["bytes_out"];
    ASSERT_TRUE(server.WaitUntilDeviceFree());
    std::unique_ptr<QProcess> run = StartProgram({"-ANG", site});
    // Cut once the download is well under way.
    ASSERT_TRUE(WaitUntil([&] { return sim.GetCounts()["bytes_out"] > before + 3000; }, 30000));
    server.Restart();
    const AppTest::TProgramRun cut = FinishProgram(*run);
    ASSERT_TRUE(cut.Finished);
    EXPECT_EQ(cut.ExitCode, 0) << ErrorLog().toStdString();
    EXPECT_TRUE(ErrorLog().contains("Reconnecting (1)\n")) << ErrorLog().toStdString();
    EXPECT_EQ(LaunchLines().value(0), "0");
    const std::unique_ptr<TLog1> got = downloadedLog("cut.bin");

    EXPECT_EQ(got->Status.Entries, expected->Status.Entries);
    EXPECT_EQ(got->Status.Entries, 600);
    EXPECT_TRUE(got->CheckLog());
    const auto gotImage = got->BufferImage();
    const auto expectedImage = expected->BufferImage();
    EXPECT_TRUE(std::equal(gotImage.begin(), gotImage.end(), expectedImage.begin(), expectedImage.end()));
}

// At the screen a dropped connection is offered again ("Reconnect?"), or
// with "Reconnect automatically" made again after the first wait, the status
// bar saying so. The drop: the simulator goes and comes back on its port.
class NetworkLineReconnect : public NetworkLineTest, public testing::WithParamInterface<bool> {};

TEST_P(NetworkLineReconnect, ADropAtTheScreenReconnects)
{
    const bool automatic = GetParam();
    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(QuorvelTest::LoopbackServer::UnusedPort());
    auto sim = std::make_unique<SimProcess>(QStringList{"--tcp", hostPort}, Scenario);
    AppTest::TRecordingView view;
    TQuorvelW controller(view);
    controller.Properties().ReconnectAuto = automatic;
    ASSERT_TRUE(controller.OpenSite(SiteFile(sim->PortPath())));
    ASSERT_TRUE(controller.ConnectNetwork());
    sim.reset();
    sim = std::make_unique<SimProcess>(QStringList{"--tcp", hostPort}, Scenario);
    // Whatever boxes the failing command shows are answered yes too.
    view.Answers = {MessageAnswer::Yes, MessageAnswer::Yes, MessageAnswer::Yes};

    controller.SetLoggerTime(); // finds the connection gone
    if (automatic) {
        EXPECT_TRUE(WaitUntil([&] { return view.Panels[StatusPanel::Status] == "Reconnecting (1)"; }, 5000))
            << view.Panels[StatusPanel::Status].toStdString();
    }
    ASSERT_TRUE(WaitUntil([&] { return controller.Online; }, 10000));
    EXPECT_TRUE(controller.NetworkLine);
    const bool asked = std::any_of(view.Messages.begin(), view.Messages.end(), [&](const AppTest::TAskedMessage& m) {
        return m.Caption == TQuorvelW::ReconnectCaption
               && m.Text == "Mestra link: Connection to " + hostPort
                                + " lost: the server closed the connection\n\nReconnect?";
    });
    EXPECT_EQ(asked, !automatic);
    controller.Disconnect();
}

INSTANTIATE_TEST_SUITE_P(AskedOrAutomatic, NetworkLineReconnect, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Automatically" : "WhenAsked";
                         });

TEST_F(NetworkLineTest, ASiteWithoutAnAddressSaysSo)
{
    AppTest::TRecordingView view;
    {
        TQuorvelW controller(view);
        EXPECT_TRUE(controller.RunLaunch("-ANG", SiteFile(QString())));
        EXPECT_FALSE(controller.LaunchSucceeded());
    }
    EXPECT_TRUE(ErrorLog().contains("The site has no network address: Quorvel Error\n")) << ErrorLog().toStdString();
}

} // namespace
