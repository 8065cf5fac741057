// The EE settings editor from the main window: offline it shows the image
// read-only or, without a processor identifier, refuses to open; online
// against the simulator it follows the unit, writes an edit, copies its
// table, and Exit in the middle of the loop closes it with the standing
// jobs running again.
#include "WindowFixture.h"
#include "support/SimProcess.h"

#include "app/QuorvelW.h"
#include "base/gui/FrozenColumnsView.h"
#include "comms/MestraIF.h"
#include "jobs/PelkThread.h"
#include "settings/Properties.h"
#include "site/ConfigBlock.h"
#include "site/EEBlock.h"
#include "site/SiteExt.h"
#include "site/Unit.h"
#include "units/EESetsLoop.h"
#include "units/EESetsModel.h"
#include "units/gui/DlgEESets.h"
#include "units/gui/DlgUnitX.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <vector>

using namespace Quorvel1;
using QuorvelTest::SimProcess;

namespace {

// Fixture for the EE settings editor. The simulator holds word 0x2211 at EE 0x100 for unit 0, and
// words 0x0102 and 0x0304 at 32 for unit 5 (FRIDGE5, application 0x0C05).
class SettingsEditorTest : public AppTest::WindowFixture {
protected:
    // The current folder is set before Start, so the untitled site's image files land in the test
    // folder rather than wherever the run began.
    void SetUp() override
    {
        // An untitled site keeps its image files in the current folder.
        QDir::setCurrent(Folder());
        Start(window);
    }

    void Connect() { ConnectLocally(window, sim); }
    // Polls with a 20 s default, since the editor's reads go over the simulated line one address
    // at a time.
    static bool WaitFor(const std::function<bool()>& done, int ms = 20000) { return WaitUntil(done, ms); }
    TPelkThread& Runner() { return window.AppController()->Runner(); }
    // Runs inside the editor's modal loop, which is why it takes the editor rather than opening
    // it.
    static void CheckFixedColumns(TDlgEESets& editor);

    // The simulator holds its words low byte first: at 0x100 the byte is 0x11, and at 0x101 it is
    // 0x22 (34). The edit test below relies on that layout.
    SimProcess sim{QStringList{}, QStringLiteral("ee 0x100 words 0x2211\n"
                                                 "unit 5 app 0x0C05 name FRIDGE5\n"
                                                 "unit 5 ee 32 words 0x0102 0x0304\n")};
    AppTest::TTestWindow window{QStringList()};
};

// No processor id is set for unit 0, so the editor refuses to open. A zero pause count shows the
// refusal left no hold on the runner.
TEST_F(SettingsEditorTest, WithoutAProcessorIdTheEditorDoesNotOpen)
{
    AppTest::TMessageBoxAnswerer box(QMessageBox::Ok);
    Find<QAction>(window, "actUnit0Settings")->trigger();
    EXPECT_EQ(box.Text, "Couldn't get processor id for Unit0");
    EXPECT_EQ(box.Caption, "Settings");
    EXPECT_EQ(Runner().PauseHolds(), 0);
}

TEST_F(SettingsEditorTest, OfflineTheImageIsShownReadOnly)
{
    // Setting a processor id lets the editor open offline; the id, 4660, appears in the title.
    window.AppController()->Site().SetProcessorId(0, 4660);
    // StoreRead puts 0x80 at address 3 as though it had been read from the unit.
    window.AppController()->Site().EEImage(0)->StoreRead(3, 0x80);
    AppTest::TWhenModal<TDlgEESets> look([&](TDlgEESets& editor) {
        EXPECT_EQ(editor.windowTitle(), "EE: U0,000-000 Processor: 4660");
        EXPECT_EQ(editor.Grid()->model()->rowCount(), 512);
        const QModelIndex byte = editor.Model()->index(3, TEESetsModel::Byte);
        // The same byte shows as 128 unsigned in the Byte column and as -128 signed in the Char
        // column.
        EXPECT_EQ(byte.data().toString(), "128");
        EXPECT_EQ(editor.Model()->index(3, TEESetsModel::Char).data().toString(), "-128");
        EXPECT_FALSE(editor.Model()->flags(byte) & Qt::ItemIsEditable);
        EXPECT_FALSE(editor.TrackButton()->isEnabled());
        EXPECT_FALSE(editor.Loop()->IsRunning());
        // While the editor shows, it holds one pause on the runner, released when Exit closes it.
        EXPECT_EQ(Runner().PauseHolds(), 1);
        editor.ExitButton()->click();
    });
    // The trigger runs the editor modally. The TWhenModal callback runs inside that loop, so the
    // dialog has already closed when this returns.
    Find<QAction>(window, "actUnit0Settings")->trigger();
    EXPECT_TRUE(look.Acted);
    EXPECT_EQ(Runner().PauseHolds(), 0);
}

// Checks that the frozen part of the grid keeps Addr and Name at the left while the format columns
// scroll under it, both sideways and down.
void SettingsEditorTest::CheckFixedColumns(TDlgEESets& editor)
{
    auto* grid = qobject_cast<TFrozenColumnsView*>(editor.Grid());
    ASSERT_NE(grid, nullptr);
    // At 220 wide the columns overflow, which gives the grid a horizontal scroll range; the
    // ASSERT_GT below needs that range.
    editor.resize(220, 300); // narrower than the columns
    QTableView* fixed = grid->FrozenPart();
    ASSERT_TRUE(fixed->isVisible());
    std::vector<int> shown;
    // Collects the columns the frozen part leaves unhidden; they must be exactly Addr and Name.
    for (int column = 0; column < TEESetsModel::ColumnCount; ++column) {
        if (!fixed->isColumnHidden(column))
            shown.push_back(column);
    }
    EXPECT_EQ(shown, (std::vector<int>{TEESetsModel::Addr, TEESetsModel::Name}));
    // The frozen part is exactly as wide as the grid's Addr and Name columns, so it covers them
    // and nothing more.
    EXPECT_EQ(grid->FrozenWidth(),
              grid->columnWidth(TEESetsModel::Addr) + grid->columnWidth(TEESetsModel::Name));

    // Sideways to the end: the fixed part still shows Addr and Name at
    // the left, and the formats scroll under it.
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(fixed->geometry().left(), grid->viewport()->geometry().left());
    EXPECT_EQ(fixed->columnAt(1), TEESetsModel::Addr);
    // The grid column just right of the frozen width lies past Name, so a format column has
    // scrolled under the frozen part.
    EXPECT_GT(grid->columnAt(grid->FrozenWidth() + 1), TEESetsModel::Name);

    // Down: the fixed part follows row for row.
    grid->scrollTo(editor.Model()->index(0x80, TEESetsModel::Byte), QAbstractItemView::PositionAtTop);
    EXPECT_EQ(grid->rowAt(0), 0x80);
    EXPECT_EQ(fixed->rowAt(0), 0x80);
    EXPECT_EQ(fixed->indexAt(QPoint(1, 1)).data().toString(), "128");

    // Home brings the first format out from under the fixed part.
    grid->setFocus();
    grid->setCurrentIndex(editor.Model()->index(0x80, TEESetsModel::Ch));
    // Home from the Ch column lands on Addr. Two Right presses then go Addr to Name to Byte, and
    // Byte's rectangle must start at or past the frozen width, not under it.
    QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QApplication::sendEvent(grid, &home);
    ASSERT_EQ(grid->currentIndex().column(), TEESetsModel::Addr);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grid, &right);
    QApplication::sendEvent(grid, &right);
    ASSERT_EQ(grid->currentIndex().column(), TEESetsModel::Byte);
    EXPECT_GE(grid->visualRect(grid->currentIndex()).left(), grid->FrozenWidth());
}

