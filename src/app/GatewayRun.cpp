#include "app/GatewayRun.h"

#include "app/QuorvelView.h"
#include "app/QuorvelW.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace Quorvel1 {

namespace {

// A signal handler may only write to a descriptor: the event loop reads
// the other end and quits.
int stopPipe[2] = {-1, -1};

extern "C" void GatewayStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(stopPipe[1], &byte, 1);
}

// Ends the gateway when the site's line goes: a service manager then starts
// it again, where staying up would publish nothing but "offline".
class TGatewayView final : public THeadlessView {
public:
    void ConnectionChanged() override
    {
        const TQuorvelW* controller = Controller();
        if (Serving && controller && !controller->Online) {
            Lost = true;
            QCoreApplication::quit();
        }
    }

    bool Serving = false;
    bool Lost = false;
};

} // namespace

int RunGateway(const QStringList& arguments)
{
    TGatewayView view;
    TQuorvelW controller(view);
    bool online = false;
    try {
        controller.Start(arguments);
        online = controller.Online;
    } catch (const std::exception& e) {
        qWarning("Start-up failed: %s", e.what());
    }
    if (online && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopPipe) == 0) {
        QSocketNotifier stop(stopPipe[0], QSocketNotifier::Read);
        QObject::connect(&stop, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
        struct sigaction action = {};
        action.sa_handler = GatewayStopSignal;
        sigemptyset(&action.sa_mask);
        struct sigaction oldTerm = {}, oldInt = {};
        sigaction(SIGTERM, &action, &oldTerm);
        sigaction(SIGINT, &action, &oldInt);
        view.Serving = true;
        QCoreApplication::exec();
        view.Serving = false;
        sigaction(SIGTERM, &oldTerm, nullptr);
        sigaction(SIGINT, &oldInt, nullptr);
        ::close(stopPipe[0]);
        ::close(stopPipe[1]);
        stopPipe[0] = stopPipe[1] = -1;
    }
    controller.QueryClose();
    controller.Closing();
    return online && !view.Lost ? 0 : 1;
}

} // namespace Quorvel1
