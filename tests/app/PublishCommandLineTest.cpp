// --publish on the command line, and which command lines make a gateway.
#include "app/CommandLine.h"

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// One command line and what parsing it must give: the broker kept in Publish (empty when refused
// or absent), whether an error is reported, and whether IsGatewayRun holds.
struct PublishCase {
    QStringList Arguments;
    const char* Publish; // the broker taken
    bool Error;
    bool Gateway;
};

class PublishCommandLineTest : public ::testing::TestWithParam<PublishCase> {};

TEST_P(PublishCommandLineTest, TakesTheBrokerOrSaysWhatIsWrong)
{
    const PublishCase& c = GetParam();
    const TCommandLine line = ParseCommandLine(c.Arguments, QString());
    EXPECT_EQ(line.Publish, QString::fromLatin1(c.Publish)) << c.Arguments.join(' ').toStdString();
    // An error counts as any non-empty Error text, and an expected one must name the option.
    EXPECT_EQ(!line.Error.isEmpty(), c.Error) << line.Error.toStdString();
    if (c.Error)
        EXPECT_TRUE(line.Error.contains("--publish")) << line.Error.toStdString();
    EXPECT_EQ(IsGatewayRun(line), c.Gateway) << c.Arguments.join(' ').toStdString();
}

// Only a run with A, L and O and a broker taken is a gateway: -AL lacks O and -LO lacks A. Both
// "--publish URL" and "--publish=URL" are taken in any position, while an http URL, a trailing
// --publish and an empty value are refused and leave Publish empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, PublishCommandLineTest,
    ::testing::Values(PublishCase{{"-ALO", "--publish", "mqtt://b:1883", "s.ste"}, "mqtt://b:1883", false, true},
                      PublishCase{{"--publish=mqtts://b", "-AOL", "s.ste"}, "mqtts://b", false, true},
                      PublishCase{{"-AL", "--publish", "mqtt://b", "s.ste"}, "mqtt://b", false, false},
                      PublishCase{{"-LO", "--publish", "mqtt://b", "s.ste"}, "mqtt://b", false, false},
                      PublishCase{{"-ALO", "s.ste"}, "", false, false},
                      PublishCase{{"-ALO", "--publish", "http://b", "s.ste"}, "", true, false},
                      PublishCase{{"-ALO", "s.ste", "--publish"}, "", true, false},
                      PublishCase{{"-ALO", "--publish=", "s.ste"}, "", true, false}));

TEST(PublishCommandLineUsageTest, TheUsageNamesTheOption)
{
    EXPECT_TRUE(UsageText("quorvel").contains("--publish URL"));
}

} // namespace
