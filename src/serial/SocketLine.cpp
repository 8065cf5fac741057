/*
 * Carries a serial link over a TCP connection, either raw or wrapped in an RFC 2217 session.
 * Establish looks the host up on a detached thread, connects to the first address that accepts,
 * sets keep-alive options and, with a session, negotiates the port settings, all against one
 * deadline. Read, Write and Purge then share the pending_ deque that receiveAvailable fills. Every
 * wait goes through waitFor, which polls the socket together with the cancel eventfd and, on the
 * pump thread, runs the event pump between short polls. Once the connection is lost,
 * connectionLost raises the loss and keeps its message for every later call.
 */
#include "serial/SocketLine.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace Pelk {

namespace {

// At most this many bytes are taken from the socket per receiveAvailable call; a larger burst is
// read over several calls.
constexpr std::size_t ReceiveChunk = 4096;
// Enough of a refusal line to show it; a server's data are never this tame
// for long.
constexpr qsizetype FirstBytesKept = 80;

// Decodes the system's message for an errno value with the local 8-bit encoding.
QString socketErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Builds the ppoll timeout: the time left to the deadline, zero once it has passed, and capped at
// atMost. For example, 1.5 s left with a 20 ms cap gives {0, 20000000}, and 300 ms left with a 24
// h cap gives {0, 300000000}.
timespec socketWaitLeft(std::chrono::steady_clock::time_point deadline, std::chrono::steady_clock::time_point now,
                   std::chrono::nanoseconds atMost)
{
    const std::chrono::nanoseconds left =
        deadline <= now ? std::chrono::nanoseconds(0) : std::min<std::chrono::nanoseconds>(deadline - now, atMost);
    return timespec{time_t(left.count() / 1'000'000'000), long(left.count() % 1'000'000'000)};
}

// Printable ASCII plus CR and LF; tabs and other control bytes count as binary data, so a reply
// containing them is not shown as a refusal line.
bool isRefusalText(char c)
{
    return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n';
}

// A name lookup cannot be cancelled or bounded, so it runs on a thread of its
// own; the line waits for its event with the deadline and the cancel event,
// and a lookup still running when the line gives up finishes unwatched.
struct Lookup {
    // Guards error and result between the lookup thread and the line that reads them.
    std::mutex mutex;
    int done = -1; // eventfd, readable once the answer is in
    int error = 0;
    // Owned by the Lookup and freed in its destructor, so the address list lives as long as the
    // last shared_ptr holder.
    addrinfo* result = nullptr;

    // If eventfd fails, done stays negative; resolveAndConnect checks this before waiting on it.
    Lookup() : done(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    // Runs on whichever side drops the last reference, the line or the detached thread, so a
    // lookup the line gave up on still frees its result and its event.
    ~Lookup()
    {
        if (result)
            ::freeaddrinfo(result);
        if (done >= 0)
            ::close(done);
    }
};

// The lambda captures copies of the host and port, so the thread uses nothing of the caller's, and
// its shared_ptr keeps the Lookup alive after the line has dropped its own.
std::shared_ptr<Lookup> startLookup(const QString& host, uint16_t port)
{
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host = host.toStdString(), service = std::to_string(port)] {
        addrinfo hints {};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        // The service is always a decimal port string, so getaddrinfo is told not to look it up as
        // a service name.
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* result = nullptr;
        const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        // Both fields are set under the lock before the eventfd is signalled, so a reader woken by
        // the event sees them filled.
        std::lock_guard lock(lookup->mutex);
        lookup->error = error;
        lookup->result = result;
        const uint64_t one = 1;
        // Adding 1 makes the eventfd readable, which ends the POLLIN wait in resolveAndConnect.
        [[maybe_unused]] const ssize_t written = ::write(lookup->done, &one, sizeof one);
    }).detach();
    return lookup;
}

// Chooses the text by the getaddrinfo code: for EAI_SYSTEM the current errno text, otherwise
// gai_strerror's.
QString lookupFailure(const QString& host, int error)
{
    const QString why = error == EAI_SYSTEM ? socketErrorText(errno) : QString::fromLocal8Bit(::gai_strerror(error));
    return QStringLiteral("host '%1' not found (%2)").arg(host, why);
}

} // namespace

