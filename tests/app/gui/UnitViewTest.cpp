// The unit view on the Unit X page against the simulator: its title and tab,
// the airspaces with the values the unit holds, a setting that goes to the
// unit through "* Changed *" and "* Writing *", the traffic stopping with the
// page out of sight, and the unit commands needing a connection.
#include "WindowFixture.h"
#include "support/SimProcess.h"

#include "app/QuorvelW.h"
#include "base/ProgramFolder.h"
#include "base/gui/LBHdrModel.h"
#include "comms/MestraIF.h"
#include "jobs/PelkThread.h"
#include "settings/Properties.h"
#include "site/ADFList.h"
#include "site/ConfigBlock.h"
#include "site/EEBlock.h"
#include "site/SiteExt.h"
#include "site/Unit.h"
#include "units/DjAsData.h"
#include "units/DjEE.h"
#include "units/gui/DlgUnitX.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

#include <map>
#include <string>

using namespace Quorvel1;
using QuorvelTest::SimProcess;

namespace {

// Unit 5 has 3 airspaces, 2 rooms and alarm bits 0x0001, and airspace 1 reads -182 actual and 45
// set. EE holds 0x00F0 at 0x20 (32, SETPOINT), 0x0003 at 34 (STAGES) and 0x0102 at 100 (TOPWORD).
const QString UnitSite = QStringLiteral("unit 5 app 0x0C05 name FRIDGE5 airspaces 3 rooms 2 alarms 0x0001 scale 0\n"
                                        "unit 5 airspace 1 actual -182 set 45\n"
                                        "unit 5 ee 0x20 words 0x00F0 0x0003\n"
                                        "unit 5 ee 100 words 0x0102\n");

// Fixture for the unit view. SetUp writes the unit's settings address file and ADF, starts the
// window and adds unit 5 to the site without connecting.
class UnitViewTest : public AppTest::WindowFixture {
protected:
    // The files are written before Start and the unit added afterwards, then RefreshFromSite makes
    // the window show the new unit.
    void SetUp() override
    {
        // An untitled site keeps its units' images in the current folder.
        QDir::setCurrent(QFileInfo(Path("site.ste")).path());
        Write(TConfigBlock::SettingsAddressPath(0x0C05), "012-005,FRIDGE5\r\n32,SETPOINT\r\n34,STAGES\r\n100,TOPWORD\r\n");
        // Three settings are defined. SETPOINT's 240 shows as 24.0C, STAGES' 3 picks "Three", and
        // TOPWORD, with no description, shows 258.
        Write(ProgramFolder() + "/Adf/fridge5.adf",
              "STWORDSET,SetPt,\"Cold room set point\",,,SETPOINT,W,1,-400,400,-1,C\r\n"
              "STBYTEPICK,Stages,,,,STAGES,B,1,0,9,0,,0,\"0=Off,One,Two,Three\"\r\n"
              "STWORDSET,Top,,,,TOPWORD,W,1,0,9999\r\n");
        Start(window);
        TSiteExt& site = window.AppController()->Site();
        // The 3 and 2 match the simulator's airspaces and rooms, giving the rows Room 1, Room 2
        // and Creep 1.
        site.AddUnit(std::make_unique<TUnit>(5, 3, 2, 0, 0, QByteArray("FRIDGE5"), 0x0C05));
        site.RebuildUnitTable();
        window.RefreshFromSite();
    }
    void TearDown() override
    {
        // The ADF folder and settings file are written under the program folder, so they are
        // removed here so that later tests do not find them.
        QDir(ProgramFolder() + "/Adf").removeRecursively();
        QFile::remove(TConfigBlock::SettingsAddressPath(0x0C05));
    }
    // Creates the parent folder first, then asserts the whole text was written.
    static void Write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(text), text.size());
    }

    void Connect() { ConnectLocally(window, sim); }
    // What the pop-up offers as it opens, by the commands' texts.
    std::map<std::string, std::pair<bool, bool>> PopupStates()
    {
        // Emitting aboutToShow lets the pop-up set each command's visibility and enabled state as
        // it would on opening.
        emit View().Popup()->aboutToShow();
        std::map<std::string, std::pair<bool, bool>> states;
        for (const QAction* action : View().Popup()->actions()) {
            // Separators are skipped, and each command is keyed by its text.
            if (!action->isSeparator())
                states[action->text().toStdString()] = {action->isVisible(), action->isEnabled()};
        }
        return states;
    }
    TDlgUnitX& View() { return *window.UnitView(); }
    QString Setting(int row) { return View().Settings()->item(row, 1)->text(); }
    QString Airspace(int row, int column) { return View().Airspaces()->Model().Cell(row, column); }
    // Polls events in 20 ms slices until done holds or the deadline passes, then returns done's
    // final answer.
    bool WaitFor(const std::function<bool()>& done, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    SimProcess sim{QStringList{}, UnitSite};
    AppTest::TTestWindow window{QStringList()};
};

