// Device limits as the site's ini file keeps them: "low,high".
#include "logger/LogLimits.h"

#include <gtest/gtest.h>

namespace {

using namespace Quorvel1;

// Each row gives the input text, whether ParseLimitsText accepts it, the bounds it should yield,
// and the text LimitsText writes back. Rejected rows leave the bounds empty and Written as "".
struct TLimitsCase {
    const char* Text;
    bool Ok;
    std::optional<double> Low, High;
    const char* Written; // LimitsText of the result
};

class LogLimitsCases : public testing::TestWithParam<TLimitsCase> {};

TEST_P(LogLimitsCases, ParseAndWriteBack)
{
    const TLimitsCase& c = GetParam();
    const auto limits = ParseLimitsText(QString::fromUtf8(c.Text));
    ASSERT_EQ(limits.has_value(), c.Ok) << c.Text;
    // A rejected text ends the case after the has_value check, so the bounds and the written text
    // are compared only for accepted rows.
    if (!c.Ok)
        return;
    EXPECT_EQ(limits->Low, c.Low);
    EXPECT_EQ(limits->High, c.High);
    // Writing back drops spaces and needless decimals and keeps an empty side empty: " 0.5 , 8 "
    // comes out as "0.5,8", and ",5" stays ",5".
    EXPECT_EQ(LimitsText(*limits).toStdString(), c.Written);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LogLimitsCases,
    testing::Values(TLimitsCase{"-25,-15", true, -25.0, -15.0, "-25,-15"},
                    TLimitsCase{" 0.5 , 8 ", true, 0.5, 8.0, "0.5,8"},
                    TLimitsCase{",5", true, std::nullopt, 5.0, ",5"},
                    TLimitsCase{"-18,", true, -18.0, std::nullopt, "-18,"},
                    TLimitsCase{",", true, std::nullopt, std::nullopt, ","},
                    TLimitsCase{"5,2", false, {}, {}, ""},   // low above high
                    TLimitsCase{"2,5,8", false, {}, {}, ""}, // three values
                    TLimitsCase{"1,5", true, 1.0, 5.0, "1,5"},
                    TLimitsCase{"1;5", false, {}, {}, ""},
                    TLimitsCase{"a,5", false, {}, {}, ""},
                    TLimitsCase{"2,5 C", false, {}, {}, ""},
                    TLimitsCase{"inf,5", false, {}, {}, ""}));

} // namespace
