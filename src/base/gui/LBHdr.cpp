/*
 * Shows a TLBHdrModel through a TNewspaperModel grid that maps each view cell to a record and a
 * field, with the field being the view column modulo FieldCount. Build wires the models, swaps in
 * a record selection model and a painting delegate, and fixes the header. Layout reads the column
 * widths and computes the record layout for the viewport width. It gives the grid a shape from the
 * rows that fit and the record columns, then sizes the header sections. Layout runs on build, on
 * resize, on a font change and whenever the model signals ColumnsChanged. Around each grid reset,
 * the selected record and field are remembered and restored.
 */
#include "base/gui/LBHdr.h"

#include "base/gui/NewspaperModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>

#include <set>

namespace Quorvel1 {

// Paints a cell: the row's background and selection as the style has them,
// then the text through the list's DrawCell, in the row's own colour
// (inverted on a selected row) when it has one.
class TLBHdrDelegate : public QStyledItemDelegate {
public:
    explicit TLBHdrDelegate(TLBHdr& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        const int record = list_.grid_->RecordOf(index);
        const int field = index.column() % list_.grid_->FieldCount();
        // A grid cell with no record, or a field beyond the laid-out columns, paints nothing at
        // all, not even a background.
        if (record < 0 || field >= int(list_.columns_.size()))
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The text is cleared so that the style draws only the background and the selection; the
        // text is drawn by DrawCell.
        opt.text.clear();
        QStyle* style = list_.style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, &list_);

        QStyleOptionViewItem cell = opt;
        // DrawCell gets only the column's own part of the section: the section's left plus the
        // column's offset from the layout, at the column's width.
        cell.rect = QRect(opt.rect.left()
                              + HdrLayout::OffsetInCell(list_.layout_, list_.columns_, field),
                          opt.rect.top(), list_.columns_[field].Width, opt.rect.height());
        // The pen and font set here and in DrawCell are not left on the painter for the next cell.
        painter->save();
        painter->setPen(TextColour(opt, record));
        list_.DrawCell(*painter, cell, record, field);
        painter->restore();

        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Only the common QStyleOption part is copied into the focus option.
            focus.QStyleOption::operator=(opt);
            focus.backgroundColor = opt.palette.color(QPalette::Highlight);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &list_);
        }
    }

private:
    QColor TextColour(const QStyleOptionViewItem& opt, int record) const
    {
        const bool selected = opt.state & QStyle::State_Selected;
        // A disabled list never uses a row's own colour.
        if (opt.state & QStyle::State_Enabled) {
            bool useDefault = true;
            const TColor own = list_.model_->RowColour(record, useDefault);
            if (!useDefault)
                return ToQColor(selected ? InvertedColour(own) : own, opt.palette);
        }
        // Without a row colour, the palette group follows the state: disabled, active window or
        // inactive window.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Active
                                                                                : QPalette::Inactive;
        return opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    }

    TLBHdr& list_;
};

TLBHdr::TLBHdr(int columnCount, QWidget* parent) : TLBHdr(new TLBHdrModel(columnCount), parent)
{
}

TLBHdr::TLBHdr(TLBHdrModel* model, QWidget* parent)
    : QTableView(parent), model_(model), grid_(new TNewspaperModel(this))
{
    // Parenting the model to the list is how the list takes ownership of it.
    model_->setParent(this);
    Build();
}

TLBHdr::~TLBHdr() = default;

void TLBHdr::Build()
{
    grid_->setSourceModel(model_);
    setModel(grid_);
    // setSelectionModel does not delete the model it replaces, so the default one is deleted here
    // after the swap.
    QItemSelectionModel* defaultSelection = selectionModel();
    setSelectionModel(new TRecordSelectionModel(grid_, this));
    delete defaultSelection;
    setItemDelegate(new TLBHdrDelegate(*this));

    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum section size of 0 keeps the narrow widths from the layout from being enlarged by
    // the header.
    header->setMinimumSectionSize(0);
    header->setStretchLastSection(false);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    // These run before the Layout at the end of Build, so the row height and the text widths are
    // measured when the first layout is made.
    ApplyHeaderColour();
    MeasureWithFont();

    connect(model_, &TLBHdrModel::ColumnsChanged, this, &TLBHdr::Layout);
    // A grid reset loses the current index, so the record is kept before the reset and restored
    // after it. The sections are applied again after the reset because the grid's column count may
    // have changed.
    connect(grid_, &QAbstractItemModel::modelAboutToBeReset, this, &TLBHdr::RememberRecord);
    connect(grid_, &QAbstractItemModel::modelReset, this, [this] {
        ApplySections();
        RestoreRecord();
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Cells that hold no record give a negative record, and clicks on them are dropped.
        if (const int record = grid_->RecordOf(index); record >= 0)
            ItemClick(record);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const int record = grid_->RecordOf(index); record >= 0)
            ItemDblClick(record);
    });
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (popup_)
            popup_->popup(viewport()->mapToGlobal(at));
    });
    Layout();
}

// Rows as high as a line of the font, as in a list box; widths measured in
// the same font.
void TLBHdr::MeasureWithFont()
{
    const QFontMetrics metrics = fontMetrics();
    verticalHeader()->setMinimumSectionSize(0);
    // For example, a font 13 pixels high gives rows 15 pixels high.
    verticalHeader()->setDefaultSectionSize(metrics.height() + 2);
    // The function calls fontMetrics() each time it runs, so it measures with whatever font the
    // list has then.
    model_->SetTextWidth([this](const QString& text) { return fontMetrics().horizontalAdvance(text); });
}

