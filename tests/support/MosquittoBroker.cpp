/*
 * Runs a private mosquitto broker for tests on three loopback ports: plain and anonymous, TLS and
 * anonymous, and plain with a password login. The constructor picks the ports and uses openssl and
 * mosquitto_passwd to write a CA, a server certificate, password files and the broker's config
 * into a temporary folder. It then starts the broker and waits for it to report running; the
 * destructor stops it. Each external program and each wait gets StepMs. Any failure throws
 * runtime_error.
 */
#include "support/MosquittoBroker.h"

#include <QFile>

#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace QuorvelTest {

namespace {

// Twenty seconds for each external program to finish, or for each wait on the broker's output.
constexpr int StepMs = 20000;

void Write(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // A short write counts as a failure, like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace

// Binds to port 0, reads back the kernel's choice, then closes the socket so the broker can bind
// the port. If socket, bind or getsockname fails, port stays 0 and this throws.
int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        ::close(fd);
    if (port == 0)
        throw std::runtime_error("no free loopback port");
    return port;
}

MosquittoBroker::MosquittoBroker()
{
    // Without a usable temporary folder, none of the files below could be written.
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder for the broker");
    plainPort_ = FreeLoopbackPort();
    tlsPort_ = FreeLoopbackPort();
    loginPort_ = FreeLoopbackPort();
    // The files come first because the broker reads its config and certificates on start.
    MakeFiles();
    Start();
}

MosquittoBroker::~MosquittoBroker()
{
    Stop();
}

void MosquittoBroker::Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merging stderr into stdout puts the program's error text into the exception message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A timeout, a crash and a non-zero exit all throw.
    if (!process.waitForFinished(StepMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((program + " failed: ").toStdString() + process.readAll().toStdString());
}

void MosquittoBroker::MakeFiles()
{
    const QString openssl = QStringLiteral("openssl");
    // A P-256 EC key. -nodes leaves it unencrypted, so openssl never stops to prompt for a
    // passphrase.
    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    Run(openssl, QStringList{"req", "-x509"} + ecKey
                     + QStringList{"-keyout", File("ca.key"), "-out", CaFile(), "-days", "2", "-subj", "/CN=Quorvel test CA"});
    // A second self-signed CA. The server certificate does not chain to it.
    Run(openssl, QStringList{"req", "-x509"} + ecKey
                     + QStringList{"-keyout", File("other-ca.key"), "-out", UntrustedCaFile(), "-days", "2", "-subj",
                                   "/CN=Someone else's CA"});
    Run(openssl, QStringList{"req"} + ecKey
                     + QStringList{"-keyout", File("server.key"), "-out", File("server.csr"), "-subj", "/CN=localhost"});
    Write(File("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The test CA signs the server's request. -CAcreateserial creates the serial file that openssl
    // needs for this.
    Run(openssl, {"x509", "-req", "-in", File("server.csr"), "-CA", CaFile(), "-CAkey", File("ca.key"),
                  "-CAcreateserial", "-out", File("server.crt"), "-days", "2", "-extfile", File("server.ext")});
    // -c creates the password file, and -b takes the user and password from the arguments instead
    // of a prompt.
    Run(QStringLiteral("mosquitto_passwd"), {"-b", "-c", File("passwd"), User, Password});
    Write(PasswordFile(), QByteArray(Password) + "\n");
    Write(WrongPasswordFile(), "not-the-password\n");

    // With per_listener_settings true, each allow_anonymous and password_file applies to the
    // listener line above it. Logging goes to stderr, which Start reads through the merged
    // channel. The four-argument arg fills %4 to %7 in order.
    const QByteArray config = QStringLiteral(
        "per_listener_settings true\n"
        "persistence false\n"
        "user root\n"
        "log_dest stderr\n"
        "log_type error\n"
        "log_type warning\n"
        "log_type notice\n"
        "log_type information\n"
        "listener %1 127.0.0.1\n"
        "allow_anonymous true\n"
        "listener %2 127.0.0.1\n"
        "allow_anonymous true\n"
        "cafile %4\n"
        "certfile %5\n"
        "keyfile %6\n"
        "listener %3 127.0.0.1\n"
        "allow_anonymous false\n"
        "password_file %7\n")
                                 .arg(plainPort_)
                                 .arg(tlsPort_)
                                 .arg(loginPort_)
                                 .arg(CaFile(), File("server.crt"), File("server.key"), File("passwd"))
                                 .toUtf8();
    Write(File("mosquitto.conf"), config);
}

// Ready once it says it is running: every listener is open by then.
void MosquittoBroker::Start()
{
    // Calling Start on a running broker does nothing.
    if (Running())
        return;
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(QStringLiteral("mosquitto"), {"-c", File("mosquitto.conf")});
    QByteArray output;
    // Each wait for output gets StepMs. If none comes in time, the exception carries whatever was
    // read so far.
    while (!output.contains(" running")) {
        if (!process_.waitForReadyRead(StepMs))
            throw std::runtime_error("mosquitto did not start: " + output.toStdString());
        output += process_.readAll();
    }
}

void MosquittoBroker::Stop()
{
    // Stop on a broker that is not running does nothing.
    if (process_.state() == QProcess::NotRunning)
        return;
    // A polite terminate comes first; kill is used only if the broker has not exited within
    // StepMs.
    process_.terminate();
    if (!process_.waitForFinished(StepMs)) {
        process_.kill();
        process_.waitForFinished(StepMs);
    }
}

QString MosquittoBroker::PlainUrl() const
{
    // The plain and login URLs share the mqtt scheme and differ only in port.
    return QStringLiteral("mqtt://127.0.0.1:%1").arg(plainPort_);
}

QString MosquittoBroker::TlsUrl() const
{
    return QStringLiteral("mqtts://127.0.0.1:%1").arg(tlsPort_);
}

QString MosquittoBroker::LoginUrl() const
{
    return QStringLiteral("mqtt://127.0.0.1:%1").arg(loginPort_);
}

} // namespace QuorvelTest
