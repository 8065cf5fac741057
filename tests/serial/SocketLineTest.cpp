// The socket line against a server the test plays on 127.0.0.1: bytes both
// ways, the slack on the link's time-outs, the connect failures with their
// messages, a server that turns a second client away, and a connection that
// drops while in use.
#include "serial/LineOpener.h"
#include "serial/SocketLine.h"
#include "support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <thread>

using Pelk::TNetLineOptions;
using Pelk::TSocketLine;
using QuorvelTest::LoopbackServer;

namespace {

using namespace std::chrono_literals;

// A 500 ms connect bound makes failures end quickly, and the connect-failure cases expect exactly
// "0.5 s". The 50 ms and 20 ms slacks are the amounts the slack test expects to be added to the
// read time-outs.
TNetLineOptions quickOptions()
{
    TNetLineOptions options;
    options.ConnectTimeout = 500ms;
    options.ResponseSlack = 50ms;
    options.InterByteSlack = 20ms;
    return options;
}

// The line is opened through the generic opener, then the result is cast to a socket line. A null
// cast fails the test, because the address made some other kind of line. Ownership moves from the
// generic pointer to the typed one.
std::unique_ptr<TSocketLine> lineTo(const QString& address, TNetLineOptions options = quickOptions())
{
    auto line = Pelk::OpenNamedLine(address, 4800, options);
    auto* socket = dynamic_cast<TSocketLine*>(line.get());
    EXPECT_NE(socket, nullptr) << address.toStdString();
    line.release();
    return std::unique_ptr<TSocketLine>(socket);
}

// The message a failed connect gives, or "" when it connected.
QString connectFailure(TSocketLine& line)
{
    // Establish gets an empty progress callback. Only ENetConnect is caught, so any other
    // exception escapes and fails the test.
    try {
        line.Establish({});
    } catch (const Pelk::ENetConnect& error) {
        return error.Message();
    }
    return {};
}

class SocketLineTest : public testing::Test {
protected:
    // A connected raw line and the server's side of it.
    void Connect()
    {
        line_ = lineTo(server_.Address());
        QStringList steps;
        line_->Establish([&](const QString& step) { steps << step; });
        // The server must accept before any test uses its side of the link.
        ASSERT_TRUE(server_.Accept());
        EXPECT_EQ(steps, QStringList{"Connecting to " + server_.Address().mid(6)});
        // These raw values are what the slack test expects to see raised: 100 becomes 150, and 20
        // becomes 40.
        Pelk::SerialTimeouts timeouts;
        timeouts.ReadInterval = 20;
        timeouts.ReadPerByte = 1;
        timeouts.ReadConstant = 100;
        line_->SetTimeouts(timeouts);
        // Counts every loss report and keeps the last reason, so a test can prove a drop is
        // reported exactly once.
        line_->WatchLoss([this](const QString& why) {
            ++losses_;
            lostWhy_ = why;
        });
    }

    std::vector<uint8_t> Read(std::size_t count)
    {
        std::vector<uint8_t> bytes(count);
        // The buffer shrinks to the count actually read, so a timed-out read gives an empty
        // vector.
        bytes.resize(line_->Read(bytes.data(), count));
        return bytes;
    }

