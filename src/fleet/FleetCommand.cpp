/*
 * Parses the fleet command line and runs its subcommands without a display, printing results to
 * stdout, messages to stderr and returning FleetExit codes. run and status load the fleet file and
 * open its history store. status prints one row per site as a table, JSON or CSV. run delivers
 * events left over, collects the sites in a round in which the store's claims keep collectors from
 * taking the same site twice, records each outcome with the notices and events it yields, then
 * delivers the new events.
 */
#include "fleet/FleetCommand.h"

#include "app/RunLock.h"
#include "app/UnattendedRun.h"
#include "base/Exception.h"
#include "history/HistoryError.h"
#include "base/ProgramFolder.h"
#include "fleet/FleetEvents.h"
#include "fleet/FleetFile.h"
#include "fleet/FleetNotifier.h"
#include "fleet/FleetRound.h"
#include "fleet/FleetStatus.h"
#include "fleet/FleetStore.h"
#include "fleet/SiteCollect.h"
#include "settings/Properties.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace Quorvel1 {

namespace {

const QString FleetWord = QStringLiteral("fleet");

// A claim outlives its site's run by this much: the run's bound, the time
// to stop a run that overran it, and the store's write.
constexpr qint64 ClaimSlackS = 30;

const char* const FleetUsage =
    "Usage: quorvel fleet run FLEET.ini [--site NAME]...\n"
    "       quorvel fleet status FLEET.ini [--json|--csv]\n";

// Flushes after each write so each site's result line shows as soon as it is known, even through a
// pipe.
void Out(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fflush(stdout);
}

void Err(const QString& text)
{
    std::fprintf(stderr, "quorvel: %s\n", text.toLocal8Bit().constData());
}

int Mistake(const QString& text)
{
    Err(text);
    std::fputs(FleetUsage, stderr);
    return FleetExit::Mistake;
}

// status is set only on failure, so callers initialise it; the file is read by its absolute path
// while the message names the path as typed.
std::optional<TFleetFile> LoadFleet(const QString& path, int& status)
{
    const TFleetFileResult result = ReadFleetFile(QFileInfo(path).absoluteFilePath());
    if (!result.Fleet) {
        Err(result.Error.Message(path));
        status = FleetExit::Mistake;
    }
    return result.Fleet;
}

std::unique_ptr<TFleetStore> OpenStore(const TFleetFile& fleet)
{
    QString error;
    auto store = TFleetStore::OpenForFleet(fleet.History, error);
    if (!store)
        Err(error);
    return store;
}

// Who claims sites: this machine and process.
QString CollectorName()
{
    // A failed gethostname leaves the host empty, giving ":pid"; passing one byte less than the
    // buffer keeps its zeroed last byte as the terminator.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        host[0] = 0;
    return QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(host)).arg(::getpid());
}

int RunStatus(const QStringList& arguments)
{
    QString path;
    enum class Form { Table, Json, Csv } form = Form::Table;
    // Flags may come before or after the path; the last of --json and --csv wins, and a second
    // path or unknown flag is a mistake.
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--json"))
            form = Form::Json;
        else if (argument == QLatin1String("--csv"))
            form = Form::Csv;
        else if (argument.startsWith(QLatin1String("--")) || !path.isEmpty())
            return Mistake(QStringLiteral("fleet status: unexpected argument %1").arg(argument));
        else
            path = argument;
    }
    if (path.isEmpty())
        return Mistake(QStringLiteral("fleet status needs the fleet file"));
    int status = FleetExit::Ok;
    const std::optional<TFleetFile> fleet = LoadFleet(path, status);
    if (!fleet)
        return status;
    const std::unique_ptr<TFleetStore> store = OpenStore(*fleet);
    if (!store)
        return FleetExit::Failed;
    // Output is written only after every row is built, so a store error prints no partial table.
    try {
        std::vector<TFleetStatusRow> rows;
        // now is taken once so every row's age is measured from the same instant.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const TFleetSite& site : fleet->Sites)
            rows.push_back(MakeStatusRow(site.Name, site.File, store->Status(fleet->Path, site.Name), now, fleet->StaleHours));
        Out(form == Form::Json ? StatusJson(rows) : form == Form::Csv ? StatusCsv(rows) : StatusTable(rows));
    } catch (const Exception& e) {
        Err(e.Message());
        return FleetExit::Failed;
    }
    return FleetExit::Ok;
}

