// The fleet file: what a good file gives, and each mistake reported with
// its line and what is wrong.
#include "fleet/FleetFile.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Relative paths in the fleet file are expected to resolve against this file's folder, so
// "sites/store12.ste" becomes a path under /srv/fleet, while History stays as written and absolute
// paths are kept.
const QString FleetPath = QStringLiteral("/srv/fleet/north.ini");

// Returns an empty TFleetFile when parsing fails, after recording the failure with the parser's
// message, so the caller's checks still run.
TFleetFile Parsed(const char* text)
{
    const TFleetFileResult result = ParseFleetFile(FleetPath, text);
    EXPECT_TRUE(result.Fleet.has_value()) << result.Error.Message(FleetPath).toStdString();
    return result.Fleet.value_or(TFleetFile{});
}

} // namespace

// The text mixes a ';' comment, a CRLF line end, spaces round '=', a leading '-' in Options and a
// lower-case "[site" header with a lower-case key; all are expected to read as the plain forms:
// Jobs 8, Options "GF", and the Mail list split at commas and trimmed.
TEST(FleetFileTest, KeysOfEverySectionAreRead)
{
    const TFleetFile fleet = Parsed("; nightly round\n"
                                    "[Fleet]\r\n"
                                    "Jobs = 8\n"
                                    "Options=-GF\n"
                                    "History=hist/fleet.sqlite\n"
                                    "StaleHours=30\nPeriodHours=12\nSiteLimitS=900\n"
                                    "[Notify]\n"
                                    "Mail=ops@example.com, night@example.com\n"
                                    "From=fleet@example.com\n"
                                    "Smtp=smtp://collector@mail.example.com:587\n"
                                    "SmtpPasswordFile=secret/smtp.txt\n"
                                    "Webhook=https://hooks.example.com/quorvel\n"
                                    "[Site Store 12]\n"
                                    "File=sites/store12.ste\n"
                                    "Options=GFPC\n"
                                    "[site Store 14]\n"
                                    "file=/abs/store14.ste\n");
    EXPECT_EQ(fleet.Path, FleetPath);
    EXPECT_EQ(fleet.Jobs, 8);
    EXPECT_EQ(fleet.Options, "GF");
    EXPECT_EQ(fleet.History, "hist/fleet.sqlite");
    EXPECT_EQ(fleet.StaleHours, 30);
    EXPECT_EQ(fleet.PeriodHours, 12);
    EXPECT_EQ(fleet.SiteLimitS, 900);
    EXPECT_EQ(fleet.Notify.Mail, QStringList({"ops@example.com", "night@example.com"}));
    EXPECT_EQ(fleet.Notify.From, "fleet@example.com");
    EXPECT_EQ(fleet.Notify.Smtp, "smtp://collector@mail.example.com:587");
    EXPECT_EQ(fleet.Notify.SmtpPasswordFile, "/srv/fleet/secret/smtp.txt");
    EXPECT_EQ(fleet.Notify.Webhook, "https://hooks.example.com/quorvel");
    ASSERT_EQ(fleet.Sites.size(), 2u);
    EXPECT_EQ(fleet.Sites[0].Name, "Store 12");
    EXPECT_EQ(fleet.Sites[0].File, "/srv/fleet/sites/store12.ste");
    EXPECT_EQ(fleet.Sites[0].Options, "GFPC");
    EXPECT_EQ(fleet.Sites[0].Line, 15);
    EXPECT_EQ(fleet.Sites[1].Name, "Store 14");
    EXPECT_EQ(fleet.Sites[1].File, "/abs/store14.ste");
    // A site without Options keeps an empty string rather than taking the fleet's.
    EXPECT_EQ(fleet.Sites[1].Options, "");
    // FindSite returns a pointer into Sites, or nullptr for a name that is not present.
    EXPECT_EQ(fleet.FindSite("Store 14"), &fleet.Sites[1]);
    EXPECT_EQ(fleet.FindSite("Store 15"), nullptr);
}

// With no [Fleet] or [Notify] section every setting keeps its default and the notify settings stay
// empty.
TEST(FleetFileTest, SitesAloneTakeTheDefaults)
{
    const TFleetFile fleet = Parsed("[Site A]\nFile=a.ste\n");
    EXPECT_EQ(fleet.Jobs, TFleetFile::DefaultJobs);
    EXPECT_EQ(fleet.Options, "GFPT");
    EXPECT_EQ(fleet.StaleHours, 26);
    EXPECT_EQ(fleet.PeriodHours, 24);
    EXPECT_TRUE(fleet.History.isEmpty());
    EXPECT_TRUE(fleet.Notify.Mail.isEmpty());
    EXPECT_TRUE(fleet.Notify.Webhook.isEmpty());
}

struct FleetMistake {
    const char* name;
    const char* text;
    // 0 when the mistake belongs to the whole file rather than one line.
    int line;
    const char* what; // a part of the message
};

