// Unattended runs that share a program folder take turns, and a supervisor
// may name the run's own launch file: two runs started together (two sites,
// one port) both succeed, each leaving its own launch file; a run that
// cannot get its turn in time says so and leaves the other run's files.
#include "support/AppFixture.h"
#include "support/SimProcess.h"

#include "app/QuorvelView.h"
#include "app/QuorvelW.h"
#include "app/RunLock.h"
#include "app/UnattendedRun.h"

#include <QDir>
#include <QFileInfo>

using namespace Quorvel1;
using namespace std::chrono_literals;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;
using QuorvelTest::SimProcess;

namespace {

// SiteIn gives each site a folder of its own, e.g. SiteIn("north") makes north/north.ste and
// north/north.ini, so each run's log file lands beside its own site.
class RunLockTest : public AppFixture {
protected:
    // A site in a folder of its own (its log files go there), with short
    // link time-outs.
    QString SiteIn(const QString& folder)
    {
        EXPECT_TRUE(QDir(Folder()).mkpath(folder));
        const QString site = Path(folder + "/" + folder + ".ste");
        WriteFile(site, EmptySiteFile("Store"));
        WriteFile(Path(folder + "/" + folder + ".ini"),
                  QByteArray("[Site]\nComTimeouts=") + SimProcess::ShortTimeouts + "\n");
        return site;
    }

    // Splitting on '\n' leaves an empty last element after the final newline, so a launch file of
    // three lines gives four parts.
    static QStringList Lines(const QString& path) { return QString::fromUtf8(ReadFile(path)).split('\n'); }
};

} // namespace

TEST_F(RunLockTest, TwoRunsStartedTogetherTakeTurnsAndEachWritesItsOwnLaunchFile)
{
    // Both runs use this one simulator's port as their local line, so they take turns on the same
    // line.
    SimProcess sim({}, "logger prefill 300\n");
    StoreSetting("Settings/Comms/LocalPort", sim.PortPath());
    const QString sites[2] = {SiteIn("north"), SiteIn("south")};
    const QString launches[2] = {Path("north-launch.txt"), Path("south-launch.txt")};

    // Both processes are started before either is waited for, so they really do run at the same
    // time.
    std::unique_ptr<QProcess> runs[2];
    for (int i = 0; i < 2; ++i)
        runs[i] = StartProgram({"-ALG", sites[i], "--launch-file", launches[i]});
    for (int i = 0; i < 2; ++i) {
        const AppTest::TProgramRun run = FinishProgram(*runs[i]);
        ASSERT_TRUE(run.Finished) << i;
        EXPECT_EQ(run.ExitCode, 0) << i << ": " << run.Errors.toStdString() << ReadFile(ErrorLogPath()).toStdString();
        // The supervisor reads its own launch file once its run has ended.
        const QStringList lines = Lines(launches[i]);
        ASSERT_EQ(lines.size(), 4) << lines.join('|').toStdString();
        EXPECT_EQ(lines[0], "0");
        EXPECT_EQ(lines[1], sites[i]);
        EXPECT_EQ(QFileInfo(lines[2]).absolutePath(), QFileInfo(sites[i]).absolutePath());
        EXPECT_TRUE(lines[2].endsWith(".LOG")) << lines[2].toStdString();
        EXPECT_TRUE(QFileInfo::exists(lines[2]));
    }
    // With --launch-file given, neither run writes the default launch file.
    EXPECT_FALSE(QFileInfo::exists(LaunchPath()));
    // One run after the other: the second opened its site only after the
    // first had gone offline.
    const QByteArray errors = ReadFile(ErrorLogPath());
    // Both runs write to the same error log, each starting with an "*** QuorvelW" header; the
    // second header is searched for after the first, and the first "Online: " must come before it.
    const qsizetype secondHeader = errors.indexOf("*** QuorvelW", errors.indexOf("*** QuorvelW") + 1);
    ASSERT_GT(secondHeader, 0) << errors.toStdString();
    const qsizetype firstOnline = errors.indexOf("Online: ");
    EXPECT_GT(firstOnline, 0) << errors.toStdString();
    EXPECT_LT(firstOnline, secondHeader) << errors.toStdString();
}

