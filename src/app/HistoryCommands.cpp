/*
 * Runs the "history" command line: parsing its arguments, checking which options go with which
 * command, and running import, export and prune against a history store. Each run loads the site
 * file, which must already carry an interface unit identity. It then opens the store named by
 * --history or the "History" setting and migrates it before use. ReadHistorySiteTable reads a
 * period of readings together with each column's limits, and export turns that table into CSV. Any
 * Exception a run meets is printed to the error stream and gives HistoryFailed.
 */
#include "app/HistoryCommands.h"

#include "base/AtomicFile.h"
#include "base/Exception.h"
#include "base/ProgramFolder.h"
#include "history/HistoryError.h"
#include "history/HistoryImport.h"
#include "history/HistoryPrune.h"
#include "history/HistorySchema.h"
#include "logger/LogCsv.h"
#include "logger/LogLimits.h"
#include "settings/Properties.h"
#include "site/SiteExt.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <unistd.h>

namespace Quorvel1 {

namespace {

// The second argument must be one of these words; the list also fills the error text when it is
// not.
const QStringList Commands = {QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("report"),
                              QStringLiteral("prune")};

// Converts to the local 8-bit encoding for a C stream and adds no newline, so callers end their
// own lines.
void Put(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Loads the site file; the current folder is left as it was.
std::unique_ptr<TSiteExt> LoadSite(const QString& path)
{
    auto site = std::make_unique<TSiteExt>();
    // Load may change the current folder, so it is saved here and restored below whether or not
    // the load worked.
    const QString current = QDir::currentPath();
    // A missing file never reaches Load and is reported the same way as one that fails to load.
    const bool loaded = QFileInfo::exists(path) && site->Load(path);
    QDir::setCurrent(current);
    if (!loaded)
        throw Exception(QStringLiteral("Couldn't open site: %1").arg(path));
    // History is kept under the ProcId, so a site with ProcId 0 has nothing to match it in the
    // store.
    if (site->ProcId == 0)
        throw Exception(QStringLiteral("%1: the site has no interface unit identity yet (connect to it once)").arg(path));
    return site;
}

std::unique_ptr<THistoryConnection> OpenStore(const THistoryCommandLine& line)
{
    // Migration runs before the connection is handed back, so every command sees the current
    // schema.
    auto connection = OpenHistoryConnection(HistoryCommandAddress(line));
    MigrateHistory(*connection);
    return connection;
}

} // namespace

bool IsHistoryCommand(const QStringList& arguments)
{
    // An empty argument list is never a history command.
    return !arguments.isEmpty() && arguments.first() == HistoryCommandWord;
}

std::optional<THistoryTime> ParseHistoryTime(const QString& text)
{
    // Only the exact ten-character day form takes this branch; a day is counted from midnight as
    // if UTC, in the site's own clock, so Utc is false.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (date.isValid() && text.size() == 10)
        return THistoryTime{QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch(), false};
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    // The 'T' is required so that only a full date-time, never some other date spelling, is
    // accepted here.
    if (!time.isValid() || !text.contains(QLatin1Char('T')))
        return std::nullopt;
    if (time.timeSpec() == Qt::LocalTime) {
        // No zone: the site's clock, counted like UTC as the logger counts.
        time.setTimeSpec(Qt::UTC);
        return THistoryTime{time.toSecsSinceEpoch(), false};
    }
    // A date-time with a zone or Z is a real instant and is flagged Utc, which prune rejects and a
    // period must match on both ends.
    return THistoryTime{time.toSecsSinceEpoch(), true};
}

THistoryCommandLine ParseHistoryCommand(const QStringList& arguments)
{
    THistoryCommandLine line;
    // Only the first error is kept, but parsing goes on, so later options still fill their fields.
    auto fail = [&line](const QString& error) {
        if (line.Error.isEmpty())
            line.Error = error;
    };
    // Without a known command nothing else is parsed and Command stays empty.
    if (arguments.size() < 2 || !Commands.contains(arguments.at(1))) {
        fail(QStringLiteral("history needs one of: %1").arg(Commands.join(QStringLiteral(", "))));
        return line;
    }
    line.Command = arguments.at(1);
    QStringList words;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Words without "--" are positional: the site file and, for import, the log files.
        if (!argument.startsWith(QLatin1String("--"))) {
            words << argument;
            continue;
        }
        if (argument == HistoryOption::Semicolon) {
            line.Semicolon = true;
            continue;
        }
        if (argument == HistoryOption::Yes) {
            line.Yes = true;
            continue;
        }
        const QStringList valued = {HistoryOption::Store, HistoryOption::From, HistoryOption::To, HistoryOption::Before,
                                    HistoryOption::Devices, HistoryOption::Output};
        if (!valued.contains(argument)) {
            fail(QStringLiteral("%1 is not an option of history %2").arg(argument, line.Command));
            continue;
        }
        // A missing or empty value is an error, and the next argument is then examined on its own.
        if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
            fail(QStringLiteral("%1 needs a value").arg(argument));
            continue;
        }
        // Taking the value with ++i keeps it from being read as a word; "--output -" takes "-" as
        // the value.
        const QString value = arguments.at(++i);
        if (argument == HistoryOption::Store) {
            line.Store = value;
        } else if (argument == HistoryOption::Devices) {
            // Empty parts are dropped: "a,,b" gives the two devices a and b.
            line.Devices = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (argument == HistoryOption::Output) {
            line.Output = value;
        } else {
            // Only --from, --to and --before are left, and all three take a time.
            const auto time = ParseHistoryTime(value);
            if (!time)
                fail(QStringLiteral("%1 %2 is not a date (YYYY-MM-DD) or an ISO 8601 date-time").arg(argument, value));
            else if (argument == HistoryOption::From)
                line.From = time;
            else if (argument == HistoryOption::To)
                line.To = time;
            else
                line.Before = time;
        }
    }