class FleetFileMistakeTest : public testing::TestWithParam<FleetMistake> {};

TEST_P(FleetFileMistakeTest, IsReportedWithItsLine)
{
    const FleetMistake& m = GetParam();
    const TFleetFileResult result = ParseFleetFile(FleetPath, m.text);
    ASSERT_FALSE(result.Fleet.has_value());
    EXPECT_EQ(result.Error.Line, m.line);
    EXPECT_TRUE(result.Error.Text.contains(m.what)) << result.Error.Text.toStdString();
    const QString message = result.Error.Message(FleetPath);
    // A mistake with a line is reported as "PATH:LINE: ", one of the whole file as "PATH: ".
    EXPECT_TRUE(message.startsWith(m.line ? FleetPath + ":" + QString::number(m.line) + ": " : FleetPath + ": "))
        << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, FleetFileMistakeTest,
    testing::Values(
        FleetMistake{"NoSites", "[Fleet]\nJobs=2\n", 0, "no [Site NAME]"},
        FleetMistake{"Empty", "", 0, "no [Site NAME]"},
        FleetMistake{"UnknownSection", "[Site A]\nFile=a.ste\n[Fleets]\n", 3, "unknown section [Fleets]"},
        FleetMistake{"UnknownKey", "[Fleet]\nJob=2\n[Site A]\nFile=a.ste\n", 2, "unknown key Job"},
        FleetMistake{"KeyBeforeSection", "Jobs=2\n[Site A]\nFile=a.ste\n", 1, "before any section"},
        FleetMistake{"NotAKeyLine", "[Site A]\nFile a.ste\n", 2, "expected KEY=VALUE"},
        FleetMistake{"UnclosedHeader", "[Site A\nFile=a.ste\n", 1, "closing ]"},
        FleetMistake{"JobsNotANumber", "[Fleet]\nJobs=four\n[Site A]\nFile=a.ste\n", 2, "Jobs must be a whole number"},
        FleetMistake{"JobsZero", "[Fleet]\nJobs=0\n[Site A]\nFile=a.ste\n", 2, "from 1 to 256"},
        FleetMistake{"StaleNegative", "[Fleet]\nStaleHours=-1\n[Site A]\nFile=a.ste\n", 2, "StaleHours"},
        FleetMistake{"LetterO", "[Fleet]\nOptions=GO\n[Site A]\nFile=a.ste\n", 2, "not \"O\""},
        FleetMistake{"LetterLInSite", "[Site A]\nFile=a.ste\nOptions=LG\n", 3, "not \"L\""},
        FleetMistake{"SiteWithoutFile", "[Site A]\nOptions=G\n[Site B]\nFile=b.ste\n", 1, "site \"A\" has no File"},
        FleetMistake{"LastSiteWithoutFile", "[Site A]\nFile=a.ste\n\n[Site B]\n", 4, "site \"B\" has no File"},
        FleetMistake{"SiteWithoutName", "[Site ]\nFile=a.ste\n", 1, "needs a name"},
        FleetMistake{"SiteTwice", "[Site A]\nFile=a.ste\n[site a]\nFile=b.ste\n", 3, "appears twice"},
        FleetMistake{"KeyTwice", "[Site A]\nFile=a.ste\nFILE=b.ste\n", 3, "FILE appears twice"},
        FleetMistake{"TwoSitesOneFile", "[Site A]\nFile=a.ste\n[Site B]\nFile=./a.ste\n", 3, "another site names"},
        FleetMistake{"BadMail", "[Notify]\nMail=ops\nSmtp=smtp://h\n[Site A]\nFile=a.ste\n", 2, "no mail address"},
        FleetMistake{"SmtpScheme", "[Notify]\nMail=a@b\nSmtp=http://h\n[Site A]\nFile=a.ste\n", 3, "smtp://HOST"},
        FleetMistake{"WebhookScheme", "[Notify]\nWebhook=ftp://h/x\n[Site A]\nFile=a.ste\n", 2, "http:// or https://"},
        FleetMistake{"MailWithoutSmtp", "[Notify]\nMail=a@b\n[Site A]\nFile=a.ste\n", 0, "Mail needs Smtp"},
        FleetMistake{"SmtpWithoutMail", "[Notify]\nSmtp=smtp://h\n[Site A]\nFile=a.ste\n", 0, "Smtp needs Mail"}),
    [](const testing::TestParamInfo<FleetMistake>& info) { return std::string(info.param.name); });

TEST(FleetFileTest, UnreadableFileIsAMistakeOfTheWholeFile)
{
    const TFleetFileResult result = ReadFleetFile("/nonexistent/fleet.ini");
    ASSERT_FALSE(result.Fleet.has_value());
    EXPECT_EQ(result.Error.Line, 0);
    EXPECT_TRUE(result.Error.Text.startsWith("cannot read the fleet file")) << result.Error.Text.toStdString();
}