// Keeps the bare reason apart from the full message, so a caller can show either one.
ENetConnect::ENetConnect(const QString& hostPort, QString reason)
    : Quorvel1::Exception(QStringLiteral("Couldn't connect to %1: %2").arg(hostPort, reason)),
      reason_(std::move(reason))
{
}

// Only an Rfc2217 address gets a session; a raw line leaves session_ null, so every session branch
// later is skipped. At 9600 baud byteTime_ is 10e9 / 9600 = 1041666 ns, about 1.04 ms; a baud rate
// of 0 leaves it zero, which turns off the wire-time wait in awaitRest.
TSocketLine::TSocketLine(TNetAddress address, uint32_t baudRate, TNetLineOptions options)
    : address_(std::move(address)), baudRate_(baudRate), options_(options)
{
    if (address_.Kind == NetLineKind::Rfc2217)
        session_ = std::make_unique<TRfc2217Session>(baudRate_);
    // Start bit, 8 data bits, stop bit.
    if (baudRate_ > 0)
        byteTime_ = std::chrono::nanoseconds(10'000'000'000ull / baudRate_);
    // Made here rather than in Establish, so Cancel can already end the connect; if it cannot be
    // made, the constructor throws.
    cancelEvent_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (cancelEvent_ < 0)
        throw ENetConnect(address_.HostPort(), QStringLiteral("cancel event: ") + socketErrorText(errno));
}

TSocketLine::~TSocketLine()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    if (cancelEvent_ >= 0)
        ::close(cancelEvent_);
}

// Closes a partly made socket before throwing, so a failed Establish leaves descriptor_ at -1 and
// IsConnected false.
void TSocketLine::connectFailed(const QString& reason)
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
    descriptor_ = -1;
    throw ENetConnect(address_.HostPort(), reason);
}

// A call after success does nothing; a failed call leaves established_ false, so it can be made
// again. One deadline, taken once, covers the lookup, every connect attempt and the negotiation
// together.
void TSocketLine::Establish(const std::function<void(const QString& step)>& status)
{
    if (established_)
        return;
    const auto deadline = Clock::now() + options_.ConnectTimeout;
    if (status)
        status(QString::fromLatin1(ConnectingText).arg(address_.HostPort()));
    resolveAndConnect(deadline);
    setSocketOptions();
    if (session_) {
        if (status)
            status(QString::fromLatin1(SettingLineText).arg(address_.HostPort()));
        negotiate(deadline);
    }
    // Reached only when no step threw.
    established_ = true;
}

