// The news of a site's run against what was known before: each change told
// once, each condition once until it has gone away.
#include "fleet/FleetEvents.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Every run in these cases happens at this one UTC instant, so event times and the text built from
// them compare exactly, and the histories below are dated back from it.
const QDateTime RunTime = QDateTime(QDate(2026, 12, 13), QTime(2, 30), Qt::UTC);
// The cases at 25 and 27 hours since the last success sit on either side of the 26 here; both
// numbers equal the fleet file's default StaleHours and PeriodHours.
const TFleetPolicy Policy{26, 24};

// A successful run of "Store 12" with an empty error, the optional member left empty and the given
// alarm and trip names keyed by unit; with no arguments it has no alarms at all.
TSiteRunFacts OkRun(TUnitNames alarms = {}, TUnitNames trips = {})
{
    return {"Store 12", "/srv/store12.ste", true, QString(), true, std::move(alarms), std::move(trips), std::nullopt, RunTime};
}

// A failed run with no alarms or trips; the error text is expected to reach the event's Text.
TSiteRunFacts FailedRun(const QString& error = "Couldn't open port")
{
    return {"Store 12", "/srv/store12.ste", false, error, false, {}, {}, std::nullopt, RunTime};
}

// A history in which alarms are known: its last success was one day before RunTime, within the
// 26-hour stale limit, and its first attempt thirty days before; it holds no notices.
TSiteHistory Known(TUnitNames alarms, TUnitNames trips = {})
{
    TSiteHistory history;
    history.AlarmsKnown = true;
    history.Alarms = std::move(alarms);
    history.Trips = std::move(trips);
    history.LastSuccess = RunTime.addDays(-1);
    history.FirstAttempt = RunTime.addDays(-30);
    return history;
}

// "event:unit:names" of each event, in order.
QStringList Summary(const TSiteNews& news)
{
    QStringList out;
    for (const TFleetEvent& e : news.Events)
        out.append(QStringLiteral("%1:%2:%3").arg(e.Event, e.Unit ? QString::number(*e.Unit) : "-", e.Alarms.join('|')));
    return out;
}

// One case: the history before the run, the run's facts, the summaries of the events expected in
// order, and the notices the news is expected to keep afterwards.
struct NewsCase {
    const char* name;
    TSiteHistory before;
    TSiteRunFacts run;
    QStringList events;
    std::set<QString> notices;
};

class SiteNewsTest : public testing::TestWithParam<NewsCase> {};

} // namespace

// Each case compares the whole event list, so an extra or missing event fails it, and the notices
// must match as a set.
TEST_P(SiteNewsTest, EventsAndConditionsKept)
{
    const NewsCase& c = GetParam();
    const TSiteNews news = SiteNews(c.before, c.run, Policy);
    EXPECT_EQ(Summary(news), c.events) << Summary(news).join(' ').toStdString();
    EXPECT_EQ(news.Notices, c.notices);
}

