// RFC 2217 as the client speaks it, replayed from recorded exchanges: what
// the client sends first, its answers to each of the server's messages, and
// the line's data that come out of them. The first transcript is ser2net
// 4.3's side of a connect at 4800 baud with data on the line.
#include "serial/Rfc2217Session.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using Pelk::TRfc2217Session;

namespace {

std::vector<uint8_t> hexBytes(const QString& text)
{
    std::vector<uint8_t> bytes;
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        bytes.push_back(uint8_t(pair.toUInt(nullptr, 16)));
    return bytes;
}

// Lines "C: hex" (what the client sends: first its start, then its answer to
// the server's message before), "S: hex" (the server's bytes) and "D: hex"
// (the data those bytes carry); "#" starts a comment.
struct Transcript {
    std::vector<std::vector<uint8_t>> Server;
    std::vector<std::vector<uint8_t>> ClientAfter; // [0] the start, [i+1] the answer to Server[i]
    std::vector<std::vector<uint8_t>> DataOf;      // data of Server[i]
};

Transcript parse(const char* text)
{
    Transcript transcript;
    for (const QString& raw : QString::fromLatin1(text).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const std::vector<uint8_t> bytes = hexBytes(line.mid(2));
        if (line.startsWith(QLatin1String("S:"))) {
            transcript.Server.push_back(bytes);
            transcript.ClientAfter.resize(transcript.Server.size() + 1);
            transcript.DataOf.resize(transcript.Server.size());
        } else if (line.startsWith(QLatin1String("C:"))) {
            transcript.ClientAfter.resize(std::max<std::size_t>(transcript.ClientAfter.size(), 1));
            auto& client = transcript.ClientAfter.back();
            client.insert(client.end(), bytes.begin(), bytes.end());
        } else if (line.startsWith(QLatin1String("D:"))) {
            transcript.DataOf.back() = bytes;
        }
    }
    return transcript;
}

struct Exchange {
    const char* Name;
    uint32_t Baud;
    const char* Text;
    bool Ready;
    std::optional<uint32_t> Confirmed;
    std::optional<uint8_t> Modem;
    bool Refused;
};

class Rfc2217Exchange : public testing::TestWithParam<Exchange> {};

TEST_P(Rfc2217Exchange, AnswersAsRecordedAndPassesTheLinesData)
{
    const Transcript transcript = parse(GetParam().Text);
    TRfc2217Session session(GetParam().Baud);
    EXPECT_EQ(session.Start(), transcript.ClientAfter.at(0));
    for (std::size_t i = 0; i < transcript.Server.size(); ++i) {
        std::vector<uint8_t> data;
        std::vector<uint8_t> reply;
        // Fed a byte at a time too: a server's message may come split anywhere.
        for (const uint8_t byte : transcript.Server[i])
            session.Receive(&byte, 1, data, reply);
        EXPECT_EQ(reply, transcript.ClientAfter.at(i + 1)) << "after server message " << i;
        EXPECT_EQ(data, transcript.DataOf.at(i)) << "data of server message " << i;
    }
    EXPECT_EQ(session.Ready(), GetParam().Ready);
    EXPECT_EQ(session.ConfirmedBaud(), GetParam().Confirmed);
    EXPECT_EQ(session.ModemState(), GetParam().Modem);
    EXPECT_EQ(session.Refused(), GetParam().Refused);
}

const char* const Ser2net43 = R"(
C: ff fb 00 ff fd 00 ff fd 03 ff fb 2c
# WILL SGA, DO SGA, WILL ECHO, DONT ECHO, DO BINARY, WILL BINARY, DO COM-PORT, modem state 0
S: ff fb 03 ff fd 03 ff fb 01 ff fe 01 ff fd 00 ff fb 00 ff fd 2c ff fa 2c 6b 00 ff f0
# WILL SGA, DONT ECHO, then the port: 4800, 8 bits, no parity, 1 stop, no flow, DTR off, RTS off, carrier mask
C: ff fb 03 ff fe 01
C: ff fa 2c 01 00 00 12 c0 ff f0 ff fa 2c 02 08 ff f0 ff fa 2c 03 01 ff f0 ff fa 2c 04 01 ff f0
C: ff fa 2c 05 01 ff f0 ff fa 2c 05 09 ff f0 ff fa 2c 05 0c ff f0 ff fa 2c 0b 80 ff f0
S: ff fd 03 ff fa 2c 6b 00 ff f0 ff fa 2c 65 00 00 12 c0 ff f0 ff fa 2c 66 08 ff f0 ff fa 2c 67 01 ff f0 ff fa 2c 68 01 ff f0 ff fa 2c 69 01 ff f0
S: 01 ff ff 06
D: 01 ff 06
)";