void TSocketLine::resolveAndConnect(Clock::time_point deadline)
{
    // For example, a ConnectTimeout of 5000 ms reads "no answer within 5 s".
    const QString timedOut =
        QStringLiteral("no answer within %1 s").arg(double(options_.ConnectTimeout.count()) / 1000.0);
    const std::shared_ptr<Lookup> lookup = startLookup(address_.Host, address_.Port);
    if (lookup->done < 0)
        connectFailed(QStringLiteral("lookup event: ") + socketErrorText(errno));
    // Waits on the lookup's event rather than on the thread, so a cancel or the deadline ends the
    // wait even while getaddrinfo is still blocked.
    switch (waitFor(lookup->done, POLLIN, deadline)) {
    case WaitResult::Cancelled:
        connectFailed(QStringLiteral("cancelled"));
    case WaitResult::TimedOut:
        connectFailed(timedOut);
    case WaitResult::Ready:
        break;
    }
    // The thread signals while it still holds this lock, so taking it here also waits until that
    // thread has released it.
    std::lock_guard lock(lookup->mutex);
    if (lookup->error != 0)
        connectFailed(lookupFailure(address_.Host, lookup->error));

    // Reported when the address list is empty; otherwise the error of the last address tried is
    // reported.
    int lastError = ECONNREFUSED;
    for (const addrinfo* candidate = lookup->result; candidate; candidate = candidate->ai_next) {
        const int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                candidate->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        // Stored at once so that connectFailed closes it if the wait below ends the connect.
        descriptor_ = fd;
        // A non-blocking connect can finish at once, for example to a local address.
        if (::connect(fd, candidate->ai_addr, candidate->ai_addrlen) == 0)
            return;
        // Any error other than EINPROGRESS rejects this address, and the loop tries the next one.
        if (errno != EINPROGRESS) {
            lastError = errno;
            ::close(fd);
            descriptor_ = -1;
            continue;
        }
        // Writable means the handshake has ended either way; SO_ERROR below tells success from
        // failure.
        switch (waitFor(fd, POLLOUT, deadline)) {
        case WaitResult::Cancelled:
            connectFailed(QStringLiteral("cancelled"));
        case WaitResult::TimedOut:
            connectFailed(timedOut);
        case WaitResult::Ready:
            break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        // A nonzero SO_ERROR, such as ECONNREFUSED, rejects this address and moves on to the next
        // one.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        if (error == 0)
            return;
        lastError = error;
        ::close(fd);
        descriptor_ = -1;
    }
    connectFailed(socketErrorText(lastError));
}

// Replies come back at once instead of after the stack's 40 ms delayed-ACK
// wait; a dead path is noticed by keep-alive probes and by data that stay
// unacknowledged.
void TSocketLine::setSocketOptions()
{
    const int on = 1;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(descriptor_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_KEEPIDLE, &KeepIdleS, sizeof KeepIdleS);
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_KEEPINTVL, &KeepIntervalS, sizeof KeepIntervalS);
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_KEEPCNT, &KeepCount, sizeof KeepCount);
    // With 10 s idle and 3 probes 5 s apart: (10 + 3 * 5) * 1000 = 25000 ms, so unacknowledged
    // data end the connection after the same 25 s that keep-alive probing takes.
    const unsigned userTimeoutMs = unsigned(KeepIdleS + KeepCount * KeepIntervalS) * 1000u;
    ::setsockopt(descriptor_, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

// Sends the session's opening bytes, then reads until the session is ready or refused, or the
// shared deadline passes. receiveAvailable passes each chunk to the session, and any answer it
// produces is sent back there.
void TSocketLine::negotiate(Clock::time_point deadline)
{
    bool timedOut = false;
    const std::vector<uint8_t> start = session_->Start();
    try {
        // A time-out here skips the read loop and ends in the time-out failure below.
        sendAll(start.data(), start.size(), deadline, timedOut);
        while (!timedOut && !session_->Ready() && !session_->Refused()) {
            const WaitResult result = waitFor(descriptor_, POLLIN, deadline);
            if (result == WaitResult::Cancelled)
                connectFailed(QStringLiteral("cancelled"));
            if (result == WaitResult::TimedOut)
                timedOut = true;
            else
                receiveAvailable();
        }
    } catch (const ENetConnect&) {
        // A connect failure raised inside, such as a cancel, passes on unchanged. Any other
        // exception, as from connectionLost when the server hangs up, becomes a connect failure
        // that names what the server said.
        throw;
    } catch (const Quorvel1::Exception&) {
        // Gone while the port was being set: a busy server, or one that
        // turned us away.
        connectFailed(closedReason());
    }
    // The refusal is checked first, so its own text is reported rather than a time-out.
    if (session_->Refused())
        connectFailed(QString::fromLatin1(RefusedOptionText));
    if (timedOut)
        connectFailed(QStringLiteral("the server did not confirm the port settings within %1 s")
                          .arg(double(options_.ConnectTimeout.count()) / 1000.0));
}

// The slack is added once per call to the caller's values. For example, ReadConstant 100 with
// ResponseSlack 500 ms gives 600; ReadInterval 50 with InterByteSlack 200 ms gives 250, while 0
// stays 0.
void TSocketLine::SetTimeouts(const SerialTimeouts& timeouts)
{
    timeouts_ = timeouts;
    timeouts_.ReadConstant += uint32_t(options_.ResponseSlack.count());
    // 0 means no interval limit, which slack must not turn into one.
    if (timeouts_.ReadInterval > 0)
        timeouts_.ReadInterval += uint32_t(options_.InterByteSlack.count());
    timeouts_.WriteConstant += uint32_t(options_.ResponseSlack.count());
}

void TSocketLine::SetEventPump(std::function<void()> pump)
{
    pump_ = std::move(pump);
    // The pump runs only in waits on this thread; waits on other threads block without calling it.
    pumpThread_ = std::this_thread::get_id();
}

void TSocketLine::WatchLoss(std::function<void(const QString& why)> lost)
{
    // Called once at most: connectionLost takes the hook out with exchange before calling it.
    lostHook_ = std::move(lost);
}

// Loops until the descriptor has the wanted events, the cancel event fires or the deadline passes.
// Without a pump each ppoll may block until the deadline, for 24 h at most per round. With one it
// wakes every PumpSlice (20 ms) to run the pump and then polls again.
TSocketLine::WaitResult TSocketLine::waitFor(int descriptor, short events, Clock::time_point deadline)
{
    const bool pumping = pump_ && std::this_thread::get_id() == pumpThread_;
    for (;;) {
        // The flag catches a cancel that was made before this wait started.
        if (cancelled())
            return WaitResult::Cancelled;
        const auto now = Clock::now();
        if (now >= deadline)
            return WaitResult::TimedOut;
        const timespec timeout =
            socketWaitLeft(deadline, now, pumping ? std::chrono::nanoseconds(PumpSlice) : std::chrono::hours(24));
        pollfd watched[2] = {{descriptor, events, 0}, {cancelEvent_, POLLIN, 0}};
        const int ready = ::ppoll(watched, 2, &timeout, nullptr);
        if (ready < 0) {
            // A signal only interrupts the poll; the loop works out the time left again and goes
            // on.
            if (errno == EINTR)
                continue;
            // Other poll errors raise a plain exception, not ENetConnect.
            throw Quorvel1::Exception("Mestra link: " + socketErrorText(errno));
        }
        // The cancel event is checked before the descriptor, so a cancel wins even when data are
        // ready too.
        if (watched[1].revents)
            return WaitResult::Cancelled;
        // A hang-up or an error counts as ready: the next call reports it.
        if (watched[0].revents)
            return WaitResult::Ready;
        if (pumping)
            pump_();
    }
}

// For example, a server that sent "Port already in use\r\n" and closed gives the busy text
// followed by (it said "Port already in use"). Binary data, or nothing at all, gives the plain
// closed text.
QString TSocketLine::closedReason() const
{
    if (!firstBytes_.isEmpty() && onlyText_) {
        const QString said = QString::fromLatin1(firstBytes_).trimmed();
        return QStringLiteral("%1 (it said \"%2\")").arg(QLatin1String(BusyText), said);
    }
    return QStringLiteral("the server closed the connection");
}

void TSocketLine::connectionLost(const QString& reason)
{
    // With lost_ set, requireUsable repeats lostMessage_ on every later call.
    lost_ = true;
    // A server that turns a second client away talks first and then closes:
    // that is a connect that failed, whenever the link happens to see it.
    const bool turnedAway = !firstBytes_.isEmpty() && onlyText_ && reason.isEmpty();
    lostMessage_ = turnedAway ? ENetConnect(address_.HostPort(), closedReason()).Message()
                              : QString::fromLatin1(LostText)
                                    .arg(address_.HostPort(), reason.isEmpty() ? closedReason() : reason);
    // The hook is called before the throw, and the exception is thrown whether or not a hook was
    // set.
    if (const auto hook = std::exchange(lostHook_, nullptr))
        hook(lostMessage_);
    throw Quorvel1::Exception(lostMessage_);
}

// Read, Write, Purge and ClearErrors call this first: a lost line repeats its loss message, and a
// line never connected reports ENOTCONN.
void TSocketLine::requireUsable() const
{
    if (lost_)
        throw Quorvel1::Exception(lostMessage_);
    if (descriptor_ < 0)
        throw Quorvel1::Exception(QString::fromLatin1(LostText).arg(address_.HostPort(), socketErrorText(ENOTCONN)));
}

// Reads one chunk at most and returns true, so a caller loops to drain more. With a session, the
// session splits each chunk into data for pending_ and replies, which are sent back at once within
// the write constant.
bool TSocketLine::receiveAvailable()
{
    uint8_t raw[ReceiveChunk];
    for (;;) {
        const ssize_t count = ::recv(descriptor_, raw, sizeof raw, 0);
        if (count > 0) {
            std::vector<uint8_t> reply;
            // Remembered so that noteFirstBytes looks only at the bytes just added.
            const std::size_t before = pending_.size();
            if (session_) {
                std::vector<uint8_t> data;
                session_->Receive(raw, std::size_t(count), data, reply);
                pending_.insert(pending_.end(), data.begin(), data.end());
            } else {
                pending_.insert(pending_.end(), raw, raw + count);
            }
            noteFirstBytes(before);
            if (!reply.empty()) {
                // The reply's time-out result is not used.
                bool timedOut = false;
                sendAll(reply.data(), reply.size(),
                        Clock::now() + std::chrono::milliseconds(timeouts_.WriteConstant), timedOut);
            }
            return true;
        }
        // Zero bytes is the peer's orderly close.
        if (count == 0)
            connectionLost(QString());
        if (errno == EINTR)
            continue;
        // Nothing more is waiting in the non-blocking socket.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        connectionLost(socketErrorText(errno));
    }
}

// Keeps up to 80 data bytes. One non-text byte turns onlyText_ false for good, and so does
// reaching 80 bytes, since a short refusal line is never that long.
void TSocketLine::noteFirstBytes(std::size_t from)
{
    for (std::size_t i = from; i < pending_.size() && firstBytes_.size() < FirstBytesKept; ++i) {
        const char c = char(pending_[i]);
        onlyText_ = onlyText_ && isRefusalText(c);
        firstBytes_.append(c);
    }
    if (firstBytes_.size() >= FirstBytesKept)
        onlyText_ = false;
}

// Moves up to length bytes from the front of pending_ into buffer, oldest first; it returns zero
// when either one is empty.
std::size_t TSocketLine::takePending(uint8_t* buffer, std::size_t length)
{
    const std::size_t count = std::min(length, pending_.size());
    std::copy_n(pending_.begin(), count, buffer);
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(count));
    return count;
}

