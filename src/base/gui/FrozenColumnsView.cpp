/*
 * Keeps the first columns in sight by laying a second QTableView, a child of the main one, over
 * the cells' left edge. The constructor strips that child down and wires signals that copy the
 * fixed columns' widths, every row height and the vertical scroll position both ways. setModel
 * gives it the same model and selection model and hides every column past the fixed ones.
 * PlaceFrozenPart sizes it to FrozenWidth and runs after resizes and geometry updates. moveCursor
 * and scrollTo keep a focused cell out from under it.
 */
#include "base/gui/FrozenColumnsView.h"

#include <QHeaderView>
#include <QScrollBar>

namespace Quorvel1 {

TFrozenColumnsView::TFrozenColumnsView(int frozenColumns, QWidget* parent)
    : QTableView(parent), frozenColumns_(frozenColumns), frozen_(new QTableView(this))
{
    frozen_->setObjectName(QStringLiteral("FrozenColumns"));
    frozen_->setAccessibleName(tr("Fixed columns"));
    // The keyboard stays in the main view; a click on a fixed cell selects
    // through the shared selection model all the same.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The overlay is painted above the main view's cells.
    viewport()->stackUnder(frozen_);
    // Per-pixel scrolling lets moveCursor shift the view by exactly the pixels a cell has hidden
    // under the overlay.
    setHorizontalScrollMode(ScrollPerPixel);

    // Only the fixed columns' widths are copied, after which the overlay is resized to the new
    // total.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < frozenColumns_) {
            frozen_->setColumnWidth(column, size);
            PlaceFrozenPart();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    // The scroll positions are mirrored both ways without looping, because QAbstractSlider emits
    // valueChanged only when the value actually changes.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
}

void TFrozenColumnsView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    frozen_->setModel(model);
    // This must come after frozen_->setModel, which installs a selection model of its own. Sharing
    // the main view's selection model makes a selection in either view show in both.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setVerticalScrollMode(verticalScrollMode());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setFont(font());
    // Copying the default row height lines the rows up before any single row is resized.
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    ShowOnlyFrozenColumns();
    if (model)
        connect(model, &QAbstractItemModel::columnsInserted, this, &TFrozenColumnsView::ShowOnlyFrozenColumns);
    PlaceFrozenPart();
}

void TFrozenColumnsView::ShowOnlyFrozenColumns()
{
    const int columns = model() ? model()->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        // With 2 fixed columns and a model of 5 columns, the overlay shows columns 0 and 1 at the
        // main view's widths and hides columns 2 to 4.
        frozen_->setColumnHidden(column, column >= frozenColumns_);
        if (column < frozenColumns_)
            frozen_->setColumnWidth(column, columnWidth(column));
    }
}

int TFrozenColumnsView::FrozenWidth() const
{
    int width = 0;
    // Hidden fixed columns add nothing. Two shown columns of 80 and 60 give 140.
    for (int column = 0; column < frozenColumns_; ++column) {
        if (!isColumnHidden(column))
            width += columnWidth(column);
    }
    return width;
}

void TFrozenColumnsView::PlaceFrozenPart()
{
    // The overlay starts after the vertical header, if it is visible, and the frame. Its height
    // takes in the horizontal header, so the overlay's own header covers the main header's fixed
    // sections.
    const int left = (verticalHeader()->isVisible() ? verticalHeader()->width() : 0) + frameWidth();
    frozen_->setGeometry(left, frameWidth(), FrozenWidth() + frozen_->frameWidth() * 2,
                         viewport()->height() + horizontalHeader()->height());
    // The resized overlay is brought back to the main view's vertical position.
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TFrozenColumnsView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    PlaceFrozenPart();
}

void TFrozenColumnsView::updateGeometries()
{
    QTableView::updateGeometries();
    if (frozen_)
        PlaceFrozenPart();
}

// A cell reached with Left (or Home) that lies under the fixed part is
// scrolled out from under it.
QModelIndex TFrozenColumnsView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    if (current.isValid() && current.column() >= frozenColumns_) {
        // hiddenBy is how far the cell's left edge lies inside the fixed part. With FrozenWidth
        // 140 and the cell starting at x 100, 40 pixels are hidden and the view scrolls 40 to the
        // left.
        const int hiddenBy = FrozenWidth() - visualRect(current).left();
        if (hiddenBy > 0)
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hiddenBy);
    }
    return current;
}

// The fixed columns are always in sight: only a cell to their right makes
// the view scroll sideways.
void TFrozenColumnsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (index.column() >= frozenColumns_) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // Down only, keeping the sideways position.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
}

} // namespace Quorvel1
