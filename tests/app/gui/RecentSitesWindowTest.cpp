// Recent sites in the main window's Site menu: three sites opened, one file
// deleted, the menu lists the other two newest first and says which went; a
// recent entry opens its site; a site file dropped on the window opens it.
#include "WindowFixture.h"
#include "app/QuorvelW.h"
#include "app/RecentSites.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

using namespace Quorvel1;
using AppTest::EmptySiteFile;
using AppTest::TTestWindow;

namespace {

// Fixture for the recent-sites tests; it gives each test three site files it can open by path.
class RecentSitesWindowTest : public AppTest::WindowFixture {
protected:
    // Runs before each test and writes north.ste, south.ste and east.ste into the fixture's
    // folder. The tests open them in that order, so south sits between the other two in the recent
    // list.
    RecentSitesWindowTest()
    {
        for (const char* name : {"north", "south", "east"})
            WriteFile(Path(QString(name) + ".ste"), EmptySiteFile(name));
    }

    // Emits aboutToShow on the Site menu so the menu's handlers refresh it as they would before it
    // opens. It then reads back, in menu order, the path each recent action holds in its
    // "recentSite" property. Actions whose object name does not start with actRecentSite are
    // skipped.
    static QStringList RecentEntries(TFQw& window)
    {
        auto* menu = Find<QMenu>(window, "menuSite");
        emit menu->aboutToShow();
        QStringList entries;
        for (QAction* action : menu->actions())
            if (action->objectName().startsWith("actRecentSite"))
                entries << action->property("recentSite").toString();
        return entries;
    }

    // Loads OpenNames with the path for the Open command to take, then triggers Open.
    void OpenThroughTheDialog(TTestWindow& window, const QString& path)
    {
        window.OpenNames = {path};
        Find<QAction>(window, "actOpen")->trigger();
    }
};

TEST_F(RecentSitesWindowTest, ListsTheSitesOpenedNewestFirstWithoutOnesDeleted)
{
    TTestWindow window{QStringList()};
    Start(window);
    window.AppController()->Properties().AutoSave = true;
    OpenThroughTheDialog(window, Path("north.ste"));
    OpenThroughTheDialog(window, Path("south.ste"));
    OpenThroughTheDialog(window, Path("east.ste"));
    // South stays in the recent list, but its file is now gone.
    ASSERT_TRUE(QFile::remove(Path("south.ste")));

    // East was opened last, so it comes first. South, opened between north and east, is left out
    // because its file no longer exists.
    EXPECT_EQ(RecentEntries(window), (QStringList{Path("east.ste"), Path("north.ste")}));
    // The status line is PrunedText with the missing path filled in through arg.
    EXPECT_EQ(Find<QLabel>(window, "Status")->text(),
              QString::fromLatin1(TRecentSites::PrunedText).arg(Path("south.ste")));

    // The second entry opens north again, and it moves to the top.
    auto* menu = Find<QMenu>(window, "menuSite");
    // actRecentSite2 is the second entry, which is north after the pruning above.
    Find<QAction>(*menu, "actRecentSite2")->trigger();
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - north");
    // Reopening north moves it to the top and pushes east down to second.
    EXPECT_EQ(RecentEntries(window), (QStringList{Path("north.ste"), Path("east.ste")}));
}

TEST_F(RecentSitesWindowTest, ASiteFileDroppedOnTheWindowOpensIt)
{
    TTestWindow window{QStringList()};
    Start(window);
    QMimeData data;
    // The list holds a non-site file ahead of the site file. The drop is still accepted and opens
    // south.
    data.setUrls({QUrl::fromLocalFile(Path("notes.txt")), QUrl::fromLocalFile(Path("south.ste"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window.windowTitle(), "QuorvelXP - south");

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Ignored before sending, so the check below passes only if the window leaves plain text
    // unaccepted.
    refused.ignore();
    QApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

} // namespace
