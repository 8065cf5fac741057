// Logging > "History...": the window over the store and the viewer it opens,
// with the site's limits read from and saved to its ini file.
#include "history/HistoryAddress.h"
#include "history/HistoryDev.h"
#include "history/HistoryImport.h"
#include "history/HistorySchema.h"
#include "history/gui/DlgHistory.h"
#include "logger/gui/DlgLogView.h"
#include "logger/gui/LogDeviceModel.h"
#include "settings/Ini.h"
#include "site/Site.h"
#include "support/TempFolder.h"

#include <QDateEdit>

#include <gtest/gtest.h>

namespace {

using namespace Quorvel1;

constexpr std::uint32_t FirstLocal = 1'767'225'600; // 2026-01-01 00:00 by the site's clock
constexpr int Days = 400;

class DlgHistoryTest : public testing::Test {
protected:
    DlgHistoryTest()
    {
        address = ParseHistoryAddress(HistorySqliteScheme + folder.file("History.sqlite"), QString());
        sitePath = folder.file("4660.ste");
        // Limits are written low first; "Bad" holds no numbers; Procid ties the file to site 4660.
        folder.WriteBytes("4660.ini", "[Site]\nProcid=4660\n[Limits]\nFreezer=-25,-15\nBad=x,y\n");
        // Two devices, hourly, for 400 days: the freezer at -20, the room at 4.
        TLogTable table;
        auto site = std::make_unique<TSite>();
        site->Devices.push_back(std::make_unique<THistoryDev>(TDeviceKey(0x20, 0x61), "Freezer", "C", 0));
        site->Devices.push_back(std::make_unique<THistoryDev>(TDeviceKey(0x20, 0x62), "Room", "C", 0));
        table.SetSite(std::move(site));
        table.Interval = 3600;
        table.Columns.push_back({TDeviceKey(0x20, 0x61), "Freezer", "C", table.Site().Devices[0].get()});
        table.Columns.push_back({TDeviceKey(0x20, 0x62), "Room", "C", table.Site().Devices[1].get()});
        // 400 days × 24 = 9600 hourly entries, each local time one hour ahead of UTC.
        for (std::uint32_t hour = 0; hour < Days * 24; ++hour) {
            const std::uint32_t local = FirstLocal + hour * 3600;
            table.Rows.push_back({local, local - 3600, false, {std::uint16_t(-20), std::uint16_t(4)}});
        }
        auto connection = OpenHistoryConnection(address);
        MigrateHistory(*connection);
        // The record goes in when the fixture is built, so each test starts with the full 400
        // days.
        THistoryImport(*connection).ImportTable(Site(), table, {"4660A00.LOG", 1, 1}, 1);
    }

    THistorySite Site() const { return {4660, sitePath, "Cold store"}; }

    QuorvelTest::TempFolder folder;
    THistoryAddress address;
    QString sitePath;
};

TEST_F(DlgHistoryTest, OpensOnTheLastMonthOfTheRecordAndShowsAYear)
{
    TDlgHistory dialog(address, Site(), sitePath);
    // The summary gives the whole count: "9600 entries".
    EXPECT_TRUE(dialog.Summary().contains(QString::number(Days * 24) + " entries")) << dialog.Summary().toStdString();
    // The last entry's local seconds, read as UTC, give its date by the site's clock.
    const QDate last = QDateTime::fromSecsSinceEpoch(FirstLocal + (Days * 24 - 1) * 3600, Qt::UTC).date();
    EXPECT_EQ(dialog.To().date(), last);
    EXPECT_EQ(dialog.From().date(), last.addDays(-30));

    // From 364 days before the last date through that date takes 365 whole days: 365 × 24 = 8760
    // rows, so the To date is read to its end.
    dialog.From().setDate(last.addDays(-364));
    const auto viewer = dialog.MakeViewer();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->Model().rowCount(), 365 * 24);
    // The site's limits, read from its ini file; the broken entry is passed over.
    EXPECT_EQ(viewer->Devices().Limits(0).Low, -25.0);
    EXPECT_EQ(viewer->Devices().Limits(0).High, -15.0);
    // Room has no line in the ini, so it has no limit.
    EXPECT_FALSE(viewer->Devices().Limits(1).Low.has_value());
}

TEST_F(DlgHistoryTest, LimitTypedInTheViewerIsSavedWithTheSite)
{
    TDlgHistory dialog(address, Site(), sitePath);
    const auto viewer = dialog.MakeViewer();
    ASSERT_TRUE(viewer);
    TLogDeviceModel& devices = viewer->Devices();
    // Row 1 is Room. High is set first, while Low is still empty.
    ASSERT_TRUE(devices.setData(devices.index(1, TLogDeviceModel::HighColumn), "8.5"));
    ASSERT_TRUE(devices.setData(devices.index(1, TLogDeviceModel::LowColumn), "0"));
    TIni ini;
    // The ini is read while the viewer is still open, so the change is already on disk once
    // setData returns.
    ini.Open(folder.file("4660.ini"));
    EXPECT_EQ(ini.ReadString("Limits", "Room", QString()), "0,8.5");
    // Only Room's key changes; Freezer's limits and the Site section stay as they were.
    EXPECT_EQ(ini.ReadString("Limits", "Freezer", QString()), "-25,-15");
    EXPECT_EQ(ini.ReadInteger("Site", "Procid", 0), 4660);
}

TEST_F(DlgHistoryTest, SiteWithoutHistorySaysSoAndOffersNothingToShow)
{
    // Identity 9999 has no entries in the store.
    TDlgHistory dialog(address, {9999, sitePath, "Other"}, sitePath);
    EXPECT_TRUE(dialog.Summary().contains("holds nothing of this site")) << dialog.Summary().toStdString();
}

} // namespace
