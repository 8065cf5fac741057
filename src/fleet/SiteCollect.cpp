/*
 * Runs one fleet site's collection and reports on it. It turns run arguments into command-line
 * pairs and back. RunFleetSite takes the site's lock and then the line's lock within one shared
 * wait, and drives a headless controller through an automatic launch. It then builds a TSiteReport
 * from what the controller's overrides recorded, plus the messages the run appended to its error
 * log. The report file is written even when a lock could not be taken, so the fleet finds a report
 * for every run that got that far.
 */
#include "fleet/SiteCollect.h"

#include "app/CommandLine.h"
#include "app/QuorvelView.h"
#include "app/QuorvelW.h"
#include "app/RunLock.h"
#include "app/UnattendedRun.h"
#include "base/AtomicFile.h"
#include "base/ProgramFolder.h"
#include "fleet/SiteReport.h"
#include "logger/LogIF.h"
#include "settings/Properties.h"
#include "site/SiteExt.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>

namespace Quorvel1 {

namespace {

// The controller of a fleet run: the launch run as ever, remembering what
// the fleet wants to know on the way.
class TFleetSiteController : public TQuorvelW {
public:
    using TQuorvelW::TQuorvelW;

    // The log file named before the download shows whether this download appended to the same file
    // or started a new one.
    bool DownloadLog() override
    {
        const QString previous = Site().LastLog;
        const bool done = TQuorvelW::DownloadLog();
        if (done) {
            const TLogStatus& status = Logger().Status;
            // Appended to the last file: the entries found after its end;
            // a file of its own holds only this download's entries.
            report.Entries = Site().LastLog == previous ? int(Logger().NewEntriesFound) : int(status.Entries);
            // Logger stays unset when the download failed, so the report then carries no fill
            // lines.
            report.Logger = TLoggerFill{status.Entries, status.DataLevel, status.Interval};
        }
        return done;
    }

    // Only units with at least one alarm name get an entry, so an empty map means no unit reported
    // an alarm.
    bool CollectAlarms() override
    {
        const bool done = TQuorvelW::CollectAlarms();
        if (done) {
            for (int unit = FirstUnitNumber; unit <= LastUnitNumber; ++unit) {
                const QStringList names = Site().AlarmNames(unit);
                if (!names.isEmpty())
                    report.Alarms[unit] = names;
            }
            // When trips are asked for too, the alarms alone are not the full set, so
            // AlarmsCollected waits for CollectTrips to set it.
            report.AlarmsCollected = !HasOption(OptionLetter::Trips);
        }
        return done;
    }

    bool CollectTrips() override
    {
        const bool done = TQuorvelW::CollectTrips();
        if (done) {
            for (int unit = FirstUnitNumber; unit <= LastUnitNumber; ++unit) {
                // Only nonzero trip words are kept, as four upper-case hex digits: for example, 42
                // becomes "002A".
                if (const std::uint16_t word = Site().TripWord(unit))
                    report.Trips[unit] = {QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper()};
            }
            report.AlarmsCollected = true;
        }
        return done;
    }

    // This is filled by the overrides during Start and copied out by RunFleetSite after Closing.
    TSiteReport report;
};

const QString SiteOption = QStringLiteral("--site");
const QString OptionsOption = QStringLiteral("--options");
const QString LineOption = QStringLiteral("--line");
const QString LaunchOption = QStringLiteral("--launch-file");
const QString ErrorLogOption = QStringLiteral("--error-log");
const QString ReportOption = QStringLiteral("--report");

} // namespace

// Every field goes out as a key and value pair, even an empty one, so FromArguments always sees
// pairs.
QStringList TSiteRunArguments::ToArguments() const
{
    QStringList out{SiteOption, Site, OptionsOption, Options, LineOption, QString(QLatin1Char(LineLetter))};
    out << LaunchOption << LaunchFile << ErrorLogOption << ErrorLog << ReportOption << Report;
    return out;
}

TSiteRunArguments TSiteRunArguments::FromArguments(const QStringList& arguments, QString& error)
{
    TSiteRunArguments out;
    error.clear();
    QString line;
    // Keys may come in any order. A repeated key keeps its last value.
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString& key = arguments[i];
        // A key at the end of the list with no value after it stops the parse.
        if (i + 1 >= arguments.size()) {
            error = QStringLiteral("%1 needs a value").arg(key);
            return out;
        }
        const QString& value = arguments[i + 1];
        if (key == SiteOption)
            out.Site = value;
        else if (key == OptionsOption)
            out.Options = value;
        else if (key == LineOption)
            line = value;
        else if (key == LaunchOption)
            out.LaunchFile = value;
        else if (key == ErrorLogOption)
            out.ErrorLog = value;
        else if (key == ReportOption)
            out.Report = value;
        else {
            error = QStringLiteral("unknown option %1").arg(key);
            return out;
        }
    }
    // This check is reached only when every pair was known, so a missing --line yields this error.
    // It also keeps the required-fields error below from being reported.
    if (line == QLatin1String("L") || line == QLatin1String("N") || line == QLatin1String("R"))
        out.LineLetter = line.at(0).toLatin1();
    else
        error = QStringLiteral("--line must be L, N or R");
    if (error.isEmpty() && (out.Site.isEmpty() || out.LaunchFile.isEmpty() || out.ErrorLog.isEmpty() || out.Report.isEmpty()))
        error = QStringLiteral("--site, --launch-file, --error-log and --report are needed");
    return out;
}

