/*
 * Runs a fleet round as one child process per site, started as "fleet site" plus the site's
 * arguments, with a TFleetQueue deciding which site may start. startMore pulls every site the
 * queue allows, asks Claim first, and otherwise starts the process with a timer as its bound. end
 * is reached from the process's finished or failed-to-start signal. It turns the report file into
 * an outcome, hands it to ended, frees the queue slot and starts more. A local event loop runs
 * until the queue reports every site done.
 */
#include "fleet/FleetRound.h"

#include "fleet/FleetQueue.h"
#include "fleet/SiteCollect.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace Quorvel1 {

namespace {

// A run that does not end when asked to is killed after this much more.
constexpr int KillGraceMs = 5000;

// One started run. Index is its queue slot, which is a position in the round's order and not the
// fleet's site index.
struct TRunningSite {
    std::size_t Index = 0;
    std::unique_ptr<QProcess> Process;
    std::unique_ptr<QTimer> Bound;
    TSiteOutcome Outcome;
    TSiteRunArguments Arguments;
    bool TimedOut = false;
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The outcome's Error comes from the first case that holds: a timeout; then a missing or
// unreadable report, explained by how the process ended; then a report of failure, with its errors
// joined by "; ". A run that timed out keeps whatever report it wrote, marked failed.
void Finish(TRunningSite& run, int limitS)
{
    TSiteOutcome& outcome = run.Outcome;
    outcome.Ended = QDateTime::currentDateTimeUtc();
    const std::optional<TSiteReport> report = TSiteReport::Parse(ReadAll(run.Arguments.Report));
    if (run.TimedOut) {
        outcome.Report = report.value_or(TSiteReport{});
        outcome.Report.Succeeded = false;
        outcome.Error = QStringLiteral("the run did not end within %1 s and was stopped").arg(limitS);
        return;
    }
    if (!report) {
        const QProcess& process = *run.Process;
        if (process.error() == QProcess::FailedToStart)
            outcome.Error = QStringLiteral("the run could not be started: %1").arg(process.errorString());
        else if (process.exitStatus() == QProcess::CrashExit)
            outcome.Error = QStringLiteral("the run crashed before its report");
        else
            outcome.Error = QStringLiteral("the run ended with status %1 without a report").arg(process.exitCode());
        return;
    }
    outcome.Report = *report;
    if (!report->Succeeded)
        outcome.Error = report->Errors.isEmpty() ? QStringLiteral("the run failed without a message")
                                                 : report->Errors.join(QStringLiteral("; "));
}

} // namespace

// "/data/north.v2.ini" gives "/data/north.v2.runs/", since completeBaseName drops only the last
// suffix.
QString FleetRunFolder(const QString& fleetPath)
{
    const QFileInfo info(fleetPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".runs/");
}

// Every character outside A-Z, a-z, 0-9, '.', '_' and '-' becomes one '_', so "Nord Süd/1" gives
// "Nord_S_d_1". A leading '.' gets a '_' in front (".x" gives "_.x"), so no stem starts with a
// dot.
QString SiteFileStem(const QString& siteName)
{
    QString stem = siteName;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    if (stem.startsWith(QLatin1Char('.')))
        stem.prepend(QLatin1Char('_'));
    return stem;
}

void RunFleetRound(const TFleetFile& fleet, const TFleetRoundSetup& setup,
                   const std::function<void(std::size_t index, const TSiteOutcome&)>& ended)
{
    // Queue slot k stands for fleet site order[k]. With no Only list, the order is every site in
    // file order.
    std::vector<std::size_t> order = setup.Only;
    if (order.empty()) {
        for (std::size_t i = 0; i < fleet.Sites.size(); ++i)
            order.push_back(i);
    }
    std::vector<QString> lines;
    for (std::size_t i : order)
        lines.push_back(setup.Lines.at(i).Name);
    TFleetQueue queue(lines, fleet.Jobs);
    QDir().mkpath(setup.RunFolder);

    QEventLoop loop;
    std::vector<std::unique_ptr<TRunningSite>> running;
    std::function<void()> startMore;

    // The timer is stopped first so a late timeout cannot terminate a process that has already
    // ended. After the erase, the entry and its timer are gone, and run must not be used again.
    const auto end = [&](TRunningSite* run) {
        run->Bound->stop();
        Finish(*run, fleet.SiteLimitS);
        const std::size_t slot = run->Index;
        ended(order[slot], run->Outcome);
        queue.Done(slot);
        // Deleted later: this is called from the process's own signal.
        run->Process->deleteLater();
        (void)run->Process.release();
        std::erase_if(running, [run](const std::unique_ptr<TRunningSite>& r) { return r.get() == run; });
        startMore();
    };

    startMore = [&] {
        while (const std::optional<std::size_t> slot = queue.Next()) {
            const TFleetSite& site = fleet.Sites[order[*slot]];
            const TSiteLine& line = setup.Lines[order[*slot]];
            if (setup.Claim) {
                const QString held = setup.Claim(order[*slot]);
                // A site skipped by Claim gets its outcome and frees its slot at once, and the
                // loop goes straight on to the next site.
                if (!held.isEmpty()) {
                    TSiteOutcome skipped;
                    skipped.Site = site.Name;
                    skipped.File = site.File;
                    skipped.Started = skipped.Ended = QDateTime::currentDateTimeUtc();
                    skipped.Skipped = true;
                    skipped.Error = held;
                    ended(order[*slot], skipped);
                    queue.Done(*slot);
                    continue;
                }
            }
            auto run = std::make_unique<TRunningSite>();
            run->Index = *slot;
            const QString stem = setup.RunFolder + SiteFileStem(site.Name);
            // A site's own options replace the fleet's rather than adding to them. The launch
            // file, error log and report sit in the run folder under the site's stem.
            run->Arguments = {site.File, site.Options.isEmpty() ? fleet.Options : site.Options, line.Letter,
                              stem + QStringLiteral(".launch"), stem + QStringLiteral(".errors.txt"),
                              stem + QStringLiteral(".report")};
            // Any earlier round's report is removed so that Finish cannot read a stale one as this
            // run's.
            QFile::remove(run->Arguments.Report);
            run->Outcome.Site = site.Name;
            run->Outcome.File = site.File;
            run->Outcome.ErrorLog = run->Arguments.ErrorLog;
            run->Outcome.Started = QDateTime::currentDateTimeUtc();
            run->Process = std::make_unique<QProcess>();
            run->Process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            run->Process->setStandardOutputFile(QProcess::nullDevice());
            run->Bound = std::make_unique<QTimer>();
            run->Bound->setSingleShot(true);
            TRunningSite* raw = run.get();
            // On timeout the process is asked to end and is killed KillGraceMs later if it has
            // not. The kill timer has the process as its context, so deleting the process cancels
            // it.
            QObject::connect(raw->Bound.get(), &QTimer::timeout, [raw] {
                raw->TimedOut = true;
                raw->Process->terminate();
                QProcess* process = raw->Process.get();
                QTimer::singleShot(KillGraceMs, process, [process] { process->kill(); });
            });
            QObject::connect(raw->Process.get(), &QProcess::finished, [raw, &end] { end(raw); });
            // Other errors leave the ending to the finished signal.
            QObject::connect(raw->Process.get(), &QProcess::errorOccurred, [raw, &end](QProcess::ProcessError error) {
                if (error == QProcess::FailedToStart)
                    end(raw);
            });
            // The entry is stored before start so that end can find and erase it whenever the
            // process's signals arrive.
            running.push_back(std::move(run));
            raw->Bound->start(std::chrono::seconds(fleet.SiteLimitS));
            raw->Process->start(setup.Program, QStringList{QStringLiteral("fleet"), QStringLiteral("site")}
                                                   + raw->Arguments.ToArguments());
        }
        if (queue.AllDone())
            loop.quit();
    };

    startMore();
    // When every site was skipped or none was queued, startMore already ended the round and its
    // quit came before any loop ran, so exec is entered only while sites remain.
    if (!queue.AllDone())
        loop.exec();
}

} // namespace Quorvel1
