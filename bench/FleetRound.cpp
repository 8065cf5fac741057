// A fleet's round measured from outside, as a supervisor runs it:
//
//   bench_FleetRound [sites=20] [baud=4800]
//     one site alone, then `sites` sites on as many lines with Jobs = sites,
//     each simulator paced at `baud` with a full 16 KiB ring to download:
//     the round's time against the one site's, and processor time and peak
//     memory per site run
//   bench_FleetRound failing [sites=200] [jobs=20]
//     a round whose every run fails at once (nothing listens at the sites'
//     addresses)
//
// The program (`quorvel`) is the one built beside the benchmarks.
#include "settings/IniText.h"
#include "site/SiteExt.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct TRound {
    double Seconds = 0;
    int ExitCode = -1;
    double ChildCpuS = 0;  // every process the round started, the fleet's own included
    long PeakRssKiB = 0;   // the largest of them
    QByteArray Output;
};

QString g_home;

QString MakeSite(const QString& name, const QString& address)
{
    const QString folder = g_home + "/" + name;
    QDir().mkpath(folder);
    const QString site = folder + "/" + name + ".ste";
    Quorvel1::TSiteExt made;
    made.NewSite();
    made.ComTimeouts = QuorvelTest::SimProcess::ShortTimeouts;
    if (!made.Save(site)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(site));
        std::exit(1);
    }
    QFile ini(folder + "/" + name + ".ini");
    ini.open(QIODevice::ReadOnly);
    Quorvel1::IniText text = Quorvel1::IniText::Parse(ini.readAll());
    ini.close();
    text.SetValue("Site", "Address", address);
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(text.Serialise());
    return site;
}

double CpuSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the fleet of `sites` (name, address) with `jobs`; the children's
// processor time is what the round adds to this process's children.
TRound RunRound(const QString& label, const std::vector<std::pair<QString, QString>>& sites, int jobs)
{
    QString text = QString("[Fleet]\nJobs=%1\nOptions=G\nHistory=sqlite://%2/%3.sqlite\nSiteLimitS=600\n")
                       .arg(jobs)
                       .arg(g_home, label);
    for (const auto& [name, address] : sites)
        text += QString("[Site %1]\nFile=%2\n").arg(name, MakeSite(name, address));
    const QString fleet = g_home + "/" + label + ".ini";
    QFile file(fleet);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
    file.close();

    rusage before{};
    getrusage(RUSAGE_CHILDREN, &before);
    QProcess process;
    const auto start = Clock::now();
    process.start(QCoreApplication::applicationDirPath() + "/../quorvel", {"fleet", "run", fleet});
    process.waitForFinished(-1);
    TRound round;
    round.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    rusage after{};
    getrusage(RUSAGE_CHILDREN, &after);
    round.ExitCode = process.exitCode();
    round.ChildCpuS = CpuSeconds(after) - CpuSeconds(before);
    round.PeakRssKiB = after.ru_maxrss;
    round.Output = process.readAllStandardOutput() + process.readAllStandardError();
    return round;
}

int Download(int siteCount, int baud)
{
    // Entries enough to go round the 16 KiB ring: it is full when downloaded.
    const QString scenario = "logger buffer 16384\nlogger prefill 20000\n";
    const QStringList simArgs{"--baud", QString::number(baud)};
    std::vector<std::unique_ptr<QuorvelTest::SimProcess>> sims;
    for (int i = 0; i <= siteCount; ++i)
        sims.push_back(std::make_unique<QuorvelTest::SimProcess>(simArgs, scenario));

    const TRound alone = RunRound("alone", {{"alone", sims[0]->PortPath()}}, 1);
    std::vector<std::pair<QString, QString>> sites;
    for (int i = 1; i <= siteCount; ++i)
        sites.push_back({QString("s%1").arg(i), sims[std::size_t(i)]->PortPath()});
    const TRound round = RunRound("round", sites, siteCount);

    std::printf("one site alone: %.1f s (status %d), processor %.2f s, peak %ld KiB\n", alone.Seconds, alone.ExitCode,
                alone.ChildCpuS, alone.PeakRssKiB);
    std::printf("%d sites on %d lines at %d baud, Jobs %d: %.1f s (status %d) = %.3f x one site\n", siteCount, siteCount,
                baud, siteCount, round.Seconds, round.ExitCode, round.Seconds / alone.Seconds);
    std::printf("processor time per site: %.2f s (the round's %.2f s over %d sites); peak resident memory of one run: %ld KiB\n",
                round.ChildCpuS / siteCount, round.ChildCpuS, siteCount, round.PeakRssKiB);
    if (round.ExitCode != 0 || alone.ExitCode != 0)
        std::printf("output:\n%s%s", alone.Output.constData(), round.Output.constData());
    return 0;
}

int Failing(int siteCount, int jobs)
{
    // Port 9 of addresses of the loopback network: nothing listens, every
    // connect is refused at once. Each site has an address of its own, so
    // no two share a line (which would make them take turns).
    std::vector<std::pair<QString, QString>> sites;
    for (int i = 0; i < siteCount; ++i)
        sites.push_back({QString("f%1").arg(i), QString("tcp://127.0.%1.%2:9").arg(1 + i / 250).arg(1 + i % 250)});
    const TRound round = RunRound(QString("failing%1").arg(jobs), sites, jobs);
    std::printf("%d sites failing at once, Jobs %d: %.2f s (status %d), processor %.2f s (%.1f ms a site), peak %ld KiB\n",
                siteCount, jobs, round.Seconds, round.ExitCode, round.ChildCpuS, round.ChildCpuS * 1000 / siteCount,
                round.PeakRssKiB);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    g_home = home.path();
    qputenv("QUORVEL_HOME", (home.path() + "/home").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == "failing")
        return Failing(args.size() > 1 ? args[1].toInt() : 200, args.size() > 2 ? args[2].toInt() : 20);
    return Download(!args.isEmpty() ? args[0].toInt() : 20, args.size() > 1 ? args[1].toInt() : 4800);
}
