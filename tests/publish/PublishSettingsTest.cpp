// The "Publish" settings: defaults, storing and reading back, what makes
// them unusable, and the password file.
#include "publish/PublishSettings.h"

#include "settings/Ini.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Quorvel1;

namespace {

// Each test has a settings file of its own in a temporary folder, opened as the store.
class PublishSettingsTest : public ::testing::Test {
protected:
    PublishSettingsTest() { store.Open(folder.file("settings.ini")); }

    QuorvelTest::TempFolder folder;
    TIni store;
};

TEST_F(PublishSettingsTest, DefaultsAreOffWithDiscoveryOnAndCommandsOff)
{
    // An empty store gives the defaults.
    const TPublishOptions options = TPublishSettings(store).Read();
    EXPECT_FALSE(options.Enabled());
    EXPECT_EQ(options.BaseTopic, "quorvel");
    EXPECT_TRUE(options.Discovery);
    EXPECT_FALSE(options.AcceptCommands);
    EXPECT_TRUE(options.CheckHostName);
    // No problem is reported while publishing is off.
    EXPECT_EQ(options.Problem(), "");
}

TEST_F(PublishSettingsTest, WrittenOptionsReadBackUnderTheirKeys)
{
    TPublishOptions options;
    options.Broker = "mqtts://broker:8883";
    options.User = "site";
    options.PasswordFile = "/etc/quorvel/mqtt-password";
    options.CAFile = "/etc/quorvel/ca.crt";
    options.ClientId = "north-gateway";
    options.BaseTopic = "plant";
    options.Discovery = false;
    options.AcceptCommands = true;
    options.CheckHostName = false;
    // Written, the options read back equal. The ReadBool defaults below are the opposite of the
    // written values, so these checks pass only if the keys are really in the Publish section.
    TPublishSettings(store).Write(options);
    EXPECT_EQ(TPublishSettings(store).Read(), options);
    EXPECT_EQ(store.ReadString("Publish", "Broker", ""), "mqtts://broker:8883");
    EXPECT_EQ(store.ReadString("Publish", "PasswordFile", ""), "/etc/quorvel/mqtt-password");
    EXPECT_FALSE(store.ReadBool("Publish", "Discovery", true));
    EXPECT_TRUE(store.ReadBool("Publish", "AcceptCommands", false));
}

struct ProblemCase {
    const char* Broker;
    const char* BaseTopic;
    const char* User;
    const char* PasswordFile;
    const char* CAFile;
    bool CheckHostName;
    bool Fine;
};

class PublishProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(PublishProblemTest, SaysWhatIsWrong)
{
    const ProblemCase& c = GetParam();
    TPublishOptions options;
    options.Broker = c.Broker;
    options.BaseTopic = c.BaseTopic;
    options.User = c.User;
    options.PasswordFile = c.PasswordFile;
    options.CAFile = c.CAFile;
    options.CheckHostName = c.CheckHostName;
    EXPECT_EQ(options.Problem().isEmpty(), c.Fine) << options.Problem().toStdString();
}

// An empty broker means off and is fine whatever else is set. Otherwise the scheme must be mqtt or
// mqtts. The base topic must not be empty, hold # or +, or start with a slash, though an inner
// slash is fine. A user needs a password file. With CheckHostName off, the rows pass only with
// mqtts and a CA file together.
INSTANTIATE_TEST_SUITE_P(
    Options, PublishProblemTest,
    ::testing::Values(ProblemCase{"", "", "", "", "", false, true}, // off: nothing to check
                      ProblemCase{"mqtt://b", "quorvel", "", "", "", true, true},
                      ProblemCase{"tcp://b", "quorvel", "", "", "", true, false},
                      ProblemCase{"mqtt://b", "", "", "", "", true, false},
                      ProblemCase{"mqtt://b", "a/#", "", "", "", true, false},
                      ProblemCase{"mqtt://b", "a/+/b", "", "", "", true, false},
                      ProblemCase{"mqtt://b", "/a", "", "", "", true, false},
                      ProblemCase{"mqtt://b", "a/b", "", "", "", true, true},
                      ProblemCase{"mqtt://b", "q", "user", "", "", true, false},
                      ProblemCase{"mqtt://b", "q", "user", "/p", "", true, true},
                      ProblemCase{"mqtts://b", "q", "", "", "", false, false},
                      ProblemCase{"mqtt://b", "q", "", "", "/ca.crt", false, false},
                      ProblemCase{"mqtts://b", "q", "", "", "/ca.crt", false, true}));

TEST_F(PublishSettingsTest, PasswordIsTheFirstLineWithoutItsEnd)
{
    const QString path = folder.file("password");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // CRLF ends the first line. The blank and colon inside it are kept, and the second line is
    // ignored.
    file.write("pa ss:word\r\nsecond line\n");
    file.close();
    QString password, error;
    ASSERT_TRUE(ReadPasswordFile(path, password, error));
    EXPECT_EQ(password, "pa ss:word");
}

TEST_F(PublishSettingsTest, AMissingPasswordFileIsNamedInTheError)
{
    // On failure the password keeps its old value and the error names the path.
    QString password = "unchanged", error;
    EXPECT_FALSE(ReadPasswordFile(folder.file("none"), password, error));
    EXPECT_TRUE(error.contains(folder.file("none")));
    EXPECT_EQ(password, "unchanged");
}

} // namespace
