// The main window over the controller, on the offscreen platform: captions,
// the save question, the idle rules, hints and the status panels, and an
// automatic run that stays open.
#include "support/AppFixture.h"
#include "WindowFixture.h"

#include "app/gui/FQw.h"
#include "app/QuorvelW.h"
#include "settings/Properties.h"
#include "site/SiteExt.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

using namespace Quorvel1;
using AppTest::AppFixture;
using AppTest::EmptySiteFile;
using AppTest::TMessageBoxAnswerer;
using AppTest::TTestWindow;

namespace {

// Before each test's window is made, north.ste is written as an empty site described as "North
// store".
class MainWindowTest : public AppTest::WindowFixture {
protected:
    MainWindowTest() { WriteFile(Path("north.ste"), EmptySiteFile("North store")); }

    // The text of a status-bar label found by its object name.
    static QString Panel(const TFQw& window, const char* name)
    {
        return Find<QLabel>(window, name)->text();
    }
};

} // namespace

TEST_F(MainWindowTest, StartWithoutASiteShowsAnUntitledSiteOffline)
{
    TTestWindow window{QStringList()};
    Start(window);
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - Untitled");
    EXPECT_EQ(Panel(window, "LinkStatus"), "OFFLINE");
    EXPECT_EQ(Panel(window, "Spare"), QUORVEL_VERSION);
    EXPECT_EQ(Find<QLabel>(window, "lblDebug")->text(), " ");
    auto* pages = Find<QTabWidget>(window, "PageControl");
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Site");
    EXPECT_FALSE(pages->isTabVisible(4)); // Unit X
}

TEST_F(MainWindowTest, NewMakesTheCaptionEndInUntitled)
{
    // The site path given on the command line is opened at start, and the caption shows its base
    // name without .ste.
    TTestWindow window({Path("north.ste")});
    Start(window);
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - north");
    EXPECT_EQ(Find<QLineEdit>(window, "edDescription")->text(), "North store");
    Find<QAction>(window, "actNew")->trigger(); // the changed site is saved: AutoSave is on
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - Untitled");
    // New clears the Site tab fields as well as the caption.
    EXPECT_EQ(Find<QLineEdit>(window, "edDescription")->text(), "");
}

TEST_F(MainWindowTest, OpenAndSaveAsShowTheSiteNameInTheCaption)
{
    TTestWindow window{QStringList()};
    Start(window);
    // Open takes its file name from OpenNames, as the caption check below shows; SaveNames does
    // the same for Save As.
    window.OpenNames = {Path("north.ste")};
    Find<QAction>(window, "actOpen")->trigger();
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - north");

    Find<QLineEdit>(window, "edDescription")->setText("Copied store");
    window.SaveNames = {Path("copy.ste")};
    Find<QAction>(window, "actSaveAs")->trigger();
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - copy");
    // Save As writes the edited description: the 13 bytes from offset 2 of the file are its text
    // followed by a NUL.
    EXPECT_EQ(ReadFile(Path("copy.ste")).mid(2, 13), QByteArray("Copied store\0", 13));
}

// A key pressed in a Site tab field, and whether it changes the site.
struct TSiteKeyCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Text;
    // Whether the key must mark the site modified and enable Save.
    bool Changes;
};

class SiteFieldKeyTest : public AppTest::WindowFixture, public ::testing::WithParamInterface<TSiteKeyCase> {
protected:
    SiteFieldKeyTest() { WriteFile(Path("north.ste"), EmptySiteFile("North store")); }
};