// Whichever lock an earlier run holds, the site's or the line's, the later
// run waits its bound, says which in one line and touches nothing.
struct HeldLockCase {
    const char* name;
    bool siteLock; // else the line's
    const char* options;
    const char* message;
};

class RunLockHeldTest : public RunLockTest, public testing::WithParamInterface<HeldLockCase> {};

TEST_P(RunLockHeldTest, RunThatDoesNotGetItsTurnInTimeSaysSoAndTouchesNothing)
{
    const HeldLockCase& c = GetParam();
    const QString site = Path("north.ste");
    WriteFile(site, EmptySiteFile("North store"));
    // The local port does not exist, so reaching the port at all would fail differently from the
    // lock message checked below.
    StoreSetting("Settings/Comms/LocalPort", Path("no-such-port"));
    TRunLock earlier(c.siteLock ? TRunLock::SitePath(ProgramFolder(), site)
                                : TRunLock::LinePath(ProgramFolder(), Path("no-such-port")));
    // The lock is taken in this process for the earlier run; Acquire(0ms) takes it without
    // waiting.
    ASSERT_TRUE(earlier.Acquire(0ms)) << earlier.Failure().toStdString();
    // The earlier run's launch file, which the refused run must leave byte for byte.
    const QByteArray earlierLaunch = "0\n/sites/first.ste\n/sites/4660A01.LOG\n";
    WriteFile(LaunchPath(), earlierLaunch);

    testing::internal::CaptureStderr();
    // The run waits at most 300 ms for its turn, then returns 1.
    const int status = RunUnattended({c.options, site}, 300ms);
    const std::string errors = testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 1);
    // rfind at position 0 checks that stderr starts with the message, and a single '\n' makes it
    // one line.
    EXPECT_EQ(errors.rfind(c.message, 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_EQ(ReadFile(LaunchPath()), earlierLaunch);
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
    EXPECT_EQ(ReadFile(site), EmptySiteFile("North store"));
}

// With "-AL" and only the site's lock held, the site message is given; a held line lock gives the
// line message.
INSTANTIATE_TEST_SUITE_P(
    Locks, RunLockHeldTest,
    testing::Values(HeldLockCase{"Site", true, "-A", "quorvel: another run of the same site has not ended"},
                    HeldLockCase{"SiteWithLine", true, "-AL", "quorvel: another run of the same site has not ended"},
                    HeldLockCase{"Line", false, "-AL", "quorvel: another run on the same line has not ended"}),
    [](const testing::TestParamInfo<HeldLockCase>& info) { return std::string(info.param.name); });

// Locks on another site, another line and the modem line are held; none is this run's, so even a 0
// ms bound lets it start.
TEST_F(RunLockTest, RunsOfOtherSitesOnOtherLinesDoNotWait)
{
    const QString site = Path("north.ste");
    WriteFile(site, EmptySiteFile("North store"));
    StoreSetting("Settings/Comms/LocalPort", Path("north-port"));
    TRunLock otherSite(TRunLock::SitePath(ProgramFolder(), Path("south.ste")));
    TRunLock otherLine(TRunLock::LinePath(ProgramFolder(), Path("south-port")));
    TRunLock modem(TRunLock::LinePath(ProgramFolder(), ModemLineName));
    ASSERT_TRUE(otherSite.Acquire(0ms));
    ASSERT_TRUE(otherLine.Acquire(0ms));
    ASSERT_TRUE(modem.Acquire(0ms));

    // Connecting fails (the port is missing), but the run got its turn at once.
    EXPECT_EQ(RunUnattended({"-AL", site}, 0ms), 1);
    // A failed connect writes 1, the site path and an empty log line.
    EXPECT_EQ(ReadFile(LaunchPath()), "1\n" + site.toUtf8() + "\n\n");
}

// SitePath and LinePath depend only on folder and name, so the same site gives the same path and a
// site and a line of one name do not clash.
TEST(RunLockNames, EachSiteAndLineHasItsOwnFileInTheFolder)
{
    const QString a = TRunLock::SitePath("/pf/", "/sites/a.ste");
    EXPECT_EQ(a, TRunLock::SitePath("/pf/", "/sites/a.ste"));
    EXPECT_NE(a, TRunLock::SitePath("/pf/", "/sites/b.ste"));
    EXPECT_NE(a, TRunLock::LinePath("/pf/", "/sites/a.ste"));
    EXPECT_NE(TRunLock::LinePath("/pf/", "/dev/ttyS0"), TRunLock::LinePath("/pf/", "/dev/ttyS1"));
    for (const QString& path : {a, TRunLock::LinePath("/pf/", "tcp://127.0.0.11:4001")}) {
        EXPECT_TRUE(path.startsWith("/pf/QW1Run-")) << path.toStdString();
        EXPECT_TRUE(path.endsWith(".lock")) << path.toStdString();
        EXPECT_FALSE(path.mid(4).contains('/')) << path.toStdString();
    }
}

struct LineNameCase {
    const char* options;
    const char* expected;
};

class LaunchLineNameTest : public testing::TestWithParam<LineNameCase> {};

TEST_P(LaunchLineNameTest, LocalWinsOverRemoteAndNoneWithoutEither)
{
    // LaunchLineName takes the options, the local port and the network address.
    EXPECT_EQ(LaunchLineName(GetParam().options, "/dev/ttyS3", "tcp://127.0.0.17:4001"), GetParam().expected);
}

// L gives the local port even with R or N, R with N gives the address, R alone gives "modem", and
// no L or R gives an empty name.
INSTANTIATE_TEST_SUITE_P(Letters, LaunchLineNameTest,
                         testing::Values(LineNameCase{"-ALG", "/dev/ttyS3"}, LineNameCase{"-ARLG", "/dev/ttyS3"},
                                         LineNameCase{"-ANLG", "/dev/ttyS3"}, LineNameCase{"-ARNG", "tcp://127.0.0.17:4001"},
                                         LineNameCase{"-ARG", "modem"}, LineNameCase{"-AG", ""},
                                         LineNameCase{"", ""}));

TEST_F(RunLockTest, TheTurnPassesWhenTheEarlierRunEnds)
{
    const QString path = TRunLock::SitePath(ProgramFolder(), Path("x.ste"));
    auto earlier = std::make_unique<TRunLock>(path);
    ASSERT_TRUE(earlier->Acquire(0ms));
    TRunLock later(path);
    // While the earlier lock is held, a 50 ms wait fails and leaves nothing held; resetting
    // earlier releases it for the later one.
    EXPECT_FALSE(later.Acquire(50ms));
    EXPECT_FALSE(later.Held());
    earlier.reset();
    EXPECT_TRUE(later.Acquire(0ms)) << later.Failure().toStdString();
}

TEST_F(RunLockTest, RelativeLaunchFileIsInTheFolderTheRunStartedIn)
{
    ASSERT_TRUE(QDir(Folder()).mkpath("sites"));
    const QString site = Path("sites/east.ste");
    WriteFile(site, EmptySiteFile("East store"));
    // The current folder is the test folder, so the relative launch file must resolve there even
    // though opening the site changes the current folder.
    QDir::setCurrent(Folder());
    THeadlessView view;
    TQuorvelW controller(view);

    // Opening the site makes its folder the current one.
    EXPECT_TRUE(controller.Start({"-A", "sites/east.ste", "--launch-file", "east-launch.txt"}));

    // No line letter, so the launch fails: "1", the site path as given, and an empty log line.
    EXPECT_EQ(ReadFile(Path("east-launch.txt")), "1\nsites/east.ste\n\n");
    EXPECT_FALSE(QFileInfo::exists(Path("sites/east-launch.txt")));
    EXPECT_FALSE(QFileInfo::exists(LaunchPath()));
    controller.Closing();
}
