/*
 * Shows a log table in a dialog with two tabs: a sortable table of its entries with a summary per
 * device, and a chart above a table of devices. TLogTableModel presents two time columns and then
 * one per device, with a sort role that orders by number rather than text. On the chart page, the
 * devices' ticks choose the lines drawn and their limits place the marks; when the log was read
 * with its site file, limits are loaded from its Limits section and each change is written back.
 * Every change of the chart's range recomputes each device's figures through the chart's reducer.
 * The dialog owns the table, and its tabs are deleted before it.
 */
#include "logger/gui/DlgLogView.h"

#include "logger/LogLimits.h"
#include "logger/LogStats.h"
#include "logger/gui/LogChart.h"
#include "logger/gui/LogDeviceModel.h"
#include "settings/Ini.h"
#include "site/SiteExt.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <map>

namespace Quorvel1 {

namespace {

// The proxy sorts on this role, so times sort by their stamps and values by their numbers instead
// of by their display text.
constexpr int SortRole = Qt::UserRole;
constexpr int ChartHeight = 380; // the chart page's first split
constexpr int DevicesHeight = 140;

} // namespace

TLogTableModel::TLogTableModel(const TLogTable& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

int TLogTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the root has rows, one per log row.
    return parent.isValid() ? 0 : int(table_.Rows.size());
}

int TLogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : TimeColumns + int(table_.Columns.size());
}

QVariant TLogTableModel::data(const QModelIndex& index, int role) const
{
    // A row past the table's end gives an empty value.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TLogRow& row = table_.Rows[std::size_t(index.row())];
    if (index.column() < TimeColumns) {
        // Column 0 sorts by the local stamp, column 1 by the UTC stamp.
        if (role == SortRole)
            return qlonglong(index.column() == 0 ? row.Local : row.Utc);
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? LogLocalTimeText(row.Local, row.Utc) : LogUtcTimeText(row.Utc);
        // Only the time cells carry the gap note, on the first row after missing entries.
        if (role == Qt::ToolTipRole && row.GapBefore)
            return tr("Entries are missing before this one");
        return {};
    }
    const TLogCell cell = table_.Cell(std::size_t(index.row()), std::size_t(index.column() - TimeColumns));
    switch (role) {
    case Qt::DisplayRole:
        return cell.Text;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case SortRole:
        // A cell without a value sorts as -1e9 minus its state's number, so such cells group by
        // state and come before any value above that in an ascending sort.
        return cell.State == TLogCellState::Value ? QVariant(double(cell.Value)) : QVariant(-1e9 - int(cell.State));
    case Qt::ToolTipRole:
        if (cell.State == TLogCellState::NoValue)
            return tr("No value");
        if (cell.State == TLogCellState::NotSet)
            return tr("Not set");
        if (cell.State == TLogCellState::Absent)
            return tr("Not logged by this download");
        return {};
    default:
        return {};
    }
}

QVariant TLogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return tr("Local time");
    if (section == 1)
        return tr("UTC time");
    // Device headings start after the two time columns: section 2 is the table's column 0.
    return table_.Heading(std::size_t(section - TimeColumns));
}

TDlgLogView::TDlgLogView(TLogTable table, QWidget* parent) : QDialog(parent), table_(std::move(table))
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(Caption, QFileInfo(table_.FileName).fileName()));
    auto* layout = new QVBoxLayout(this);
    // A table with an error still builds both pages, with the error text above the tabs.
    if (!table_.Ok()) {
        auto* error = new QLabel(table_.Error, this);
        error->setObjectName(QStringLiteral("labelError"));
        error->setWordWrap(true);
        layout->addWidget(error);
    }
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabsLog"));
    // Both pages are built here, before KeepLimitsIn below, which needs devices_ from the chart
    // page.
    tabs_->addTab(BuildTablePage(), tr("&Table"));
    tabs_->addTab(BuildChartPage(), tr("C&hart"));
    layout->addWidget(tabs_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(900, 600);
    // A log read with its site file: the limits are the site's.
    if (const auto* site = dynamic_cast<const TSiteExt*>(&table_.Site()); site && site->Ini.IsOpen())
        KeepLimitsIn(site->Ini.FileName());
}

