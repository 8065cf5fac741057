// The JSON of the state topics against golden texts, and the arithmetic of
// a reading's value.
#include "publish/PublishPayloads.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTimeZone>

using namespace Quorvel1;

namespace {

// A fixed UTC stamp, so the time in every golden text is the same.
const QDateTime Stamp(QDate(2026, 12, 13), QTime(13, 20, 22), Qt::UTC);

// Comparing parsed documents rather than bytes makes key order and whitespace irrelevant. A parse
// error is reported with the text.
QJsonDocument Json(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document;
}

struct UnitCase {
    TUnitState Unit;
    const char* Golden;
};

class UnitStatePayloadTest : public ::testing::TestWithParam<UnitCase> {};

TEST_P(UnitStatePayloadTest, MatchesTheGoldenJson)
{
    const QByteArray payload = UnitStatePayload(GetParam().Unit, Stamp);
    EXPECT_EQ(Json(payload), Json(GetParam().Golden)) << payload.toStdString();
}

// Trips are written as four uppercase hex digits: 0x00A0 gives "00A0", 0 gives "0000" and 0xFFFF
// gives "FFFF". A quote in the program name is escaped in the JSON.
INSTANTIATE_TEST_SUITE_P(
    Units, UnitStatePayloadTest,
    ::testing::Values(
        UnitCase{{3, "012-005", "FREEZER3", {"SENSOR FAILURE", "HIGH TEMPERATURE"}, 0x00A0},
                 R"({"application":"012-005","program":"FREEZER3","alarms":["SENSOR FAILURE","HIGH TEMPERATURE"],
                     "trips":"00A0","time":"2026-12-13T13:20:22Z"})"},
        UnitCase{{30, "002-001", "", {}, 0},
                 R"({"application":"002-001","program":"","alarms":[],"trips":"0000","time":"2026-12-13T13:20:22Z"})"},
        UnitCase{{1, "255-255", "Q\"uote", {"NETWORK FAILURE"}, 0xFFFF},
                 R"({"application":"255-255","program":"Q\"uote","alarms":["NETWORK FAILURE"],"trips":"FFFF",
                     "time":"2026-12-13T13:20:22Z"})"}));

struct DeviceCase {
    TDeviceState Device;
    const char* Golden;
};

class DeviceStatePayloadTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceStatePayloadTest, MatchesTheGoldenJson)
{
    const QByteArray payload = DeviceStatePayload(GetParam().Device, Stamp);
    EXPECT_EQ(Json(payload), Json(GetParam().Golden)) << payload.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceStatePayloadTest,
    ::testing::Values(
        DeviceCase{{"freezer_1", "Freezer 1", 12, 4.5, "4.5C", "C"},
                   R"({"value":4.5,"text":"4.5C","units":"C","time":"2026-12-13T13:20:22Z"})"},
        DeviceCase{{"door", "Door", 12, std::nullopt, "-----", ""},
                   R"({"value":null,"text":"-----","units":"","time":"2026-12-13T13:20:22Z"})"},
        DeviceCase{{"fan", "Fan", 2, -12.25, "-12.25%", "%"},
                   R"({"value":-12.25,"text":"-12.25%","units":"%","time":"2026-12-13T13:20:22Z"})"}));

TEST(PublishPayloadsTest, TimeIsUtcToTheSecondWhateverTheZoneGiven)
{
    // 14:00:05.999 at UTC+2 is 12:00:05Z. The milliseconds are dropped, not rounded up to 06.
    const QDateTime local(QDate(2026, 6, 1), QTime(14, 0, 5, 999), QTimeZone(3600 * 2));
    EXPECT_EQ(IsoTime(local), "2026-06-01T12:00:05Z");
}

struct ValueCase {
    int16_t Raw;
    int Exponent;
    double Value;
    // The text the value must have in the payload, the shortest form that reads back as the same
    // double.
    const char* Shortest; // as JSON writes it
};

class ReadingValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ReadingValueTest, IsTheNearestDoubleToTheDecimal)
{
    // The raw number scaled by ten to the exponent, 45 and -1 giving 4.5. It must equal the
    // literal exactly: 3 times 0.1 in doubles is 0.30000000000000004, not 0.3.
    const double value = ReadingValue(GetParam().Raw, GetParam().Exponent);
    EXPECT_EQ(value, GetParam().Value);
    // Only the value matters here. The other fields are left empty.
    const QByteArray json = DeviceStatePayload({"d", "d", 0, value, "", ""}, Stamp);
    EXPECT_TRUE(json.contains(QByteArray("\"value\":") + GetParam().Shortest)) << json.toStdString();
}

// Covers negative exponents, a zero exponent, a positive exponent (12 and 2 give 1200) and the
// most negative raw value that still has a positive counterpart.
INSTANTIATE_TEST_SUITE_P(Values, ReadingValueTest,
                         ::testing::Values(ValueCase{45, -1, 4.5, "4.5"}, ValueCase{3, -1, 0.3, "0.3"},
                                           ValueCase{-7, -2, -0.07, "-0.07"}, ValueCase{123, 0, 123, "123"},
                                           ValueCase{12, 2, 1200, "1200"}, ValueCase{-32767, -3, -32.767, "-32.767"}));

TEST(PublishPayloadsTest, UnitsTextLeavesOutABlank)
{
    EXPECT_EQ(UnitsText('C'), "C");
    // A blank and a NUL both mean no units.
    EXPECT_EQ(UnitsText(' '), "");
    EXPECT_EQ(UnitsText('\0'), "");
}

} // namespace
