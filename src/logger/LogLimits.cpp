/*
 * Converts a device's limits between the "low,high" text kept in the ini file and TLogLimits, and
 * reads or writes the limits section. Each side is parsed on its own before the pair is checked;
 * reading passes over entries that do not parse or have neither side.
 */
#include "logger/LogLimits.h"

#include "settings/IniExt.h"

#include <QStringList>

#include <cmath>

namespace Quorvel1 {

namespace {

// Three outcomes: an empty outer optional for a side that is no finite number, an empty inner one
// for a blank side (no limit), else the value.
std::optional<std::optional<double>> ParseSide(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::optional<double>();
    bool ok = false;
    const double value = trimmed.toDouble(&ok); // C locale: always a decimal point
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::optional<double>(value);
}

QString SideText(const std::optional<double>& value)
{
    // Up to ten significant digits in 'g' form: -25 gives "-25", 2.5 gives "2.5".
    return value ? QString::number(*value, 'g', 10) : QString();
}

} // namespace

std::optional<TLogLimits> ParseLimitsText(const QString& text)
{
    const QStringList sides = text.split(QLatin1Char(','));
    if (sides.size() != 2)
        return std::nullopt;
    const auto low = ParseSide(sides[0]);
    const auto high = ParseSide(sides[1]);
    // Equal sides pass: "5,5" is accepted, "6,5" is not.
    if (!low || !high || (*low && *high && **low > **high))
        return std::nullopt;
    return TLogLimits{*low, *high};
}

QString LimitsText(const TLogLimits& limits)
{
    return SideText(limits.Low) + QLatin1Char(',') + SideText(limits.High);
}

TSiteLimits ReadSiteLimits(const TIniExt& ini)
{
    TSiteLimits limits;
    QStringList keys;
    ini.ReadSection(LimitsSection, keys);
    for (const QString& key : keys) {
        const auto parsed = ParseLimitsText(ini.ReadString(LimitsSection, key, QString()));
        if (parsed && (parsed->Low || parsed->High))
            limits[key] = *parsed;
    }
    return limits;
}

void WriteSiteLimits(TIniExt& ini, const QString& device, const TLogLimits& limits)
{
    // A device without limits keeps its key with an empty value, which ReadSiteLimits then passes
    // over.
    ini.WriteString(LimitsSection, device, limits.Low || limits.High ? LimitsText(limits) : QString());
}

} // namespace Quorvel1
