// What a site's run tells the fleet: its report read back as written, the
// error log's messages and the logger's ring in hours.
#include "fleet/SiteReport.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

// Every field survives a round trip, including a comma inside an alarm name. The only change is
// that a line break inside an error comes back as a space.
TEST(SiteReportTest, ReportReadsBackAsWritten)
{
    TSiteReport report;
    report.Succeeded = true;
    report.LogFile = "/srv/sites/4D2EA01.LOG";
    report.Entries = 96;
    report.AlarmsCollected = true;
    report.Alarms = {{3, {"SENSOR FAILURE", "HIGH, TEMPERATURE"}}, {17, {"DOOR"}}};
    report.Trips = {{12, {"00A0"}}};
    // The three values are the logger's entries, level percent and interval in seconds, as the
    // checks below read them.
    report.Logger = TLoggerFill{812, 64, 900};
    report.Errors = {"Log download failed: Log corruption", "two\nlines"};

    const std::optional<TSiteReport> back = TSiteReport::Parse(report.Serialise());
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(back->Succeeded);
    EXPECT_EQ(back->LogFile, report.LogFile);
    EXPECT_EQ(back->Entries, 96);
    EXPECT_TRUE(back->AlarmsCollected);
    EXPECT_EQ(back->Alarms, report.Alarms);
    EXPECT_EQ(back->Trips, report.Trips);
    ASSERT_TRUE(back->Logger.has_value());
    EXPECT_EQ(back->Logger->Entries, 812);
    EXPECT_EQ(back->Logger->LevelPercent, 64);
    EXPECT_EQ(back->Logger->IntervalS, 900);
    EXPECT_EQ(back->Errors, QStringList({"Log download failed: Log corruption", "two lines"}));
}

// A default report reads back as not succeeded, with no logger and no alarms.
TEST(SiteReportTest, FailedRunWithoutLoggerReadsBackWithout)
{
    TSiteReport report;
    report.Errors = {"TAPI: Couldn't connect call"};
    const std::optional<TSiteReport> back = TSiteReport::Parse(report.Serialise());
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->Succeeded);
    EXPECT_FALSE(back->Logger.has_value());
    EXPECT_TRUE(back->Alarms.empty());
    EXPECT_EQ(back->Errors, QStringList{"TAPI: Couldn't connect call"});
}

// Each parameter is a text that Parse must refuse.
class SiteReportRefusedTest : public testing::TestWithParam<const char*> {};

TEST_P(SiteReportRefusedTest, TextThatIsNoWholeReportIsRefused)
{
    EXPECT_FALSE(TSiteReport::Parse(GetParam()).has_value()) << GetParam();
}

// The refused texts are: empty; no header line; a header with no result; a non-numeric entry
// count; an alarm key whose unit is not a number; and a line without "=".
INSTANTIATE_TEST_SUITE_P(Texts, SiteReportRefusedTest,
                         testing::Values("", "result=ok\n", "quorvel-site-report=1\n",
                                         "quorvel-site-report=1\nresult=ok\nentries=many\n",
                                         "quorvel-site-report=1\nresult=ok\nalarms.x=\"A\"\n",
                                         "quorvel-site-report=1\nresult=ok\nno equals sign\n"));

// Only lines ending in ": Quorvel Error" count, with that suffix removed. The header, alarm and
// count lines are skipped.
TEST(SiteReportTest, ErrorLogMessagesAreTheQuorvelErrorLines)
{
    const QString log = "\n*** QuorvelW 2026-12-13 02:15:00 Site: /srv/a.ste\n"
                        "Couldn't open port: Quorvel Error\n"
                        "Unit 3 alarms: \"A\"\n"
                        "Log download failed: Link exception: Quorvel Error\n"
                        "Online: 12\n";
    EXPECT_EQ(ErrorLogMessages(log), QStringList({"Couldn't open port", "Log download failed: Link exception"}));
    EXPECT_TRUE(ErrorLogMessages("Online: 3\n").isEmpty());
}

struct RingCase {
    TLoggerFill fill;
    // A negative value means LoggerRingHours must return no value.
    double hours; // < 0: none
};

class LoggerRingHoursTest : public testing::TestWithParam<RingCase> {};

TEST_P(LoggerRingHoursTest, RingLengthInTimeFromItsFill)
{
    const std::optional<double> hours = LoggerRingHours(GetParam().fill);
    if (GetParam().hours < 0) {
        EXPECT_FALSE(hours.has_value());
    } else {
        ASSERT_TRUE(hours.has_value());
        EXPECT_NEAR(*hours, GetParam().hours, 1e-9);
    }
}

// 96 entries at 50 % make a ring of 192 entries × 900 s = 48 h, and a full ring of 40 entries
// gives 10 h. 10 entries at 1 % make 1000 entries × 60 s, about 16.7 h. A zero count, percent or
// interval gives no value.
INSTANTIATE_TEST_SUITE_P(Fills, LoggerRingHoursTest,
                         testing::Values(RingCase{{96, 50, 900}, 48.0},   // 192 entries of 15 min
                                         RingCase{{40, 100, 900}, 10.0},  // full: the ring is 40 entries
                                         RingCase{{10, 1, 60}, 1000 * 60 / 3600.0},
                                         RingCase{{0, 50, 900}, -1}, RingCase{{96, 0, 900}, -1},
                                         RingCase{{96, 50, 0}, -1}));