    const bool prune = line.Command == QLatin1String("prune");
    const bool period = line.Command == QLatin1String("export") || line.Command == QLatin1String("report");
    if (prune) {
        if (!words.isEmpty())
            fail(QStringLiteral("history prune takes no site: it prunes every site's history"));
        // --before must be in the sites' own clock, because pruning covers every site at once.
        if (!line.Before)
            fail(QStringLiteral("history prune needs --before DATE"));
        else if (line.Before->Utc)
            fail(QStringLiteral("--before takes the sites' own clock: a date or a date-time without a zone"));
    } else {
        // The first word is the site file; for import the remaining words are log files, and for
        // the other commands they are an error.
        if (words.isEmpty())
            fail(QStringLiteral("history %1 needs a site file").arg(line.Command));
        else
            line.Site = words.takeFirst();
        if (line.Command == QLatin1String("import"))
            line.LogFiles = words;
        else if (!words.isEmpty())
            fail(QStringLiteral("history %1 takes one site file, not %2").arg(line.Command, words.first()));
        if (line.Before)
            fail(QStringLiteral("--before goes with history prune only"));
    }
    if (period) {
        // Both ends are needed with the same zone kind, and --to is exclusive, so equal times
        // leave an empty period and are refused.
        if (!line.From || !line.To)
            fail(QStringLiteral("history %1 needs --from DATE and --to DATE").arg(line.Command));
        else if (line.From->Utc != line.To->Utc)
            fail(QStringLiteral("--from and --to must both have a zone or neither"));
        else if (line.To->Seconds <= line.From->Seconds)
            fail(QStringLiteral("--to must be later than --from"));
    } else if (line.From || line.To) {
        fail(QStringLiteral("--from and --to go with history export and report only"));
    }
    // A report needs a real file name; "-" is refused below.
    if (line.Command == QLatin1String("report") && line.Output.isEmpty())
        fail(QStringLiteral("history report needs --output FILE.pdf"));
    if (line.Command == QLatin1String("report") && line.Output == QLatin1String("-"))
        fail(QStringLiteral("history report writes a file, not standard output"));
    if (line.Semicolon && line.Command != QLatin1String("export"))
        fail(QStringLiteral("--semicolon goes with history export only"));
    if (!line.Devices.isEmpty() && line.Command != QLatin1String("export"))
        fail(QStringLiteral("--devices goes with history export only"));
    if (!line.Output.isEmpty() && !period)
        fail(QStringLiteral("--output goes with history export and report only"));
    if (line.Yes && !prune)
        fail(QStringLiteral("--yes goes with history prune only"));
    // The store address is parsed now, so a bad URL fails before any site or store is opened.
    if (!line.Store.isEmpty()) {
        const THistoryAddress address = ParseHistoryAddress(line.Store, ProgramFolder());
        if (!address.Ok())
            fail(address.Error);
    }
    return line;
}

// --history wins; otherwise the "History" setting read from the program folder is used.
THistoryAddress HistoryCommandAddress(const THistoryCommandLine& line)
{
    QString text = line.Store;
    if (text.isEmpty()) {
        const TProperties properties(ProgramFolder());
        text = properties.History;
    }
    return ParseHistoryAddress(text, ProgramFolder());
}

QString HistoryCommandUsage(const QString& programName)
{
    return QStringLiteral(
               "Usage: %1 history import SITE.ste [LOGFILE...] [--history URL]\n"
               "       %1 history export SITE.ste --from DATE --to DATE [--devices NAME,...] [--output FILE|-]"
               " [--semicolon] [--history URL]\n"
               "       %1 history report SITE.ste --from DATE --to DATE --output FILE.pdf [--history URL]\n"
               "       %1 history prune --before DATE [--yes] [--history URL]\n"
               "DATE: YYYY-MM-DD (the site's local day from midnight) or an ISO 8601 date-time;\n"
               "--from is inclusive, --to exclusive. URL: sqlite:///PATH or postgresql://...\n"
               "(default: the \"History\" setting, else History.sqlite in the program folder).\n")
        .arg(programName);
}

int RunHistoryImport(const THistoryCommandLine& line, std::FILE* out, std::FILE* errors)
{
    try {
        const auto site = LoadSite(line.Site);
        const THistorySite identity = THistorySite::Of(*site, line.Site);
        QStringList files = line.LogFiles;
        // Without named log files, the site's own log files are found from its path and identity.
        if (files.isEmpty())
            files = SiteLogFiles(line.Site, identity.Identity);
        auto store = OpenStore(line);
        THistoryImport import(*store);
        // Progress is shown only on a terminal: "\r" and "\x1b[K" rewrite one line in place, file
        // after file.
        const bool terminal = ::isatty(::fileno(errors)) != 0;
        bool whole = true;
        std::int64_t added = 0;
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (terminal)
                Put(errors, QStringLiteral("\rImporting %1 (%2 of %3)...\x1b[K").arg(QFileInfo(files[i]).fileName()).arg(i + 1).arg(files.size()));
            if (!QFileInfo::exists(files[i])) {
                // The newline ends the progress line so the message that follows is not
                // overwritten.
                if (terminal)
                    Put(errors, QStringLiteral("\n"));
                Put(errors, QStringLiteral("%1: no such log file\n").arg(files[i]));
                // A missing file marks the run as failed, but the other files are still imported.
                whole = false;
                continue;
            }
            const THistoryImportResult result = import.ImportFile(identity, files[i], line.Site);
            // Readings added before an error in a file still count in the total.
            added += result.ReadingsAdded;
            if (!result.Error.isEmpty()) {
                if (terminal)
                    Put(errors, QStringLiteral("\n"));
                Put(errors, result.Error + QChar('\n'));
                whole = false;
            }
        }
        if (terminal)
            Put(errors, QStringLiteral("\r\x1b[K"));
        Put(out, QStringLiteral("%1 log files, %2 readings added to %3\n")
                     .arg(files.size())
                     .arg(added)
                     .arg(store->Describe()));
        // The summary is printed even when a file failed; only the exit status tells the
        // difference.
        return whole ? HistoryDone : HistoryFailed;
    } catch (const Exception& error) {
        Put(errors, error.Message() + QChar('\n'));
        return HistoryFailed;
    }
}