void TDlgLogView::KeepLimitsIn(const QString& iniPath)
{
    limitsIni_.clear(); // what is read in is not written back
    TIni ini;
    ini.Open(iniPath);
    const TSiteLimits limits = ReadSiteLimits(ini);
    for (std::size_t c = 0; c < table_.Columns.size(); ++c) {
        // Matched by column name; a device whose name has no entry keeps the limits it had.
        const auto found = limits.find(table_.Columns[c].Name);
        if (found != limits.end())
            devices_->SetLimits(c, found->second);
    }
    // Set only once every device's limits are loaded; the LimitsChanged handler writes to the file
    // only while this path is not empty, so from here on each change of a device's limits is
    // saved.
    limitsIni_ = iniPath;
}

TDlgLogView::~TDlgLogView()
{
    // The views and the chart read the table: they go before it does.
    delete tabs_;
}

QWidget* TDlgLogView::BuildTablePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    // The model reads the dialog's table_ in place.
    model_ = new TLogTableModel(table_, this);
    auto* sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(model_);
    sorted->setSortRole(SortRole);
    view_ = new QTableView(page);
    view_->setObjectName(QStringLiteral("tableLog"));
    view_->setModel(sorted);
    view_->setSortingEnabled(true);
    // Opens sorted by local time, oldest first.
    view_->sortByColumn(0, Qt::AscendingOrder);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(view_, 1);

    // One summary per column, indexed by column below.
    const std::vector<TLogSummary> summaries = SummariseLog(table_, LogRowsBetween(table_, {}, {}));
    QStringList lines;
    for (std::size_t column = 0; column < table_.Columns.size(); ++column) {
        const TLogSummary& s = summaries[column];
        // The mean is passed an exponent one lower than the column's values, e.g. -2 for values
        // whose exponent is -1.
        lines << (s.Count == 0 ? tr("%1: no values").arg(table_.Heading(column))
                               : tr("%1: minimum %2, mean %3, maximum %4")
                                     .arg(table_.Heading(column), LogNumberText(s.Minimum, s.Exponent),
                                          LogNumberText(s.Mean, s.Exponent - 1), LogNumberText(s.Maximum, s.Exponent)));
    }
    auto* summary = new QLabel(lines.join(QChar('\n')), page);
    summary->setObjectName(QStringLiteral("labelSummary"));
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);
    // The copy key sequence, while the table has focus, copies the selected cells as text.
    auto* copy = new QShortcut(QKeySequence::Copy, view_);
    connect(copy, &QShortcut::activated, this, &TDlgLogView::CopySelection);
    return page;
}