// A server that will not do COM port control, and turns binary down.
const char* const NoComPort = R"(
C: ff fb 00 ff fd 00 ff fd 03 ff fb 2c
S: ff fe 2c ff fc 00 ff fe 00
C: ff fe 00 ff fc 00
S: 41 42 0d 00
D: 41 42 0d 00
)";

// Options the client does not know are turned down, commands it does not
// need are skipped, and a subnegotiation too long to be COM port control
// is dropped whole; the data around them come through.
const char* const Unknown = R"(
C: ff fb 00 ff fd 00 ff fd 03 ff fb 2c
S: ff fb 18 ff fd 1f 10 ff f1 11 ff fa 18 01 ff f0 12
C: ff fe 18 ff fc 1f
D: 10 11 12
S: ff fd 2c ff fa 2c 65 00 00 25 80 ff f0
C: ff fa 2c 01 00 00 25 80 ff f0 ff fa 2c 02 08 ff f0 ff fa 2c 03 01 ff f0 ff fa 2c 04 01 ff f0
C: ff fa 2c 05 01 ff f0 ff fa 2c 05 09 ff f0 ff fa 2c 05 0c ff f0 ff fa 2c 0b 80 ff f0
S: ff fa 2c 6b 80 ff f0 ff fa 2c 6b 00 ff f0 ff fa 2c 6b
S: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
S: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00
S: 00 00 00 00 00 00 00 00 ff f0 20
D: 20
)";

INSTANTIATE_TEST_SUITE_P(
    Recorded, Rfc2217Exchange,
    testing::Values(Exchange{"Ser2net43", 4800, Ser2net43, true, 4800u, uint8_t(0), false},
                    Exchange{"NoComPort", 4800, NoComPort, false, std::nullopt, std::nullopt, true},
                    Exchange{"Unknown", 9600, Unknown, true, 9600u, uint8_t(0), false}),
    [](const testing::TestParamInfo<Exchange>& info) { return info.param.Name; });

TEST(Rfc2217Session, DataBytesOf255AreDoubledOnTheWire)
{
    const uint8_t data[] = {0x01, 0xFF, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> wire;
    TRfc2217Session::EncodeData(data, sizeof data, wire);
    EXPECT_EQ(wire, (std::vector<uint8_t>{0x01, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(Rfc2217Session, ACarrierThatGoesAwayIsSeenAndAPurgeIsAskedForOnlyOnceAccepted)
{
    TRfc2217Session session(4800);
    session.Start();
    EXPECT_TRUE(session.PurgeCommand().empty());
    std::vector<uint8_t> data;
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> accepted = hexBytes("ff fd 2c ff fa 2c 6b 80 ff f0");
    session.Receive(accepted.data(), accepted.size(), data, reply);
    EXPECT_FALSE(session.CarrierDropped());
    EXPECT_EQ(session.PurgeCommand(), hexBytes("ff fa 2c 0c 03 ff f0"));
    const std::vector<uint8_t> dropped = hexBytes("ff fa 2c 6b 00 ff f0");
    session.Receive(dropped.data(), dropped.size(), data, reply);
    EXPECT_TRUE(session.CarrierDropped());
    EXPECT_TRUE(data.empty());
}

TEST(Rfc2217Session, ASpeedWithAByteOf255IsEscapedInsideItsCommand)
{
    TRfc2217Session session(0x0001C2FF);
    session.Start();
    std::vector<uint8_t> data;
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> accepted = hexBytes("ff fd 2c");
    session.Receive(accepted.data(), accepted.size(), data, reply);
    const std::vector<uint8_t> expected = hexBytes("ff fa 2c 01 00 01 c2 ff ff ff f0");
    EXPECT_TRUE(std::search(reply.begin(), reply.end(), expected.begin(), expected.end()) != reply.end());
    const std::vector<uint8_t> confirm = hexBytes("ff fa 2c 65 00 01 c2 ff ff ff f0");
    session.Receive(confirm.data(), confirm.size(), data, reply);
    EXPECT_EQ(session.ConfirmedBaud(), 0x0001C2FFu);
}

} // namespace
