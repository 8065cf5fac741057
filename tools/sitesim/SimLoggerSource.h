#pragma once
// What the logged devices read when a model of the site runs them (the
// plant model), instead of the logger's own random walks.
#include <cstdint>
#include <optional>

namespace SiteSim {

class SimLoggerSource {
public:
    virtual ~SimLoggerSource() = default;
    // Lets the model's time run on by `seconds`; the logger calls it up to
    // each entry's time before it reads the devices.
    virtual void Run(uint64_t seconds) = 0;
    // The reading of a logged device as the readings array holds it (raw
    // counts, 0 or 100 for an on/off output, tenths for an ASM); empty for
    // a device the model does not run, which keeps its random walk.
    virtual std::optional<uint16_t> Reading(uint8_t type, uint16_t address, uint8_t sensorType) const = 0;
};

} // namespace SiteSim
