#pragma once
// The raw counts a unit's analogue inputs read for a temperature: the
// inverse of the sensor types' converters, for the types that measure
// degrees, so that the plant model's rooms reach the logger as a real
// sensor would deliver them.
#include <cstdint>
#include <optional>

namespace SiteSim {

// The raw reading of a sensor of `sensorType` at `tenthsC` tenths of a
// degree C, clipped to the sensor's range; empty for a type that does not
// measure temperature. Types 2 (thermistor) and 3 (the same, shown in F)
// read one count; 7, 11 and 13 are the linear inputs.
std::optional<uint16_t> SimSensorRaw(uint8_t sensorType, int tenthsC);

// The thermistor's raw count nearest to `tenthsC` (the unit's own table).
uint16_t SimThermistorRaw(int tenthsC);

} // namespace SiteSim
