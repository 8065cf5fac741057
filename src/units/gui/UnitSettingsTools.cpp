/*
 * Wires the unit view's compare, restore and settings-report actions to jobs on the runner and to
 * the boxes the hooks show. A compare or restore goes run, then Open, then Compare, then the
 * dialog. Open reads the image file and checks its application. Compare reads the file's addresses
 * from the unit first when online. The dialog's restore hook calls Restore, which writes the
 * differing bytes as a job. The constructor sets the hooks to Qt file dialogs and message boxes,
 * and they can be replaced before use. Each step asks online() again, so a link lost between steps
 * is seen at the next step.
 */
#include "units/gui/UnitSettingsTools.h"

#include "jobs/PelkThread.h"
#include "site/SiteExt.h"
#include "units/DjEERestore.h"
#include "units/SettingsReport.h"
#include "units/gui/DlgEECompare.h"
#include "units/gui/SettingsReportPdf.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace Quorvel1 {

// The default SitePath gives an empty path, so until it is replaced a report's preset name falls
// back to the stem "site".
TUnitSettingsTools::TUnitSettingsTools(TPelkThread& runner, TSiteExt& site, std::function<bool()> online,
                                       QWidget* parent)
    : QObject(parent), runner_(runner), site_(site), online_(std::move(online)), parent_(parent)
{
    hooks_.AskFile = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(parent_, tr("Image file"), folder,
                                            tr("EE image files (*.ee *.EE);;All files (*)"));
    };
    hooks_.Confirm = [this](const QString& text) {
        return QMessageBox::question(parent_, tr(Caption), text) == QMessageBox::Yes;
    };
    hooks_.ShowError = [this](const QString& text) { QMessageBox::warning(parent_, tr(Caption), text); };
    // exec blocks until the window closes; a replaced hook can inspect the dialog without
    // blocking.
    hooks_.ShowDialog = [](TDlgEECompare& dialog) { dialog.exec(); };
    hooks_.AskReportFile = [this](const QString& preset) {
        return QFileDialog::getSaveFileName(parent_, tr("Settings report"), preset, tr("PDF files (*.pdf)"));
    };
    hooks_.SitePath = [] { return QString(); };
}

// The preset sits beside the site file, e.g. site "/d/north.ste" with unit 3 gives
// "/d/north-unit3-settings.pdf", and unit -1 gives "/d/north-settings.pdf".
bool TUnitSettingsTools::SettingsReport(int unit)
{
    const QString sitePath = hooks_.SitePath();
    const QFileInfo site(sitePath);
    const QString stem = site.completeBaseName().isEmpty() ? QStringLiteral("site") : site.completeBaseName();
    const QString preset = QDir(site.path()).filePath(
        unit >= 0 ? QStringLiteral("%1-unit%2-settings.pdf").arg(stem).arg(unit) : QStringLiteral("%1-settings.pdf").arg(stem));
    const QString path = hooks_.AskReportFile(preset);
    // An empty answer is the user cancelling: false, with no error shown.
    if (path.isEmpty())
        return false;
    QString error;
    // The report is built from the site as it is now, stamped with the current time; a failed
    // write shows the writer's error text.
    if (!WriteSettingsReportPdf(BuildSettingsReport(site_, sitePath, unit, QDateTime::currentDateTime()), path, error)) {
        hooks_.ShowError(error);
        return false;
    }
    return true;
}

void TUnitSettingsTools::AddTo(QMenu& menu, std::function<int()> currentUnit)
{
    menu.addSeparator();
    QAction* compare = menu.addAction(tr("Compare with file..."));
    compare->setObjectName(QStringLiteral("actCompareWithFile"));
    // currentUnit is called again for the call itself, and a negative unit means none is chosen,
    // so the action does nothing; the menu never asks for the every-unit report.
    connect(compare, &QAction::triggered, this, [this, currentUnit] {
        if (currentUnit() >= 0)
            CompareWithFile(currentUnit());
    });
    QAction* report = menu.addAction(tr("Settings report..."));
    report->setObjectName(QStringLiteral("actSettingsReport"));
    connect(report, &QAction::triggered, this, [this, currentUnit] {
        if (currentUnit() >= 0)
            SettingsReport(currentUnit());
    });
    QAction* restore = menu.addAction(tr("Restore from file..."));
    restore->setObjectName(QStringLiteral("actRestoreFromFile"));
    // Compare and report work from the saved image; a restore needs the line,
    // so offline it is left out, as the unit commands are.
    connect(&menu, &QMenu::aboutToShow, restore, [this, restore] {
        restore->setVisible(online());
        restore->setEnabled(online());
    });
    connect(restore, &QAction::triggered, this, [this, currentUnit] {
        if (currentUnit() >= 0)
            RestoreFromFile(currentUnit());
    });
}