TEST_F(SettingsEditorTest, AddrAndNameStayInSightWhenTheFormatsScrollSideways)
{
    window.AppController()->Site().SetProcessorId(0, 4660);
    // The checks run inside the editor's modal loop, which Exit ends however
    // they came out.
    AppTest::TWhenModal<TDlgEESets> look([&](TDlgEESets& editor) {
        CheckFixedColumns(editor);
        editor.ExitButton()->click();
    });
    Find<QAction>(window, "actUnit0Settings")->trigger();
    EXPECT_TRUE(look.Acted);
}

// Exit tries to save the modified image. This test makes that save fail, then checks the report
// and that the image keeps its modified state.
TEST_F(SettingsEditorTest, AnImageThatCannotBeSavedIsReportedAndStaysModified)
{
    TSiteExt& site = window.AppController()->Site();
    site.SetProcessorId(0, 4660);
    TEEBlock& image = *site.EEImage(0);
    image.StoreRead(3, 0x80);
    // A folder where the file should be: the file cannot be replaced.
    ASSERT_TRUE(QDir().mkpath(image.FilePath()));
    AppTest::TWhenModal<TDlgEESets> exit([](TDlgEESets& editor) { editor.ExitButton()->click(); });
    AppTest::TMessageBoxAnswerer box(QMessageBox::Ok);
    Find<QAction>(window, "actUnit0Settings")->trigger();
    EXPECT_TRUE(exit.Acted);
    EXPECT_EQ(box.Caption, "Settings");
    // The path in the message uses the platform's native separators.
    EXPECT_EQ(box.Text, "Couldn't write " + QDir::toNativeSeparators(image.FilePath()));
    EXPECT_TRUE(image.IsModified());
    EXPECT_EQ(Runner().PauseHolds(), 0);
    // With the folder removed, Save succeeds, which shows the earlier failure came only from the
    // folder.
    ASSERT_TRUE(QDir(image.FilePath()).removeRecursively());
    EXPECT_TRUE(image.Save());
}

