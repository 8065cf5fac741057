// The simulated sensors' raw counts, judged by the program's own converters:
// a temperature goes in, the program reads back the nearest it can show.
#include "SimSensorRaw.h"

#include "site/SensorTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>

using SiteSim::SimSensorRaw;
using SiteSim::SimThermistorRaw;

TEST(SimSensorRaw, TheThermistorCountIsTheNearestTheProgramCanRead)
{
    for (int tenths = -384; tenths <= 1015; ++tenths) {
        const uint16_t raw = SimThermistorRaw(tenths);
        const int read = Quorvel1::ThermistorTenths(raw);
        ASSERT_NE(read, Quorvel1::NoValueMarker) << tenths;
        const int error = std::abs(read - tenths);
        for (int other = 0; other <= 1023; ++other) {
            const int value = Quorvel1::ThermistorTenths(uint16_t(other));
            if (value != Quorvel1::NoValueMarker) {
                ASSERT_GE(std::abs(value - tenths), error) << tenths << " read " << read << ", " << value << " nearer";
            }
        }
    }
}

TEST(SimSensorRaw, ColdStoreTemperaturesReadBackToTheCurvesResolution)
{
    // Between -25 and +15 degrees the curve's steps leave gaps of at most
    // three tenths, so a reading is never more than two tenths out.
    for (int tenths = -250; tenths <= 150; ++tenths)
        EXPECT_LE(std::abs(Quorvel1::ThermistorTenths(SimThermistorRaw(tenths)) - tenths), 2) << tenths;
}

TEST(SimSensorRaw, TemperaturesBeyondTheCurveClipToItsEnds)
{
    EXPECT_EQ(Quorvel1::ThermistorTenths(SimThermistorRaw(-500)), -384);
    EXPECT_EQ(Quorvel1::ThermistorTenths(SimThermistorRaw(2000)), 1015);
}

struct LinearCase {
    uint8_t Type;
    int Tenths;
};

class LinearInput : public ::testing::TestWithParam<LinearCase> {};

TEST_P(LinearInput, ReadsBackWithinHalfACount)
{
    const auto [type, tenths] = GetParam();
    const auto raw = SimSensorRaw(type, tenths);
    ASSERT_TRUE(raw.has_value());
    const Quorvel1::TSensorType* sensor = Quorvel1::SensorType(type);
    ASSERT_NE(sensor, nullptr);
    int read = sensor->Converter(*raw);
    if (sensor->Units == 'F')
        read = (read - 320) * 5 / 9; // back to tenths of a degree C
    // A count is 4950 / 1023 = 4.8 tenths.
    EXPECT_LE(std::abs(read - tenths), 3) << int(type) << " at " << tenths;
}

INSTANTIATE_TEST_SUITE_P(Types, LinearInput,
                         ::testing::Values(LinearCase{7, 0}, LinearCase{7, 45}, LinearCase{7, 300},
                                           LinearCase{11, -400}, LinearCase{11, -200}, LinearCase{11, 37},
                                           LinearCase{11, 690}, LinearCase{13, -180}, LinearCase{13, 40},
                                           LinearCase{3, -200}, LinearCase{3, 40}));

TEST(SimSensorRaw, TypesThatMeasureNoTemperatureHaveNoCount)
{
    for (uint8_t type : {0, 1, 4, 5, 6, 8, 9, 10, 12, 14, 15, 16, 255})
        EXPECT_FALSE(SimSensorRaw(type, 40).has_value()) << int(type);
}
