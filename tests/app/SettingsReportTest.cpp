// The settings report: built from the units' saved images and definition
// files, and drawn headless by "quorvel settings report"; the first page of
// the PDF is rendered (poppler's pdftoppm) and its text read (pdftotext) for
// the unit's settings and values.
#include "app/SettingsCommand.h"
#include "base/ProgramFolder.h"
#include "site/ConfigBlock.h"
#include "site/SiteExt.h"
#include "site/Unit.h"
#include "support/AppFixture.h"
#include "units/SettingsReport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

using namespace Quorvel1;

namespace {

// One command line and what parsing must give: the site path, the unit number (-1 when no --unit
// is given) and the output file, or else only the error text.
struct ParseCase {
    const char* name;
    QStringList arguments;
    QString site;
    int unit;
    QString output;
    QString error;
};

class SettingsCommandParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SettingsCommandParseTest, ReadsSiteUnitAndOutputOrSaysWhatIsWrong)
{
    const ParseCase& c = GetParam();
    const TSettingsCommandLine line = ParseSettingsCommand(c.arguments);
    EXPECT_EQ(line.Error, c.error);
    // An empty error marks a successful parse, and the parsed fields are compared only then, so
    // failing cases leave their site, unit and output unchecked.
    if (c.error.isEmpty()) {
        EXPECT_EQ(line.SitePath, c.site);
        EXPECT_EQ(line.Unit, c.unit);
        EXPECT_EQ(line.Output, c.output);
    }
}

