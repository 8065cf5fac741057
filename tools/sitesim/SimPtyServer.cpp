/*
 * Serves the simulated site over a pseudo-terminal or one TCP client, with paced bytes both ways.
 * Received bytes are stamped with a due time from the pacer plus latency_ and queued in input_.
 * When a byte is due it goes to receiver_ or the link protocol, and the answer passes through the
 * fault generator into output_, again stamped. Serve is one ppoll loop over the port, a signalfd
 * and the listener, which sleeps until the next due byte or tick; the constructor blocks the
 * served signals so they arrive only through that loop.
 */
#include "SimPtyServer.h"

#include "SimPty.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace SiteSim {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

sigset_t servedSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaddset(&set, signal);
    return set;
}

} // namespace

SimPtyServer::SimPtyServer(SimLinkProtocol& link, SimFaults& faults, uint32_t baud)
    : link_(link), faults_(faults), pacer_(baud)
{
    takeSignals();
    openPseudoTerminal();
}

SimPtyServer::~SimPtyServer()
{
    removeLink();
    for (int fd : {master_, slave_, signals_, listener_, client_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SimPtyServer::takeSignals()
{
    // Signals arrive as readable data in the poll set, so the serving loop
    // ends or writes its counts between two bytes, never inside one.
    const sigset_t set = servedSignals();
    // The signals must be blocked before the signalfd is made, or their default action would end
    // the process instead of queueing them for the descriptor.
    if (::sigprocmask(SIG_BLOCK, &set, nullptr) != 0)
        fail("sigprocmask");
    signals_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signals_ < 0)
        fail("signalfd");
    // A test that stops reading our stdout must not kill us mid-write.
    ::signal(SIGPIPE, SIG_IGN);
}

void SimPtyServer::openPseudoTerminal()
{
    // Non-blocking, so receiveAvailable and sendDueOutput see EAGAIN instead of stalling the loop.
    const SimPty pty = OpenRawPty(O_NONBLOCK);
    master_ = pty.Master;
    slave_ = pty.Slave;
    portPath_ = pty.SlavePath;
}

void SimPtyServer::MakeLink(const std::string& path)
{
    struct stat existing {};
    // Replace a symlink left by an earlier run; never a real file.
    if (::lstat(path.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode))
        ::unlink(path.c_str());
    // A regular file at the path was left in place above, so symlink fails here and throws.
    if (::symlink(portPath_.c_str(), path.c_str()) != 0)
        fail("symlink " + path);
    linkPath_ = path;
}

void SimPtyServer::removeLink()
{
    if (linkPath_.empty())
        return;
    // Only our own link: a later run may have put its own in the same place.
    char target[256] = {};
    // readlink does not terminate the text, so only `length` bytes are compared; a target of 255
    // bytes or more is cut short, does not match and is left in place.
    const ssize_t length = ::readlink(linkPath_.c_str(), target, sizeof target - 1);
    if (length > 0 && portPath_ == std::string(target, std::size_t(length)))
        ::unlink(linkPath_.c_str());
}

std::string SimPtyServer::ListenTcp(const std::string& host, uint16_t port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error != 0)
        throw std::runtime_error("--tcp " + host + ": " + ::gai_strerror(error));
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    // SO_REUSEADDR lets a restarted simulator bind a port still in TIME_WAIT. Only the first
    // address getaddrinfo found is tried.
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0
        || ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
        const int saved = errno;
        ::freeaddrinfo(found);
        if (fd >= 0)
            ::close(fd);
        errno = saved;
        fail("--tcp " + host + ":" + std::to_string(port));
    }
    ::freeaddrinfo(found);
    listener_ = fd;
    // The port is read back from the socket, so a requested port 0, which lets the system choose,
    // shows the real one.
    sockaddr_storage bound {};
    socklen_t size = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    const uint16_t boundPort = bound.ss_family == AF_INET6
                                   ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                   : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    portPath_ = "tcp://" + shown + ":" + std::to_string(boundPort);
    return portPath_;
}

void SimPtyServer::acceptClient()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        if (client_ >= 0) {
            // A second client is sent BusyText and closed at once, and the loop goes on taking
            // pending connections until accept4 fails.
            [[maybe_unused]] const ssize_t told = ::send(fd, BusyText, std::strlen(BusyText), MSG_NOSIGNAL);
            ::close(fd);
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        client_ = fd;
    }
}

// A client that goes away takes its bytes in flight with it, as a cable
// pulled from a port does; the site itself runs on.
void SimPtyServer::dropClient()
{
    if (client_ >= 0)
        ::close(client_);
    client_ = -1;
    input_.clear();
    output_.clear();
}

