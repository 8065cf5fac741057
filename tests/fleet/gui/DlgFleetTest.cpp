// Site > Fleet...: the status table (display text, sorting by values) and
// "Collect now" running the built program in the background for the
// selected sites, the table read again when it ends.
#include "support/AppFixture.h"

#include "fleet/FleetStore.h"
#include "fleet/gui/DlgFleet.h"
#include "history/HistoryAddress.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>

using namespace Quorvel1;
using AppTest::AppFixture;

namespace {

// Now is taken once, and the seeded runs are placed relative to it. North succeeded an hour before
// it and South two days before it.
const QDateTime Now = QDateTime::currentDateTimeUtc();

class DlgFleetTest : public AppFixture {
protected:
    // Three sites: North collected an hour ago with an alarm, South failed
    // after a success two days ago, East never collected (its line is a port
    // that does not exist, so collecting it fails at once).
    QString MakeFleet()
    {
        // The fleet file points its History at a SQLite store next to it and lists the three
        // sites.
        const QString fleet = Path("fleet.ini");
        const QString store = Path("fleet.sqlite");
        WriteFile(fleet, QString("[Fleet]\nHistory=sqlite://%1\n[Site North]\nFile=north.ste\n[Site South]\nFile=south.ste\n"
                                 "[Site East]\nFile=east.ste\n")
                             .arg(store)
                             .toUtf8());
        // Only East gets a site file and a settings file. Its Address is a path that does not
        // exist, so collecting it fails without waiting on a device.
        WriteFile(Path("east.ste"), AppTest::EmptySiteFile("East"));
        WriteFile(Path("east.ini"), "[Site]\nAddress=" + Path("no-such-port").toUtf8() + "\nComTimeouts=2,300,100,100,300,1500\n");
        QString error;
        // The store is opened directly to seed runs. They are recorded under the fleet file's
        // absolute path, the key under which the dialog finds them.
        auto history = TFleetStore::Open("sqlite://" + store, "/", error);
        EXPECT_TRUE(history) << error.toStdString();
        // The fields are, in order: site, file, start, end, success, log file, entries, alarms
        // collected, alarms and trips, then a value left empty, then the error.
        TSiteRunRecord north{"North", Path("north.ste"), Now.addSecs(-3700), Now.addSecs(-3600), true, "", 96, true,
                             {{3, {"SENSOR FAILURE"}}}, {}, std::nullopt, ""};
        TSiteRunRecord southOk{"South", Path("south.ste"), Now.addDays(-2), Now.addDays(-2), true, "", 10, true, {}, {},
                               std::nullopt, ""};
        TSiteRunRecord southFailed{"South", Path("south.ste"), Now.addSecs(-60), Now.addSecs(-50), false, "", 0, false,
                                   {}, {}, std::nullopt, "Couldn't open port"};
        for (const TSiteRunRecord& run : {north, southOk, southFailed})
            history->RecordRun(QFileInfo(fleet).absoluteFilePath(), run, {}, {}, false, false);
        return fleet;
    }

    // Column reads through the view's model, so rows come in the table's current sorted order.
    static QStringList Column(TDlgFleet& dialog, int column)
    {
        QStringList out;
        QAbstractItemModel* model = dialog.Table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out.append(model->index(row, column).data().toString());
        return out;
    }
};

} // namespace

