/*
 * Builds the snapshot the publisher compares and sends. Units are looked up by number on the site.
 * Devices are added only when readings exist, and each logged device gets its topic word from the
 * whole list of logged names, so devices with the same name are numbered in site order.
 */
#include "publish/SiteSnapshot.h"

#include "logger/ReadingText.h"
#include "publish/TopicNames.h"
#include "site/Dev.h"
#include "site/SiteExt.h"
#include "site/Unit.h"

namespace Quorvel1 {

double ReadingValue(std::int16_t value, int exponent)
{
    // Exponent 2 turns 45 into 4500; exponent -2 gives divisor 100 and 0.45.
    double result = value;
    if (exponent >= 0) {
        for (int i = 0; i < exponent; ++i)
            result *= 10.0;
        return result;
    }
    double divisor = 1.0;
    for (int i = 0; i > exponent; --i)
        divisor *= 10.0;
    return result / divisor;
}

QString UnitsText(char units)
{
    return units == ' ' || units == '\0' ? QString() : QString(QLatin1Char(units));
}

TSiteSnapshot SnapshotOf(const TSiteExt& site, std::span<const std::uint16_t> readings)
{
    TSiteSnapshot snapshot;
    for (int n = FirstUnitNumber; n <= LastUnitNumber; ++n) {
        const TUnit* unit = site.UnitByNumber(n);
        if (!unit)
            continue;
        snapshot.Units.push_back(
            {n, unit->AppIdText(), unit->ProgramNameText(), site.AlarmNames(n), site.TripWord(n)});
    }
    // An empty Devices list tells the publisher to keep the devices' last retained states rather
    // than remove them.
    if (readings.empty())
        return snapshot;
    QStringList names;
    std::vector<const TDev*> logged;
    for (const auto& device : site.Devices) {
        if (device->LoggerIndex < 0)
            continue;
        logged.push_back(device.get());
        names.append(device->NameText());
    }
    // Words are made for all logged names at once and index for index with `logged`, so the second
    // device named "Tank" gets "tank_2".
    const QStringList words = DeviceTopicWords(names);
    for (std::size_t i = 0; i < logged.size(); ++i) {
        const TDev& device = *logged[i];
        TDeviceState state;
        state.Word = words[qsizetype(i)];
        state.Name = names[qsizetype(i)];
        state.Unit = int(device.UnitNo());
        state.Units = UnitsText(device.UnitsChar());
        std::int16_t value = 0;
        int exponent = 0;
        // Without a reading, Value stays empty and the text is the no-reading text, so such a
        // state still compares equal from one step to the next.
        if (device.Reading(readings, value, exponent, 1)) {
            state.Value = ReadingValue(value, exponent);
            state.Text = ReadingText(value, exponent, device.UnitsChar());
        } else {
            state.Text = NoReadingText;
        }
        snapshot.Devices.push_back(std::move(state));
    }
    return snapshot;
}

} // namespace Quorvel1
