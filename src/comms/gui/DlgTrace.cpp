/*
 * Provides the live trace window, a non-modal dialog. It attaches a shared TTraceCollector to the
 * process trace while shown and detaches it when hidden or destroyed. A timer calls Drain every
 * DrainMs, which takes the queued events and hands them to TTraceModel. A TTraceFilter proxy sits
 * between the model and the table view and is driven by the unit, kind and errors-only controls.
 * Find, copy and save work on the filtered rows, mapped back to the model's rows. Pausing stops
 * the timer, so events queue in the collector, whose bound drops the oldest.
 */
#include "comms/gui/DlgTrace.h"

#include "base/AtomicFile.h"
#include "comms/LinkClock.h"
#include "comms/PelkTrace.h"
#include "comms/gui/TraceFilter.h"
#include "comms/gui/TraceModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <set>

namespace Pelk {

TDlgTrace::TDlgTrace(QWidget* parent)
    : QDialog(parent),
      collector_(std::make_shared<TTraceCollector>(TTraceRing::DefaultCapacity)),
      model_(new TTraceModel(MonotonicTick(), TTraceRing::DefaultCapacity, this)),
      filter_(new TTraceFilter(this)),
      view_(new QTableView(this)),
      timer_(new QTimer(this))
{
    setObjectName(QStringLiteral("dlgTrace"));
    setWindowTitle(tr(Caption));
    setModal(false);
    setSizeGripEnabled(true);
    resize(760, 420);

    filter_->setSourceModel(model_);
    view_->setObjectName(QStringLiteral("lvTrace"));
    view_->setModel(filter_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->setAccessibleName(tr("Trace"));
    view_->verticalHeader()->hide();
    // Fixed row heights and column widths: the view then never measures the
    // rows it is given, however fast they come.
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 4 pixels.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 4);
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Column widths are multiples of the width of the digit '0'. The time column is 13 digits
    // wide, enough for "mmmm:ss.mmm".
    const int digit = view_->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(TTraceModel::ColTime, digit * 13);
    header->resizeSection(TTraceModel::ColDirection, digit * 4);
    header->resizeSection(TTraceModel::ColUnit, digit * 5);
    header->resizeSection(TTraceModel::ColKind, digit * 15);
    header->resizeSection(TTraceModel::ColMeaning, digit * 38);
    header->setStretchLastSection(true);

    cbPause_ = new QCheckBox(tr("&Pause"), this);
    cbPause_->setObjectName(QStringLiteral("cbPause"));
    connect(cbPause_, &QCheckBox::toggled, this, &TDlgTrace::SetPaused);

    cbUnit_ = new QComboBox(this);
    cbUnit_->setObjectName(QStringLiteral("cbUnit"));
    // The first entry carries Any, and units 0 to 30 follow as 31 entries whose data is the unit
    // number.
    cbUnit_->addItem(tr("All units"), TTraceFilter::Any);
    for (int unit = 0; unit <= 30; ++unit)
        cbUnit_->addItem(tr("Unit %1").arg(unit), unit);
    auto* lblUnit = new QLabel(tr("&Unit:"), this);
    lblUnit->setBuddy(cbUnit_);
    // Every filter change also refreshes the row count label.
    connect(cbUnit_, &QComboBox::currentIndexChanged, this,
            [this] { filter_->SetUnit(cbUnit_->currentData().toInt()); updateCount(); });

    cbKind_ = new QComboBox(this);
    cbKind_->setObjectName(QStringLiteral("cbKind"));
    cbKind_->addItem(tr("All kinds"), TTraceFilter::Any);
    // Entries follow the enum order, and each carries the enumerator's integer as its data.
    for (int kind = 0; kind < TraceKindCount; ++kind)
        cbKind_->addItem(TraceKindName(TTraceRowKind(kind)), kind);
    auto* lblKind = new QLabel(tr("&Kind:"), this);
    lblKind->setBuddy(cbKind_);
    connect(cbKind_, &QComboBox::currentIndexChanged, this,
            [this] { filter_->SetKind(cbKind_->currentData().toInt()); updateCount(); });

    cbErrors_ = new QCheckBox(tr("&Errors only"), this);
    cbErrors_->setObjectName(QStringLiteral("cbErrors"));
    connect(cbErrors_, &QCheckBox::toggled, this, [this](bool on) { filter_->SetErrorsOnly(on); updateCount(); });

    edFind_ = new QLineEdit(this);
    edFind_->setObjectName(QStringLiteral("edFind"));
    edFind_->setPlaceholderText(tr("Find"));
    edFind_->setAccessibleName(tr("Find"));
    auto* lblFind = new QLabel(tr("&Find:"), this);
    lblFind->setBuddy(edFind_);
    auto* btnFind = new QPushButton(tr("Find &Next"), this);
    btnFind->setObjectName(QStringLiteral("btnFindNext"));
    // Turning off auto-default keeps Return in the dialog from pressing these buttons.
    btnFind->setAutoDefault(false);
    // Empty text does nothing. A miss is shown in the count label until the next updateCount
    // replaces it.
    const auto find = [this] {
        if (!edFind_->text().isEmpty() && !FindNext(edFind_->text()))
            lblCount_->setText(tr("\"%1\" not found").arg(edFind_->text()));
    };
    connect(btnFind, &QPushButton::clicked, this, find);
    connect(edFind_, &QLineEdit::returnPressed, this, find);

    auto* btnCopy = new QPushButton(tr("&Copy"), this);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setAutoDefault(false);
    connect(btnCopy, &QPushButton::clicked, this, &TDlgTrace::CopySelection);
    auto* btnSave = new QPushButton(tr("&Save..."), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TDlgTrace::saveCommand);
    auto* btnClear = new QPushButton(tr("C&lear"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setAutoDefault(false);
    // Clear restarts the model at the current tick, so times count from zero again.
    connect(btnClear, &QPushButton::clicked, this, [this] { model_->Restart(MonotonicTick()); updateCount(); });

    lblCount_ = new QLabel(this);
    lblCount_->setObjectName(QStringLiteral("lblCount"));

    auto* filters = new QHBoxLayout;
    filters->addWidget(cbPause_);
    filters->addWidget(lblUnit);
    filters->addWidget(cbUnit_);
    filters->addWidget(lblKind);
    filters->addWidget(cbKind_);
    filters->addWidget(cbErrors_);
    filters->addStretch();
    auto* actions = new QHBoxLayout;
    actions->addWidget(lblFind);
    actions->addWidget(edFind_, 1);
    actions->addWidget(btnFind);
    actions->addWidget(btnCopy);
    actions->addWidget(btnSave);
    actions->addWidget(btnClear);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(view_, 1);
    layout->addLayout(actions);
    layout->addWidget(lblCount_);

    // The timer is only configured here; attach starts it.
    timer_->setInterval(DrainMs);
    connect(timer_, &QTimer::timeout, this, &TDlgTrace::Drain);
}

TDlgTrace::~TDlgTrace()
{
    // Detaching here stops the process trace from feeding a window that no longer exists.
    detach();
}

void TDlgTrace::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    attach();
}

void TDlgTrace::hideEvent(QHideEvent* event)
{
    detach();
    QDialog::hideEvent(event);
}

void TDlgTrace::attach()
{
    // This guard covers repeated show events.
    if (attached_)
        return;
    // A window opened anew starts its clock anew; rows kept from an earlier
    // opening keep theirs.
    if (model_->rowCount() == 0)
        model_->Restart(MonotonicTick());
    TPelkTrace::Process().AttachSink(collector_);
    attached_ = true;
    // A paused window stays attached, but its timer stays off.
    if (!paused_)
        timer_->start();
}

void TDlgTrace::detach()
{
    if (!attached_)
        return;
    TPelkTrace::Process().DetachSink();
    attached_ = false;
    timer_->stop();
    // Discarding what was queued also resets Dropped, so a reopened window starts without stale
    // events.
    collector_->Take();
}

void TDlgTrace::Drain()
{
    if (paused_)
        return;
    // Dropped is read before Take because Take resets it.
    const std::size_t dropped = collector_->Dropped();
    std::vector<TTraceEvent> events = collector_->Take();
    // A quiet line costs nothing beyond finishing the last run of bytes.
    const int before = model_->rowCount();
    QScrollBar* bar = view_->verticalScrollBar();
    // The view follows new rows only if it was scrolled to the bottom before them; a user who
    // scrolled up stays where they are.
    const bool following = bar->value() >= bar->maximum();
    model_->Take(events);
    // Nothing changed, so the scroll position and the label are left alone.
    if (events.empty() && model_->rowCount() == before && dropped == 0)
        return;
    if (following)
        view_->scrollToBottom();
    if (dropped > 0)
        lblCount_->setText(tr("%1 events were lost while the window fell behind").arg(dropped));
    else
        updateCount();
}

void TDlgTrace::SetPaused(bool paused)
{
    paused_ = paused;
    // This keeps the box in step when SetPaused is called directly. The toggled signal then calls
    // back with the same value, which changes nothing.
    if (cbPause_->isChecked() != paused)
        cbPause_->setChecked(paused);
    // Resuming restarts the timer only while the window is attached.
    if (paused)
        timer_->stop();
    else if (attached_)
        timer_->start();
}

void TDlgTrace::updateCount()
{
    const QString text = tr("%1 of %2 rows shown").arg(filter_->rowCount()).arg(model_->rowCount());
    // The label is set only when the text differs.
    if (lblCount_->text() != text)
        lblCount_->setText(text);
}

bool TDlgTrace::FindNext(const QString& text)
{
    const int rows = filter_->rowCount();
    if (rows == 0)
        return false;
    // The search starts after the current row and wraps around. With 10 rows and the current row
    // at 8, it visits rows 9, 0, 1, …, 8.
    const int start = view_->currentIndex().isValid() ? view_->currentIndex().row() + 1 : 0;
    for (int step = 0; step < rows; ++step) {
        const int row = (start + step) % rows;
        // RowText takes source rows, so the filtered row is mapped back through the proxy.
        const int source = filter_->mapToSource(filter_->index(row, 0)).row();
        if (model_->RowText(source).contains(text, Qt::CaseInsensitive)) {
            const QModelIndex found = filter_->index(row, 0);
            view_->setCurrentIndex(found);
            // The found row replaces any earlier selection as a whole row.
            view_->selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view_->scrollTo(found);
            return true;
        }
    }
    return false;
}

QString TDlgTrace::SelectedText() const
{
    // A set orders the rows and keeps each row once, so copied lines follow the view's order.
    std::set<int> rows;
    for (const QModelIndex& index : view_->selectionModel()->selectedRows())
        rows.insert(index.row());
    // With nothing selected, every filtered row is copied.
    if (rows.empty())
        for (int row = 0; row < filter_->rowCount(); ++row)
            rows.insert(row);
    // The copied text starts with the column titles and ends with a newline.
    QStringList lines{model_->TitlesText()};
    for (int row : rows)
        lines << model_->RowText(filter_->mapToSource(filter_->index(row, 0)).row());
    return lines.join('\n') + '\n';
}

void TDlgTrace::CopySelection() const
{
    QApplication::clipboard()->setText(SelectedText());
}

bool TDlgTrace::SaveTo(const QString& path) const
{
    std::vector<const TTraceRow*> rows;
    rows.reserve(std::size_t(filter_->rowCount()));
    for (int row = 0; row < filter_->rowCount(); ++row)
        rows.push_back(&model_->Row(filter_->mapToSource(filter_->index(row, 0)).row()));
    // The filtered rows are saved in the trace file's layout, headed by the opened line and ending
    // with a newline. The write's result becomes SaveTo's.
    return Quorvel1::ReplaceFileAtomically(path, (TTraceRing::FileText(rows) + '\n').toUtf8());
}

void TDlgTrace::saveCommand()
{
    // The dialog suggests the trace file's own name.
    const QString path = QFileDialog::getSaveFileName(this, tr("Save trace"), QString::fromLatin1(TPelkTrace::FileName),
                                                      tr("Text files (*.txt);;All files (*)"));
    // An empty path means the user cancelled.
    if (path.isEmpty())
        return;
    if (!SaveTo(path))
        QMessageBox::warning(this, windowTitle(), tr("The trace could not be written to %1").arg(path));
}

void TDlgTrace::keyPressEvent(QKeyEvent* event)
{
    // The standard Copy shortcut copies the selection, and Find moves to the search field with its
    // text selected. Other keys go to QDialog, which handles Escape.
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (event->matches(QKeySequence::Find)) {
        edFind_->setFocus();
        edFind_->selectAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace Pelk
