/*
 * Holds the unit, kind and errors-only criteria for the trace proxy; each setter stores one and
 * re-runs the filter so the view updates at once.
 */
#include "comms/gui/TraceFilter.h"

#include "comms/gui/TraceModel.h"

namespace Pelk {

void TTraceFilter::SetUnit(int unit)
{
    unit_ = unit;
    invalidateRowsFilter();
}

void TTraceFilter::SetKind(int kind)
{
    kind_ = kind;
    invalidateRowsFilter();
}

void TTraceFilter::SetErrorsOnly(bool on)
{
    errorsOnly_ = on;
    invalidateRowsFilter();
}

bool TTraceFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // All three criteria are read from column 0 through the model's custom roles.
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (unit_ != Any && index.data(TTraceModel::UnitRole).toInt() != unit_)
        return false;
    if (kind_ != Any && index.data(TTraceModel::KindRole).toInt() != kind_)
        return false;
    return !errorsOnly_ || index.data(TTraceModel::ErrorRole).toBool();
}

} // namespace Pelk
