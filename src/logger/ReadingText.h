#pragma once
// A logged device's current reading as the Log tab shows it, shared by the
// lists, the site map and the publisher.
#include <QString>

#include <cstdint>

namespace Quorvel1 {

// The text of a reading: value x 10^exponent with as many decimals as the
// exponent has digits to shift, followed by the units character.
QString ReadingText(std::int16_t value, int exponent, char units);
// What a device with no valid reading shows.
inline const QString NoReadingText = QStringLiteral("-----");

} // namespace Quorvel1
