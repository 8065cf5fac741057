#pragma once
// Each logged device's low and high limit, kept in the site's ini file in a
// section of their own (other tools ignore it):
//
//   [Limits]
//   Freezer 3=-25,-15
//   Cold room=,5
//
// The key is the device's name, the value "low,high" with a decimal point;
// an empty side has no limit. The log viewer sets them and marks values
// beyond them; the history report counts the time outside them.
#include "logger/LogPointReducer.h"

#include <QString>

#include <map>
#include <optional>

namespace Quorvel1 {

class TIniExt;

inline const QString LimitsSection = QStringLiteral("Limits");

// By device name.
using TSiteLimits = std::map<QString, TLogLimits>;

// "low,high" to limits; nothing when the text is not two numbers (either
// may be empty) or the low one is above the high one.
std::optional<TLogLimits> ParseLimitsText(const QString& text);
QString LimitsText(const TLogLimits& limits);

// The site's limits; entries that are not limits are passed over.
TSiteLimits ReadSiteLimits(const TIniExt& ini);
// Writes one device's limits; a device without any has its key emptied.
void WriteSiteLimits(TIniExt& ini, const QString& device, const TLogLimits& limits);

} // namespace Quorvel1
