#pragma once
// A network line behind the serial seam: a TCP connection to a serial device
// server, a cellular router's serial port or ser2net. Raw, the bytes pass
// unchanged and the line's speed is the server's business; with the RFC 2217
// session on top, the client sets the speed and the line's settings and the
// Telnet escaping is done here, so the link sees only its own bytes.
//
// The waits are polls on the socket and on a cancel event, as on the termios
// port: a waiting thread uses no processor time, and Cancel from another
// thread ends a connect, a read or a write at once.
#include "base/Exception.h"
#include "serial/NetAddress.h"
#include "serial/NetLineOptions.h"
#include "serial/Rfc2217Session.h"
#include "serial/SerialLine.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Pelk {

// The connection could not be made: "Couldn't connect to HOST:PORT: reason".
class ENetConnect : public Quorvel1::Exception {
public:
    ENetConnect(const QString& hostPort, QString reason);
    const QString& Reason() const noexcept { return reason_; }

private:
    QString reason_;
};

class TSocketLine : public TSerialLine {
public:
    static constexpr const char* ConnectingText = "Connecting to %1";
    static constexpr const char* SettingLineText = "Setting the line at %1";
    static constexpr const char* BusyText = "the server is busy with another client";
    static constexpr const char* RefusedOptionText = "the server does not offer RFC 2217 port control";
    static constexpr const char* LostText = "Mestra link: Connection to %1 lost: %2";
    static constexpr std::chrono::milliseconds PumpSlice{20};
    // Keep-alive: a path that died without a word (a router lost its
    // mobile connection) is noticed after idle + count * interval.
    static constexpr int KeepIdleS = 10;
    static constexpr int KeepIntervalS = 5;
    static constexpr int KeepCount = 3;

    // Made unconnected; Establish connects.
    TSocketLine(TNetAddress address, uint32_t baudRate, TNetLineOptions options);
    ~TSocketLine() override;
    TSocketLine(const TSocketLine&) = delete;
    TSocketLine& operator=(const TSocketLine&) = delete;

    // Looks the host up, connects (the first of its addresses that answers)
    // and, for RFC 2217, sets the line, all within the connect time-out.
    // Raises ENetConnect.
    void Establish(const std::function<void(const QString& step)>& status) override;

    // The link's time-outs with the network slack added.
    void SetTimeouts(const SerialTimeouts& timeouts) override;
    std::size_t Read(uint8_t* buffer, std::size_t length) override;
    std::size_t Write(const uint8_t* buffer, std::size_t length) override;
    // Drops what waits here and in the socket; RFC 2217 also asks the server
    // to purge its buffers.
    void Purge() override;
    void ClearErrors() override;
    void Cancel() override;
    void ClearCancel() override;
    void WatchLoss(std::function<void(const QString& why)> lost) override;
    void SetEventPump(std::function<void()> pump) override;

    const TNetAddress& Address() const { return address_; }
    const SerialTimeouts& Timeouts() const { return timeouts_; }
    bool IsConnected() const { return descriptor_ >= 0 && !lost_; }
    // The RFC 2217 session, or null on a raw line.
    const TRfc2217Session* Session() const { return session_.get(); }

private:
    using Clock = std::chrono::steady_clock;
    enum class WaitResult { Ready, TimedOut, Cancelled };

    bool cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    WaitResult waitFor(int descriptor, short events, Clock::time_point deadline);
    void resolveAndConnect(Clock::time_point deadline);
    void negotiate(Clock::time_point deadline);
    void setSocketOptions();
    // Reads what the socket has into the pending data; false when nothing
    // was there. Raises once the connection is gone.
    bool receiveAvailable();
    // Keeps the first data bytes received, from pending_[from] on.
    void noteFirstBytes(std::size_t from);
    void sendAll(const uint8_t* bytes, std::size_t length, Clock::time_point deadline, bool& timedOut);
    std::size_t takePending(uint8_t* buffer, std::size_t length);
    WaitResult awaitRest(std::size_t rest, Clock::time_point lastByte, Clock::time_point total,
                         std::chrono::milliseconds interval);
    void requireUsable() const;
    [[noreturn]] void connectionLost(const QString& reason);
    [[noreturn]] void connectFailed(const QString& reason);
    QString closedReason() const;

    TNetAddress address_;
    uint32_t baudRate_;
    TNetLineOptions options_;
    std::unique_ptr<TRfc2217Session> session_;
    int descriptor_ = -1;
    int cancelEvent_ = -1;
    std::atomic<bool> cancelled_{false};
    std::mutex cancelMutex_;
    SerialTimeouts timeouts_;
    std::deque<uint8_t> pending_; // received data the link has not read yet
    // One byte's time on the serial line behind the server, at the link's speed.
    std::chrono::nanoseconds byteTime_{0};
    bool established_ = false;
    bool lost_ = false;
    QString lostMessage_;
    std::function<void(const QString& why)> lostHook_;
    // What the server sent first, to tell a server that turns a second
    // client away with a line of text ("Port already in use").
    QByteArray firstBytes_;
    bool onlyText_ = true;
    std::function<void()> pump_;
    std::thread::id pumpThread_;
};

} // namespace Pelk