// South is the one failed site, and South and East are stale; North, an hour old, is neither. The
// view sorts by name while the source model keeps fleet order, so source row 0 is North and row 2
// is East.
TEST_F(DlgFleetTest, TableShowsEverySiteAndSortsByValue)
{
    TDlgFleet dialog(qEnvironmentVariable("QUORVEL_PROGRAM"), MakeFleet());
    EXPECT_EQ(dialog.StatusText(), "3 sites, 1 failed, 2 stale");
    EXPECT_EQ(Column(dialog, TFleetStatusModel::Site), QStringList({"East", "North", "South"}));
    TFleetStatusModel& model = dialog.Model();
    EXPECT_EQ(model.headerData(TFleetStatusModel::Alarms, Qt::Horizontal, Qt::DisplayRole).toString(), "Active alarms");
    EXPECT_EQ(model.index(0, TFleetStatusModel::Alarms).data().toString(), "3: SENSOR FAILURE");
    EXPECT_EQ(model.index(1, TFleetStatusModel::Result).data().toString(), "failed, stale");
    EXPECT_EQ(model.index(1, TFleetStatusModel::Error).data().toString(), "Couldn't open port");
    EXPECT_EQ(model.index(2, TFleetStatusModel::Result).data(Qt::AccessibleTextRole).toString(), "never, stale");

    // Hours sort as numbers, a site never collected after all others.
    dialog.Table()->sortByColumn(TFleetStatusModel::Hours, Qt::AscendingOrder);
    EXPECT_EQ(Column(dialog, TFleetStatusModel::Site), QStringList({"North", "South", "East"}));
    // Descending by entries puts North's 96 first. South's latest run and East both have 0.
    dialog.Table()->sortByColumn(TFleetStatusModel::Entries, Qt::DescendingOrder);
    EXPECT_EQ(Column(dialog, TFleetStatusModel::Site).first(), "North");
}

TEST_F(DlgFleetTest, CollectNowRunsTheSelectedSitesAndShowsTheirResult)
{
    TDlgFleet dialog(qEnvironmentVariable("QUORVEL_PROGRAM"), MakeFleet());
    auto* collect = dialog.findChild<QPushButton*>("buttCollectNow");
    ASSERT_NE(collect, nullptr);
    // With nothing selected, the button is disabled and CollectSelected refuses to start.
    EXPECT_FALSE(collect->isEnabled());
    EXPECT_FALSE(dialog.CollectSelected());

    dialog.Table()->selectRow(0); // East, sorted by name
    EXPECT_TRUE(collect->isEnabled());
    std::optional<int> ended;
    QObject::connect(&dialog, &TDlgFleet::CollectionEnded, [&ended](int code) { ended = code; });
    // Collection runs the program in the background, and the button stays disabled until it ends.
    ASSERT_TRUE(dialog.CollectSelected());
    EXPECT_FALSE(collect->isEnabled());
    // The test waits up to 60 s for CollectionEnded. Exit code 1 follows from East's port not
    // existing.
    ASSERT_TRUE(WaitUntil([&ended] { return ended.has_value(); }, 60000));
    EXPECT_EQ(*ended, 1);
    EXPECT_FALSE(dialog.Collecting());
    EXPECT_TRUE(collect->isEnabled()); // East is still selected

    // East has its first attempt now; the others were left alone.
    const int east = 0;
    // The table is read again after the run, still sorted by name, so East stays in row 0.
    EXPECT_EQ(Column(dialog, TFleetStatusModel::Site)[east], "East");
    EXPECT_EQ(dialog.Table()->model()->index(east, TFleetStatusModel::Result).data().toString(), "failed, stale");
    EXPECT_FALSE(dialog.Table()->model()->index(east, TFleetStatusModel::Error).data().toString().isEmpty());
    // Row 1 is North, whose result is still "ok".
    EXPECT_EQ(dialog.Table()->model()->index(1, TFleetStatusModel::Result).data().toString(), "ok");
}

TEST_F(DlgFleetTest, FleetFileWithAMistakeIsShownWithItsLine)
{
    WriteFile(Path("bad.ini"), "[Fleet]\nJobs=0\n[Site A]\nFile=a.ste\n");
    TDlgFleet dialog(qEnvironmentVariable("QUORVEL_PROGRAM"), Path("bad.ini"));
    EXPECT_TRUE(dialog.StatusText().contains("bad.ini:2: Jobs must be")) << dialog.StatusText().toStdString();
    EXPECT_EQ(dialog.Model().rowCount(), 0);
}