// Online the editor's loop reads and writes through the runner. The test edits one byte, tracks to
// a scrolled row, copies and exits, then reads the unit's word directly.
TEST_F(SettingsEditorTest, OnlineAnEditReachesTheUnitAndExitEndsTheLoop)
{
    Connect();
    QString firstCopied;
    QStringList statuses;
    AppTest::TWhenModal<TDlgEESets> edit([&](TDlgEESets& editor) {
        // Connected inside the callback, so only the status texts sent while this editor runs are
        // collected.
        QObject::connect(editor.Loop(), &TEESetsLoop::Status, [&](const QString& text) { statuses << text; });
        ASSERT_TRUE(WaitFor([&] { return editor.Loop()->IsRunning(); }));
        EXPECT_EQ(Runner().PauseHolds(), 1);
        const QModelIndex cell = editor.Model()->index(0x100, TEESetsModel::Byte);
        // 77 is 0x4D and goes into the low byte at 0x100. The high byte 0x22 is kept, so the
        // direct read below gives 0x224D.
        EXPECT_TRUE(editor.Model()->setData(cell, "77", Qt::EditRole));
        // The write is done once the write status has been sent and the address is back in the
        // Read state, meaning it was read back after writing.
        ASSERT_TRUE(WaitFor([&] {
            return statuses.contains("Writing address: 256")
                   && editor.Model()->Image().GetState(0x100) == EEState::Read;
        }));
        EXPECT_EQ(cell.data().toString(), "77");
        EXPECT_EQ(editor.Model()->index(0x101, TEESetsModel::Byte).data().toString(), "34"); // 0x22
        // Track: the next read is at the address of the top visible row.
        editor.Grid()->scrollTo(editor.Model()->index(0x80, 0), QAbstractItemView::PositionAtTop);
        ASSERT_EQ(editor.Grid()->rowAt(0), 0x80);
        EXPECT_TRUE(editor.TrackButton()->isEnabled());
        statuses.clear();
        editor.TrackButton()->click();
        ASSERT_TRUE(WaitFor([&] { return statuses.size() >= 2; }));
        EXPECT_EQ(statuses.at(1), "Reading address: 128");
        // Copy puts the table on the clipboard as tab-separated lines, with the column titles on
        // the first line.
        editor.Copy();
        firstCopied = QGuiApplication::clipboard()->text().section('\n', 0, 0);
        editor.ExitButton()->click();
    });
    Find<QAction>(window, "actUnit0Settings")->trigger();
    EXPECT_TRUE(edit.Acted);
    EXPECT_EQ(firstCopied, "Addr\tName\tByte\tChar\tWord\tInt");
    EXPECT_EQ(Runner().PauseHolds(), 0);
    // Resuming can lag behind the release of the hold, so this waits rather than checking once.
    EXPECT_TRUE(WaitFor([&] { return !Runner().IsSuspended(); }));

    // The runner is paused so the test's own read on the link does not run alongside the standing
    // jobs.
    Runner().Pause();
    Pelk::TMestraIF& link = window.AppController()->Link();
    link.SelectUnit(0, false);
    EXPECT_EQ(link.ReadWord(0x100, Pelk::TMestraIF::Ee), 0x224D);
}

TEST_F(SettingsEditorTest, TheUnitViewsSettingsOpensItOnTheUnitShown)
{
    // The settings address file for application 0x0C05 names two addresses: 32 as SETPOINT and 34
    // as END.
    const QString stPath = TConfigBlock::SettingsAddressPath(0x0C05);
    QDir().mkpath(QFileInfo(stPath).path());
    WriteFile(stPath, "012-005,FRIDGE5\r\n32,SETPOINT\r\n34,END\r\n");
    TSiteExt& site = window.AppController()->Site();
    site.AddUnit(std::make_unique<TUnit>(5, 1, 1, 0, 0, QByteArray("FRIDGE5"), 0x0C05));
    site.RebuildUnitTable();
    Connect();
    window.AppController()->ShowUnit(5);

    QStringList statuses;
    QString caption;
    AppTest::TWhenModal<TDlgEESets> look([&](TDlgEESets& editor) {
        caption = editor.windowTitle();
        QObject::connect(editor.Loop(), &TEESetsLoop::Status, [&](const QString& text) { statuses << text; });
        EXPECT_TRUE(WaitFor([&] { return statuses.size() >= 3; }));
        EXPECT_EQ(editor.Model()->index(32, TEESetsModel::Name).data().toString(), "SETPOINT");
        // Unit 5 holds 0x0304 at 34, which is 772.
        EXPECT_TRUE(WaitFor([&] { return editor.Model()->index(34, TEESetsModel::Word).data().toString() == "772"; }));
        editor.ExitButton()->click();
    });
    // Settings on the unit view's pop-up opens the editor for the unit shown, unit 5, not unit 0.
    for (QAction* action : window.UnitView()->Popup()->actions()) {
        if (action->text() == "Settings ...")
            action->trigger();
    }
    // The file is removed before the assertions, so a failing ASSERT still leaves no settings file
    // behind.
    QFile::remove(stPath);
    ASSERT_TRUE(look.Acted);
    EXPECT_EQ(caption, "EE: U5,012-005 Processor: 1005");
    ASSERT_GE(statuses.size(), 3);
    // The loop reads the named addresses 32 and 34 in turn and then starts over at 32.
    EXPECT_EQ(statuses.mid(0, 3), QStringList({"Reading address: 32", "Reading address: 34", "Reading address: 32"}));
}

} // namespace
