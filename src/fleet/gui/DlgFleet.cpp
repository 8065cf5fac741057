/*
 * Shows each site of a fleet with its status from the fleet store, and collects the selected sites
 * by running the program's "fleet run" command as a child process. Reload reads the fleet file,
 * opens its store, builds one row per site and keeps the same sites selected. CollectSelected
 * starts the process. ReadOutput advances the progress bar by one for each output line. Finished
 * reloads, shows the outcome and emits CollectionEnded. Closing during a collection only hides the
 * window until that signal, and destruction waits for the child to end.
 */
#include "fleet/gui/DlgFleet.h"

#include "base/ProgramFolder.h"
#include "fleet/FleetFile.h"
#include "fleet/FleetStore.h"
#include "base/Exception.h"

#include <QDialogButtonBox>

#include <algorithm>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace Quorvel1 {

namespace {

// OpenFleetFile writes this key and LastFleetFile reads it back.
const QString LastFleetKey = QStringLiteral("Settings/Paths/FleetFile");

} // namespace

QString TDlgFleet::LastFleetFile()
{
    // Empty when no fleet file has been opened yet.
    return QSettings().value(LastFleetKey).toString();
}

TDlgFleet::TDlgFleet(const QString& program, const QString& fleetFile, QWidget* parent)
    : QDialog(parent), program_(program), fleetFile_(fleetFile)
{
    setWindowTitle(tr("Fleet"));
    setObjectName(QStringLiteral("DlgFleet"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    file_ = new QLabel(this);
    file_->setObjectName(QStringLiteral("lblFleetFile"));
    file_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* open = new QPushButton(tr("&Open..."), this);
    open->setObjectName(QStringLiteral("buttOpenFleet"));
    top->addWidget(file_, 1);
    top->addWidget(open);
    layout->addLayout(top);

    // The view shows sorted rows, so its indexes must be mapped through sorted_ to reach model_'s
    // rows.
    sorted_ = new QSortFilterProxyModel(this);
    sorted_->setSourceModel(&model_);
    sorted_->setSortRole(TFleetStatusModel::SortRole);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("tvFleet"));
    table_->setAccessibleName(tr("Fleet sites"));
    table_->setModel(sorted_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(TFleetStatusModel::Site, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    layout->addWidget(table_, 1);

    auto* bottom = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblFleetStatus"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("pbFleet"));
    progress_->setAccessibleName(tr("Collection progress"));
    progress_->hide();
    bottom->addWidget(status_, 1);
    bottom->addWidget(progress_);
    layout->addLayout(bottom);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    collect_ = buttons->addButton(tr("&Collect now"), QDialogButtonBox::ActionRole);
    collect_->setObjectName(QStringLiteral("buttCollectNow"));
    refresh_ = buttons->addButton(tr("&Refresh"), QDialogButtonBox::ActionRole);
    refresh_->setObjectName(QStringLiteral("buttRefresh"));
    layout->addWidget(buttons);

    connect(open, &QPushButton::clicked, this, &TDlgFleet::OpenFleetFile);
    connect(collect_, &QPushButton::clicked, this, &TDlgFleet::CollectSelected);
    connect(refresh_, &QPushButton::clicked, this, &TDlgFleet::Reload);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDlgFleet::UpdateButtons);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &TDlgFleet::ReadOutput);
    // A process that fails to start never emits finished, so that case is sent to Finished as exit
    // code -1.
    connect(&process_, &QProcess::finished, this, [this](int exitCode) { Finished(exitCode); });
    connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Finished(-1);
    });

    resize(820, 420);
    // With no fleet file the table stays empty. The buttons are set either way.
    if (!fleetFile_.isEmpty())
        Reload();
    UpdateButtons();
}

// A collection still running goes on by itself; its results reach the
// store whether or not the window is there to show them.
TDlgFleet::~TDlgFleet()
{
    // Disconnecting first keeps Finished from running on a dialog being destroyed. The unlimited
    // wait keeps QProcess's destructor from killing the child.
    if (Collecting()) {
        process_.disconnect(this);
        process_.waitForFinished(-1);
    }
}

void TDlgFleet::reject()
{
    // During a collection the window is hidden instead of closed. It is really rejected when the
    // collection ends, but only if it has not been shown again by then.
    if (!Collecting()) {
        QDialog::reject();
        return;
    }
    hide();
    connect(this, &TDlgFleet::CollectionEnded, this, [this] {
        if (!isVisible())
            QDialog::reject();
    });
}

QString TDlgFleet::StatusText() const
{
    return status_->text();
}