// The total deadline is ReadPerByte * length + ReadConstant ms, computed in 64 bits; for example,
// 2 ms a byte for 10 bytes plus 600 gives 620 ms. Bytes already pending are used first. A cancel
// returns 0 even after some bytes came, and a time-out returns what came.
std::size_t TSocketLine::Read(uint8_t* buffer, std::size_t length)
{
    requireUsable();
    const auto total =
        Clock::now() + std::chrono::milliseconds(uint64_t(timeouts_.ReadPerByte) * length + timeouts_.ReadConstant);
    const std::chrono::milliseconds interval(timeouts_.ReadInterval);
    std::size_t received = takePending(buffer, length);
    Clock::time_point lastByte = Clock::now();
    while (received < length) {
        if (cancelled())
            return 0;
        Clock::time_point deadline = total;
        // The interval limit applies only after the first byte and starts again at each new byte;
        // before that, only the total deadline applies.
        if (received > 0 && interval.count() > 0)
            deadline = std::min(deadline, lastByte + interval);
        const WaitResult result = waitFor(descriptor_, POLLIN, deadline);
        if (result == WaitResult::Cancelled)
            return 0;
        if (result == WaitResult::TimedOut)
            return received;
        // Raises if the connection has gone, which ends the read with that exception.
        receiveAvailable();
        const std::size_t count = takePending(buffer + received, length - received);
        if (count > 0) {
            received += count;
            lastByte = Clock::now();
            if (received < length && awaitRest(length - received, lastByte, total, interval) == WaitResult::Cancelled)
                return 0;
        }
    }
    return received;
}

