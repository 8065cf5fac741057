// The program connected over TCP and idle, as a technician leaves it: the
// simulator on its own TCP port with three units, paced at 9600 baud as the
// serial line behind a device server is (the standing jobs poll as fast as
// the line answers, so an unpaced line would measure only how fast they can), the controller connected
// through the site's network address and the units scanned, so the job
// runner polls their alarms and trips. The processor time of the program
// over a stretch of idle time, as a share of one core.
//
//   bench_NetworkIdleCpu [seconds]
#include "app/QuorvelView.h"
#include "app/QuorvelW.h"
#include "site/SiteExt.h"
#include "support/SimProcess.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double ProcessorSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QuorvelTest::TempFolder home;
    qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    QuorvelTest::SimProcess sim({"--tcp", "127.0.0.1:0", "--baud", "9600"},
                                "unit 3 app 0x0C05\nunit 5 app 0x0C05\nunit 7 alarms 0x0001\n");
    Quorvel1::THeadlessView view;
    Quorvel1::TQuorvelW controller(view);
    controller.Site().Address = sim.PortPath();
    controller.Site().ComTimeouts = QuorvelTest::SimProcess::ShortTimeouts;
    controller.Site().ComSpeed = 9600;
    if (!controller.ConnectNetwork()) {
        std::fprintf(stderr, "no connection to %s\n", qPrintable(sim.PortPath()));
        return 1;
    }
    controller.ScanUnits();
    int units = 0;
    for (int n = 1; n <= 30; ++n)
        units += controller.Site().UnitByNumber(n) ? 1 : 0;
    const auto framesBefore = sim.GetCounts()["frames_answered"];
    const double before = ProcessorSeconds();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop idle;
    QTimer::singleShot(std::chrono::seconds(seconds), &idle, &QEventLoop::quit);
    idle.exec();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double used = ProcessorSeconds() - before;
    const auto frames = sim.GetCounts()["frames_answered"] - framesBefore;
    std::printf("connected over TCP, %d units polled, idle %.1f s: %.3f s of processor time, %.3f %% of a core; "
                "%llu frames answered meanwhile\n",
                units, wall, used, 100.0 * used / wall, (unsigned long long)frames);
    controller.Disconnect();
    return 0;
}
