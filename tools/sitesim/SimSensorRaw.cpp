#include "SimSensorRaw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace SiteSim {

namespace {

// The thermistor input's curve as the unit's table holds it: tenths of a
// degree for x = 1023 - raw in steps of four counts, from x = 40 on; the
// counts between two steps add one tenth each.
constexpr std::array<int16_t, 234> Curve = {
    -384, -369, -355, -342, -330, -318, -307, -297, -287, -278, -269, -260, -251,
    -243, -236, -228, -221, -213, -206, -200, -193, -187, -180, -174, -168, -162,
    -157, -151, -145, -140, -134, -129, -124, -119, -114, -109, -104, -99, -94,
    -90, -85, -80, -76, -71, -67, -63, -58, -54, -50, -46, -41, -37, -33, -29,
    -25, -21, -17, -13, -9, -5, -1, 2, 6, 10, 14, 17, 21, 25, 29, 32, 36, 39,
    43, 47, 50, 54, 58, 61, 65, 68, 72, 75, 79, 82, 86, 89, 92, 96, 99, 103,
    106, 110, 113, 117, 120, 123, 127, 130, 134, 137, 140, 144, 147, 151, 154,
    157, 161, 164, 168, 171, 175, 178, 181, 185, 188, 192, 195, 199, 202, 206,
    209, 213, 216, 220, 223, 227, 230, 234, 237, 241, 244, 248, 252, 255, 259,
    262, 266, 270, 273, 277, 281, 285, 288, 292, 296, 300, 304, 308, 312, 315,
    319, 323, 327, 331, 336, 340, 344, 348, 352, 356, 361, 365, 369, 373, 378,
    382, 387, 391, 396, 400, 405, 410, 415, 419, 424, 429, 434, 439, 444, 449,
    455, 460, 465, 471, 476, 482, 487, 493, 499, 505, 511, 517, 523, 530, 536,
    543, 549, 556, 563, 570, 577, 585, 592, 600, 608, 616, 624, 633, 642, 650,
    660, 669, 679, 689, 699, 710, 721, 733, 745, 757, 770, 784, 798, 812, 828,
    844, 861, 879, 898, 918, 940, 964, 989, 1015,
};
constexpr int FirstX = 40;
constexpr int LastX = 972;
constexpr int FullScale = 1023;

int curveTenths(int x)
{
    return Curve[std::size_t(x / 4 - FirstX / 4)] + x % 4;
}

// raw x 4950 / 1023 tenths: the linear inputs' scale.
uint16_t linearRaw(int tenths, int top)
{
    const long raw = std::lround(double(tenths) * FullScale / 4950.0);
    return uint16_t(std::clamp<long>(raw, 0, top));
}

} // namespace

uint16_t SimThermistorRaw(int tenthsC)
{
    // The curve only rises, so the nearest count is where it first reaches
    // the value, or the one before.
    int best = FirstX;
    for (int x = FirstX; x <= LastX; ++x) {
        if (std::abs(curveTenths(x) - tenthsC) < std::abs(curveTenths(best) - tenthsC))
            best = x;
        if (curveTenths(x) >= tenthsC)
            break;
    }
    return uint16_t(FullScale - best);
}

std::optional<uint16_t> SimSensorRaw(uint8_t sensorType, int tenthsC)
{
    switch (sensorType) {
    case 2:
    case 3:
        return SimThermistorRaw(tenthsC);
    case 7:
        return linearRaw(tenthsC, 123);
    case 11:
    case 13:
        return linearRaw(tenthsC + 400, 226);
    default:
        return std::nullopt;
    }
}

} // namespace SiteSim