// Behind a server the serial line still delivers a byte a byte time at best,
// and a server passes them on as they come: waking for each would cost a
// poll and a receive a byte. As on the termios port, the rest of a read is
// let pass its wire time first, with only a cancel or a hang-up watched,
// until all but its last byte can be here; the interval and the total
// time-out still end the wait.
TSocketLine::WaitResult TSocketLine::awaitRest(std::size_t rest, Clock::time_point lastByte,
                                               Clock::time_point total, std::chrono::milliseconds interval)
{
    // There is no wire time to wait out without a known baud rate, or when only one byte is still
    // to come.
    if (byteTime_.count() == 0 || rest < 2)
        return WaitResult::Ready;
    // For example, at 9600 baud with 5 bytes still to come: 4 * 1.04 ms, about 4.2 ms after the
    // last byte, unless the total or the interval ends earlier.
    Clock::time_point until = std::min(total, lastByte + byteTime_ * int64_t(rest - 1));
    if (interval.count() > 0)
        until = std::min(until, lastByte + interval);
    // With no events asked for, ppoll reports only hang-ups and errors, so arriving data do not
    // wake it; the time-out expected here counts as Ready.
    return waitFor(descriptor_, 0, until) == WaitResult::Cancelled ? WaitResult::Cancelled : WaitResult::Ready;
}

