// The Properties dialog's "Publish" page: the options in and out, what it
// refuses and where the focus goes, and the warning that comes with
// commands.
#include "publish/gui/PublishPage.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace Quorvel1;

namespace {

// The page is shown and activated before each test, because isVisible() stays false for a widget
// that was never shown, and the checks below read the label's visibility and the focus widget.
class PublishPageTest : public ::testing::Test {
protected:
    PublishPageTest()
    {
        page.show();
        page.activateWindow();
    }

    TPublishPage page;
};

// The round trip compares the whole struct with its own operator==. A valid set of options makes
// Check() return empty text, which is how the page reports no fault.
TEST_F(PublishPageTest, OptionsComeBackAsTheyWereGiven)
{
    TPublishOptions options;
    options.Broker = "mqtts://broker:8883";
    options.User = "site";
    options.PasswordFile = "/etc/quorvel/password";
    options.CAFile = "/etc/quorvel/ca.crt";
    options.CheckHostName = false;
    options.ClientId = "north";
    options.BaseTopic = "plant";
    options.Discovery = false;
    options.AcceptCommands = true;
    page.SetOptions(options);
    EXPECT_EQ(page.Options(), options);
    EXPECT_EQ(page.Check(), "");
}

// Starting from default options, the label follows the check box both ways with no other call in
// between, so the page reacts to the box's own toggling.
TEST_F(PublishPageTest, TheWarningShowsWhileCommandsAreOn)
{
    page.SetOptions({});
    EXPECT_FALSE(page.lblCommandsWarning->isVisible());
    page.cbAcceptCommands->setChecked(true);
    EXPECT_TRUE(page.lblCommandsWarning->isVisible());
    page.cbAcceptCommands->setChecked(false);
    EXPECT_FALSE(page.lblCommandsWarning->isVisible());
}

struct FieldCase {
    const char* Broker;
    const char* User;
    const char* PasswordFile;
    const char* BaseTopic;
    bool CheckHostName;
    // Culprit is compared with the focused widget's objectName, so it must match the object name
    // the page gives that field.
    const char* Culprit; // the field that takes the focus
};

class PublishPageCheckTest : public PublishPageTest, public ::testing::WithParamInterface<FieldCase> {};

// processEvents() lets queued events, focus changes among them, be handled before focusWidget() is
// read. Each case must also give a non-empty Check() text.
TEST_P(PublishPageCheckTest, SaysWhatIsWrongAndPutsTheFocusThere)
{
    const FieldCase& c = GetParam();
    TPublishOptions options;
    options.Broker = c.Broker;
    options.User = c.User;
    options.PasswordFile = c.PasswordFile;
    options.BaseTopic = c.BaseTopic;
    options.CheckHostName = c.CheckHostName;
    page.SetOptions(options);
    EXPECT_FALSE(page.Check().isEmpty());
    QApplication::processEvents();
    ASSERT_NE(page.focusWidget(), nullptr);
    EXPECT_EQ(page.focusWidget()->objectName(), QString::fromLatin1(c.Culprit));
}

// Cases: a broker without a scheme blames edBroker; a user without a password file blames
// edPasswordFile; a base topic with a wildcard blames edBaseTopic; and mqtts with host-name
// checking off, and no CA file, blames edCAFile.
INSTANTIATE_TEST_SUITE_P(Fields, PublishPageCheckTest,
                         ::testing::Values(FieldCase{"broker:1883", "", "", "quorvel", true, "edBroker"},
                                           FieldCase{"mqtt://b", "user", "", "quorvel", true, "edPasswordFile"},
                                           FieldCase{"mqtt://b", "", "", "a/#", true, "edBaseTopic"},
                                           FieldCase{"mqtts://b", "", "", "quorvel", false, "edCAFile"}));

} // namespace
