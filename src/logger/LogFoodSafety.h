#pragma once
// The figures of a food-safety record: for each device and day (of the
// logger's clock) its minimum, mean and maximum and the time its values were
// outside its limits; each excursion beyond the limits (from the first
// entry outside to the first one back inside, with the value furthest out);
// and the gaps in the record (entries missing between two downloads).
//
// An entry outside the limits counts for one logging interval. An excursion
// still outside at a gap or at the end of the rows ends one interval after
// its last entry.
#include "logger/LogPointReducer.h"
#include "logger/LogStats.h"

#include <QDate>

#include <cstdint>
#include <vector>

namespace Quorvel1 {

class TLogTable;

struct TFoodSafetyDay {
    QDate Date;
    TLogSummary Summary;
    std::int64_t SecondsOut = 0;
};

struct TFoodSafetyExcursion {
    std::size_t Column = 0;
    std::uint32_t FromLocal = 0;
    std::uint32_t ToLocal = 0;
    double Extreme = 0;
    bool Above = false; // beyond the high limit, else below the low one
};

struct TFoodSafetyGap {
    std::uint32_t FromLocal = 0; // the last entry before the gap
    std::uint32_t ToLocal = 0;   // the first entry after it
};

struct TFoodSafetyFigures {
    std::vector<std::vector<TFoodSafetyDay>> Days; // per column, days in order
    std::vector<TFoodSafetyExcursion> Excursions;  // by column, then time
    std::vector<TFoodSafetyGap> Gaps;
    std::vector<std::int64_t> SecondsOut;          // per column, over all rows
};

// `limits` has one entry per column of the table (no limits: nothing is out).
TFoodSafetyFigures LogFoodSafetyFigures(const TLogTable& table, const std::vector<TLogLimits>& limits);

} // namespace Quorvel1