void TUnitSettingsTools::CompareWithFile(int unit)
{
    run(unit, false);
}

void TUnitSettingsTools::RestoreFromFile(int unit)
{
    // Refused before any file is asked for, so offline the user is not led through a file dialog
    // that ends in nothing.
    if (!online()) {
        hooks_.ShowError(tr(RestoreOfflineText));
        return;
    }
    run(unit, true);
}

void TUnitSettingsTools::run(int unit, bool restore)
{
    // The file dialog starts in the folder of the unit's saved image.
    const QString folder = QFileInfo(site_.EEImagePath(unit)).path();
    const QString path = hooks_.AskFile(folder);
    if (path.isEmpty())
        return;
    std::unique_ptr<TEEFileCompare> compare = Open(unit, path);
    if (!compare)
        return;
    // A failed or cancelled read simply ends here; no further box is shown at this point.
    std::optional<std::vector<TEEDifference>> differences = Compare(*compare);
    if (!differences)
        return;
    const QString file = QFileInfo(path).fileName();
    // E.g. 3 differences for unit 5 from "a.ee" while offline read "3 setting(s) of Unit 5 differ
    // from a.ee (the unit's saved image: offline)".
    const QString heading = differences->empty()
        ? QString::fromLatin1(TDlgEECompare::NoDifferenceText).arg(unit).arg(file)
        : tr("%1 setting(s) of Unit %2 differ from %3%4")
              .arg(differences->size())
              .arg(unit)
              .arg(file)
              .arg(online() ? QString() : tr(" (the unit's saved image: offline)"));
    // The hook is given whenever online, for compare and restore alike; `restore` only changes the
    // title. It captures `compare` by reference, which holds because the dialog runs modally
    // inside this call.
    TDlgEECompare::RestoreHook hook;
    if (online())
        hook = [this, &compare](const std::vector<TEEDifference>& shown) { return Restore(*compare, shown); };
    TDlgEECompare dialog(restore ? tr("Restore Unit %1 from %2").arg(unit).arg(file)
                                 : tr("Compare Unit %1 with %2").arg(unit).arg(file),
                         heading, std::move(*differences), hook, parent_);
    hooks_.ShowDialog(dialog);
}

std::unique_ptr<TEEFileCompare> TUnitSettingsTools::Open(int unit, const QString& path)
{
    QString error;
    std::unique_ptr<TEEFileCompare> compare = TEEFileCompare::Open(site_, unit, path, error);
    if (!compare) {
        hooks_.ShowError(error);
        return nullptr;
    }
    // A file made for another application goes on only if the user confirms; declining returns
    // null with no error box.
    if (!compare->SameApplication()
        && !hooks_.Confirm(QString::fromLatin1(OtherApplicationText)
                               .arg(QFileInfo(path).fileName(), TEEFileCompare::ApplicationText(compare->FileAppId()))
                               .arg(unit)
                               .arg(TEEFileCompare::ApplicationText(compare->UnitAppId()))))
        return nullptr;
    return compare;
}

std::optional<std::vector<TEEDifference>> TUnitSettingsTools::Compare(TEEFileCompare& compare)
{
    if (online()) {
        // Online, the file's addresses are first read from the unit into its image, so Differences
        // compares the file against fresh bytes; offline it uses the saved image.
        auto job = runner_.Make<TDjEEReadBytes>(compare.Unit(), compare.UnitImage(), compare.AddressesToRead());
        if (!runner_.RunJob(std::move(job), true))
            return std::nullopt;
    }
    return compare.Differences();
}

QStringList TUnitSettingsTools::Restore(TEEFileCompare& compare, const std::vector<TEEDifference>& differences)
{
    if (!online())
        return {tr(RestoreOfflineText)};
    // The outcome is shared with the job, which records each byte's result; the report lines are
    // formed from it after the job.
    auto outcome = std::make_shared<TEERestoreOutcome>(TEEFileCompare::BytesToWrite(differences));
    runner_.RunJob(runner_.Make<TDjEERestore>(compare.Unit(), compare.UnitImage(), outcome), true);
    return RestoreReport(differences, *outcome);
}

} // namespace Quorvel1
