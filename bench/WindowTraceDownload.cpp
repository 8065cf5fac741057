// The live trace window's cost during a full log download at 9600 baud: the
// download runs as the download command runs it (a job on the runner's
// worker, the UI thread serving its updates), once with the trace window
// closed and once with it open and following every row. Reported: the
// download's time each way, and the processor time of the UI thread (the
// window's thread) over the download, as a share of one core.
//
//   bench_WindowTraceDownload [ring bytes] [rounds]   (offscreen unless QT_QPA_PLATFORM is set)
#include "WindowBench.h"

#include "comms/MestraIF.h"
#include "comms/gui/DlgTrace.h"
#include "comms/gui/TraceModel.h"
#include "jobs/PelkThread.h"
#include "logger/DjLogJob.h"
#include "logger/LogIF.h"
#include "site/SiteExt.h"
#include "support/SimLinkFixture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Baud = 9600;

struct Figures {
    double seconds = 0;
    double uiCpuSeconds = 0;
    int rows = 0;
    bool saved = false;
};

} // namespace

int main(int argc, char** argv)
{
    WindowBench::UseOffscreenUnlessChosen();
    QApplication app(argc, argv);
    const int ringBytes = argc > 1 ? std::max(1024, std::atoi(argv[1])) : 16384;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    QuorvelTest::SimLinkFixture site;
    site.timeouts = {};
    site.link.SetBaudRate(Baud);
    site.Connect({"--baud", QString::number(Baud)},
                 QString("logger interval 60\nlogger buffer %1\nlogger prefill %2\n").arg(ringBytes).arg(ringBytes / 3));
    Pelk::TMestraIF& link = site.link;
    Quorvel1::TLogIF log(link);
    if (!log.Open()) {
        std::fprintf(stderr, "no logger\n");
        return 1;
    }
    QTemporaryDir folder;
    QDir::setCurrent(folder.path());
    std::printf("log download of a %u-byte ring at %d baud, trace window closed and open\n", log.Control.BufferSize,
                Baud);

    Quorvel1::TSiteExt siteModel;
    Quorvel1::TPelkThread runner(link);
    runner.ResumeIfConnected();
    Pelk::TDlgTrace window;

    const auto download = [&](bool open) {
        if (open)
            window.show();
        else
            window.hide();
        QApplication::processEvents();
        window.Model().Clear();
        // A retry's attempt number: the whole ring, never an append to the
        // file the last round wrote.
        siteModel.LastLog.clear();
        log.Open();
        Figures figures;
        const double wall = WindowBench::ClockSeconds(CLOCK_MONOTONIC);
        const double cpu = WindowBench::ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
        figures.saved = runner.RunJob(runner.Make<Quorvel1::TDjLogDL>(log, siteModel, 1), false);
        if (open)
            window.Drain(); // what is still queued belongs to the download
        figures.uiCpuSeconds = WindowBench::ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu;
        figures.seconds = WindowBench::ClockSeconds(CLOCK_MONOTONIC) - wall;
        figures.rows = window.Model().rowCount();
        return figures;
    };
    const auto print = [](const char* what, const Figures& f) {
        std::printf("%-22s %s, %7.2f s; UI thread %6.3f s of processor time = %5.2f %% of a core; %d trace rows\n",
                    what, f.saved ? "saved" : "NOT saved", f.seconds, f.uiCpuSeconds, 100.0 * f.uiCpuSeconds / f.seconds,
                    f.rows);
        std::fflush(stdout);
    };

    double closedTotal = 0;
    double openTotal = 0;
    double closedCpu = 0;
    double openCpu = 0;
    for (int round = 0; round < rounds; ++round) {
        const Figures closed = download(false);
        print("trace window closed:", closed);
        const Figures open = download(true);
        print("trace window open:", open);
        closedTotal += closed.seconds;
        openTotal += open.seconds;
        closedCpu += closed.uiCpuSeconds;
        openCpu += open.uiCpuSeconds;
    }
    std::printf("over %d rounds: download %.2f s closed, %.2f s open (%+.2f %%); UI thread %.2f %% of a core closed, "
                "%.2f %% open\n",
                rounds, closedTotal / rounds, openTotal / rounds, 100.0 * (openTotal - closedTotal) / closedTotal,
                100.0 * closedCpu / closedTotal, 100.0 * openCpu / openTotal);
    window.hide();
    runner.StopAll();
    return 0;
}