// Returns 1 when a lock cannot be taken, when the launch did not succeed, or when Start threw an
// exception.
int RunFleetSite(const TSiteRunArguments& arguments, std::chrono::milliseconds lockWait)
{
    const QString folder = ProgramFolder();
    // An absolute path keeps the site lock's name the same whatever relative form the fleet
    // passed.
    const QString sitePath = QFileInfo(arguments.Site).absoluteFilePath();
    QString lineName;
    {
        TProperties settings(folder);
        settings.Load();
        // The settings are loaded only to name the line, and are dropped before any lock is taken.
        lineName = LaunchLineName(QString(QLatin1Char(arguments.LineLetter)), settings.LocalPort, SiteAddressOf(sitePath));
    }
    const auto start = std::chrono::steady_clock::now();
    TRunLock siteLock(TRunLock::SitePath(folder, sitePath));
    TRunLock lineLock(TRunLock::LinePath(folder, lineName), QStringLiteral("on the same line"));
    TSiteReport report;
    TRunLock* failed = nullptr;
    // The site lock is taken first, and the line lock gets what is left of the same wait. For
    // example, with a 30 s wait and 12 s spent on the site lock, 18 s remain. The remainder is
    // clamped at zero so it is never negative.
    if (!siteLock.Acquire(lockWait))
        failed = &siteLock;
    else if (!lineLock.Acquire(std::max(std::chrono::milliseconds(0),
                                        lockWait - std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::steady_clock::now() - start))))
        failed = &lineLock;
    // A report holding only the lock's failure is still written, so the fleet reads a failed run
    // instead of finding no report.
    if (failed) {
        report.Errors.append(failed->Failure());
        ReplaceFileAtomically(arguments.Report, report.Serialise());
        std::fprintf(stderr, "quorvel: %s\n", failed->Failure().toLocal8Bit().constData());
        return 1;
    }

    // Only the part of the error log appended after this size belongs to this run. A log that does
    // not exist yet counts from 0.
    const qint64 errorLogStart = QFileInfo(arguments.ErrorLog).size();
    THeadlessView view;
    TFleetSiteController controller(view);
    // This run's error log stands in for the setting's. The settings are
    // never written back: a fleet run is no user's session (it would make
    // its site the last site), and the settings file's lock, taken by many
    // runs ending together, would keep each waiting for seconds.
    controller.Properties().ErrorLog = arguments.ErrorLog;
    bool succeeded = false;
    try {
        // The launch word is "-", the automatic letter, the line letter and the other options.
        const QString word = QStringLiteral("-") + QLatin1Char(OptionLetter::Automatic)
                             + QLatin1Char(arguments.LineLetter) + arguments.Options;
        controller.Start({word, sitePath, LongOption::LaunchFile, arguments.LaunchFile});
        succeeded = controller.LaunchSucceeded();
    } catch (const std::exception& e) {
        controller.report.Errors.append(QStringLiteral("Start-up failed: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    // The end of an unattended run but for the settings: a changed site is
    // saved (no question is asked in automatic mode), the line dropped.
    controller.ConfirmSaveChanges();
    controller.Closing();

    // The controller's report is taken whole, then Succeeded is overwritten from the launch
    // result.
    report = controller.report;
    report.Succeeded = succeeded;
    // The log file is reported only for a successful run.
    if (succeeded)
        report.LogFile = controller.Site().LastLog;
    QFile log(arguments.ErrorLog);
    if (log.open(QIODevice::ReadOnly)) {
        // Messages from this run's part of the error log come before the controller's own errors,
        // such as a start-up failure.
        log.seek(errorLogStart);
        report.Errors = ErrorLogMessages(QString::fromUtf8(log.readAll())) + report.Errors;
    }
    // A failed report write goes only to stderr. The exit code still follows the launch result.
    if (!ReplaceFileAtomically(arguments.Report, report.Serialise()))
        std::fprintf(stderr, "quorvel: cannot write the report %s\n", arguments.Report.toLocal8Bit().constData());
    return succeeded ? 0 : 1;
}

} // namespace Quorvel1