// Titles in navy on the button face, as long as the theme's button face is
// light enough for navy to read on it.
void TLBHdr::ApplyHeaderColour()
{
    QPalette palette = horizontalHeader()->palette();
    // A button face with a lightness of 128 or more, on the 0–255 scale, counts as light.
    // Otherwise the list's own ButtonText colour is put back.
    if (palette.color(QPalette::Button).lightness() >= 128)
        palette.setColor(QPalette::ButtonText, ToQColor(clNavy, palette));
    else
        palette.setColor(QPalette::ButtonText, this->palette().color(QPalette::ButtonText));
    horizontalHeader()->setPalette(palette);
}

void TLBHdr::Layout()
{
    columns_ = model_->LayoutColumns();
    layout_ = HdrLayout::LayoutRecord(columns_, viewport()->width());
    grid_->SetShape(VisibleRows(), layout_.RecordColumns); // resets the grid when its shape changes
    ApplySections();
    viewport()->update();
}

void TLBHdr::ApplySections()
{
    if (columns_.size() != std::size_t(model_->ColumnCount()))
        return; // not laid out yet
    const std::vector<int> widths = HdrLayout::CellWidths(layout_, columns_);
    const int fields = grid_->FieldCount();
    QHeaderView* header = horizontalHeader();
    // Each section shows field section % fields. With 3 fields and two record columns there are
    // sections 0 to 5, and section 4 shows field 1. A section is resized only when its size
    // differs.
    for (int section = 0; section < grid_->columnCount(); ++section) {
        const int field = section % fields;
        header->setSectionHidden(section, !columns_[field].Visible);
        if (columns_[field].Visible && header->sectionSize(section) != widths[field])
            header->resizeSection(section, widths[field]);
    }
}

int TLBHdr::VisibleRows() const
{
    // The max(1, …) guard prevents a division by zero. A viewport 100 pixels high with rows of 15
    // holds 6 rows.
    const int rowHeight = std::max(1, verticalHeader()->defaultSectionSize());
    return viewport()->height() / rowHeight;
}

void TLBHdr::RememberRecord()
{
    keptRecord_ = SelectedRow();
    // The field is kept as its position within the record, or 0 when there is no current cell.
    keptField_ = currentIndex().isValid() ? currentIndex().column() % grid_->FieldCount() : 0;
}

void TLBHdr::RestoreRecord()
{
    const QModelIndex cell = grid_->CellOf(keptRecord_, keptField_);
    // Clearing the kept record after use keeps a stale record from being reused.
    keptRecord_ = -1;
    // When the record no longer has a cell, the selection stays as the reset left it.
    if (cell.isValid())
        selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
}

void TLBHdr::SetPopup(QMenu* menu)
{
    popup_ = menu;
    setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TLBHdr::Clear()
{
    model_->Clear();
}

QString TLBHdr::SelectedText() const
{
    std::set<int> records;
    // A record can cover several selected cells. The set drops duplicates and sorts the records.
    // An empty set makes RowsText take every row.
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (const int record = grid_->RecordOf(index); record >= 0)
            records.insert(record);
    return model_->RowsText({records.begin(), records.end()});
}

int TLBHdr::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    // Gives the first selected index's record, or -1 when nothing is selected.
    return selected.isEmpty() ? -1 : grid_->RecordOf(selected.first());
}

void TLBHdr::SelectRow(int row)
{
    int field = 0;
    // Picks the first visible field, stopping at the last one even if it is hidden. With fields 0
    // and 1 hidden out of 4, field 2 is used.
    while (field < int(columns_.size()) - 1 && !columns_[field].Visible)
        ++field;
    const QModelIndex cell = grid_->CellOf(row, field);
    if (cell.isValid())
        setCurrentIndex(cell);
    else
        selectionModel()->clear();
}

void TLBHdr::DrawCell(QPainter& painter, const QStyleOptionViewItem& option, int row, int column) const
{
    const TLBHdrModel::TCol& col = model_->Column(column);
    if (!col.Visible)
        return;
    const QString text = model_->Cell(row, column);
    const QFontMetrics& metrics = option.fontMetrics;
    const int x = HdrLayout::AlignedX(option.rect.left(), option.rect.width(),
                                      metrics.horizontalAdvance(text), col.Alignment);
    // The baseline centres the font line vertically. For a rect with top 30 and height 15, and a
    // font 13 high with ascent 10, the baseline is 30 + 1 + 10 = 41.
    const int y = option.rect.top() + (option.rect.height() - metrics.height()) / 2 + metrics.ascent();
    painter.setFont(option.font);
    painter.drawText(x, y, text); // not clipped: a text may run into the gap after its column
}

// The base list does nothing on a click; derived lists override this.
void TLBHdr::ItemClick(int /*row*/)
{
}

// The base list does nothing on a double-click or Enter; derived lists override this.
void TLBHdr::ItemDblClick(int /*row*/)
{
}

void TLBHdr::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    Layout();
}

// Enter does what a double-click does, for the keyboard.
void TLBHdr::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(SelectedText());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter with no selected record falls through to the base handling.
        if (const int record = SelectedRow(); record >= 0) {
            ItemDblClick(record);
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TLBHdr::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // A font change alters the row height and the text widths, so both are measured again
        // before the layout.
        MeasureWithFont();
        Layout();
    } else if (event->type() == QEvent::PaletteChange) {
        ApplyHeaderColour();
    }
}

} // namespace Quorvel1
