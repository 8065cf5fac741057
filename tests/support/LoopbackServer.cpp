#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace QuorvelTest {

namespace {

// Binding to port 0 lets the kernel choose a free port; getsockname reads it back into `port`. Any
// failed step closes the socket and throws, so callers never receive a half-set descriptor.
int listenOnLoopback(int backlog, uint16_t& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, backlog) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("loopback server: cannot listen");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// True only when poll reports data or a pending connection within the time. A timeout or an error
// both give false.
bool readable(int fd, std::chrono::milliseconds within)
{
    pollfd watched{fd, POLLIN, 0};
    return ::poll(&watched, 1, int(within.count())) > 0;
}

} // namespace

LoopbackServer::LoopbackServer(int backlog)
{
    listener_ = listenOnLoopback(backlog, port_);
}

LoopbackServer::~LoopbackServer()
{
    CloseAll();
}

QString LoopbackServer::Address(const char* scheme) const
{
    return QString::fromLatin1(scheme) + QStringLiteral("127.0.0.1:%1").arg(port_);
}

bool LoopbackServer::Accept(std::chrono::milliseconds within)
{
    // An earlier client is always dropped first, so a failed Accept leaves no client.
    CloseClient();
    if (listener_ < 0 || !readable(listener_, within))
        return false;
    // A failed accept leaves client_ negative, and Accept reports false.
    client_ = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return client_ >= 0;
}

void LoopbackServer::Send(const std::vector<uint8_t>& bytes)
{
    std::size_t sent = 0;
    // With no client, nothing is sent. The loop resends what a partial send left over.
    // MSG_NOSIGNAL makes a closed peer return an error instead of raising SIGPIPE in the test
    // process.
    while (client_ >= 0 && sent < bytes.size()) {
        const ssize_t count = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            throw std::runtime_error("loopback server: send failed");
        sent += std::size_t(count);
    }
}

std::vector<uint8_t> LoopbackServer::Receive(std::size_t count, std::chrono::milliseconds within)
{
    std::vector<uint8_t> received;
    // The deadline is fixed once. Each poll waits only for what is left: with 5 s given and 2 s
    // already spent, the next poll waits 3 s.
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (client_ >= 0 && received.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !readable(client_, left))
            break;
        uint8_t chunk[512];
        // Asks for no more than is still wanted, and at most 512 bytes, so no bytes beyond `count`
        // are taken from the socket.
        const ssize_t n = ::recv(client_, chunk, std::min(sizeof chunk, count - received.size()), 0);
        // Zero means the peer closed. Either way, what came so far is returned.
        if (n <= 0)
            break;
        received.insert(received.end(), chunk, chunk + n);
    }
    return received;
}

void LoopbackServer::CloseClient()
{
    if (client_ >= 0)
        ::close(client_);
    // Reset to -1 so that later calls and the destructor do not close the descriptor again.
    client_ = -1;
}

void LoopbackServer::CloseAll()
{
    CloseClient();
    if (listener_ >= 0)
        ::close(listener_);
    listener_ = -1;
}

uint16_t LoopbackServer::UnusedPort()
{
    uint16_t port = 0;
    ::close(listenOnLoopback(1, port));
    return port;
}

} // namespace QuorvelTest
