// The site's network address in the window: the Address field beside
// Telephone (typing marks the site changed and enables Connect Network),
// and Connect Network against the simulator on a TCP port, shown as NETWORK.
#include "support/SimProcess.h"
#include "WindowFixture.h"

#include "app/QuorvelW.h"
#include "settings/Properties.h"
#include "site/SiteExt.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Quorvel1;
using AppTest::EmptySiteFile;
using AppTest::TTestWindow;
using QuorvelTest::SimProcess;

namespace {

// Fixture that writes east.ste, a site named "East store", for each test to open.
class SiteAddressTest : public AppTest::WindowFixture {
protected:
    SiteAddressTest() { WriteFile(Path("east.ste"), EmptySiteFile("East store")); }

    // Sends one key press per character, so the field sees a user edit. setText alone would not
    // emit Qt's textEdited, on which the site's modified mark and the Connect Network state depend
    // in the next test.
    void Type(QLineEdit* field, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
    }
};

} // namespace

TEST_F(SiteAddressTest, TypingAnAddressMarksTheSiteAndEnablesConnectNetwork)
{
    TTestWindow window({Path("east.ste")});
    Start(window);
    // AutoSave is off and the modified flag cleared first, so the IsModified check below can only
    // come from the typing.
    window.AppController()->Properties().AutoSave = false;
    window.AppController()->Site().SetModified(false);
    auto* address = Find<QLineEdit>(window, "edAddress");
    EXPECT_TRUE(address->text().isEmpty());
    for (const char* name : {"actConnectNetwork", "tbConnectNetwork"})
        EXPECT_FALSE(Find<QAction>(window, name)->isEnabled()) << name;

    Type(address, "tcp://127.0.0.1:4001");
    EXPECT_TRUE(window.AppController()->Site().IsModified());
    EXPECT_TRUE(Find<QAction>(window, "actSave")->isEnabled());
    for (const char* name : {"actConnectNetwork", "tbConnectNetwork"})
        EXPECT_TRUE(Find<QAction>(window, name)->isEnabled()) << name;
    // Once a network address is entered, the line shows the extra response and between-byte times.
    EXPECT_EQ(Find<QLabel>(window, "lblNetSlackText")->text(), "+500 ms response, +150 ms between bytes");
}

TEST_F(SiteAddressTest, ConnectNetworkConnectsToTheFieldsAddressAndShowsNetwork)
{
    // Port 0 lets the system choose a free port; PortPath gives the address the simulator actually
    // bound.
    SimProcess sim({"--tcp", "127.0.0.1:0"});
    // The site's ini file sets the short timeouts, so the network connect does not wait long.
    WriteFile(Path("east.ini"), QByteArray("[Site]\nComTimeouts=") + SimProcess::ShortTimeouts + "\n");
    TTestWindow window({Path("east.ste")});
    Start(window);
    TQuorvelW& controller = *window.AppController();
    // setText is enough here, since Connect Network reads the field's text when triggered.
    Find<QLineEdit>(window, "edAddress")->setText(sim.PortPath());

    Find<QAction>(window, "tbConnectNetwork")->trigger();
    ASSERT_TRUE(controller.Online);
    EXPECT_EQ(controller.Site().Address, sim.PortPath());
    EXPECT_EQ(Find<QLabel>(window, "LinkStatus")->text(), "NETWORK");
    EXPECT_FALSE(Find<QAction>(window, "actConnectNetwork")->isEnabled());

    controller.Disconnect();
    // After Disconnect the link status returns to OFFLINE.
    EXPECT_EQ(Find<QLabel>(window, "LinkStatus")->text(), "OFFLINE");
}
