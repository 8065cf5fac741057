/*
 * Runs the history commands from the command line without a window and returns an exit status.
 * RunHistoryCommandLine answers --help, parses the arguments and reports a parse error with the
 * usage text. It then creates the Qt application each command needs: a core application for
 * import, export and prune, and a GUI application for the report, which draws a PDF. The report
 * reads the site's history table, builds a header and writes the PDF; any Exception becomes a
 * message on stderr and HistoryFailed.
 */
#include "app/gui/HistoryCommandRun.h"

#include "app/HistoryCommands.h"
#include "base/Exception.h"
#include "history/gui/HistoryReport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>

namespace Quorvel1 {

namespace {

void PutHistoryError(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

QString HistoryPeriodText(const THistoryCommandLine& line)
{
    // Both ends are formatted from their seconds as UTC; the From end's Utc flag only chooses the
    // label in brackets.
    const auto text = [&](std::int64_t seconds) {
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    };
    return QStringLiteral("%1 to %2 (%3)")
        .arg(text(line.From->Seconds), text(line.To->Seconds),
             line.From->Utc ? QStringLiteral("UTC") : QStringLiteral("the site's clock"));
}

int RunHistoryReport(const THistoryCommandLine& line)
{
    try {
        const THistorySiteTable read = ReadHistorySiteTable(line);
        const THistoryReportHeader header{read.Table.SiteName, QFileInfo(line.Site).absoluteFilePath(), HistoryPeriodText(line),
                                          QDateTime::currentDateTime()};
        QString error;
        if (!WriteHistoryReportPdf(read.Table, read.Limits, header, line.Output, error))
            throw Exception(error);
        return HistoryDone;
    } catch (const Exception& error) {
        PutHistoryError(error.Message() + QChar('\n'));
        return HistoryFailed;
    }
}

} // namespace

int RunHistoryCommandLine(int& argc, char** argv, const QStringList& arguments, const QString& programName)
{
    // --help anywhere in the arguments is answered before any parsing, on stdout.
    if (arguments.contains(QStringLiteral("--help"))) {
        std::fputs(HistoryCommandUsage(programName).toLocal8Bit().constData(), stdout);
        return HistoryDone;
    }
    const THistoryCommandLine line = ParseHistoryCommand(arguments);
    if (!line.Error.isEmpty()) {
        PutHistoryError(QStringLiteral("%1: %2\n\n%3").arg(programName, line.Error, HistoryCommandUsage(programName)));
        return HistoryBadArguments;
    }
    if (line.Command != QLatin1String("report")) {
        QCoreApplication app(argc, argv);
        app.setOrganizationName(QStringLiteral("Mestra Apps"));
        app.setApplicationName(QStringLiteral("Quorvel"));
        if (line.Command == QLatin1String("import"))
            return RunHistoryImport(line);
        if (line.Command == QLatin1String("export"))
            return RunHistoryExport(line);
        // Any parsed command other than report, import and export runs prune.
        return RunHistoryPrune(line);
    }
    // A platform the user has set is kept. This must come before the QGuiApplication is created,
    // so the report can draw without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Mestra Apps"));
    app.setApplicationName(QStringLiteral("Quorvel"));
    return RunHistoryReport(line);
}

} // namespace Quorvel1
