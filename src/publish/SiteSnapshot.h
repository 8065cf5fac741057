#pragma once
// What the publisher sends, taken from the site model in one go: each unit's
// identity, alarms and trips, and each logged device's current reading as
// the Log tab shows it. Two snapshots compare equal when a subscriber would
// see nothing new, so the publisher sends only what changed.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Quorvel1 {

class TSiteExt;

struct TUnitState {
    int Number = 0;
    QString Application; // "012-005"
    QString Program;
    QStringList Alarms; // the names of the alarm word's bits
    std::uint16_t Trips = 0;
    bool operator==(const TUnitState&) const = default;
};

struct TDeviceState {
    QString Word; // in the device's topic
    QString Name;
    int Unit = 0; // the unit the device sits on
    std::optional<double> Value; // none when the reading has no value
    QString Text;  // "4.5C", or "-----" without a value
    QString Units; // the units character, "" for none
    bool operator==(const TDeviceState&) const = default;
};

struct TSiteSnapshot {
    std::vector<TUnitState> Units; // in unit number order
    // Empty while the logger has given no readings.
    std::vector<TDeviceState> Devices;
    bool operator==(const TSiteSnapshot&) const = default;
};

// The value of a reading: value x 10^exponent, divided rather than
// multiplied for negative exponents so that 45 with exponent -1 is exactly
// the double nearest 4.5.
double ReadingValue(std::int16_t value, int exponent);
// The units character as text: "" for a blank.
QString UnitsText(char units);

// The units of `site` and, when `readings` is not empty, its logged devices
// (those with a place in the logger's table).
TSiteSnapshot SnapshotOf(const TSiteExt& site, std::span<const std::uint16_t> readings);

} // namespace Quorvel1
