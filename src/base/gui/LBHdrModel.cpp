/*
 * Holds the list's columns, each with a title, per-row texts and hints, limits and a current
 * width, alignment and visibility. Qt reads them through the display, tooltip, alignment and
 * foreground roles. Rows are announced to views only when column 0 is extended. Column widths only
 * grow, through FitWidth, while text is set; Clear sets them back to the minimum. ColumnsChanged
 * tells the list to lay out again after a visible width or the visibility changes.
 */
#include "base/gui/LBHdrModel.h"

#include <functional>

namespace Quorvel1 {

namespace {

// The entry a cell gets before its own text is set: not empty, so that the
// row exists and reads as blank.
const QString BlankEntry = QStringLiteral(" ");

// Left, and any value not listed, maps to left alignment, all vertically centred.
Qt::Alignment QtAlignment(THdrAlignment alignment)
{
    switch (alignment) {
    case THdrAlignment::Right:
        return Qt::AlignRight | Qt::AlignVCenter;
    case THdrAlignment::Centre:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case THdrAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

} // namespace

TLBHdrModel::TLBHdrModel(int columnCount, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::max(1, columnCount))
{
    for (int c = 0; c < ColumnCount(); ++c)
        columns_[c].Title = QStringLiteral("Col") + QString::number(c + 1);
}

std::vector<HdrLayout::TColumn> TLBHdrModel::LayoutColumns() const
{
    std::vector<HdrLayout::TColumn> layout;
    layout.reserve(columns_.size());
    for (const TCol& column : columns_)
        layout.push_back({column.Width, column.Visible});
    return layout;
}

void TLBHdrModel::SetTextWidth(TTextWidth textWidth)
{
    textWidth_ = std::move(textWidth);
    bool grew = false;
    for (int c = 0; c < ColumnCount(); ++c)
        grew = FitWidth(c, columns_[c].Title) || grew;
    if (grew)
        emit ColumnsChanged();
}

// The width grows to 130 % of the text, within the maximum; the layout
// follows when a visible column grew.
bool TLBHdrModel::FitWidth(int column, const QString& text)
{
    // Until a measuring function is set, widths stay as they are.
    if (!textWidth_)
        return false;
    TCol& col = columns_[column];
    const int width = HdrLayout::FittedWidth(col.Width, textWidth_(text), col.MaxWidth);
    if (width <= col.Width)
        return false;
    col.Width = width;
    // A hidden column still keeps its larger width, but it does not trigger a new layout.
    return col.Visible;
}

void TLBHdrModel::SetTitle(int column, const QString& title)
{
    if (!HasColumn(column))
        return;
    columns_[column].Title = title;
    const bool grew = FitWidth(column, title);
    // The header is repainted every time; a new layout happens only when the width grew.
    emit headerDataChanged(Qt::Horizontal, column, column);
    if (grew)
        emit ColumnsChanged();
}

void TLBHdrModel::SetAlignment(int column, THdrAlignment alignment)
{
    if (!HasColumn(column) || columns_[column].Alignment == alignment)
        return;
    columns_[column].Alignment = alignment;
    emit headerDataChanged(Qt::Horizontal, column, column);
    // With no rows, no dataChanged is sent, since the range would be empty.
    if (RowCount() > 0)
        emit dataChanged(index(0, column), index(RowCount() - 1, column), {Qt::TextAlignmentRole});
}

void TLBHdrModel::SetVisible(int column, bool visible)
{
    if (!HasColumn(column) || columns_[column].Visible == visible)
        return;
    columns_[column].Visible = visible;
    emit ColumnsChanged();
}

void TLBHdrModel::SetWidthLimits(int column, int minWidth, int maxWidth)
{
    if (!HasColumn(column))
        return;
    TCol& col = columns_[column];
    col.MinWidth = minWidth;
    col.MaxWidth = maxWidth;
    // The width is raised only when it falls below the new minimum.
    if (col.Width < minWidth) {
        col.Width = minWidth;
        emit ColumnsChanged();
    }
}

void TLBHdrModel::SetCell(int row, int column, const QString& text)
{
    if (!HasColumn(column) || row < 0)
        return;
    TCol& col = columns_[column];
    if (row < col.Texts.size() && col.Texts[row] == text)
        return; // nothing to repaint
    const int rowsBefore = RowCount();
    // Rows are inserted only when column 0 passes the row count. With 3 rows, SetCell(5, 0, …)
    // inserts rows 3 to 5, and rows 3 and 4 read as blank. Other columns are padded without any
    // signal.
    const bool newRows = column == 0 && row >= rowsBefore;
    if (newRows)
        beginInsertRows(QModelIndex(), rowsBefore, row);
    while (col.Texts.size() <= row)
        col.Texts.append(BlankEntry);
    col.Texts[row] = text;
    if (newRows)
        endInsertRows();
    const bool grew = FitWidth(column, text);
    // Newly inserted rows are already known to the view through the insertion, so only changes to
    // existing rows send dataChanged.
    if (!newRows && row < RowCount())
        emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
    if (grew)
        emit ColumnsChanged();
}

void TLBHdrModel::SetCellHint(int row, int column, const QString& hint)
{
    // A hint is accepted only for a row that has a text entry in that column.
    if (!HasColumn(column) || row < 0 || row >= columns_[column].Texts.size())
        return;
    QStringList& hints = columns_[column].Hints;
    if (row >= hints.size()) {
        // An empty hint past the end of the list does not lengthen it.
        if (hint.isEmpty())
            return;
        // The padding entries are empty strings, which data() turns into no tooltip.
        hints.resize(row + 1);
    }
    if (hints[row] == hint)
        return;
    hints[row] = hint;
    if (row < RowCount())
        emit dataChanged(index(row, column), index(row, column), {Qt::ToolTipRole});
}

QString TLBHdrModel::Cell(int row, int column) const
{
    if (!HasColumn(column) || row < 0 || row >= columns_[column].Texts.size())
        return QString();
    return columns_[column].Texts[row];
}

QString TLBHdrModel::CellHint(int row, int column) const
{
    if (!HasColumn(column) || row < 0 || row >= columns_[column].Hints.size())
        return QString();
    return columns_[column].Hints[row];
}

void TLBHdrModel::InvalidateRow(int row)
{
    // Only the foreground is signalled, for a change in the row's colour.
    if (row >= 0 && row < RowCount())
        emit dataChanged(index(row, 0), index(row, ColumnCount() - 1), {Qt::ForegroundRole});
}

void TLBHdrModel::Clear()
{
    beginResetModel();
    for (TCol& col : columns_) {
        col.Texts.clear();
        col.Hints.clear();
        // Widths go back to the minimum and are then fitted to the titles. ColumnsChanged is sent
        // whether or not anything grew.
        col.Width = col.MinWidth;
    }
    endResetModel();
    for (int c = 0; c < ColumnCount(); ++c)
        FitWidth(c, columns_[c].Title);
    emit ColumnsChanged();
}

TColor TLBHdrModel::RowColour(int /*row*/, bool& useDefault) const
{
    // The base model always uses the default colour, so the returned colour is ignored.
    useDefault = true;
    return clBlack;
}

int TLBHdrModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : RowCount();
}

int TLBHdrModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant TLBHdrModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= RowCount() || !HasColumn(index.column()))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return Cell(index.row(), index.column());
    case Qt::ToolTipRole: {
        const QString hint = CellHint(index.row(), index.column());
        return hint.isEmpty() ? QVariant() : QVariant(hint);
    }
    case Qt::TextAlignmentRole:
        return int(QtAlignment(columns_[index.column()].Alignment));
    case Qt::ForegroundRole: {
        // RowColour sets useDefault; the base model sets it to true, so no foreground is given.
        bool useDefault = false;
        const TColor colour = RowColour(index.row(), useDefault);
        return useDefault ? QVariant() : QVariant(ToQColor(colour));
    }
    default:
        return QVariant();
    }
}

QVariant TLBHdrModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || !HasColumn(section))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return columns_[section].Title;
    case Qt::TextAlignmentRole:
        return int(QtAlignment(columns_[section].Alignment));
    default:
        return QVariant();
    }
}

QString TLBHdrModel::RowsText(const std::vector<int>& rows) const
{
    // Each line holds the visible columns' trimmed texts, joined by tabs.
    const auto line = [this](const std::function<QString(int)>& text) {
        QStringList cells;
        for (int column = 0; column < ColumnCount(); ++column)
            if (columns_[std::size_t(column)].Visible)
                cells << text(column).trimmed();
        return cells.join('\t');
    };
    QStringList lines{line([this](int column) { return columns_[std::size_t(column)].Title; })};
    const auto addRow = [&](int row) { lines << line([this, row](int column) { return Cell(row, column); }); };
    // An empty list takes every row, and rows out of range are skipped. For rows {1}, the result
    // is the title line, then row 1's line, and it ends with a newline.
    if (rows.empty()) {
        for (int row = 0; row < RowCount(); ++row)
            addRow(row);
    } else {
        for (int row : rows)
            if (row >= 0 && row < RowCount())
                addRow(row);
    }
    return lines.join('\n') + '\n';
}

} // namespace Quorvel1