bool TDlgFleet::Reload()
{
    // The label shows the path as set, while reading uses the absolute path.
    file_->setText(fleetFile_.isEmpty() ? tr("No fleet file") : fleetFile_);
    if (fleetFile_.isEmpty())
        return false;
    const TFleetFileResult fleet = ReadFleetFile(QFileInfo(fleetFile_).absoluteFilePath());
    // On a fleet file or store error the table is emptied and the error replaces the status.
    if (!fleet.Fleet) {
        model_.SetRows({});
        status_->setText(fleet.Error.Message(fleetFile_));
        return false;
    }
    QString error;
    const std::unique_ptr<TFleetStore> store = TFleetStore::OpenForFleet(fleet.Fleet->History, error);
    if (!store) {
        model_.SetRows({});
        status_->setText(error);
        return false;
    }
    std::vector<TFleetStatusRow> rows;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // An exception while reading statuses leaves the previous rows in the table and shows its
    // message.
    try {
        for (const TFleetSite& site : fleet.Fleet->Sites)
            rows.push_back(MakeStatusRow(site.Name, site.File, store->Status(fleet.Fleet->Path, site.Name), now,
                                         fleet.Fleet->StaleHours));
    } catch (const Exception& e) {
        status_->setText(e.Message());
        return false;
    }
    const int failed = int(std::count_if(rows.begin(), rows.end(), [](const TFleetStatusRow& r) {
        return r.Result == FleetResult::Failed;
    }));
    const int stale = int(std::count_if(rows.begin(), rows.end(), [](const TFleetStatusRow& r) { return r.Stale; }));
    // The same sites stay selected across a reload.
    QStringList selected;
    // The selection is remembered by site name because SetRows replaces the rows. Names are mapped
    // through the proxy out and back in.
    for (const QModelIndex& index : table_->selectionModel()->selectedRows())
        selected.append(model_.Row(sorted_->mapToSource(index).row()).Site);
    model_.SetRows(std::move(rows));
    for (int row = 0; row < model_.rowCount(); ++row) {
        if (selected.contains(model_.Row(row).Site))
            table_->selectionModel()->select(sorted_->mapFromSource(model_.index(row, 0)),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // While a collection runs, the status keeps its latest progress line instead of this summary.
    if (!Collecting())
        status_->setText(tr("%1 sites, %2 failed, %3 stale").arg(model_.rowCount()).arg(failed).arg(stale));
    UpdateButtons();
    return true;
}

void TDlgFleet::OpenFleetFile()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Open fleet file"), fleetFile_,
                                                      tr("Fleet files (*.ini);;All files (*)"));
    if (path.isEmpty())
        return;
    fleetFile_ = path;
    QSettings().setValue(LastFleetKey, path);
    Reload();
}

bool TDlgFleet::CollectSelected()
{
    if (Collecting() || fleetFile_.isEmpty())
        return false;
    QStringList arguments{QStringLiteral("fleet"), QStringLiteral("run"), fleetFile_};
    const QModelIndexList selected = table_->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected) {
        arguments << QStringLiteral("--site") << model_.Row(sorted_->mapToSource(index).row()).Site;
    }
    // Nothing starts without a selection.
    if (selected.isEmpty())
        return false;
    runsEnded_ = 0;
    output_.clear();
    // Each selected site is one step of the bar, matching one output line per finished site.
    progress_->setRange(0, int(selected.size()));
    progress_->setValue(0);
    progress_->show();
    status_->setText(tr("Collecting %1 sites...").arg(selected.size()));
    // Keeping stderr separate keeps it out of the progress lines, so Finished can read it for the
    // error message.
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(program_, arguments);
    UpdateButtons();
    return true;
}

// Each line of `fleet run` is one site's run ended.
void TDlgFleet::ReadOutput()
{
    // Only whole lines are consumed: "a\nb" counts one run and keeps "b" until its newline
    // arrives.
    output_ += process_.readAllStandardOutput();
    qsizetype end;
    while ((end = output_.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(output_.left(end));
        output_.remove(0, end + 1);
        ++runsEnded_;
        progress_->setValue(runsEnded_);
        status_->setText(line);
    }
}

void TDlgFleet::Finished(int exitCode)
{
    // Lines still buffered are counted before the window is reloaded.
    ReadOutput();
    progress_->hide();
    // The outcome text set below replaces whatever status Reload leaves.
    Reload();
    const QString errors = QString::fromLocal8Bit(process_.readAllStandardError()).trimmed();
    if (exitCode == -1)
        status_->setText(tr("The collection could not be started: %1").arg(process_.errorString()));
    else if (exitCode != 0)
        status_->setText(errors.isEmpty() ? tr("The collection ended; some sites failed") : errors.section('\n', 0, 0));
    else
        status_->setText(tr("The collection ended; every site succeeded"));
    UpdateButtons();
    // reject waits for this signal to finish closing a hidden window.
    emit CollectionEnded(exitCode);
}

void TDlgFleet::UpdateButtons()
{
    const bool idle = !Collecting();
    // Collect needs a selection and Refresh does not, and neither works during a collection.
    collect_->setEnabled(idle && !fleetFile_.isEmpty() && table_->selectionModel()->hasSelection());
    refresh_->setEnabled(idle && !fleetFile_.isEmpty());
}

} // namespace Quorvel1
