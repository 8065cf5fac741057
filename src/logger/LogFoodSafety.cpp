/*
 * Computes a log table's food-safety figures. Gaps are collected once from the rows' GapBefore
 * marks. Each column then walks every row, keeping a running summary for the current day, the
 * excursion under way and the time of its latest entry outside. A day closes when a row's date
 * changes and once more after the last row. An excursion ends at the first entry back inside, at a
 * change of side, at a gap, or after the last row.
 */
#include "logger/LogFoodSafety.h"

#include "logger/LogReader.h"

#include <cmath>

namespace Quorvel1 {

TFoodSafetyFigures LogFoodSafetyFigures(const TLogTable& table, const std::vector<TLogLimits>& limits)
{
    TFoodSafetyFigures figures;
    const std::size_t columns = table.Columns.size();
    figures.Days.resize(columns);
    figures.SecondsOut.assign(columns, 0);
    // A zero or negative interval counts as one second, so each entry outside still adds time and
    // a cut excursion still ends after its last entry.
    const std::int64_t interval = std::max<std::int64_t>(table.Interval, 1);

    // Starts at 1 because a gap is recorded between the previous row and this one; a GapBefore on
    // the first row has no earlier entry and is passed over.
    for (std::size_t r = 1; r < table.Rows.size(); ++r) {
        if (table.Rows[r].GapBefore)
            figures.Gaps.push_back({table.Rows[r - 1].Local, table.Rows[r].Local});
    }

    for (std::size_t c = 0; c < columns; ++c) {
        const TLogLimits none;
        // Columns beyond the given limits use a default-constructed TLogLimits.
        const TLogLimits& limit = c < limits.size() ? limits[c] : none;
        std::vector<TFoodSafetyDay>& days = figures.Days[c];
        TLogRunningSummary running;
        bool inExcursion = false;
        TFoodSafetyExcursion excursion;
        // The local time of the latest entry outside, from which an excursion cut by a gap or the
        // end gets its end.
        std::uint32_t lastOut = 0;
        auto endExcursion = [&](std::uint32_t at) {
            if (!inExcursion)
                return;
            excursion.ToLocal = at;
            figures.Excursions.push_back(excursion);
            inExcursion = false;
        };
        auto closeDay = [&] {
            if (!days.empty())
                days.back().Summary = running.Summary();
        };
        for (std::size_t r = 0; r < table.Rows.size(); ++r) {
            const TLogRow& row = table.Rows[r];
            // Ended before this row is looked at, so entries on the two sides of a gap never join
            // one excursion.
            if (row.GapBefore)
                endExcursion(lastOut + std::uint32_t(interval));
            const QDate date = LogLocalDate(row.Local);
            // A new date closes the previous day's summary and starts a fresh one; a date that
            // comes back after another one starts a second entry.
            if (days.empty() || days.back().Date != date) {
                closeDay();
                days.push_back({date, {}, 0});
                running = TLogRunningSummary();
            }
            const TLogCell cell = table.Cell(r, c);
            // A row without a value still creates its day above, with nothing added to its summary
            // or its time outside.
            if (cell.State != TLogCellState::Value)
                continue;
            // The stored value scaled by its exponent: Value 123 with Exponent -1 gives 12.3.
            const double value = cell.Value * std::pow(10.0, cell.Exponent);
            running.SetExponent(cell.Exponent);
            running.Add(value);
            if (!limit.Outside(value)) {
                endExcursion(row.Local);
                continue;
            }
            // Each entry outside counts one interval: with Interval 600, three entries outside add
            // 1800 s to the day and to the column.
            days.back().SecondsOut += interval;
            figures.SecondsOut[c] += interval;
            // An entry outside that is not above the high limit counts as below the low one.
            const bool above = limit.High && value > *limit.High;
            // Going straight from above to below, or back, ends the excursion at this row and
            // starts a new one here.
            if (inExcursion && excursion.Above != above)
                endExcursion(row.Local);
            if (!inExcursion) {
                inExcursion = true;
                excursion = {c, row.Local, row.Local, value, above};
            }
            // Keeps the value furthest out: the largest above, the smallest below.
            if (above ? value > excursion.Extreme : value < excursion.Extreme)
                excursion.Extreme = value;
            lastOut = row.Local;
        }
        closeDay();
        endExcursion(lastOut + std::uint32_t(interval));
    }
    return figures;
}

} // namespace Quorvel1