// The chart above the devices; the devices' ticks choose the lines, their
// limits place the marks, and every change of the chart's range refreshes
// their figures.
QWidget* TDlgLogView::BuildChartPage()
{
    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splitterChart"));
    chart_ = new TLogChart(table_, splitter);
    splitter->addWidget(chart_);

    auto* lower = new QWidget(splitter);
    auto* layout = new QVBoxLayout(lower);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rangeRow = new QHBoxLayout;
    range_ = new QLabel(lower);
    range_->setObjectName(QStringLiteral("labelRange"));
    rangeRow->addWidget(range_, 1);
    auto* whole = new QPushButton(tr("&Whole log"), lower);
    whole->setObjectName(QStringLiteral("buttonWholeLog"));
    whole->setToolTip(tr("Show the whole log (Home in the chart)"));
    connect(whole, &QPushButton::clicked, chart_, &TLogChart::ResetRange);
    rangeRow->addWidget(whole);
    layout->addLayout(rangeRow);

    devices_ = new TLogDeviceModel(table_, this);
    devicesView_ = new QTableView(lower);
    devicesView_->setObjectName(QStringLiteral("tableDevices"));
    devicesView_->setAccessibleName(tr("Devices drawn, their limits and their figures over the range shown"));
    devicesView_->setModel(devices_);
    devicesView_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key starts editing a cell, so limits can be typed straight in.
    devicesView_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    devicesView_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    devicesView_->verticalHeader()->hide();
    layout->addWidget(devicesView_, 1);
    splitter->addWidget(lower);
    // Most of the height to the chart; the devices' table scrolls.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({ChartHeight, DevicesHeight});

    // Only the first FirstChosen devices start ticked; a table with fewer devices has all of them
    // ticked.
    for (std::size_t device = 0; device < std::min(FirstChosen, table_.Columns.size()); ++device)
        devices_->Choose(device, true);
    chart_->SetDevices(devices_->Chosen());
    // The chosen devices go to the chart once above and again on each change.
    connect(devices_, &TLogDeviceModel::ChosenChanged, this, [this] { chart_->SetDevices(devices_->Chosen()); });
    connect(devices_, &TLogDeviceModel::LimitsChanged, this,
            [this](std::size_t device) {
                chart_->SetLimits(device, devices_->Limits(device));
                // Each change is written at once to the site file, opened anew per change; with no
                // site file the limits stay in this dialog only.
                if (!limitsIni_.isEmpty() && device < table_.Columns.size()) {
                    TIni ini;
                    ini.Open(limitsIni_);
                    WriteSiteLimits(ini, table_.Columns[device].Name, devices_->Limits(device));
                }
            });
    connect(chart_, &TLogChart::RangeChanged, this, &TDlgLogView::ShowVisibleRange);
    // Called once here so the figures and the range label are filled before the first change of
    // range.
    ShowVisibleRange();
    return splitter;
}

void TDlgLogView::ShowVisibleRange()
{
    const double from = chart_->From();
    const double to = chart_->To();
    std::vector<TLogSummary> summaries;
    for (std::size_t device = 0; device < table_.Columns.size(); ++device)
        summaries.push_back(chart_->Reducer().Summarise(device, from, to));
    devices_->SetSummaries(std::move(summaries));
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm");
    // The chart's ends are taken as milliseconds since the epoch and shown in the local time zone
    // to the minute.
    range_->setText(table_.Rows.empty()
                        ? tr("No entries")
                        : tr("Shown: %1 to %2")
                              .arg(QDateTime::fromMSecsSinceEpoch(qint64(from)).toString(format),
                                   QDateTime::fromMSecsSinceEpoch(qint64(to)).toString(format)));
}

void TDlgLogView::OpenLogFile(QWidget* parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, tr("Open log"), QString(),
                                                      tr("Log files (*.LOG *.log);;All files (*)"));
    // A cancelled file dialog gives an empty path and opens nothing.
    if (!path.isEmpty())
        ShowLogFile(path, parent);
}

void TDlgLogView::ShowLogFile(const QString& path, QWidget* parent, const QString& sitePath)
{
    // The dialog owns the table read from path and sitePath; exec shows it modally, and it is
    // destroyed on return.
    TDlgLogView view(ReadLogFile(path, sitePath), parent);
    view.exec();
}

QString TDlgLogView::SelectionText() const
{
    // Rows and columns as shown (sorted), each selected cell in its place.
    std::map<int, std::map<int, QString>> cells;
    // Nested maps order the cells by row, then by column, whatever order the selection lists them
    // in; a row selected with gaps keeps only its selected cells, so its later fields move left.
    for (const QModelIndex& index : view_->selectionModel()->selectedIndexes())
        cells[index.row()][index.column()] = index.data().toString();
    QStringList lines;
    for (const auto& [row, columns] : cells) {
        QStringList fields;
        for (const auto& [column, text] : columns)
            fields << text;
        lines << fields.join(QChar('\t'));
    }
    return lines.join(QChar('\n'));
}

void TDlgLogView::CopySelection() const
{
    // Replaces the clipboard's text; an empty selection puts an empty string there.
    QApplication::clipboard()->setText(SelectionText());
}

} // namespace Quorvel1
