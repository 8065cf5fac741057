/*
 * Presents decoded trace rows as a six-column table. Take runs a batch of link events through the
 * decoder into rows, and add fits them into the bounded ring, announcing the removal of the oldest
 * rows before the insertion of new ones so views stay in step. data gives cell text plus the kind,
 * unit and error roles the filter reads.
 */
#include "comms/gui/TraceModel.h"

#include "base/gui/Colours.h"
#include "comms/PelkTrace.h"

namespace Pelk {

namespace {

const char* const TraceTitles[TTraceModel::ColumnCount] = {"Time", "Dir", "Unit", "Kind", "Meaning", "Line"};

} // namespace

TTraceModel::TTraceModel(uint32_t startTick, std::size_t capacity, QObject* parent)
    : QAbstractTableModel(parent), decoder_(startTick), ring_(capacity)
{
}

int TTraceModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ring_.Size());
}

int TTraceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString TTraceModel::cell(const TTraceRow& row, int column) const
{
    switch (column) {
    case ColTime:
        return TPelkTrace::Stamp(row.Ms);
    case ColDirection:
        return row.Direction == TraceSent ? QStringLiteral("T") : row.Direction == TraceReceived ? QStringLiteral("R") : QString();
    case ColUnit:
        return QString::number(row.Unit);
    case ColKind:
        return TraceKindName(row.Kind);
    case ColMeaning:
        return row.Decoded;
    case ColLine: {
        // The file line without its stamp, which has a column of its own.
        const QString line = row.FileLine();
        // indexOf gives -1 when there is no space, so the whole line is kept; a line "S T 01"
        // becomes "T 01".
        return line.mid(line.indexOf(' ') + 1);
    }
    default:
        return {};
    }
}

QVariant TTraceModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TTraceRow& row = Row(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cell(row, index.column());
    case Qt::ToolTipRole:
        // Only the free-text meaning and line columns give a tooltip.
        return index.column() == ColLine || index.column() == ColMeaning ? cell(row, index.column()) : QVariant();
    case Qt::ForegroundRole:
        if (row.IsError())
            return Quorvel1::ToQColor(Quorvel1::clRed);
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == ColUnit ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case KindRole:
        return int(row.Kind);
    case UnitRole:
        return row.Unit;
    case ErrorRole:
        return row.IsError();
    default:
        return {};
    }
}

QVariant TTraceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        && section >= 0 && section < ColumnCount)
        return tr(TraceTitles[section]);
    return {};
}

void TTraceModel::Take(const std::vector<TTraceEvent>& events)
{
    std::vector<TTraceRow> rows;
    rows.reserve(events.size());
    for (const TTraceEvent& event : events)
        decoder_.Feed(event, rows);
    // A run left open at the end of a non-empty batch stays open until a later event or an empty
    // batch.
    if (events.empty())
        decoder_.Flush(rows);
    add(std::move(rows));
}

void TTraceModel::add(std::vector<TTraceRow>&& rows)
{
    if (rows.empty())
        return;
    const std::size_t overflow = ring_.Overflow(rows);
    if (overflow > 0) {
        // The drop is capped at the rows held, as beginRemoveRows must name rows that exist; with
        // 3 rows held and an overflow of 5, rows 0 to 2 go.
        const int drop = int(std::min(overflow, ring_.Size()));
        beginRemoveRows({}, 0, drop - 1);
        ring_.DropOldest(std::size_t(drop));
        endRemoveRows();
    }
    // New rows follow the survivors: 990 rows left and 10 new announces rows 990 to 999.
    const int first = int(ring_.Size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    ring_.Append(std::move(rows));
    endInsertRows();
}

void TTraceModel::Clear()
{
    beginResetModel();
    ring_.Clear();
    endResetModel();
}

void TTraceModel::Restart(uint32_t startTick)
{
    Clear();
    // The new decoder also discards any run of bytes the old one had open.
    decoder_ = TTraceDecoder(startTick);
}

QString TTraceModel::RowText(int row) const
{
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << cell(Row(row), column);
    return cells.join('\t');
}

QString TTraceModel::TitlesText() const
{
    // Titles come through headerData, so copied text carries the same translated titles as the
    // view.
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column)
        cells << headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return cells.join('\t');
}

} // namespace Pelk