// Throws EHistoryError when the store holds nothing for this site's ProcId; the caller is left to
// catch it.
THistorySiteTable ReadHistorySiteTable(const THistoryCommandLine& line)
{
    const auto site = LoadSite(line.Site);
    auto store = OpenStore(line);
    THistoryReader reader(*store);
    const auto siteId = reader.SiteId(site->ProcId);
    if (!siteId)
        throw EHistoryError(QStringLiteral("%1 holds no history of %2").arg(store->Describe(), line.Site));
    THistorySiteTable result;
    result.Table = reader.ReadTable(*siteId, line.Period(), line.Devices);
    result.Table.SiteName = site->DescriptionText();
    // One limits entry is pushed per column, in column order, with a default TLogLimits for names
    // without limits, so Limits stays aligned with Columns.
    const TSiteLimits limits = ReadSiteLimits(site->Ini);
    for (const TLogColumn& column : result.Table.Columns) {
        const auto found = limits.find(column.Name);
        result.Limits.push_back(found == limits.end() ? TLogLimits{} : found->second);
    }
    return result;
}

int RunHistoryExport(const THistoryCommandLine& line, std::FILE* errors)
{
    try {
        const THistorySiteTable read = ReadHistorySiteTable(line);
        const QByteArray csv = LogTableCsv(read.Table, {.Semicolon = line.Semicolon});
        // No output, or "-", means standard output; the byte count and the flush are both checked
        // so that a failed write is reported.
        if (line.Output.isEmpty() || line.Output == QLatin1String("-")) {
            if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) != std::size_t(csv.size())
                || std::fflush(stdout) != 0)
                throw Exception(QStringLiteral("Couldn't write the CSV to standard output"));
        } else if (!ReplaceFileAtomically(line.Output, csv)) {
            // A file output goes through ReplaceFileAtomically, and its failure becomes the error
            // message.
            throw Exception(QStringLiteral("Couldn't write %1").arg(line.Output));
        }
        return HistoryDone;
    } catch (const Exception& error) {
        Put(errors, error.Message() + QChar('\n'));
        return HistoryFailed;
    }
}

