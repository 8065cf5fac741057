#include "logger/ReadingText.h"

namespace Quorvel1 {

// Held as a single-precision number, as the list has always shown it; a
// positive exponent shows as many zero decimals as it shifts.
QString ReadingText(std::int16_t value, int exponent, char units)
{
    float shown = value;
    for (int i = 0; i < exponent; ++i)
        shown *= 10.0f;
    for (int i = 0; i > exponent; --i)
        shown /= 10.0f;
    const int decimals = exponent < 0 ? -exponent : exponent;
    return QString::number(double(shown), 'f', decimals) + QLatin1Char(units);
}

} // namespace Quorvel1
