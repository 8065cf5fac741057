/*
 * Runs a throwaway PostgreSQL server as a child process for the tests. The constructor creates the
 * cluster with initdb, takes a free loopback port, starts the server with durability settings off
 * and polls it with PQping until it answers, exits, or 30 s pass. Both children go through Spawn,
 * which drops to the postgres user when running as root and ties each child's life to this
 * process. Stop sends SIGINT and reaps the server, and NewDatabase creates numbered databases
 * through the postgres database.
 */
#include "support/PgCluster.h"

#include <QDir>
#include <QFileInfo>

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QuorvelTest {

namespace {

constexpr int ReadyWaitMs = 30000;
constexpr int PingEveryMs = 20;

// Binds to port 0 so the kernel picks a free port, reads it back and closes the socket; the port
// is free only at that moment, and another process may take it before the server binds it.
int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0)
        ::close(s);
    if (port == 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    return port;
}

// The server's user: "postgres" when we are root, else ourselves.
struct TServerUser {
    bool Switch = false;
    uid_t Uid = 0;
    gid_t Gid = 0;
};

TServerUser ServerUser()
{
    TServerUser user;
    // Not root: Switch stays false and the children run as the current user.
    if (::geteuid() != 0)
        return user;
    const passwd* entry = ::getpwnam("postgres");
    if (!entry)
        throw std::runtime_error("tests run as root and there is no postgres user");
    user.Switch = true;
    user.Uid = entry->pw_uid;
    user.Gid = entry->pw_gid;
    return user;
}

// Forks and runs `arguments` as the server's user. With `tied`, the child
// gets SIGQUIT (the server's immediate stop) when this process dies.
pid_t Spawn(const std::vector<std::string>& arguments, const TServerUser& user, bool tied)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // execv needs the array to end with a null pointer.
    argv.push_back(nullptr);
    // Taken before fork so the child can compare it with getppid: if the parent died before prctl
    // took effect, the signal would never come, and the child exits instead.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    // The parent returns here with the child's pid; everything below runs only in the child.
    if (child != 0)
        return child;
    // Group before user, because after setuid a non-root process can no longer change its group.
    if (user.Switch && (::setgid(user.Gid) != 0 || ::setuid(user.Uid) != 0))
        ::_exit(126);
    // After the change of user, which clears it.
    if (tied && (::prctl(PR_SET_PDEATHSIG, SIGQUIT) != 0 || ::getppid() != parent))
        ::_exit(126);
    // Unless QUORVEL_PG_VERBOSE is set, the child's stdout and stderr go to /dev/null.
    if (!qEnvironmentVariableIsSet("QUORVEL_PG_VERBOSE")) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

int WaitFor(pid_t child)
{
    int status = 0;
    // Retries when a signal interrupts the wait; a child ended by a signal gives -1, which callers
    // treat as failure.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bin(const char* program)
{
    return std::string(PgCluster::BinFolder) + "/" + program;
}

} // namespace

bool PgCluster::Installed()
{
    return QFileInfo(QString::fromLatin1(BinFolder) + QStringLiteral("/postgres")).isExecutable();
}

PgCluster::PgCluster()
{
    if (!folder_.isValid())
        throw std::runtime_error("no temporary folder for the PostgreSQL cluster");
    const TServerUser user = ServerUser();
    const std::string data = (folder_.path() + QStringLiteral("/data")).toStdString();
    // The postgres user must be able to create the data folder inside the temporary folder.
    if (user.Switch && ::chown(folder_.path().toLocal8Bit().constData(), user.Uid, user.Gid) != 0)
        throw std::runtime_error("cannot give the cluster's folder to postgres");
    // Trust authentication lets the URLs connect as postgres without a password; --no-sync skips
    // flushing files to disk.
    const pid_t init = Spawn({Bin("initdb"), "-D", data, "-U", "postgres", "--auth=trust", "--no-sync", "-E", "UTF8",
                              "--locale=C"},
                             user, true);
    if (WaitFor(init) != 0)
        throw std::runtime_error("initdb failed (QUORVEL_PG_VERBOSE=1 shows why)");
    port_ = FreePort();
    // -k puts the server's Unix socket in the temporary folder, and listen_addresses keeps TCP on
    // loopback. fsync, synchronous_commit and full_page_writes off trade crash safety for speed on
    // a cluster that is thrown away.
    server_ = Spawn({Bin("postgres"), "-D", data, "-p", std::to_string(port_), "-k",
                     folder_.path().toStdString(), "-c", "listen_addresses=127.0.0.1", "-c", "fsync=off", "-c",
                     "synchronous_commit=off", "-c", "full_page_writes=off"},
                    user, true);
    const std::string ping = Url(QStringLiteral("postgres")).toStdString();
    // Pings every 20 ms, about 1500 tries within ReadyWaitMs; the WNOHANG check notices a server
    // that has already exited at once instead of after the full wait.
    for (int waited = 0; PQping(ping.c_str()) != PQPING_OK; waited += PingEveryMs) {
        int status = 0;
        if (waited > ReadyWaitMs || ::waitpid(server_, &status, WNOHANG) == server_) {
            Stop();
            throw std::runtime_error("the PostgreSQL server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(PingEveryMs));
    }
}

PgCluster::~PgCluster()
{
    Stop();
}

void PgCluster::Stop()
{
    // -1 means never started or already stopped, so a second call does nothing.
    if (server_ <= 0)
        return;
    ::kill(server_, SIGINT); // fast shutdown: ends the sessions, then the server
    WaitFor(server_);
    server_ = -1;
}

QString PgCluster::Url(const QString& database) const
{
    return QStringLiteral("postgresql://postgres@127.0.0.1:%1/%2").arg(port_).arg(database);
}

QString PgCluster::NewDatabase()
{
    // The counter gives t1, t2 and so on, so databases of one cluster never clash, and the name
    // needs no quoting.
    const QString name = QStringLiteral("t%1").arg(++databases_);
    PGconn* conn = PQconnectdb(Url(QStringLiteral("postgres")).toUtf8().constData());
    const std::string create = "CREATE DATABASE " + name.toStdString();
    PGresult* result = PQexec(conn, create.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied before PQfinish frees the connection that owns the text.
    const std::string why = PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("cannot create a test database: " + why);
    return Url(name);
}

PgCluster& SharedPgCluster()
{
    // Started on the first call and destroyed at program exit, where the destructor runs Stop.
    static PgCluster cluster;
    return cluster;
}

} // namespace QuorvelTest