int RunHistoryPrune(const THistoryCommandLine& line, std::FILE* out, std::FILE* errors)
{
    try {
        auto store = OpenStore(line);
        THistoryPrune prune(*store);
        // Times without a zone were counted as UTC, so formatting in UTC gives back the site clock
        // time as it was entered.
        const QString before = QDateTime::fromSecsSinceEpoch(line.Before->Seconds, Qt::UTC)
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // Without --yes nothing is deleted: only the counts are printed, and the run still
        // succeeds.
        if (!line.Yes) {
            const THistoryPruneCount count = prune.Count(line.Before->Seconds);
            Put(out, QStringLiteral("Would delete %1 readings of %2 entries before %3 from %4 (add --yes to delete)\n")
                         .arg(count.Readings)
                         .arg(count.Entries)
                         .arg(before, store->Describe()));
            return HistoryDone;
        }
        // With --yes the same bound is passed to Delete, and the counts it returns are the ones
        // printed.
        const THistoryPruneCount count = prune.Delete(line.Before->Seconds);
        Put(out, QStringLiteral("Deleted %1 readings of %2 entries before %3 from %4\n")
                     .arg(count.Readings)
                     .arg(count.Entries)
                     .arg(before, store->Describe()));
        return HistoryDone;
    } catch (const Exception& error) {
        Put(errors, error.Message() + QChar('\n'));
        return HistoryFailed;
    }
}

} // namespace Quorvel1