TEST_P(SiteFieldKeyTest, OnlyAnEditOfTheTextMarksTheSiteChanged)
{
    const TSiteKeyCase& c = GetParam();
    TTestWindow window({Path("north.ste")});
    Start(window);
    TQuorvelW& controller = *window.AppController();
    // AutoSave is off so that Save stays visible and its enabled state can be checked.
    controller.Properties().AutoSave = false;
    for (const char* name : {"edDescription", "edTelephone"}) {
        auto* field = Find<QLineEdit>(window, name);
        // "0123" with the cursor at 2 leaves text on both sides, so Backspace, Delete and the
        // movement keys all have something to act on.
        field->setText("0123");
        field->setCursorPosition(2);
        // The site is marked unchanged and the idle rules run before each key, so Save starts
        // disabled and any change below comes from the key alone.
        controller.Site().SetModified(false);
        window.ApplyIdleRules();
        QKeyEvent press(QEvent::KeyPress, c.Key, c.Modifiers, QString::fromLatin1(c.Text));
        // Press and release go straight to the field and no idle-rule pass follows, so Save must
        // follow the change without a further call to ApplyIdleRules.
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, c.Key, c.Modifiers, QString::fromLatin1(c.Text));
        QApplication::sendEvent(field, &release);
        EXPECT_EQ(controller.Site().IsModified(), c.Changes) << name;
        EXPECT_EQ(Find<QAction>(window, "actSave")->isEnabled(), c.Changes) << name;
    }
}