// Sends until every byte is out, a cancel comes or the deadline passes, going on from the offset
// after each partial send. MSG_NOSIGNAL stops a closed peer from raising SIGPIPE, so its EPIPE
// reaches connectionLost.
void TSocketLine::sendAll(const uint8_t* bytes, std::size_t length, Clock::time_point deadline, bool& timedOut)
{
    std::size_t sent = 0;
    timedOut = false;
    while (sent < length) {
        if (cancelled())
            return;
        const ssize_t count = ::send(descriptor_, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += std::size_t(count);
            continue;
        }
        // EAGAIN, EWOULDBLOCK, EINTR and a count of 0 all fall through to a wait until the socket
        // can take more.
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            connectionLost(socketErrorText(errno));
        const WaitResult result = waitFor(descriptor_, POLLOUT, deadline);
        if (result == WaitResult::Cancelled)
            return;
        if (result == WaitResult::TimedOut) {
            timedOut = true;
            return;
        }
    }
}

// A write is all or nothing for the link: bytes of a request stuck half-way
// in a full socket buffer end in a time-out, and the reset that follows
// purges what got through.
std::size_t TSocketLine::Write(const uint8_t* buffer, std::size_t length)
{
    requireUsable();
    // For example, WritePerByte 1 for 20 bytes with WriteConstant 600 gives a 620 ms deadline.
    const auto deadline = Clock::now() + std::chrono::milliseconds(uint64_t(timeouts_.WritePerByte) * length
                                                                    + timeouts_.WriteConstant);
    bool timedOut = false;
    if (session_) {
        std::vector<uint8_t> wire;
        // The session escapes the data for Telnet, so the wire bytes can outnumber length; the
        // deadline still uses length.
        TRfc2217Session::EncodeData(buffer, length, wire);
        sendAll(wire.data(), wire.size(), deadline, timedOut);
    } else {
        sendAll(buffer, length, deadline, timedOut);
    }
    // Returns 0 on a time-out or a cancel even if some bytes went out; otherwise the full length.
    if (timedOut || cancelled())
        return 0;
    return length;
}

void TSocketLine::Purge()
{
    requireUsable();
    pending_.clear();
    // Drains the socket chunk by chunk until it would block, dropping each chunk; a loss still
    // raises.
    while (receiveAvailable())
        pending_.clear();
    if (session_) {
        const std::vector<uint8_t> purge = session_->PurgeCommand();
        bool timedOut = false;
        sendAll(purge.data(), purge.size(), Clock::now() + std::chrono::milliseconds(timeouts_.WriteConstant),
                timedOut);
    }
}

// A network line keeps no error state of its own: the server's port does,
// and it is the server's to clear.
void TSocketLine::ClearErrors()
{
    // Only reports a lost or unconnected line.
    requireUsable();
}

// Sets the flag, then signals the eventfd, so a wait already running wakes at once and a later
// wait sees the flag. The mutex keeps this pair from interleaving with the drain and clear in
// ClearCancel.
void TSocketLine::Cancel()
{
    std::lock_guard lock(cancelMutex_);
    cancelled_.store(true, std::memory_order_release);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(cancelEvent_, &one, sizeof one);
}

void TSocketLine::ClearCancel()
{
    std::lock_guard lock(cancelMutex_);
    uint64_t count = 0;
    // Reading the eventfd resets its counter to zero, however many Cancel calls added to it; with
    // nothing signalled, the non-blocking read returns EAGAIN at once.
    [[maybe_unused]] const ssize_t drained = ::read(cancelEvent_, &count, sizeof count);
    cancelled_.store(false, std::memory_order_release);
}

} // namespace Pelk