void SimPtyServer::Serve(const std::function<void()>& countsRequested)
{
    bool outputBlocked = false;
    for (;;) {
        const TimePoint now = SimPacer::Clock::now();
        // tick_ returns the time at which it next wants to run, and it is called only once that
        // time has come.
        if (tick_ && now >= nextTick_)
            nextTick_ = tick_(now);
        // What the PC just sent may have set something going that is due
        // sooner than the tick last asked for (a LAN message to take).
        if (handleDueInput(now) && tick_)
            nextTick_ = tick_(now);
        // False means the port would not take everything that was due, so POLLOUT is added and
        // that output waits on the port rather than on the clock.
        outputBlocked = !sendDueOutput(now);
        short masterEvents = POLLIN;
        if (outputBlocked)
            masterEvents |= POLLOUT;
        pollfd watched[3] = {{io(), masterEvents, 0}, {signals_, POLLIN, 0}, {listener_, POLLIN, 0}};
        // Waits to the nanosecond: at 9600 baud a byte takes 1.04 ms, and
        // each must reach the PC on its own, as from a real line.
        timespec wait {};
        const bool timed = pollWait(SimPacer::Clock::now(), outputBlocked, wait);
        // A null timeout, used when nothing is queued and no tick is set, waits only for the port,
        // a signal or a new client.
        const int ready = ::ppoll(watched, 3, timed ? &wait : nullptr, nullptr);
        if (ready < 0 && errno != EINTR)
            fail("poll");
        if (watched[1].revents && !handleSignal(countsRequested))
            return;
        if (watched[0].revents & (POLLIN | POLLERR | POLLHUP))
            receiveAvailable();
        if (watched[2].revents)
            acceptClient();
    }
}

bool SimPtyServer::handleSignal(const std::function<void()>& countsRequested)
{
    signalfd_siginfo info {};
    while (::read(signals_, &info, sizeof info) == ssize_t(sizeof info)) {
        // Any signal other than SIGUSR1 ends serving at once and leaves later queued signals
        // unread; SIGUSR1 runs the callback, and reading goes on until the signalfd is empty.
        if (info.ssi_signo != SIGUSR1)
            return false;
        if (countsRequested)
            countsRequested();
    }
    return true;
}

void SimPtyServer::receiveAvailable()
{
    uint8_t chunk[512];
    for (;;) {
        if (io() < 0)
            return;
        const ssize_t count = ::read(io(), chunk, sizeof chunk);
        // For a TCP client, end of stream or a hard read error means it has gone; it is dropped
        // and the site keeps running.
        if (count == 0 && client_ >= 0) {
            dropClient();
            return;
        }
        if (count < 0 && client_ >= 0 && errno != EAGAIN && errno != EINTR) {
            dropClient();
            return;
        }
        if (count > 0) {
            const TimePoint now = SimPacer::Clock::now();
            // Each byte gets its own due time, so bytes read in one chunk are still handed on one
            // at a time at the times the pacer gives.
            for (ssize_t i = 0; i < count; ++i)
                input_.push_back({chunk[i], pacer_.InputAt(now) + latency_});
            bytesIn_ += uint64_t(count);
            continue;
        }
        // EIO cannot come while we hold the slave open; anything else is
        // "nothing more now".
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno != EAGAIN)
            fail("read " + portPath_);
        return;
    }
}

bool SimPtyServer::handleDueInput(TimePoint now)
{
    bool handled = false;
    while (!input_.empty() && input_.front().at <= now) {
        handled = true;
        const TimedByte received = input_.front();
        input_.pop_front();
        const std::vector<uint8_t> answer =
            receiver_ ? receiver_(received.byte, received.at) : link_.Receive(received.byte, received.at);
        // Faults apply to the whole answer, and each byte that is left is stamped from the request
        // byte's due time, not from now.
        for (uint8_t byte : faults_.Apply(answer))
            output_.push_back({byte, pacer_.OutputAt(received.at) + latency_});
    }
    return handled;
}

void SimPtyServer::Send(const std::vector<uint8_t>& bytes, TimePoint at)
{
    for (uint8_t byte : bytes)
        output_.push_back({byte, pacer_.OutputAt(at) + latency_});
}

bool SimPtyServer::sendDueOutput(TimePoint now)
{
    while (!output_.empty() && output_.front().at <= now) {
        if (io() < 0) {
            // Nobody is connected to hear it.
            output_.clear();
            return true;
        }
        uint8_t chunk[512];
        std::size_t due = 0;
        // Gathers up to 512 bytes that are already due into one write; later bytes stay queued for
        // their own times.
        while (due < output_.size() && due < sizeof chunk && output_[due].at <= now) {
            chunk[due] = output_[due].byte;
            ++due;
        }
        const ssize_t count = ::write(io(), chunk, due);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN)
            return false;
        if (count < 0 && client_ >= 0) {
            dropClient();
            return true;
        }
        if (count < 0)
            fail("write " + portPath_);
        // Only the bytes written are removed; a short write returns false, so the loop polls for
        // POLLOUT before sending the rest.
        output_.erase(output_.begin(), output_.begin() + count);
        bytesOut_ += uint64_t(count);
        if (std::size_t(count) < due)
            return false;
    }
    return true;
}

bool SimPtyServer::pollWait(TimePoint now, bool outputBlocked, timespec& wait) const
{
    TimePoint next = TimePoint::max();
    if (!input_.empty())
        next = input_.front().at;
    if (!output_.empty() && !outputBlocked)
        next = std::min(next, output_.front().at);
    if (tick_)
        next = std::min(next, nextTick_);
    if (next == TimePoint::max())
        return false;
    // The wait is zero for anything overdue and is capped at 60 seconds; a due time 1.5 ms ahead
    // gives tv_sec 0 and tv_nsec 1500000.
    const auto left = next <= now ? std::chrono::nanoseconds(0)
                                  : std::min<std::chrono::nanoseconds>(next - now, std::chrono::seconds(60));
    wait.tv_sec = time_t(left.count() / 1'000'000'000);
    wait.tv_nsec = long(left.count() % 1'000'000'000);
    return true;
}

} // namespace SiteSim