// A run against an empty history reports every alarm and trip; later runs report a unit when it
// gains an alarm or changes a trip word, naming all its current alarms, or when it clears, naming
// its last ones, but not when it merely loses some alarms. A condition (failed, stale, filling) is
// reported when it first appears and kept in Notices, so a repeat run reports nothing; a
// successful run drops failed and stale. A site never collected counts as stale from its first
// attempt, so two days later only site_stale is new.
INSTANTIATE_TEST_SUITE_P(
    Changes, SiteNewsTest,
    testing::Values(
        NewsCase{"FirstRunToldEveryAlarm", TSiteHistory{}, OkRun({{3, {"A", "B"}}}, {{12, {"00A0"}}}),
                 {"alarm_raised:3:A|B", "trip_raised:12:00A0"}, {}},
        NewsCase{"NothingChangedNothingTold", Known({{3, {"A", "B"}}}, {{12, {"00A0"}}}),
                 OkRun({{3, {"A", "B"}}}, {{12, {"00A0"}}}), {}, {}},
        NewsCase{"NewAlarmNamesAllOfTheUnits", Known({{3, {"A"}}}), OkRun({{3, {"A", "B"}}}), {"alarm_raised:3:A|B"}, {}},
        NewsCase{"FewerAlarmsTellsNothingNew", Known({{3, {"A", "B"}}}), OkRun({{3, {"A"}}}), {}, {}},
        NewsCase{"ClearedUnitTellsItsLastAlarms", Known({{3, {"A", "B"}}, {5, {"C"}}}), OkRun({{5, {"C"}}}),
                 {"alarm_cleared:3:A|B"}, {}},
        NewsCase{"ChangedTripWord", Known({}, {{12, {"00A0"}}}), OkRun({}, {{12, {"00A1"}}}), {"trip_raised:12:00A1"}, {}},
        NewsCase{"FailureToldOnce", Known({{3, {"A"}}}), FailedRun(), {"collection_failed:-:"}, {"failed"}},
        NewsCase{"FailureAgainTellsNothing",
                 [] { TSiteHistory h = Known({}); h.Notices = {"failed"}; return h; }(), FailedRun(), {}, {"failed"}},
        NewsCase{"SuccessEndsTheFailure",
                 [] { TSiteHistory h = Known({}); h.Notices = {"failed", "stale"}; return h; }(), OkRun(), {}, {}},
        NewsCase{"FailedRunKeepsTheAlarmsKnown", Known({{3, {"A"}}}), FailedRun(), {"collection_failed:-:"}, {"failed"}},
        NewsCase{"StaleAfterTheLimit",
                 [] { TSiteHistory h = Known({}); h.LastSuccess = RunTime.addSecs(-27 * 3600); return h; }(), FailedRun(),
                 {"collection_failed:-:", "site_stale:-:"}, {"failed", "stale"}},
        NewsCase{"NotStaleWithinTheLimit",
                 [] { TSiteHistory h = Known({}); h.LastSuccess = RunTime.addSecs(-25 * 3600); return h; }(), FailedRun(),
                 {"collection_failed:-:"}, {"failed"}},
        NewsCase{"NeverCollectedIsStaleFromTheFirstAttempt",
                 [] { TSiteHistory h; h.FirstAttempt = RunTime.addDays(-2); h.Notices = {"failed"}; return h; }(), FailedRun(),
                 {"site_stale:-:"}, {"failed", "stale"}},
        NewsCase{"FirstFailureOfANewSiteIsNotStale", TSiteHistory{}, FailedRun(), {"collection_failed:-:"}, {"failed"}},
        NewsCase{"LoggerFillingToldOnce",
                 TSiteHistory{}, [] { TSiteRunFacts r = OkRun(); r.Logger = TLoggerFill{40, 100, 900}; return r; }(),
                 {"logger_filling:-:"}, {"filling"}},
        NewsCase{"LoggerStillFillingTellsNothing",
                 [] { TSiteHistory h; h.Notices = {"filling"}; return h; }(),
                 [] { TSiteRunFacts r = OkRun(); r.Logger = TLoggerFill{40, 100, 900}; return r; }(), {}, {"filling"}},
        NewsCase{"LoggerWithRoomEndsTheCondition",
                 [] { TSiteHistory h; h.Notices = {"filling"}; return h; }(),
                 [] { TSiteRunFacts r = OkRun(); r.Logger = TLoggerFill{96, 10, 900}; return r; }(), {}, {}}),
    [](const testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

// The expected JSON has its keys in alphabetical order, the unit as a number and the time in ISO
// form ending in Z; reading it back with FromJson must give the same event, unit, alarms, text and
// time.
TEST(FleetEventTest, JsonCarriesTheKeysScriptsReadAndReadsBack)
{
    const TSiteNews news = SiteNews(TSiteHistory{}, OkRun({{3, {"SENSOR FAILURE", "HIGH TEMPERATURE"}}}), Policy);
    ASSERT_EQ(news.Events.size(), 1u);
    const TFleetEvent& event = news.Events[0];
    EXPECT_EQ(event.Json(),
              "{\"alarms\":[\"SENSOR FAILURE\",\"HIGH TEMPERATURE\"],\"event\":\"alarm_raised\",\"file\":\"/srv/store12.ste\","
              "\"site\":\"Store 12\",\"text\":\"Site Store 12, unit 3: new alarm SENSOR FAILURE, HIGH TEMPERATURE "
              "(active: SENSOR FAILURE, HIGH TEMPERATURE) at 2026-12-13 02:30 UTC.\",\"time\":\"2026-12-13T02:30:00Z\","
              "\"unit\":3}");
    const std::optional<TFleetEvent> back = TFleetEvent::FromJson(event.Json());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->Event, event.Event);
    EXPECT_EQ(back->Unit, 3);
    EXPECT_EQ(back->Alarms, event.Alarms);
    EXPECT_EQ(back->Text, event.Text);
    EXPECT_EQ(back->Time, RunTime);
    // The subject is built from the site name and the unit number.
    EXPECT_EQ(event.Subject(), "Quorvel: Store 12: unit 3 alarm");
}

TEST(FleetEventTest, FailureHasNoUnitAndNamesItsReason)
{
    const TSiteNews news = SiteNews(TSiteHistory{}, FailedRun("TAPI: Couldn't connect call"), Policy);
    ASSERT_EQ(news.Events.size(), 1u);
    const QByteArray json = news.Events[0].Json();
    // A failure has no unit, so the JSON holds null for it and FromJson gives back an empty
    // optional.
    EXPECT_TRUE(json.contains("\"unit\":null")) << json.toStdString();
    EXPECT_TRUE(json.contains("\"event\":\"collection_failed\"")) << json.toStdString();
    EXPECT_TRUE(news.Events[0].Text.contains("TAPI: Couldn't connect call"));
    const std::optional<TFleetEvent> back = TFleetEvent::FromJson(json);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->Unit.has_value());
}
