#pragma once
// A private mosquitto broker for the tests and benchmarks of the publisher,
// on 127.0.0.1 at free ports, from a configuration file written here:
//   - a plain listener that lets anyone in,
//   - a TLS listener whose certificate (for 127.0.0.1 and localhost) is
//     signed by a CA made here with openssl,
//   - a plain listener that wants a user and password (mosquitto_passwd).
// A second CA that signed nothing stands for an untrusted one. The broker
// keeps no state on disk, so a restart forgets every retained message.
//
//   QuorvelTest::MosquittoBroker broker;
//   broker.PlainUrl();   // "mqtt://127.0.0.1:PORT"
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace QuorvelTest {

class MosquittoBroker {
public:
    static constexpr const char* User = "quorvel";
    static constexpr const char* Password = "s3cret-word";

    // Makes the certificates and files and starts the broker; raises
    // std::runtime_error when that fails.
    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // SIGTERM and wait; safe to call twice.
    void Stop();
    // Starts it again on the same ports.
    void Start();
    bool Running() const { return process_.state() == QProcess::Running; }

    int PlainPort() const { return plainPort_; }
    int TlsPort() const { return tlsPort_; }
    int LoginPort() const { return loginPort_; }
    QString PlainUrl() const;
    QString TlsUrl() const;
    QString LoginUrl() const;
    QString CaFile() const { return File("ca.crt"); }
    QString UntrustedCaFile() const { return File("other-ca.crt"); }
    // Password files: the right password and a wrong one.
    QString PasswordFile() const { return File("password.txt"); }
    QString WrongPasswordFile() const { return File("wrong-password.txt"); }
    QString File(const QString& name) const { return folder_.filePath(name); }

private:
    void MakeFiles();
    static void Run(const QString& program, const QStringList& arguments);

    QTemporaryDir folder_;
    QProcess process_;
    int plainPort_ = 0;
    int tlsPort_ = 0;
    int loginPort_ = 0;
};

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int FreeLoopbackPort();

} // namespace QuorvelTest
