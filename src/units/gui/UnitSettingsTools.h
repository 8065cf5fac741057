#pragma once
// A unit's settings against an image file, from the unit view's pop-up menu:
// "Compare with file..." lists the differences (reading the unit first when
// online, else comparing its saved image), "Restore from file..." does the
// same and offers Restore, which writes only the differing bytes and reads
// each back. A file of another application is refused unless the user
// confirms; offline nothing is written. The line work runs as jobs on the
// runner, behind the progress dialog, whose Cancel stops between bytes.
#include "units/EECompare.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QWidget;

namespace Quorvel1 {

class TDlgEECompare;
class TPelkThread;
class TSiteExt;

class TUnitSettingsTools : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Caption = "Unit Settings";
    static constexpr const char* OtherApplicationText =
        "%1 was made for application %2, but Unit %3 runs application %4: its bytes mean other settings. "
        "Use it anyway?";
    static constexpr const char* RestoreOfflineText = "Connect to the site to restore a unit's settings";

    // The questions and boxes, replaceable by tests.
    struct Hooks {
        std::function<QString(const QString& folder)> AskFile;
        std::function<bool(const QString& text)> Confirm;
        std::function<void(const QString& text)> ShowError;
        // Shows the compare window modally.
        std::function<void(TDlgEECompare& dialog)> ShowDialog;
        // Where a settings report goes; empty to cancel.
        std::function<QString(const QString& preset)> AskReportFile;
        // The open site's file, named in the report.
        std::function<QString()> SitePath;
    };

    TUnitSettingsTools(TPelkThread& runner, TSiteExt& site, std::function<bool()> online, QWidget* parent);

    Hooks& UserHooks() { return hooks_; }
    // Adds "Compare with file...", "Restore from file..." and "Settings
    // report..." for the unit
    // `currentUnit` gives when chosen.
    void AddTo(QMenu& menu, std::function<int()> currentUnit);

    void CompareWithFile(int unit);
    // A PDF of every named setting of unit `unit`, or of every unit (-1).
    // False when it was not written (cancelled, or an error shown).
    bool SettingsReport(int unit);
    void RestoreFromFile(int unit);

    // The steps, for the window and the tests. Open: the file read and its
    // application accepted (asking when it differs); null with the error
    // shown otherwise.
    std::unique_ptr<TEEFileCompare> Open(int unit, const QString& path);
    // The differences, after reading the file's bytes from the unit when
    // online; nothing when the read failed or was cancelled.
    std::optional<std::vector<TEEDifference>> Compare(TEEFileCompare& compare);
    // Writes the differing bytes and returns the report lines.
    QStringList Restore(TEEFileCompare& compare, const std::vector<TEEDifference>& differences);

private:
    void run(int unit, bool restore);
    bool online() const { return online_ && online_(); }

    TPelkThread& runner_;
    TSiteExt& site_;
    std::function<bool()> online_;
    QWidget* parent_;
    Hooks hooks_;
};

} // namespace Quorvel1
