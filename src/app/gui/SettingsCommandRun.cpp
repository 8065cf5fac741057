/*
 * Runs the settings-report command without a window. It parses the arguments; on a parse error it
 * prints the message and the usage to stderr and returns the bad-arguments status. Otherwise it
 * starts a GUI application, loads the site, checks that any unit asked for exists, builds the
 * report stamped with the current time and writes it as a PDF. Each failure after parsing prints
 * one line to stderr and returns the failed status.
 */
#include "app/gui/SettingsCommandRun.h"

#include "app/SettingsCommand.h"
#include "site/SiteExt.h"
#include "units/SettingsReport.h"
#include "units/gui/SettingsReportPdf.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace Quorvel1 {

namespace {

// Writes the text in the local 8-bit encoding and adds no newline, so callers end their messages
// with one.
void PutSettingsError(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

} // namespace

int RunSettingsCommandLine(int& argc, char** argv, const QStringList& arguments, const QString& programName)
{
    const TSettingsCommandLine line = ParseSettingsCommand(arguments);
    if (!line.Error.isEmpty()) {
        PutSettingsError(QStringLiteral("%1: %2\n\n%3").arg(programName, line.Error, SettingsCommandUsage(programName)));
        return SettingsCommandBadArguments;
    }
    // Only an unset or empty QT_QPA_PLATFORM is replaced, so a platform the user chose stands. It
    // must be set before the QGuiApplication is made, because the platform is picked when the
    // application is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Loading makes the site's folder current; the output is named from
    // where the program was started.
    const QString output = QFileInfo(line.Output).absoluteFilePath();
    const QString sitePath = QFileInfo(line.SitePath).absoluteFilePath();
    TSiteExt site;
    if (!site.Load(sitePath)) {
        PutSettingsError(QStringLiteral("Couldn't open site: %1\n").arg(line.SitePath));
        return SettingsCommandFailed;
    }
    // A negative Unit skips this check and is passed to the report as it is.
    if (line.Unit >= 0 && !site.UnitByNumber(line.Unit)) {
        PutSettingsError(QStringLiteral("The site has no Unit %1\n").arg(line.Unit));
        return SettingsCommandFailed;
    }
    const TSettingsReport report = BuildSettingsReport(site, sitePath, line.Unit, QDateTime::currentDateTime());
    QString error;
    // On failure the writer fills `error`, which is printed with a newline.
    if (!WriteSettingsReportPdf(report, output, error)) {
        PutSettingsError(error + QChar('\n'));
        return SettingsCommandFailed;
    }
    return SettingsCommandDone;
}

} // namespace Quorvel1
