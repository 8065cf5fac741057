#pragma once
// A TCP server on 127.0.0.1 for tests of network lines: the test plays the
// serial device server. It listens on a free port; Accept takes the one
// client the code under test connects; Send and Receive move bytes on it.
#include <QString>

#include <chrono>
#include <cstdint>
#include <vector>

namespace QuorvelTest {

class LoopbackServer {
public:
    // `backlog` 0 with one client left waiting makes further connects hang,
    // the way a server that never answers does.
    explicit LoopbackServer(int backlog = 4);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    uint16_t Port() const { return port_; }
    // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    QString Address(const char* scheme = "tcp://") const;

    // Takes the next client; false when none comes within `within`.
    bool Accept(std::chrono::milliseconds within = std::chrono::seconds(5));
    void Send(const std::vector<uint8_t>& bytes);
    // Reads until `count` bytes have come, the client closed, or `within`
    // has passed; returns what came.
    std::vector<uint8_t> Receive(std::size_t count, std::chrono::milliseconds within = std::chrono::seconds(5));
    // Closes the client's connection (the listener stays).
    void CloseClient();
    // Closes the listener too: a later connect to the port is refused.
    void CloseAll();

    // A port on 127.0.0.1 where nothing listens (bound once, then freed).
    static uint16_t UnusedPort();

private:
    int listener_ = -1;
    int client_ = -1;
    uint16_t port_ = 0;
};

} // namespace QuorvelTest