// The cases show that options may come before or after the site path, and that --unit accepts 1 to
// 30 only: 31 and "x" both fail with the same message.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsCommandParseTest,
    ::testing::Values(
        ParseCase{"AllUnits", {"settings", "report", "a.ste", "--output", "r.pdf"}, "a.ste", -1, "r.pdf", ""},
        ParseCase{"OneUnit", {"settings", "report", "--unit", "12", "a.ste", "--output", "r.pdf"}, "a.ste", 12, "r.pdf", ""},
        ParseCase{"UnitOutOfRange", {"settings", "report", "a.ste", "--unit", "31", "--output", "r.pdf"}, "", 0, "",
                  "--unit takes a unit number from 1 to 30"},
        ParseCase{"UnitNotANumber", {"settings", "report", "a.ste", "--unit", "x", "--output", "r.pdf"}, "", 0, "",
                  "--unit takes a unit number from 1 to 30"},
        ParseCase{"NoOutput", {"settings", "report", "a.ste"}, "", 0, "", "settings report needs --output FILE.pdf"},
        ParseCase{"NoSite", {"settings", "report", "--output", "r.pdf"}, "", 0, "", "settings report needs a site file"},
        ParseCase{"OtherCommand", {"settings", "restore", "a.ste"}, "", 0, "", "settings knows one command: report"},
        ParseCase{"UnknownOption", {"settings", "report", "a.ste", "--pages", "--output", "r.pdf"}, "", 0, "",
                  "unknown option --pages"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every test gets a site file with two units, plus a config block, a definition file and a saved
// settings image for unit 5; unit 7's application gets none of these, so it has no named settings.
class SettingsReportTest : public AppFixture {
protected:
    void SetUp() override
    {
        QDir().mkpath(QFileInfo(ConfigBlockPath()).path());
        // The config block names addresses 32, 34 and 35 only, so address 33 in the saved image
        // has no name and never appears in the report.
        WriteFile(ConfigBlockPath(), "012-005,REPORTFRIDGE\r\n32,SETPOINT\r\n34,DIFF\r\n35,MODE\r\n");
        QDir().mkpath(ProgramFolder() + "Adf");
        // Four settings are defined, but FANSPEED has no address in the config block, so Fan is
        // left out of the report.
        WriteFile(ProgramFolder() + "Adf/REPORTFRIDGE.adf",
                  "STWORDSET,SetPt,\"Set point\",,,SETPOINT,W,1,-400,400,-1,C\r\n"
                  "STBYTESET,Diff,Differential,,,DIFF,B,1,0,100,-1,K\r\n"
                  "STBYTEPICK,Mode,\"Defrost mode\",,,MODE,B,1,0,9,0,,0,\"5=Auto,Manual,Off\"\r\n"
                  "STBYTESET,Fan,\"Fan speed\",,,FANSPEED,B,1,0,100,0,%\r\n");
        TSiteExt site;
        site.SetDescription("Store 12");
        // Unit 7's 0x0C99 is shown as Application 012-153, each byte in decimal, in the same way
        // that unit 5's 0x0C05 matches the config block's 012-005.
        site.AddUnit(std::make_unique<TUnit>(5, 1, 1, 0, 0, QByteArray("FRIDGE"), 0x0C05));
        site.AddUnit(std::make_unique<TUnit>(7, 1, 1, 0, 0, QByteArray("OTHER"), 0x0C99));
        site.RebuildUnitTable();
        // The saved image written below is named after this processor id, 1234.ee, and its first
        // line names unit 5 and its application.
        site.SetProcessorId(5, 1234);
        ASSERT_TRUE(site.Save(Path("store.ste")));
        // Saved values: 219 at address 32 becomes 21.9C, 30 at address 34 becomes 3.0K, and 6 at
        // address 35 becomes Manual, the entry after 5=Auto in the pick list.
        WriteFile(Path("1234.ee"), "U5,012-005\r\n32,219\r\n33,0\r\n34,30\r\n35,6\r\n");
    }
    void TearDown() override
    {
        // The config block and definition file written in SetUp are removed so that a later test
        // does not read them.
        QFile::remove(ConfigBlockPath());
        QFile::remove(ProgramFolder() + "Adf/REPORTFRIDGE.adf");
    }
    static QString ConfigBlockPath() { return TConfigBlock::SettingsAddressPath(0x0C05); }

    // Runs a helper program and returns its standard output, or nothing if it runs past 30 seconds
    // or exits with a non-zero code.
    static std::optional<QByteArray> Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }
};

TEST_F(SettingsReportTest, TheReportListsEveryNamedSettingWithItsSavedValue)
{
    TSiteExt site;
    ASSERT_TRUE(site.Load(Path("store.ste")));
    // -1 asks for every unit, and the fixed time makes the "Made:" line predictable.
    const TSettingsReport report = BuildSettingsReport(site, Path("store.ste"), -1, QDateTime({2026, 12, 13}, {9, 30}));
    // Definition errors met while reading unit 5's files are collected on the site; the test
    // demands that there are none.
    const QStringList errors = site.TakeDefinitionErrors(5);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const QString lines = SettingsReportLines(report).join('\n');
    EXPECT_EQ(lines.toStdString(), (QStringList{"Unit settings", "Site: Store 12  " + Path("store.ste"), "Made: 2026-12-13 09:30",
                                  "Unit 5  Application 012-005  Program FRIDGE", "SetPt\tSet point\t21.9C",
                                  "Diff\tDifferential\t3.0K", "Mode\tDefrost mode\tManual",
                                  "Unit 7  Application 012-153  Program OTHER", "No named settings"}).join('\n').toStdString());
}

TEST_F(SettingsReportTest, TheCommandDrawsAPdfWhoseFirstPageShowsTheUnitsSettings)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftoppm.isEmpty() || pdftotext.isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed";
    const AppTest::TProgramRun run =
        RunProgram({"settings", "report", Path("store.ste"), "--unit", "5", "--output", Path("report.pdf")});
    ASSERT_TRUE(run.Finished);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors.toStdString();

    // Rendered: the first page as a grey map, with ink on it.
    ASSERT_TRUE(Run(pdftoppm, {"-f", "1", "-l", "1", "-r", "40", "-gray", Path("report.pdf"), Path("page")}));
    QDir folder(Folder());
    const QStringList pages = folder.entryList({"page*.pgm"});
    ASSERT_EQ(pages.size(), 1);
    const QByteArray page = ReadFile(folder.filePath(pages.first()));
    // Counts bytes below 128 as dark pixels, skipping the start of the file so that the PGM
    // header's text is not counted; more than 100 means something was drawn.
    const qsizetype dark = std::count_if(page.begin() + 20, page.end(), [](char c) { return uint8_t(c) < 128; });
    EXPECT_GT(dark, 100);

    // If pdftotext fails, the text becomes "none", and each check below then fails and prints it.
    QString text =
        QString::fromUtf8(Run(pdftotext, {"-f", "1", "-l", "1", "-layout", Path("report.pdf"), "-"}).value_or("none"));
    // The PDF's fonts set "ff" as one ligature glyph.
    text.replace(QChar(0xFB00), QStringLiteral("ff"));
    // "Differential" is found only because of the ligature replacement above.
    for (const char* expected : {"Unit settings", "Store 12", "Unit 5", "012-005", "FRIDGE", "SetPt", "Set point", "21.9C",
                                 "Differential", "3.0K", "Defrost mode", "Manual"})
        EXPECT_TRUE(text.contains(expected)) << expected << " in\n" << text.toStdString();
    // Only unit 5 was asked for, so unit 7's program name must not appear.
    EXPECT_FALSE(text.contains("OTHER"));
}

TEST_F(SettingsReportTest, TheCommandRefusesAUnitTheSiteDoesNotHave)
{
    const AppTest::TProgramRun run =
        RunProgram({"settings", "report", Path("store.ste"), "--unit", "9", "--output", Path("report.pdf")});
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, SettingsCommandFailed);
    EXPECT_TRUE(run.Errors.endsWith("The site has no Unit 9\n")) << run.Errors.toStdString();
    // A refused unit stops the command before any PDF is written.
    EXPECT_FALSE(QFile::exists(Path("report.pdf")));
}

} // namespace
