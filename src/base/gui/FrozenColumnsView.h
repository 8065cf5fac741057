#pragma once
// A table view whose first columns stay in sight when it scrolls sideways,
// as a grid's fixed columns do: a second view of the same model, showing
// only those columns, lies over the left edge of the first. The two share
// the selection and scroll down together; the keyboard works in the main
// view, which scrolls a cell moved to from the right out from under the
// fixed part.
#include <QTableView>

namespace Quorvel1 {

class TFrozenColumnsView : public QTableView {
    Q_OBJECT
public:
    explicit TFrozenColumnsView(int frozenColumns, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The view over the fixed columns (tests look at what it shows).
    QTableView* FrozenPart() const { return frozen_; }
    int FrozenColumns() const { return frozenColumns_; }
    // The width the fixed columns take at the left of the cells.
    int FrozenWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void ShowOnlyFrozenColumns();
    void PlaceFrozenPart();

    int frozenColumns_;
    QTableView* frozen_;
};

} // namespace Quorvel1
