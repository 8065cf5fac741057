/*
 * Turns TFleetStatusRow values into cells of a Qt table. SetRows replaces the whole list at once,
 * and data answers each cell in three roles. Display text and accessible text are the same string,
 * so a screen reader hears what is shown. SortRole gives times, hours and counts as numbers for a
 * sort proxy, and falls back to the display text for the other columns. The Error column also
 * gives its text as a tooltip.
 */
#include "fleet/gui/FleetStatusModel.h"

namespace Quorvel1 {

namespace {

// Shows a time in the machine's local zone to the minute, or "-" when the site has none.
QString Local(const std::optional<QDateTime>& time)
{
    return time ? time->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QStringLiteral("-");
}

// Joins each unit with its names: a unit 3 with names A and B and a unit 5 with C give "3: A, B;
// 5: C". Gives empty text when there are no units.
QString UnitList(const TUnitNames& names)
{
    QStringList parts;
    for (const auto& [unit, list] : names)
        parts.append(QStringLiteral("%1: %2").arg(unit).arg(list.join(QStringLiteral(", "))));
    return parts.join(QStringLiteral("; "));
}

// Counts the entries of `names`, one per unit, not the names within them, so Alarms and Trips sort
// by how many units have any.
int UnitCount(const TUnitNames& names)
{
    return int(names.size());
}

} // namespace

void TFleetStatusModel::SetRows(std::vector<TFleetStatusRow> rows)
{
    // Uses a reset rather than row signals, so the view and any proxy drop their rows and read
    // everything again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TFleetStatusModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TFleetStatusModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFleetStatusModel::data(const QModelIndex& index, int role) const
{
    // A row past the end answers nothing rather than reading outside rows_.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TFleetStatusRow& row = rows_[std::size_t(index.row())];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case Site:
            return row.Site;
        case Result:
            return row.Stale ? row.Result + QStringLiteral(", stale") : row.Result;
        case LastAttempt:
            return Local(row.LastAttempt);
        case LastSuccess:
            return Local(row.LastSuccess);
        case Hours:
            return row.HoursSinceSuccess ? QString::number(*row.HoursSinceSuccess, 'f', 1) : QStringLiteral("-");
        case Entries:
            return row.Entries;
        case Alarms:
            return UnitList(row.Alarms);
        case Trips:
            return UnitList(row.Trips);
        case Error:
            return row.Error;
        }
    }
    if (role == SortRole) {
        switch (index.column()) {
        case LastAttempt:
            // Milliseconds since the epoch; a missing time is -1, so it sorts before every real
            // time.
            return row.LastAttempt ? row.LastAttempt->toMSecsSinceEpoch() : qint64(-1);
        case LastSuccess:
            return row.LastSuccess ? row.LastSuccess->toMSecsSinceEpoch() : qint64(-1);
        case Hours:
            // A site never collected is the most overdue of all.
            return row.HoursSinceSuccess ? *row.HoursSinceSuccess : 1e12;
        case Entries:
            return row.Entries;
        case Alarms:
            return UnitCount(row.Alarms);
        case Trips:
            return UnitCount(row.Trips);
        default:
            // Site, Result and Error sort by their shown text, so ", stale" takes part in sorting
            // Result.
            return data(index, Qt::DisplayRole);
        }
    }
    // The tooltip appears only on a non-empty Error cell.
    if (role == Qt::ToolTipRole && index.column() == Error && !row.Error.isEmpty())
        return row.Error;
    return {};
}

QVariant TFleetStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and every role but display text are left to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Site:
        return tr("Site");
    case Result:
        return tr("Result");
    case LastAttempt:
        return tr("Last attempt");
    case LastSuccess:
        return tr("Last success");
    case Hours:
        return tr("Hours since success");
    case Entries:
        return tr("Entries");
    case Alarms:
        return tr("Active alarms");
    case Trips:
        return tr("Trips");
    case Error:
        return tr("Error");
    }
    return {};
}

} // namespace Quorvel1