TSiteRunRecord RecordOf(const TSiteOutcome& outcome)
{
    TSiteRunRecord record;
    record.Site = outcome.Site;
    record.File = outcome.File;
    record.Started = outcome.Started;
    record.Ended = outcome.Ended;
    record.Succeeded = outcome.Report.Succeeded;
    record.LogFile = outcome.Report.LogFile;
    record.Entries = outcome.Report.Entries;
    record.AlarmsCollected = outcome.Report.AlarmsCollected;
    record.Alarms = outcome.Report.Alarms;
    record.Trips = outcome.Report.Trips;
    record.Logger = outcome.Report.Logger;
    record.Error = outcome.Error;
    return record;
}

int RunRound(const QStringList& arguments, const QString& program)
{
    QString path;
    QStringList only;
    // --site may repeat; a --site with nothing after it falls to the next branch and is rejected
    // as an unexpected argument.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--site") && i + 1 < arguments.size())
            only.append(arguments[++i]);
        else if (arguments[i].startsWith(QLatin1String("--")) || !path.isEmpty())
            return Mistake(QStringLiteral("fleet run: unexpected argument %1").arg(arguments[i]));
        else
            path = arguments[i];
    }
    if (path.isEmpty())
        return Mistake(QStringLiteral("fleet run needs the fleet file"));
    int status = FleetExit::Ok;
    const std::optional<TFleetFile> fleet = LoadFleet(path, status);
    if (!fleet)
        return status;
    std::vector<std::size_t> chosen;
    // Names are checked before the store is opened; each becomes the site's index in Sites.
    for (const QString& name : only) {
        const TFleetSite* site = fleet->FindSite(name);
        if (!site)
            return Mistake(QStringLiteral("fleet run: the fleet has no site %1").arg(name));
        chosen.push_back(std::size_t(site - fleet->Sites.data()));
    }
    const std::unique_ptr<TFleetStore> store = OpenStore(*fleet);
    if (!store)
        return FleetExit::Failed;

    const TFleetNotify& notify = fleet->Notify;
    QString password;
    // A password file that cannot be read is reported without stopping the run.
    if (!notify.SmtpPasswordFile.isEmpty()) {
        QString error;
        password = ReadPasswordFile(notify.SmtpPasswordFile, error);
        if (!error.isEmpty())
            Err(error);
    }
    const bool mail = !notify.Mail.isEmpty();
    const bool webhook = !notify.Webhook.isEmpty();
    TCurlEventSender sender(notify, password);
    TSystemFleetClock clock;
    const TRetryPolicy retry;
    const TFleetPolicy policy{fleet->StaleHours, fleet->PeriodHours};

    TFleetRoundSetup setup;
    setup.Program = program;
    setup.RunFolder = FleetRunFolder(fleet->Path);
    setup.Only = chosen;
    {
        // The saved local port is read once; each site's line is chosen from its address and that
        // port, in Sites order so indexes match.
        TProperties settings(ProgramFolder());
        settings.Load();
        for (const TFleetSite& site : fleet->Sites)
            setup.Lines.push_back(ChooseSiteLine(SiteAddressOf(site.File), settings.LocalPort));
    }

    // Collectors that share a server store share rounds: a round is the
    // period the fleet is collected in (PeriodHours from midnight UTC), and
    // a site collected by one collector in it is not collected by another.
    // A store of one machine makes every run a round of its own; its claims
    // still keep two runs of one site apart.
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    // With PeriodHours 6, periodMs is 21,600,000, and on a shared server store every run started
    // in the same six hours from midnight UTC gets the same round startMs / periodMs, so its
    // claims meet those of other collectors; otherwise the round is this run's own start time.
    const qint64 periodMs = qint64(fleet->PeriodHours) * 3600 * 1000;
    // Sites named on the command line are collected now, whatever the round.
    const qint64 round =
        store->Backend() == THistoryBackend::PostgreSql && chosen.empty() ? startMs / periodMs : startMs;
    const QString collector = CollectorName();
    // A claim expires the site's limit plus ClaimSlackS after it is taken: a 600 s limit gives now
    // + 630,000 ms.
    const qint64 claimMs = (qint64(fleet->SiteLimitS) + ClaimSlackS) * 1000;
    // Asked for each site before it is collected: an empty string lets it run, other text is the
    // reason it is not.
    setup.Claim = [&](std::size_t index) -> QString {
        const QString& site = fleet->Sites[index].Name;
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        switch (store->Claim(fleet->Path, site, round, collector, now, now + claimMs)) {
        case TClaim::Taken:
            return QString();
        case TClaim::Held:
            return QStringLiteral("another collector is collecting it");
        case TClaim::Done:
            return QStringLiteral("collected by another collector in this round");
        }
        return QString();
    };

    bool anyFailed = false;
    try {
        // What an earlier run could not deliver goes first.
        DeliverPendingEvents(*store, fleet->Path, sender, retry, clock);
        RunFleetRound(*fleet, setup, [&](std::size_t, const TSiteOutcome& outcome) {
            // Skipped sites are only printed: nothing is recorded and their claim is not marked
            // done.
            if (outcome.Skipped) {
                Out(QStringLiteral("%1: skipped: %2\n").arg(outcome.Site, outcome.Error).toUtf8());
                return;
            }
            // The status is read before RecordRun, since SiteNews compares this run with the
            // site's earlier alarms, trips, times and notices; reading after would compare the run
            // with itself.
            const TSiteStatus before = store->Status(fleet->Path, outcome.Site);
            TSiteHistory history;
            history.AlarmsKnown = before.AlarmsKnown;
            history.Alarms = before.Alarms;
            history.Trips = before.Trips;
            history.LastSuccess = before.LastSuccess;
            history.FirstAttempt = before.FirstAttempt;
            history.Notices = store->Notices(fleet->Path, outcome.Site);
            const TSiteRunRecord record = RecordOf(outcome);
            const TSiteNews news = SiteNews(history,
                                            {record.Site, record.File, record.Succeeded, record.Error, record.AlarmsCollected,
                                             record.Alarms, record.Trips, record.Logger, record.Ended},
                                            policy);
            // The claim is marked done only after the run is recorded, so if recording throws the
            // claim is left to expire.
            store->RecordRun(fleet->Path, record, news.Notices, news.Events, mail, webhook);
            store->ClaimDone(fleet->Path, outcome.Site, round, collector);
            anyFailed = anyFailed || !record.Succeeded;
            Out(QStringLiteral("%1: %2%3\n")
                    .arg(record.Site, record.Succeeded ? FleetResult::Ok : FleetResult::Failed,
                         record.Succeeded ? QString() : QStringLiteral(": ") + record.Error)
                    .toUtf8());
        });
        DeliverPendingEvents(*store, fleet->Path, sender, retry, clock);
    } catch (const Exception& e) {
        // An exception ends the round at once with Failed, whatever the sites already done.
        Err(e.Message());
        return FleetExit::Failed;
    }
    return anyFailed ? FleetExit::Failed : FleetExit::Ok;
}

int RunSite(const QStringList& arguments)
{
    QString error;
    // A parse error comes back as text; otherwise the site runs with RunLockWaitS seconds as its
    // wait.
    const TSiteRunArguments site = TSiteRunArguments::FromArguments(arguments, error);
    if (!error.isEmpty())
        return Mistake(QStringLiteral("fleet site: %1").arg(error));
    return RunFleetSite(site, std::chrono::seconds(RunLockWaitS));
}

} // namespace

bool IsFleetCommand(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.front() == FleetWord;
}

int RunFleetCommand(const QStringList& arguments, const QString& program)
{
    // arguments[0] is not checked here; everything after the command word goes to the subcommand.
    if (arguments.size() < 2)
        return Mistake(QStringLiteral("fleet needs a command: run or status"));
    const QString& command = arguments[1];
    const QStringList rest = arguments.mid(2);
    if (command == QLatin1String("run"))
        return RunRound(rest, program);
    if (command == QLatin1String("status"))
        return RunStatus(rest);
    if (command == QLatin1String("site"))
        return RunSite(rest);
    return Mistake(QStringLiteral("unknown fleet command %1").arg(command));
}

} // namespace Quorvel1
