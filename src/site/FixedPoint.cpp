/*
 * Converts between fixed-point integers and decimal text. FormatFixed writes the digits lowest
 * first and reverses them at the end. ParseFixed gathers digits in a 64-bit accumulator that
 * saturates at Ceiling, scales by whatever exponent remains and clamps to int. ParseFixedWhole
 * checks the shape of the text before ParseFixed reads it and treats a clamped result as no value.
 */
#include "site/FixedPoint.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Quorvel1 {

QString FormatFixed(long value, int exponent, int width)
{
    const bool negative = value < 0;
    // Magnitude in 64 bits: the absolute value of the most negative long fits.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value)
                                       : static_cast<std::uint64_t>(value);
    // Built lowest digit first, then reversed.
    QString text;
    if (exponent < 0) {
        // For (5, -2) this writes the fraction digits "5" and "0", then ".", then the whole part
        // "0", and reversing gives "0.05".
        for (int i = 0; i < -exponent; ++i) {
            text += QChar('0' + static_cast<int>(magnitude % 10));
            magnitude /= 10;
        }
        text += '.';
    } else if (exponent > 0 && value != 0) {
        // A positive exponent appends zeros, but not for zero, so (0, 2) gives "0" and not "000".
        text += QString(exponent, '0');
    }
    do {
        text += QChar('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        text += '-';
    std::reverse(text.begin(), text.end());
    if (text.size() < width)
        text = QString(width - text.size(), ' ') + text;
    return text;
}

namespace {

// Far below the int64 limit, far above the int range: accumulation and
// scaling cannot overflow, and the final clamp still sees "too big".
constexpr std::int64_t Ceiling = std::int64_t{1} << 40;

std::int64_t TimesTen(std::int64_t v)
{
    // Once v reaches a tenth of Ceiling it jumps to Ceiling and stays there.
    return v >= Ceiling / 10 ? Ceiling : v * 10;
}

} // namespace

int ParseFixed(const QString& text, int exponent, int* result)
{
    std::int64_t v = 0;
    bool negative = false;
    bool sawDigit = false;
    bool inFraction = false;
    for (const QChar c : text) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            v = std::min(TimesTen(v) + (c.unicode() - '0'), Ceiling);
            sawDigit = true;
            // Each fraction digit raises the exponent, and at 0 the rest is dropped: "12.345" at
            // -2 reads 1, 2, 3 and 4, then stops with 1234.
            if (inFraction && ++exponent >= 0)
                break;
        } else if (c == '.') {
            if (inFraction)
                break;
            inFraction = true;
        } else if (c == '-') {
            // A "-" anywhere in the text makes the value negative.
            negative = true;
        } else {
            break;
        }
    }
    for (; exponent > 0 && v != 0; --exponent)
        v /= 10;
    // "1.5" at -2 leaves v = 15 with exponent -1, so this step makes 150; a saturated v is left as
    // it is.
    for (; exponent < 0 && v != 0 && v != Ceiling; ++exponent)
        v = TimesTen(v);
    if (negative)
        v = -v;
    const int value = static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
    if (sawDigit && result)
        *result = value;
    return value;
}

std::optional<int> ParseFixedWhole(const QString& text, int exponent, const QString& units)
{
    QStringView number = QStringView(text).trimmed();
    const QString suffix = units.trimmed();
    if (!suffix.isEmpty() && number.endsWith(suffix, Qt::CaseInsensitive))
        number = number.chopped(suffix.size()).trimmed();
    qsizetype at = number.startsWith(u'-') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (; at < number.size(); ++at) {
        const QChar c = number.at(at);
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digit = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    const int value = ParseFixed(number.toString(), exponent);
    // ParseFixed saturates: the end of the int range stands for "too big".
    if (value == INT_MAX || value == INT_MIN)
        return std::nullopt;
    return value;
}

} // namespace Quorvel1
