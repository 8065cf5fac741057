/*
 * Runs ser2net as a child process in front of one serial device for the tests. The constructor
 * takes two unused loopback ports, writes a YAML configuration with a raw and an RFC 2217 accepter
 * that share one serial connector, and calls start, which launches ser2net and waits until the
 * kernel's TCP table shows both ports listening. Stop terminates and kills after a grace period,
 * Restart reuses the same file and ports, and WaitUntilDeviceFree watches the process's open
 * descriptors for the device.
 */
#include "support/Ser2net.h"

#include "support/LoopbackServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <stdexcept>

namespace QuorvelTest {

namespace {

constexpr int StartMs = 5000;
constexpr int StopMs = 3000;

// Whether something listens on 127.0.0.1:`port`, from the kernel's table:
// a probe connection would make ser2net open the device, and a client
// right after it could find the port still taken.
bool listening(uint16_t port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    // The table writes each local address as hex address, a colon and the port in four uppercase
    // hex digits; for port 8080 the port part is 1F90.
    const QByteArray local = QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper().toLatin1();
    // simplified() removes the leading spaces and collapses the column padding, so split(' ')
    // yields one field per column.
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "sl local_address rem_address st ...": state 0A is LISTEN.
        if (fields.size() > 3 && fields[1] == local && fields[3] == "0A")
            return true;
    }
    return false;
}

} // namespace

bool Ser2net::Installed()
{
    return QFileInfo(QString::fromLatin1(Program)).isExecutable();
}

Ser2net::Ser2net(const QString& device, uint32_t baud) : device_(device)
{
    if (!Installed())
        throw std::runtime_error("ser2net is not installed (scripts/setup.sh installs it)");
    rawPort_ = LoopbackServer::UnusedPort();
    telnetPort_ = LoopbackServer::UnusedPort();
    // The device is opened when a client connects and closed when it goes,
    // so the device behind the link can change between clients. No banner
    // and no timeout: the bytes are the site's alone.
    const QString connector = QStringLiteral("serialdev,%1,%2n81,local").arg(device).arg(baud);
    // Both connections share the connector, so either address reaches the same device; with
    // kickolduser false a new client does not disconnect the current one.
    const QString config = QStringLiteral("%YAML 1.1\n---\n"
                                          "connection: &raw\n"
                                          "  accepter: tcp,127.0.0.1,%1\n"
                                          "  connector: %3\n"
                                          "  options:\n"
                                          "    kickolduser: false\n"
                                          "connection: &rfc2217\n"
                                          "  accepter: telnet(rfc2217),tcp,127.0.0.1,%2\n"
                                          "  connector: %3\n"
                                          "  options:\n"
                                          "    kickolduser: false\n")
                               .arg(rawPort_)
                               .arg(telnetPort_)
                               .arg(connector);
    QFile file(folder_.filePath("ser2net.yaml"));
    // A short write fails as well as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) != config.toUtf8().size())
        throw std::runtime_error("ser2net: cannot write the configuration");
    file.close();
    start();
}

Ser2net::~Ser2net()
{
    Stop();
}

void Ser2net::start()
{
    // ser2net's stderr reaches the test's output; its stdout is discarded.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(QString::fromLatin1(Program), {"-n", "-d", "-c", folder_.filePath("ser2net.yaml"), "-P",
                                                  folder_.filePath("ser2net.pid")});
    if (!process_.waitForStarted(StartMs))
        throw std::runtime_error("ser2net did not start");
    // ser2net says nothing when its accepters are up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartMs);
    // waitForFinished(10) serves as a 10 ms sleep that also lets QProcess notice an exit, and the
    // state check ends the wait at once if ser2net has stopped.
    while (!(listening(rawPort_) && listening(telnetPort_))) {
        if (std::chrono::steady_clock::now() > deadline || process_.state() != QProcess::Running) {
            Stop();
            throw std::runtime_error("ser2net did not open its ports");
        }
        process_.waitForFinished(10);
    }
}

void Ser2net::Stop()
{
    // Covers both never started and already stopped, so a second Stop returns at once.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // terminate sends SIGTERM; kill follows only when ser2net has not ended after StopMs.
    if (!process_.waitForFinished(StopMs)) {
        process_.kill();
        process_.waitForFinished(StopMs);
    }
}

bool Ser2net::WaitUntilDeviceFree(int ms)
{
    // The /proc descriptor links point at the resolved file, so the link the tests pass in is
    // resolved before comparing.
    const QString target = QFileInfo(device_).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process_.processId());
    const auto holds = [&] {
        for (const QFileInfo& fd : QDir(fds).entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == target)
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Returns true at once when ser2net is not running, since nothing then holds the device.
    while (process_.state() == QProcess::Running && holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        process_.waitForFinished(10);
    }
    return true;
}

void Ser2net::Restart()
{
    // start reads the same configuration file, so the ports and the device stay as they were.
    Stop();
    start();
}

QString Ser2net::RawAddress() const
{
    return QStringLiteral("tcp://127.0.0.1:%1").arg(rawPort_);
}

QString Ser2net::Rfc2217Address() const
{
    return QStringLiteral("rfc2217://127.0.0.1:%1").arg(telnetPort_);
}

} // namespace QuorvelTest
