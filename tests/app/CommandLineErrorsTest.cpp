// Mistakes on the command line and a missing display end the program with a
// message and an exit status, never inside the toolkit: an unknown option
// gives the usage and status 2, a window without a display one line and
// status 1.
#include "support/AppFixture.h"

#include "app/CommandLine.h"

#include <QFileInfo>

using namespace Quorvel1;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;

namespace {

// One parse case: the arguments and every field the parse must give; an empty error means the line
// is accepted.
struct TParseCase {
    QStringList arguments;
    QString options;
    QString site;
    QString launchFile;
    bool help;
    bool version;
    QString error;
};

} // namespace

TEST(CommandLineErrors, LongOptionsAnywhereAndEveryMistakeNamed)
{
    // "last.ste" is the site taken when none is given. A lone "-" counts as options.
    // "--launch-file=" with nothing after it counts as missing. N, G and T are known letters,
    // while x, n and p are not, so "-platform" fails on its 'p'.
    const TParseCase cases[] = {
        {{"--launch-file", "/s/l.txt", "-ALG", "n.ste"}, "-ALG", "n.ste", "/s/l.txt", false, false, ""},
        {{"-ALG", "n.ste", "--launch-file=/s/l.txt"}, "-ALG", "n.ste", "/s/l.txt", false, false, ""},
        {{"n.ste", "--help"}, "", "n.ste", "", true, false, ""},
        {{"--version"}, "", "last.ste", "", false, true, ""},
        {{"-"}, "-", "last.ste", "", false, false, ""},
        {{"-ALG", "--launch-file"}, "-ALG", "last.ste", "", false, false, "--launch-file needs a file name"},
        {{"--launch-file=", "-A"}, "-A", "last.ste", "", false, false, "--launch-file needs a file name"},
        {{"--frobnicate", "-A"}, "-A", "last.ste", "", false, false, "unknown option --frobnicate"},
        {{"-ALx", "n.ste"}, "-ALx", "n.ste", "", false, false, "unknown option letter 'x' in -ALx"},
        {{"-ANGT", "n.ste"}, "-ANGT", "n.ste", "", false, false, ""},
        {{"-An", "n.ste"}, "-An", "n.ste", "", false, false, "unknown option letter 'n' in -An"},
        {{"-platform", "offscreen"}, "-platform", "offscreen", "", false, false,
         "unknown option letter 'p' in -platform"},
    };
    // Every field is checked for every case, and the joined arguments name the case that fails.
    for (const TParseCase& c : cases) {
        const TCommandLine line = ParseCommandLine(c.arguments, "last.ste");
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.Options, c.options) << name;
        EXPECT_EQ(line.SitePath, c.site) << name;
        EXPECT_EQ(line.LaunchFile, c.launchFile) << name;
        EXPECT_EQ(line.Help, c.help) << name;
        EXPECT_EQ(line.Version, c.version) << name;
        EXPECT_EQ(line.Error, c.error) << name;
    }
}

class CommandLineErrorsTest : public AppFixture {
protected:
    // Writes an empty site file, so a test can later check that the file is left exactly as
    // written.
    QString Site()
    {
        const QString site = Path("north.ste");
        WriteFile(site, EmptySiteFile("North store"));
        return site;
    }
};

TEST_F(CommandLineErrorsTest, WindowWithoutADisplayEndsWithOneLineAndStatusOne)
{
    const QString site = Site();
    // Four launches, with no arguments, the site alone, -LG and -AO; each must stop at the missing
    // display.
    for (const QStringList& arguments : {QStringList{}, QStringList{site}, QStringList{"-LG", site},
                                         QStringList{"-AO", site}}) {
        const AppTest::TProgramRun run = RunProgram(arguments);
        const std::string name = arguments.join(' ').toStdString();
        ASSERT_TRUE(run.Finished) << name << ": " << run.Errors.toStdString();
        EXPECT_EQ(run.ExitCode, 1) << name;
        EXPECT_TRUE(run.Errors.startsWith("quorvel: no display found")) << name << ": " << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains("-A")) << name;
        // One newline in the error text means the whole message is a single line.
        EXPECT_EQ(run.Errors.count('\n'), 1) << name << ": " << run.Errors.toStdString();
        EXPECT_TRUE(run.Output.isEmpty()) << name;
    }
    // The program stopped before its launch run, so it wrote no launch file.
    EXPECT_FALSE(QFileInfo::exists(LaunchPath()));
}

TEST_F(CommandLineErrorsTest, UnknownOptionEndsWithTheUsageAndStatusTwo)
{
    const QString site = Site();
    // An unknown long option, an unknown letter, an unknown option after the site, and
    // --launch-file with no name after it.
    const QStringList cases[] = {
        {"--frobnicate"},
        {"-ALx", site},
        {"-A", site, "--bogus"},
        {"-A", site, "--launch-file"},
    };
    for (const QStringList& arguments : cases) {
        const AppTest::TProgramRun run = RunProgram(arguments);
        const std::string name = arguments.join(' ').toStdString();
        ASSERT_TRUE(run.Finished) << name;
        EXPECT_EQ(run.ExitCode, 2) << name;
        EXPECT_TRUE(run.Errors.startsWith("quorvel: ")) << name << ": " << run.Errors.toStdString();
        EXPECT_TRUE(run.Errors.contains("\nUsage: quorvel [-LETTERS]")) << name;
    }
    // Nothing ran: no launch file, no error log, the site as it was.
    EXPECT_FALSE(QFileInfo::exists(LaunchPath()));
    // No error log and an unchanged site file show that the mistakes were caught before any work
    // began.
    EXPECT_FALSE(QFileInfo::exists(ErrorLogPath()));
    EXPECT_EQ(ReadFile(site), EmptySiteFile("North store"));
}
