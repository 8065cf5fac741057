#pragma once
// The plant model of the whole site: the rooms of the scenario's "plant"
// lines, each kept by its unit's airspace, run on the logger's clock.
//
// What the site shows of a room:
//   its unit's airspace   actual (the room sensor), set point, max and min
//                         since the last clear, min-vent (the fan's %)
//   its unit's alarm word HIGH TEMPERATURE, LOW TEMPERATURE and, while the
//                         compressor is tripped, TRIP FAILURE, beside the
//                         alarms the scenario or the unit itself set
//   logged inputs         channel 1 the room air, 2 the evaporator coil
//                         (temperature sensor types), 3 the compressor's
//                         trip, 4 the door switch (trip inputs)
//   logged outputs        channel 1 the compressor, 2 the evaporator fan,
//                         3 the defrost heater
//   logged ASMs           message 1 the room's actual, 2 its set point
//                         (tenths), airspace from the ASM's address
// A unit's inputs and outputs belong to its lowest-numbered room.
#include "SimLan.h"
#include "SimLoggerSource.h"
#include "SimPlantSettings.h"
#include "SimRoom.h"

#include <vector>

namespace SiteSim {

class SimPlant : public SimLoggerSource {
public:
    // Input and output channel indexes (shown 1-based) and ASM messages.
    static constexpr uint8_t InputAir = 0;
    static constexpr uint8_t InputCoil = 1;
    static constexpr uint8_t InputCompressorTrip = 2;
    static constexpr uint8_t InputDoor = 3;
    static constexpr uint8_t OutputCompressor = 0;
    static constexpr uint8_t OutputFan = 1;
    static constexpr uint8_t OutputHeater = 2;
    static constexpr uint8_t AsmActual = 1;
    static constexpr uint8_t AsmSetPoint = 2;

    // Rooms whose unit is not on the LAN run all the same; they only have
    // no airspace to show.
    SimPlant(const SimPlantSettings& settings, SimLan& lan);

    void Run(uint64_t seconds) override;
    std::optional<uint16_t> Reading(uint8_t type, uint16_t address, uint8_t sensorType) const override;

    // The room of that unit and airspace, or nullptr.
    const SimRoom* Room(uint8_t unit, uint8_t airspace) const;

private:
    struct Kept {
        SimRoomSettings Settings;
        SimRoom Model;
    };

    void readSettings(Kept& room);
    void show(Kept& room);
    const SimRoom* unitRoom(uint8_t unit) const;

    SimLan& lan_;
    std::vector<Kept> rooms_;
};

} // namespace SiteSim
