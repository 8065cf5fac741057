// The broker URLs of the settings and the command line.
#include "publish/BrokerUrl.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// One row of the table: the text to parse, whether it must parse, and the scheme, host and port it
// must then give. Host and Port are not read when Valid is false.
struct UrlCase {
    const char* Text;
    bool Valid;
    bool Tls;
    const char* Host;
    int Port;
};

class BrokerUrlTest : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrokerUrlTest, ParsesTheSchemeHostAndPortOrSaysWhatIsWrong)
{
    const UrlCase& c = GetParam();
    QString error;
    const auto url = ParseBrokerUrl(QString::fromLatin1(c.Text), &error);
    // The parse error is printed with the text when validity differs from the row, so a failing
    // row shows what the parser objected to.
    ASSERT_EQ(url.has_value(), c.Valid) << c.Text << ": " << error.toStdString();
    // A rejected text must come with a non-empty reason. Nothing else of the row is checked for
    // it.
    if (!c.Valid) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    EXPECT_EQ(url->Tls, c.Tls);
    EXPECT_EQ(url->Host, QString::fromLatin1(c.Host));
    EXPECT_EQ(url->Port, c.Port);
    // Written again, it reads the same.
    EXPECT_EQ(ParseBrokerUrl(url->Text()), url);
}

// A text without a port takes 1883 for mqtt and 8883 for mqtts. The scheme matches in any case,
// blanks around the text and a trailing slash are accepted, and an IPv6 host loses its brackets.
// The rejected rows cover another scheme, no scheme, an empty host, a port that is empty, zero,
// above 65535 or not a number, user info, an unclosed bracket, a blank in the host, and empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Urls, BrokerUrlTest,
    ::testing::Values(UrlCase{"mqtt://broker.local:1884", true, false, "broker.local", 1884},
                      UrlCase{"mqtt://broker.local", true, false, "broker.local", 1883},
                      UrlCase{"mqtts://127.0.0.15", true, true, "127.0.0.15", 8883},
                      UrlCase{"MQTTS://127.0.0.15:9000/", true, true, "127.0.0.15", 9000},
                      UrlCase{"  mqtt://127.0.0.1:1883  ", true, false, "127.0.0.1", 1883},
                      UrlCase{"mqtt://[::1]:1885", true, false, "::1", 1885},
                      UrlCase{"mqtt://[::1]", true, false, "::1", 1883},
                      UrlCase{"http://broker:1883", false, false, "", 0},
                      UrlCase{"broker:1883", false, false, "", 0},
                      UrlCase{"mqtt://", false, false, "", 0}, UrlCase{"mqtt://:1883", false, false, "", 0},
                      UrlCase{"mqtt://broker:", false, false, "", 0},
                      UrlCase{"mqtt://broker:0", false, false, "", 0},
                      UrlCase{"mqtt://broker:65536", false, false, "", 0},
                      UrlCase{"mqtt://broker:12ab", false, false, "", 0},
                      UrlCase{"mqtt://user@broker", false, false, "", 0},
                      UrlCase{"mqtt://[::1:1883", false, false, "", 0},
                      UrlCase{"mqtt://bro ker", false, false, "", 0}, UrlCase{"", false, false, "", 0}));

} // namespace