// Only keys that edit the text count as changes; movement, selection and focus keys and lone
// modifiers must not, including Ctrl+A, which carries a control character as its text.
INSTANTIATE_TEST_SUITE_P(
    Keys, SiteFieldKeyTest,
    ::testing::Values(TSiteKeyCase{"Letter", Qt::Key_X, Qt::NoModifier, "x", true},
                      TSiteKeyCase{"Backspace", Qt::Key_Backspace, Qt::NoModifier, "", true},
                      TSiteKeyCase{"Delete", Qt::Key_Delete, Qt::NoModifier, "", true},
                      TSiteKeyCase{"Tab", Qt::Key_Tab, Qt::NoModifier, "\t", false},
                      TSiteKeyCase{"Backtab", Qt::Key_Backtab, Qt::ShiftModifier, "", false},
                      TSiteKeyCase{"Left", Qt::Key_Left, Qt::NoModifier, "", false},
                      TSiteKeyCase{"Right", Qt::Key_Right, Qt::NoModifier, "", false},
                      TSiteKeyCase{"Home", Qt::Key_Home, Qt::NoModifier, "", false},
                      TSiteKeyCase{"End", Qt::Key_End, Qt::NoModifier, "", false},
                      TSiteKeyCase{"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, "", false},
                      TSiteKeyCase{"Shift", Qt::Key_Shift, Qt::ShiftModifier, "", false},
                      TSiteKeyCase{"Control", Qt::Key_Control, Qt::ControlModifier, "", false},
                      TSiteKeyCase{"SelectAll", Qt::Key_A, Qt::ControlModifier, "\x01", false}),
    [](const ::testing::TestParamInfo<TSiteKeyCase>& info) { return std::string(info.param.Name); });

TEST_F(MainWindowTest, SiteFieldsTakeAtMostFortyCharacters)
{
    TTestWindow window{QStringList()};
    Start(window);
    EXPECT_EQ(Find<QLineEdit>(window, "edDescription")->maxLength(), 40);
    EXPECT_EQ(Find<QLineEdit>(window, "edTelephone")->maxLength(), 40);
}

TEST_F(MainWindowTest, CancelToTheSaveQuestionKeepsTheChangedSite)
{
    TTestWindow window({Path("north.ste")});
    Start(window);
    TQuorvelW& controller = *window.AppController();
    controller.Properties().AutoSave = false;
    controller.Site().SetModified(true);

    // The answerer replies Cancel to the next message box and records its text.
    TMessageBoxAnswerer answerer(QMessageBox::Cancel);
    Find<QAction>(window, "actNew")->trigger();
    EXPECT_EQ(answerer.Text, "Save changes to site?");
    // Cancel aborts New, so the caption, the description and the modified flag all stay as they
    // were.
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - north");
    EXPECT_EQ(Find<QLineEdit>(window, "edDescription")->text(), "North store");
    EXPECT_TRUE(controller.Site().IsModified());
}

TEST_F(MainWindowTest, CancelToTheSaveQuestionKeepsTheProgramOpen)
{
    TTestWindow window({Path("north.ste")});
    Start(window);
    window.AppController()->Properties().AutoSave = false;
    window.AppController()->Site().SetModified(true);

    TMessageBoxAnswerer answerer(QMessageBox::Cancel);
    // close() returns false when the close is refused, and the controller is still there
    // afterwards.
    EXPECT_FALSE(window.close());
    EXPECT_EQ(answerer.Text, "Save changes to site?");
    EXPECT_TRUE(window.isVisible());
    EXPECT_NE(window.AppController(), nullptr);
}

TEST_F(MainWindowTest, ClosingEndsTheController)
{
    TTestWindow window{QStringList()};
    Start(window);
    EXPECT_TRUE(window.close());
    // Closing clears both the window's controller and the one the fixture sees.
    EXPECT_EQ(window.AppController(), nullptr);
    EXPECT_EQ(Controller(), nullptr);
}

TEST_F(MainWindowTest, AutoSaveHidesSave)
{
    TTestWindow window{QStringList()};
    Start(window);
    TQuorvelW& controller = *window.AppController();
    controller.Properties().AutoSave = true;
    // ApplyIdleRules reads AutoSave each time it runs, so the menu and toolbar Save both follow a
    // change without a restart.
    window.ApplyIdleRules();
    EXPECT_FALSE(Find<QAction>(window, "actSave")->isVisible());
    EXPECT_FALSE(Find<QAction>(window, "tbSave")->isVisible());

    controller.Properties().AutoSave = false;
    window.ApplyIdleRules();
    EXPECT_TRUE(Find<QAction>(window, "actSave")->isVisible());
    EXPECT_TRUE(Find<QAction>(window, "tbSave")->isVisible());
}

TEST_F(MainWindowTest, SaveIsEnabledOnlyForAChangedSite)
{
    TTestWindow window{QStringList()};
    Start(window);
    TQuorvelW& controller = *window.AppController();
    controller.Properties().AutoSave = false;
    controller.Site().SetModified(false);
    window.ApplyIdleRules();
    EXPECT_FALSE(Find<QAction>(window, "actSave")->isEnabled());
    controller.Site().SetModified(true);
    window.ApplyIdleRules();
    EXPECT_TRUE(Find<QAction>(window, "actSave")->isEnabled());
}

TEST_F(MainWindowTest, ConnectRemoteNeedsATelephoneNumberInTheField)
{
    TTestWindow window{QStringList()};
    Start(window);
    // With an empty telephone field, both the menu command and the dial button are off; text in
    // the field enables them at the next idle-rule pass.
    window.ApplyIdleRules();
    EXPECT_FALSE(Find<QAction>(window, "actConnectRemote")->isEnabled());
    EXPECT_FALSE(Find<QAction>(window, "tbDial")->isEnabled());
    Find<QLineEdit>(window, "edTelephone")->setText("0123 456789");
    window.ApplyIdleRules();
    EXPECT_TRUE(Find<QAction>(window, "actConnectRemote")->isEnabled());
    EXPECT_TRUE(Find<QAction>(window, "tbDial")->isEnabled());
}

TEST_F(MainWindowTest, OfflineTheNetworkAndLoggerCommandsAreDisabled)
{
    TTestWindow window{QStringList()};
    Start(window);
    window.ApplyIdleRules();
    // Offline, every command that needs a link is disabled, while the file, local-connect,
    // properties and settings commands stay available; the new-site button and the Tools menu are
    // hidden.
    for (const char* name : {"actDisconnect", "tbHangUp", "actScanUnits", "actClearAlarms",
                             "actDebug", "actDownload", "tbDownload", "actReconfigure",
                             "actSetTime", "actRunTiming"})
        EXPECT_FALSE(Find<QAction>(window, name)->isEnabled()) << name;
    for (const char* name : {"actNew", "actOpen", "tbOpen", "actSaveAs", "actConnectLocal",
                             "actProperties", "actUnit0Settings", "actLogOptions"})
        EXPECT_TRUE(Find<QAction>(window, name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QAction>(window, "tbNewSite")->isVisible());
    EXPECT_FALSE(Find<QMenu>(window, "menuTools")->menuAction()->isVisible());
}

TEST_F(MainWindowTest, WhileRemoteTheSiteCommandsAreDisabled)
{
    TTestWindow window{QStringList()};
    Start(window);
    TQuorvelW& controller = *window.AppController();
    Find<QLineEdit>(window, "edTelephone")->setText("0123 456789");
    // Online and ModemCall are set directly, with no link made; the telephone number is filled so
    // that Connect Remote can be disabled only because a call is up.
    controller.Online = true;
    controller.ModemCall = true;
    window.ApplyIdleRules();
    EXPECT_EQ(Panel(window, "LinkStatus"), "REMOTE");
    for (const char* name : {"actOpen", "actNew", "actSave", "actProperties", "actConnectLocal",
                             "actConnectRemote"})
        EXPECT_FALSE(Find<QAction>(window, name)->isEnabled()) << name;
    EXPECT_TRUE(Find<QAction>(window, "actDisconnect")->isEnabled());
    controller.ModemCall = false;
    window.ApplyIdleRules();
    // With ModemCall cleared, the panel reads LOCAL while the controller is still online.
    EXPECT_EQ(Panel(window, "LinkStatus"), "LOCAL");
    controller.Online = false;
}

TEST_F(MainWindowTest, HintsGoToTheFirstStatusPanel)
{
    TTestWindow window{QStringList()};
    Start(window);
    // showStatusText sends the action's status tip, which the window shows in the Status panel;
    // the toolbar buttons have their own short tool tips.
    Find<QAction>(window, "actOpen")->showStatusText(&window);
    EXPECT_EQ(Panel(window, "Status"), "Open a site");
    Find<QAction>(window, "tbDial")->showStatusText(&window);
    EXPECT_EQ(Panel(window, "Status"), "Dial remote site");
    EXPECT_EQ(Find<QAction>(window, "tbHangUp")->toolTip(), "Hang-up (disconnect)");
    EXPECT_EQ(Find<QAction>(window, "tbOpen")->toolTip(), "Open");
}

TEST_F(MainWindowTest, OptionsTextShowsTheSitesSerialSpeed)
{
    // A north.ini beside north.ste carries the site's serial speed, which the window shows in
    // lblOptionsText while keeping lblOptions visible.
    WriteFile(Path("north.ini"), "[Site]\nComSpeed=9600\n");
    TTestWindow window({Path("north.ste")});
    Start(window);
    EXPECT_EQ(Find<QLabel>(window, "lblOptionsText")->text(), "9600");
    EXPECT_FALSE(Find<QLabel>(window, "lblOptions")->isHidden());
}

TEST_F(MainWindowTest, OptionsLabelIsHiddenWithoutModemOrSpeed)
{
    TTestWindow window({Path("north.ste")});
    Start(window);
    // With no .ini beside the site file, the options text is empty and its label is hidden.
    EXPECT_EQ(Find<QLabel>(window, "lblOptionsText")->text(), "");
    EXPECT_TRUE(Find<QLabel>(window, "lblOptions")->isHidden());
}

TEST_F(MainWindowTest, AutomaticRunWithStayOpenKeepsItsWindow)
{
    // With "-AO", the controller runs automatically, yet after pending events are handled the
    // window is still shown.
    TTestWindow window({"-AO", Path("north.ste")});
    Start(window);
    QApplication::processEvents();
    EXPECT_TRUE(window.isVisible());
    ASSERT_NE(window.AppController(), nullptr);
    EXPECT_TRUE(window.AppController()->Automatic);
    // The launch file records the run as "1", the site path and an empty line.
    EXPECT_EQ(ReadFile(LaunchPath()), "1\n" + Path("north.ste").toUtf8() + "\n\n");
}

TEST_F(MainWindowTest, WindowPositionIsKeptForTheNextStart)
{
    {
        // The first window lives in its own block, so it is closed and destroyed before the second
        // one is made.
        TTestWindow window{QStringList()};
        Start(window);
        window.resize(640, 480);
        ASSERT_TRUE(window.close());
    }
    TTestWindow window{QStringList()};
    // The second window is never started, so its size must already be restored when it is
    // constructed.
    EXPECT_EQ(window.size(), QSize(640, 480));
}
