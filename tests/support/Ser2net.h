#pragma once
// Debian's ser2net for tests: one instance in front of a serial device (the
// simulator's port, through a link whose target may change between tests),
// with a raw accepter and a telnet(rfc2217) accepter on 127.0.0.1 at free
// ports, from a configuration file written here. Started by the constructor,
// stopped by Stop and the destructor; Restart brings it back on the same
// ports (a connection cut and restored mid-run).
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace QuorvelTest {

class Ser2net {
public:
    // Raises std::runtime_error when ser2net is missing or does not come up.
    Ser2net(const QString& device, uint32_t baud);
    ~Ser2net();
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    QString RawAddress() const;     // "tcp://127.0.0.1:PORT"
    QString Rfc2217Address() const; // "rfc2217://127.0.0.1:PORT"
    void Stop();
    void Restart();
    // ser2net closes the device a moment after its client has gone, and
    // turns a client away ("Port's device already in use") until then:
    // waits until it holds the device no more; false if it still does
    // after `ms`.
    bool WaitUntilDeviceFree(int ms = 3000);
    static bool Installed();

    static constexpr const char* Program = "/usr/sbin/ser2net";

private:
    void start();

    QString device_;
    QTemporaryDir folder_;
    QProcess process_;
    uint16_t rawPort_ = 0;
    uint16_t telnetPort_ = 0;
};

} // namespace QuorvelTest