    LoopbackServer server_;
    // Made by Connect(). Tests that never call Connect() leave it null.
    std::unique_ptr<TSocketLine> line_;
    int losses_ = 0;
    QString lostWhy_;
};

TEST_F(SocketLineTest, CarriesBytesUnchangedBothWays)
{
    Connect();
    // Every byte value 0 to 255 appears once, so any byte the link altered or swallowed would show
    // up as a mismatch.
    std::vector<uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = uint8_t(i);
    EXPECT_EQ(line_->Write(all.data(), all.size()), all.size());
    EXPECT_EQ(server_.Receive(all.size()), all);
    server_.Send(all);
    EXPECT_EQ(Read(all.size()), all);
}

TEST_F(SocketLineTest, AddsTheNetworkSlackToTheLinksTimeouts)
{
    Connect();
    // ReadConstant gets ResponseSlack added (100 + 50), and ReadInterval gets InterByteSlack added
    // (20 + 20).
    EXPECT_EQ(line_->Timeouts().ReadConstant, 100u + 50u);
    EXPECT_EQ(line_->Timeouts().ReadInterval, 20u + 20u);
    Pelk::SerialTimeouts unlimited;
    unlimited.ReadInterval = 0;
    // An interval of 0 means "no limit", and slack must not turn it into a 20 ms limit.
    line_->SetTimeouts(unlimited);
    EXPECT_EQ(line_->Timeouts().ReadInterval, 0u) << "no interval limit stays none";
}

TEST_F(SocketLineTest, AReadEndsWithWhatCameWhenTheServerFallsSilent)
{
    Connect();
    server_.Send({1, 2, 3});
    // Asking for 10 bytes returns the 3 that came, once the inter-byte gap passes. A silent server
    // then gives an empty read, and silence counts as no loss.
    EXPECT_EQ(Read(10), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(Read(1).empty());
    EXPECT_EQ(losses_, 0);
}

TEST_F(SocketLineTest, PurgeDropsWhatWaitsUnread)
{
    Connect();
    server_.Send({9, 9, 9});
    // The bytes are in the socket once a read of nothing more would see them.
    ASSERT_EQ(Read(1), std::vector<uint8_t>{9});
    // Purge discards the two 9s still waiting, so the next read sees only the 7.
    line_->Purge();
    server_.Send({7});
    EXPECT_EQ(Read(1), std::vector<uint8_t>{7});
}

TEST_F(SocketLineTest, ADroppedConnectionFailsEveryTransferAtOnceAndIsToldOnce)
{
    Connect();
    server_.Send({0x06});
    server_.CloseClient();
    uint8_t byte = 0;
    const QString lost = "Mestra link: Connection to " + server_.Address().mid(6)
                         + " lost: the server closed the connection";
    try {
        // Two bytes are asked for, but only one is waiting before end-of-file. The read throws
        // rather than returning the single byte.
        line_->Read(&byte, 2);
        FAIL() << "read on a closed connection";
    } catch (const Quorvel1::Exception& error) {
        EXPECT_EQ(error.Message(), lost);
    }
    // Once the link is lost, Write and Purge throw at once too, without any wait.
    EXPECT_THROW(line_->Write(&byte, 1), Quorvel1::Exception);
    EXPECT_THROW(line_->Purge(), Quorvel1::Exception);
    // Three transfers failed, yet the watcher was called only once.
    EXPECT_EQ(losses_, 1);
    EXPECT_EQ(lostWhy_, lost);
    EXPECT_FALSE(line_->IsConnected());
}

TEST_F(SocketLineTest, CancelEndsAWaitingReadAtOnceUntilCleared)
{
    Connect();
    Pelk::SerialTimeouts slow;
    // A 60 s read time-out means only the cancel can end this read quickly.
    slow.ReadConstant = 60'000;
    line_->SetTimeouts(slow);
    // The cancel may land before or after the read starts waiting. The read ends empty either way,
    // because the cancelled state persists.
    std::thread canceller([&] { line_->Cancel(); });
    EXPECT_TRUE(Read(1).empty());
    canceller.join();
    EXPECT_TRUE(Read(1).empty()) << "still cancelled";
    // Only ClearCancel lets reads wait for data again.
    line_->ClearCancel();
    server_.Send({5});
    EXPECT_EQ(Read(1), std::vector<uint8_t>{5});
}

TEST_F(SocketLineTest, AServerThatTurnsUsAwayWithALineOfTextIsBusy)
{
    Connect();
    server_.Send({'P', 'o', 'r', 't', ' ', 'a', 'l', 'r', 'e', 'a', 'd', 'y', ' ', 'i', 'n', ' ', 'u', 's', 'e', '\r', '\n'});
    server_.CloseClient();
    std::vector<uint8_t> bytes(64);
    try {
        // Reads drain the text until the closed connection throws. The text line followed by a
        // close is reported as a busy server, with the text quoted without its CR LF.
        while (line_->Read(bytes.data(), bytes.size()) > 0) {
        }
        FAIL() << "read on a closed connection";
    } catch (const Quorvel1::Exception& error) {
        EXPECT_EQ(error.Message(), "Couldn't connect to " + server_.Address().mid(6)
                                       + ": the server is busy with another client (it said \"Port already in use\")");
    }
}

// Name becomes the test-name suffix. Address is built from the running server, so ports are real.
// Reason is what must follow "Couldn't connect to host:port: ".
struct ConnectFailure {
    const char* Name;
    std::function<QString(LoopbackServer&)> Address; // the address to connect to
    QString Reason;
};

class SocketLineConnectFailure : public testing::TestWithParam<ConnectFailure> {};

TEST_P(SocketLineConnectFailure, GivesCouldntConnectWithTheReasonWithinTheBound)
{
    LoopbackServer server(0);
    const QString address = GetParam().Address(server);
    auto line = lineTo(address);
    const QString hostPort = address.mid(address.indexOf("//") + 2);
    EXPECT_EQ(connectFailure(*line), "Couldn't connect to " + hostPort + ": " + GetParam().Reason);
    EXPECT_FALSE(line->IsConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SocketLineConnectFailure,
    testing::Values(
        ConnectFailure{"Refused",
                       [](LoopbackServer&) {
                           // Nothing listens on this port, so the connect is refused at once.
                           return QStringLiteral("tcp://127.0.0.1:%1").arg(LoopbackServer::UnusedPort());
                       },
                       "Connection refused"},
        ConnectFailure{"Unresolved", [](LoopbackServer&) { return QStringLiteral("tcp://no-such-host.invalid:4001"); },
                       "host 'no-such-host.invalid' not found (Name or service not known)"},
        // A listener whose one place is taken drops further handshakes: the
        // connect waits out its bound.
        ConnectFailure{"TimedOut",
                       [](LoopbackServer& server) {
                           // Kept to the end of the program: the place stays taken.
                           static std::unique_ptr<TSocketLine> filler;
                           filler = lineTo(server.Address());
                           filler->Establish({});
                           // Returned only after the filler has connected, so this test's connect
                           // finds the place taken.
                           return server.Address();
                       },
                       "no answer within 0.5 s"},
        ConnectFailure{"Rfc2217Silent", [](LoopbackServer& server) { return server.Address("rfc2217://"); },
                       "the server did not confirm the port settings within 0.5 s"}),
    [](const testing::TestParamInfo<ConnectFailure>& info) { return info.param.Name; });

TEST(SocketLine, ACancelledConnectEndsAtOnce)
{
    LoopbackServer server;
    auto line = lineTo(server.Address());
    // Cancel is called before Establish, so the connect fails with "cancelled" instead of waiting
    // out its bound.
    line->Cancel();
    EXPECT_EQ(connectFailure(*line), "Couldn't connect to " + server.Address().mid(6) + ": cancelled");
}

TEST(SocketLine, OnlyNetworkAddressesMakeSocketLinesAndBadOnesSaySo)
{
    // Returns an empty string when the line opened without an exception.
    const auto message = [](const QString& name) {
        try {
            Pelk::OpenNamedLine(name, 4800, {});
        } catch (const Quorvel1::Exception& error) {
            return error.Message();
        }
        return QString();
    };
    EXPECT_EQ(message("tcp://host"), "Invalid network address \"tcp://host\": no port after the host (HOST:PORT)");
    // A device path goes to the serial opener, whose own failure message is expected here.
    EXPECT_EQ(message("/dev/quorvel-no-such-port"), "Couldn't open comm port");
    // An rfc2217 address to a closed port still opens, because opening does not connect; Establish
    // does.
    EXPECT_TRUE(message("rfc2217://127.0.0.1:1").isEmpty()) << "made unconnected";
}

} // namespace