TEST_F(UnitViewTest, AUnitShowsItsTitleAirspacesAndSettingsLive)
{
    Connect();
    window.AppController()->ShowUnit(5);
    auto* pages = Find<QTabWidget>(window, "PageControl");
    EXPECT_EQ(pages->tabText(pages->currentIndex()), "Unit 5");
    EXPECT_EQ(View().Title()->text(), "Unit 5  012-005   FRIDGE5");
    const TLBHdrModel& airspaces = View().Airspaces()->Model();
    EXPECT_EQ(QStringList({airspaces.Column(0).Title, airspaces.Column(1).Title, airspaces.Column(2).Title,
                           airspaces.Column(3).Title, airspaces.Column(4).Title, airspaces.Column(5).Title}),
              QStringList({"Airspace", "Set", "Actual", "Min-vent", "Max", "Min"}));
    ASSERT_EQ(airspaces.RowCount(), 3);
    EXPECT_EQ(QStringList({Airspace(0, 0), Airspace(1, 0), Airspace(2, 0)}),
              QStringList({"Room 1", "Room 2", "Creep 1"}));

    // Values from an earlier run's image file show as "* value" until read;
    // reading the unit's whole EE image takes about nine seconds of line time.
    ASSERT_TRUE(WaitFor(
        [&] {
            // -182 becomes -18.2C. The word 258 is 0x0102 at 100, STAGES' 3 becomes "Three", and
            // the single alarm bit gives one alarm.
            return Airspace(0, 2) == "-18.2C" && Setting(2) == "258" && Setting(1) == "Three"
                   && View().Alarms()->count() == 1;
        },
        40000));
    EXPECT_EQ(Airspace(0, 1), "4.5C");
    EXPECT_EQ(Setting(0), "24.0C");
    EXPECT_EQ(View().Alarms()->item(0)->text(), "SENSOR FAILURE");
}

TEST_F(UnitViewTest, AChangedWordGoesToTheUnitThroughChangedAndWriting)
{
    Connect();
    window.AppController()->ShowUnit(5);
    // Waits for the first read, so the edit starts from a value read from the unit.
    ASSERT_TRUE(WaitFor([&] { return Setting(0) == "24.0C"; }));

    QStringList seen;
    // Records row 0's texts in order, dropping repeats, so each stage of the write shows up once.
    QObject::connect(View().Settings(), &QTableWidget::itemChanged, [&](QTableWidgetItem* item) {
        if (item->row() == 0 && (seen.isEmpty() || seen.last() != item->text()))
            seen << item->text();
    });
    // Answers the value dialog that EditSetting opens, with -5.5.
    AppTest::TWhenModal<QDialog> typeValue([](QDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText("-5.5");
        dialog.accept();
    });
    View().EditSetting(0);
    EXPECT_TRUE(typeValue.Acted);
    ASSERT_TRUE(WaitFor([&] { return Setting(0) == "-5.5C"; }));
    EXPECT_EQ(seen, QStringList({"* Changed *", "* Writing *", "-5.5C"}));

    window.AppController()->Runner().Pause();
    Pelk::TMestraIF& link = window.AppController()->Link();
    link.SelectUnit(5, false);
    // -5.5 is stored as -55 in tenths. The word is cast to int16 to compare it as signed.
    EXPECT_EQ(std::int16_t(link.ReadWord(0x20, Pelk::TMestraIF::Ee)), -55);
}

TEST_F(UnitViewTest, OutOfSightTheUnitsTrafficStops)
{
    Connect();
    window.AppController()->ShowUnit(5);
    ASSERT_TRUE(WaitFor([&] { return View().EEJob().IsActive() && View().AirspaceJob().IsActive(); }));
    // Moving to page 0 puts the unit view out of sight, which stops both jobs.
    Find<QTabWidget>(window, "PageControl")->setCurrentIndex(0);
    EXPECT_FALSE(View().EEJob().IsActive());
    EXPECT_FALSE(View().AirspaceJob().IsActive());
}

// Each command of the pop-up as it opens: whether it is shown and enabled.
using TPopupStates = std::map<std::string, std::pair<bool, bool>>;

TEST_F(UnitViewTest, OfflineThePopupLeavesOutTheUnitCommandsAndSettingsAreNotEdited)
{
    window.AppController()->ShowUnit(5);
    // The editor, comparing with a file and the report work from the unit's
    // saved image, so they stay offline.
    EXPECT_EQ(PopupStates(), (TPopupStates{{"Clear Max/Mins", {true, false}},
                                           {"Clear Alarms", {false, false}},
                                           {"Clear Trips", {false, false}},
                                           {"Settings ...", {true, true}},
                                           {"Reset Unit", {false, false}},
                                           {"Compare with file...", {true, true}},
                                           {"Settings report...", {true, true}},
                                           {"Restore from file...", {false, false}}}));
    // If EditSetting opened a dialog offline, this would reject it and set Acted. The test expects
    // no dialog and no Changed state at 0x20.
    AppTest::TWhenModal<QDialog> neverAsked([](QDialog& dialog) { dialog.reject(); });
    View().EditSetting(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(neverAsked.Acted);
    EXPECT_NE(window.AppController()->Site().EEImage(5)->GetState(0x20), EEState::Changed);
}

TEST_F(UnitViewTest, OnlineThePopupShowsEveryUnitCommand)
{
    Connect();
    window.AppController()->ShowUnit(5);
    EXPECT_EQ(PopupStates(), (TPopupStates{{"Clear Max/Mins", {true, true}},
                                           {"Clear Alarms", {true, true}},
                                           {"Clear Trips", {true, true}},
                                           {"Settings ...", {true, true}},
                                           {"Reset Unit", {true, true}},
                                           {"Compare with file...", {true, true}},
                                           {"Settings report...", {true, true}},
                                           {"Restore from file...", {true, true}}}));
}

TEST_F(UnitViewTest, MovingThroughTheSettingsByKeyboardShowsEachDescription)
{
    window.AppController()->ShowUnit(5);
    QTableWidget* settings = View().Settings();
    settings->setFocus();
    // Starts on row 1. Up moves to row 0, and the status shows SetPt's description.
    settings->setCurrentCell(1, 0);
    auto* status = Find<QLabel>(window, "Status");
    status->clear();
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(settings, &up);
    ASSERT_EQ(settings->currentRow(), 0);
    EXPECT_EQ(status->text(), "Cold room set point");
    // A setting defined without a description is described by its name.
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(settings, &end);
    ASSERT_EQ(settings->currentRow(), 2);
    EXPECT_EQ(status->text(), "Top");
}

} // namespace
