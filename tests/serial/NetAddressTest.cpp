// The text of a network line's address: what parses, into what, and the one
// message every bad address gives.
#include "serial/NetAddress.h"
#include "serial/NetLineOptions.h"

#include <gtest/gtest.h>

using Pelk::NetLineKind;
using Pelk::ParseNetAddress;

namespace {

// Each row is an accepted text and what it must parse into. HostPort is the text form rebuilt from
// host and port.
struct GoodAddress {
    const char* Text;
    NetLineKind Kind;
    const char* Host;
    uint16_t Port;
    const char* HostPort;
};

class NetAddressGood : public testing::TestWithParam<GoodAddress> {};

// A good text must give an address and an empty error, and IsNetAddress must agree that it names a
// network line.
TEST_P(NetAddressGood, ParsesIntoKindHostAndPort)
{
    const GoodAddress& row = GetParam();
    const Pelk::TNetAddressParse parsed = ParseNetAddress(row.Text);
    ASSERT_TRUE(parsed.Address) << parsed.Error.toStdString();
    EXPECT_TRUE(parsed.Error.isEmpty());
    EXPECT_EQ(parsed.Address->Kind, row.Kind);
    EXPECT_EQ(parsed.Address->Host, row.Host);
    EXPECT_EQ(parsed.Address->Port, row.Port);
    EXPECT_EQ(parsed.Address->HostPort(), row.HostPort);
    EXPECT_TRUE(Pelk::IsNetAddress(row.Text));
}

// Traced from the rows: the scheme is matched in any case, while the host keeps its own case.
// Surrounding spaces are trimmed. '04001' is read as 4001, and HostPort shows it without the zero.
// Brackets are taken off an IPv6 Host and put back in HostPort.
INSTANTIATE_TEST_SUITE_P(
    Forms, NetAddressGood,
    testing::Values(GoodAddress{"tcp://127.0.0.1:4001", NetLineKind::Raw, "127.0.0.1", 4001, "127.0.0.1:4001"},
                    GoodAddress{"rfc2217://127.0.0.1:4002", NetLineKind::Rfc2217, "127.0.0.1", 4002, "127.0.0.1:4002"},
                    GoodAddress{"TCP://Site-7.example.net:1", NetLineKind::Raw, "Site-7.example.net", 1,
                                "Site-7.example.net:1"},
                    GoodAddress{"RFC2217://localhost:65535", NetLineKind::Rfc2217, "localhost", 65535,
                                "localhost:65535"},
                    GoodAddress{"tcp://[::1]:4001", NetLineKind::Raw, "::1", 4001, "[::1]:4001"},
                    GoodAddress{"rfc2217://[2001:db8::17]:2217", NetLineKind::Rfc2217, "2001:db8::17", 2217,
                                "[2001:db8::17]:2217"},
                    GoodAddress{"tcp://[::ffff:127.1.2.3]:80", NetLineKind::Raw, "::ffff:127.1.2.3", 80,
                                "[::ffff:127.1.2.3]:80"},
                    GoodAddress{"  tcp://router:23  ", NetLineKind::Raw, "router", 23, "router:23"},
                    GoodAddress{"tcp://ser2net_box:04001", NetLineKind::Raw, "ser2net_box", 4001,
                                "ser2net_box:4001"}));

// Why is only the fault part of the message; the test adds the fixed prefix and the quoted
// address.
struct BadAddress {
    const char* Text;
    const char* Why;
};

class NetAddressBad : public testing::TestWithParam<BadAddress> {};

// The message format is fixed: the trimmed text in quotes, then the fault.
TEST_P(NetAddressBad, GivesOneMessageNamingTheAddressAndTheFault)
{
    const BadAddress& row = GetParam();
    const Pelk::TNetAddressParse parsed = ParseNetAddress(row.Text);
    EXPECT_FALSE(parsed.Address);
    const QString expected =
        QStringLiteral("Invalid network address \"%1\": %2").arg(QString(row.Text).trimmed(), row.Why);
    EXPECT_EQ(parsed.Error, expected);
}

// The port must be digits only and within 1 to 65535. Empty, 0, 65536, a sign, a trailing '/' and
// a leading space all give the same words. After a closing ']' a colon must follow. A dotted
// all-digit host is checked as IPv4, so 300 fails. Host-name rules name the offending character or
// the empty or hyphen-edged part.
INSTANTIATE_TEST_SUITE_P(
    Faults, NetAddressBad,
    testing::Values(
        BadAddress{"tcp://127.0.0.1", "no port after the host (HOST:PORT)"},
        BadAddress{"tcp://:4001", "no host before the port"},
        BadAddress{"tcp://host:", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://host:0", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://host:65536", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://host:123456", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://host:+80", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://host:80/", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://host: 80", "the port must be a number from 1 to 65535"},
        BadAddress{"tcp://::1:4001", "an IPv6 address must be written in brackets ([::1]:4001)"},
        BadAddress{"tcp://[::1:4001", "the IPv6 address has no closing ']'"},
        BadAddress{"tcp://[]:4001", "'' is not an IPv6 address"},
        BadAddress{"tcp://[fe80::zz]:4001", "'fe80::zz' is not an IPv6 address"},
        BadAddress{"tcp://[::1]4001", "no port after the host (HOST:PORT)"},
        BadAddress{"tcp://127.0.0.300:4001", "'127.0.0.300' is not an IPv4 address"},
        BadAddress{"tcp://host name:4001", "the host name has a character that is not allowed (' ')"},
        BadAddress{"tcp://user@host:4001", "the host name has a character that is not allowed ('@')"},
        BadAddress{"tcp://a..b:4001", "the host name has an empty part"},
        BadAddress{"tcp://-a.b:4001", "a part of the host name starts or ends with '-'"},
        BadAddress{"telnet://host:23", "it must start with tcp:// or rfc2217://"}));

TEST(NetAddress, OnlyTheTwoSchemesNameANetworkLine)
{
    const struct {
        const char* Name;
        bool Network;
    } rows[] = {
        {"tcp://x:1", true},     {"Rfc2217://bad", true}, {" tcp://", true},      {"COM1", false},
        {"/dev/ttyUSB0", false}, {"tcp:/x:1", false},     {"rfc2217:x", false},   {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Pelk::IsNetAddress(row.Name), row.Network) << row.Name;
}

// A dotted part may have at most 63 characters: 63 'a' pass and 64 fail. The long host grows in
// 8-character pieces until it has at least 254 characters, which takes 32 pieces, or 256
// characters; with the final 'x' it reaches 257. It is refused with its own words, not by the part
// limit.
TEST(NetAddress, LongHostNamesStopAtTheirLimits)
{
    const QString label63(63, QLatin1Char('a'));
    EXPECT_TRUE(ParseNetAddress("tcp://" + label63 + ".b:1").Address);
    EXPECT_FALSE(ParseNetAddress("tcp://" + label63 + "a.b:1").Address);
    QString longHost;
    while (longHost.size() < 254)
        longHost += QStringLiteral("abcdefg.");
    EXPECT_EQ(ParseNetAddress("tcp://" + longHost + "x:1").Error,
              "Invalid network address \"tcp://" + longHost + "x:1\": the host name is too long");
}

} // namespace

namespace {

// Response, InterByte and Connect are the expected count() values of the three durations. Good
// says whether the text is accepted; the counts are not checked when it is not.
struct SlackRow {
    const char* Text;
    int Response;
    int InterByte;
    int Connect;
    bool Good;
};

class NetSlack : public testing::TestWithParam<SlackRow> {};

// A refused text must get a message that starts with the trimmed text in quotes. The fault words
// after it are not checked here.
TEST_P(NetSlack, GivesTheSlackAndConnectBoundOrSaysWhatIsWrong)
{
    const SlackRow& row = GetParam();
    const Pelk::TNetSlackParse parsed = Pelk::ParseNetSlack(row.Text);
    EXPECT_EQ(parsed.Error.isEmpty(), row.Good) << parsed.Error.toStdString();
    if (!row.Good) {
        EXPECT_TRUE(parsed.Error.startsWith(QStringLiteral("Invalid network slack \"%1\"").arg(QString(row.Text).trimmed())));
        return;
    }
    EXPECT_EQ(parsed.Options.ResponseSlack.count(), row.Response);
    EXPECT_EQ(parsed.Options.InterByteSlack.count(), row.InterByte);
    EXPECT_EQ(parsed.Options.ConnectTimeout.count(), row.Connect);
}

// Empty or blank text gives 500, 150 and 5000. Two numbers set the two slacks and keep 5000, and a
// third sets the connect bound. The slacks go from 0 to 60000 and the bound from 100 to 120000, so
// '60001,0', '500,150,99' and '500,150,120001' fail. Spaces around numbers are allowed, but one
// number, a trailing comma, four numbers, a negative and '5e2' are refused.
INSTANTIATE_TEST_SUITE_P(Texts, NetSlack,
                         testing::Values(SlackRow{"", 500, 150, 5000, true}, SlackRow{"  ", 500, 150, 5000, true},
                                         SlackRow{"800,200", 800, 200, 5000, true},
                                         SlackRow{" 0 , 0 ", 0, 0, 5000, true},
                                         SlackRow{"60000,60000,120000", 60000, 60000, 120000, true},
                                         SlackRow{"500,150,100", 500, 150, 100, true},
                                         SlackRow{"500", 0, 0, 0, false}, SlackRow{"500,", 0, 0, 0, false},
                                         SlackRow{"-1,150", 0, 0, 0, false}, SlackRow{"60001,0", 0, 0, 0, false},
                                         SlackRow{"500,150,99", 0, 0, 0, false},
                                         SlackRow{"500,150,120001", 0, 0, 0, false},
                                         SlackRow{"1,2,300,4", 0, 0, 0, false}, SlackRow{"5e2,150", 0, 0, 0, false}));

} // namespace
