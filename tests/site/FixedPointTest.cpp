// Fixed-point values to text and back.
#include "site/FixedPoint.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

using namespace Quorvel1;

TEST(FormatFixed, PlacesTheDecimalPoint)
{
    // The value is scaled by ten to the exponent. Leading zeros are added as needed: 5 with
    // exponent -2 gives "0.05". The sign is kept when the integer part is zero, and zero keeps all
    // its fraction digits.
    EXPECT_EQ(FormatFixed(1234, -1), "123.4");
    EXPECT_EQ(FormatFixed(5, -2), "0.05");
    EXPECT_EQ(FormatFixed(-5, -1), "-0.5");
    EXPECT_EQ(FormatFixed(-384, -1), "-38.4");
    EXPECT_EQ(FormatFixed(0, -2), "0.00");
}

TEST(FormatFixed, PositiveExponentAppendsZerosExceptForZero)
{
    // A positive exponent appends that many zeros, except that zero stays "0".
    EXPECT_EQ(FormatFixed(12, 2), "1200");
    EXPECT_EQ(FormatFixed(0, 2), "0");
    EXPECT_EQ(FormatFixed(-3, 1), "-30");
}

TEST(FormatFixed, PadsOnTheLeftButNeverCuts)
{
    // A width of 8 pads on the left to eight characters. A width of 4, shorter than the
    // seven-character text, leaves the text whole.
    EXPECT_EQ(FormatFixed(-12345, -3, 8), " -12.345");
    EXPECT_EQ(FormatFixed(7, 0, 3), "  7");
    EXPECT_EQ(FormatFixed(-12345, -3, 4), "-12.345");
}

TEST(FormatFixed, HandlesTheWidestValues)
{
    EXPECT_EQ(FormatFixed(-32767, 0), "-32767");
    // LONG_MIN is the one long whose negation does not fit in a long.
    EXPECT_EQ(FormatFixed(LONG_MIN, 0), QString::number(LONG_MIN));
}

TEST(FormatFixed, ManyFractionDigits)
{
    EXPECT_EQ(FormatFixed(1, -12), "0.000000000001");
}

TEST(ParseFixed, ScalesToTheExponent)
{
    int result = 0;
    // Extra fraction digits are dropped, not rounded, and the result is also written through the
    // pointer.
    EXPECT_EQ(ParseFixed("1.234", -2, &result), 123);
    EXPECT_EQ(result, 123);
    EXPECT_EQ(ParseFixed("1.2", -2), 120);
    EXPECT_EQ(ParseFixed("-3", -2), -300);
    EXPECT_EQ(ParseFixed("21", -1), 210);
}

TEST(ParseFixed, StopsAtOtherCharacters)
{
    // Parsing ends at the first character that is not a digit, the first point or a minus. A
    // second point ends it too.
    EXPECT_EQ(ParseFixed("21.5 C", -1), 215);
    EXPECT_EQ(ParseFixed("21.57", -1), 215);
    EXPECT_EQ(ParseFixed("1.2.3", -2), 120);
    EXPECT_EQ(ParseFixed("12x34", 0), 12);
}

TEST(ParseFixed, MinusAnywhereMakesTheNumberNegative)
{
    // A minus anywhere among the parsed characters makes the number negative.
    EXPECT_EQ(ParseFixed("5-", 0), -5);
    EXPECT_EQ(ParseFixed("2.-5", -1), -25);
}

TEST(ParseFixed, PositiveExponentDropsLowDigits)
{
    // Exponent 2 drops two low digits: 1234 gives 12.
    EXPECT_EQ(ParseFixed("1234", 2), 12);
    EXPECT_EQ(ParseFixed("21.5", 0), 21);
}

TEST(ParseFixed, TextWithoutDigitLeavesResultUntouched)
{
    // Without any digit the call returns 0 and leaves `result` alone, so a caller's previous value
    // survives.
    int result = 77;
    EXPECT_EQ(ParseFixed("abc", -1, &result), 0);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(ParseFixed("-.", -1, &result), 0);
    EXPECT_EQ(result, 77);
    EXPECT_EQ(ParseFixed("", -1, &result), 0);
    EXPECT_EQ(result, 77);
}

TEST(ParseFixed, HugeEntriesSaturateInsteadOfWrapping)
{
    // Out-of-range input clamps: -99999999999 scaled by 100 is far below INT_MIN, so INT_MIN is
    // returned.
    EXPECT_EQ(ParseFixed("99999999999999999999", 0), INT_MAX);
    EXPECT_EQ(ParseFixed("-99999999999", -2), INT_MIN);
}

TEST(FixedPoint, FormattedTextParsesBackToTheSameValue)
{
    for (int exponent : {-3, -2, -1, 0}) {
        for (int value : {0, 1, -1, 9, 10, 215, -384, 32767, -32767}) {
            // The width-9 padding is trimmed before parsing, as the round trip needs.
            const QString text = FormatFixed(value, exponent, 9);
            EXPECT_EQ(ParseFixed(text.trimmed(), exponent), value) << text.toStdString();
        }
    }
}

// A typed setting value is taken only when the whole text is the number,
// with the setting's own units after it at most.
struct TWholeCase {
    const char* Text;
    int Exponent;
    // The units the text may end with. Empty means no units are accepted.
    const char* Units;
    // The expected value, or nullopt when the text must be rejected.
    std::optional<int> Value;
};

class ParseFixedWholeTest : public ::testing::TestWithParam<TWholeCase> {};

TEST_P(ParseFixedWholeTest, TakesOnlyAWholeNumber)
{
    const TWholeCase& c = GetParam();
    EXPECT_EQ(ParseFixedWhole(QString::fromUtf8(c.Text), c.Exponent, QString::fromLatin1(c.Units)), c.Value)
        << c.Text;
}

// Accepted: surrounding spaces, a bare leading or trailing point, extra fraction digits
// (truncated), and matching units with or without a space in any case. Rejected: signs other than
// one leading minus, stray or repeated characters, text with no digits, an inner space, wrong
// units, and magnitudes beyond int.
INSTANTIATE_TEST_SUITE_P(
    TypedValues, ParseFixedWholeTest,
    ::testing::Values(TWholeCase{"21.5", -1, "", 215}, TWholeCase{" -3 ", -2, "", -300},
                      TWholeCase{".5", -1, "", 5}, TWholeCase{"5.", 0, "", 5}, TWholeCase{"21.57", -1, "", 215},
                      TWholeCase{"21.5C", -1, "C", 215}, TWholeCase{"21.5 c", -1, "C", 215},
                      TWholeCase{"40 %", 0, "%", 40}, TWholeCase{"+5", 0, "", std::nullopt},
                      TWholeCase{"x12", 0, "", std::nullopt}, TWholeCase{"12x", 0, "", std::nullopt},
                      TWholeCase{"5-", 0, "", std::nullopt}, TWholeCase{"--5", 0, "", std::nullopt},
                      TWholeCase{"1.2.3", -2, "", std::nullopt}, TWholeCase{"21.5 F", -1, "C", std::nullopt},
                      TWholeCase{"21.5 C", -1, "", std::nullopt}, TWholeCase{"C", -1, "C", std::nullopt},
                      TWholeCase{"-", 0, "", std::nullopt}, TWholeCase{".", 0, "", std::nullopt},
                      TWholeCase{"", 0, "", std::nullopt}, TWholeCase{"1 2", 0, "", std::nullopt},
                      TWholeCase{"99999999999999", 0, "", std::nullopt},
                      TWholeCase{"-99999999999999", 0, "", std::nullopt}));
