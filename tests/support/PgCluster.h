#pragma once
// A private PostgreSQL 15 server for one test program (or benchmark): initdb
// into a temporary folder and the server on a free port of 127.0.0.1, as the
// "postgres" user when the tests run as root (the server refuses root). The
// server is the program's child and is told to stop by the kernel if the
// program dies, so a crashed test leaves no server behind; the destructor
// stops it and removes the folder.
//
//   QuorvelTest::PgCluster& cluster = QuorvelTest::SharedPgCluster();
//   QString url = cluster.NewDatabase(); // postgresql://postgres@127.0.0.1:PORT/t3
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <sys/types.h>

namespace QuorvelTest {

class PgCluster {
public:
    static constexpr const char* BinFolder = "/usr/lib/postgresql/15/bin";

    // Whether the server's programs are installed.
    static bool Installed();

    // Starts the server; raises std::runtime_error when it cannot.
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    int Port() const { return port_; }
    QString Url(const QString& database) const;
    // A new empty database of its own; its URL.
    QString NewDatabase();
    // Stops the server now (also done by the destructor).
    void Stop();

private:
    QTemporaryDir folder_;
    int port_ = 0;
    pid_t server_ = -1;
    int databases_ = 0;
};

// The one server of the test program, started on first use and stopped at
// the program's end.
PgCluster& SharedPgCluster();

} // namespace QuorvelTest
