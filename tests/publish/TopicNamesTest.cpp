// Topic words and names: what a site and a device are called in topics,
// and which topics are commands for which unit.
#include "publish/TopicNames.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Each row pairs a name with the topic word expected for it. Both are read as UTF-8 before they
// are compared.
struct WordCase {
    const char* Name;
    const char* Word;
};

class TopicWordTest : public ::testing::TestWithParam<WordCase> {};

// Traced from the rows: 'ROOM/2#A+' gives 'room_2_a_'. The level separator and both MQTT wildcards
// each become one underscore, and nothing is collapsed or trimmed. The '.' and '-' in 'a.b-c'
// become underscores too, while lower-case letters and digits stay as they are. An empty name
// gives an empty word rather than a default.
TEST_P(TopicWordTest, LowerCaseWithEveryOtherCharacterAnUnderscore)
{
    EXPECT_EQ(TopicWord(QString::fromUtf8(GetParam().Name)), QString::fromUtf8(GetParam().Word));
}

INSTANTIATE_TEST_SUITE_P(Names, TopicWordTest,
                         ::testing::Values(WordCase{"Freezer 1", "freezer_1"}, WordCase{"ROOM/2#A+", "room_2_a_"},
                                           WordCase{"abc123", "abc123"}, WordCase{"Caf\xc3\xa9", "caf_"},
                                           WordCase{"", ""}, WordCase{"a.b-c", "a_b_c"}));

// Each row pairs a site file path with the topic word expected for the site.
struct SiteCase {
    const char* File;
    const char* Word;
};

class SiteTopicWordTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SiteTopicWordTest, IsTheFileNameWithoutFolderAndExtension)
{
    EXPECT_EQ(SiteTopicWord(QString::fromUtf8(GetParam().File)), QString::fromUtf8(GetParam().Word));
}

// Only the last path part counts, and only its last extension is dropped: '/a/b.c/shop.v2.ste'
// gives 'shop_v2'. The folder's dot plays no part, and the inner dot becomes an underscore. An
// upper-case extension ('DEPOT.STE') is dropped too, a name without one stays whole, and an empty
// path gives 'untitled'.
INSTANTIATE_TEST_SUITE_P(Files, SiteTopicWordTest,
                         ::testing::Values(SiteCase{"/sites/North Store.ste", "north_store"},
                                           SiteCase{"DEPOT.STE", "depot"}, SiteCase{"plain", "plain"},
                                           SiteCase{"", "untitled"}, SiteCase{"/a/b.c/shop.v2.ste", "shop_v2"}));

// Traced: 'Room 1', 'room-1' and 'ROOM 1' all make 'room_1'; the first keeps it and the later ones
// get '_2' and '_3' in list order. The empty name and the lone space both end as 'device', the
// second as 'device_2'. 'room_1_2' would clash with the word already given to 'room-1', so it gets
// '_2' in turn. The result keeps the input's order and length.
TEST(DeviceTopicWordsTest, NamesThatMakeTheSameWordGetNumbersInOrder)
{
    const QStringList words = DeviceTopicWords({"Room 1", "room-1", "ROOM 1", "Door", "", " ", "room_1_2"});
    EXPECT_EQ(words, (QStringList{"room_1", "room_1_2", "room_1_3", "door", "device", "device_2", "room_1_2_2"}));
}

class TopicNamesTest : public ::testing::Test {
protected:
    // Each test of this fixture uses base 'plant/quorvel' and site word 'north', so every topic
    // below starts with 'plant/quorvel/north/'.
    TTopicNames topics{"plant/quorvel", "north"};
};

TEST_F(TopicNamesTest, TopicsSitUnderTheBaseAndTheSite)
{
    EXPECT_EQ(topics.Status(), "plant/quorvel/north/status");
    EXPECT_EQ(topics.UnitState(7), "plant/quorvel/north/unit/7/state");
    EXPECT_EQ(topics.Device("freezer_1"), "plant/quorvel/north/device/freezer_1");
    EXPECT_EQ(topics.ClearAlarmsSet(12), "plant/quorvel/north/unit/12/clear_alarms/set");
    EXPECT_EQ(topics.ClearAlarmsResult(12), "plant/quorvel/north/unit/12/clear_alarms");
    // The filter uses the MQTT single-level wildcard '+', so one subscription covers the set topic
    // of every unit.
    EXPECT_EQ(topics.ClearAlarmsFilter(), "plant/quorvel/north/unit/+/clear_alarms/set");
}

struct CommandCase {
    const char* Topic;
    // Unit holds the number the topic must yield.
    int Unit; // -1: not a command
};

class ClearAlarmsUnitTest : public TopicNamesTest, public ::testing::WithParamInterface<CommandCase> {};

// A unit is named only by a plain decimal number with no leading zero or sign, so '03' and '+3'
// are refused. An empty level or two levels in the unit's place also fail. So do the result topic
// without '/set' and another site's topic ('south').
TEST_P(ClearAlarmsUnitTest, OnlyThisSitesCommandTopicsWithAPlainNumberNameAUnit)
{
    const std::optional<int> unit = topics.ClearAlarmsUnit(QString::fromLatin1(GetParam().Topic));
    if (GetParam().Unit < 0)
        EXPECT_FALSE(unit.has_value()) << GetParam().Topic;
    else
        EXPECT_EQ(unit, GetParam().Unit);
}

INSTANTIATE_TEST_SUITE_P(
    Topics, ClearAlarmsUnitTest,
    ::testing::Values(CommandCase{"plant/quorvel/north/unit/3/clear_alarms/set", 3},
                      CommandCase{"plant/quorvel/north/unit/30/clear_alarms/set", 30},
                      CommandCase{"plant/quorvel/north/unit/03/clear_alarms/set", -1},
                      CommandCase{"plant/quorvel/north/unit/+3/clear_alarms/set", -1},
                      CommandCase{"plant/quorvel/north/unit/x/clear_alarms/set", -1},
                      CommandCase{"plant/quorvel/north/unit/3/clear_alarms", -1},
                      CommandCase{"plant/quorvel/south/unit/3/clear_alarms/set", -1},
                      CommandCase{"plant/quorvel/north/unit//clear_alarms/set", -1},
                      CommandCase{"plant/quorvel/north/unit/3/4/clear_alarms/set", -1}));

} // namespace
