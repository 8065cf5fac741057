// A log downloaded from a simulated cold store, end to end: the simulator's
// plant model runs a freezer for two days, the program downloads the
// logger over the serial line and reads the file as a person sees it, with
// the site's devices giving the values their units.
#include "logger/DjLogJob.h"
#include "logger/LogDownload.h"
#include "logger/LogIF.h"
#include "logger/LogReader.h"

#include "jobs/PelkThread.h"
#include "site/Dev.h"
#include "site/Site.h"
#include "site/SiteExt.h"
#include "support/SimLinkFixture.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Quorvel1;

namespace {

constexpr int Entries = 576; // two days of five-minute entries
// The freezer's door is left open for an hour on the second day. The
// logger's clock stands still after the prefill, so the log is the same
// however long the download takes.
const char* const Scenario = "unit 3 name FREEZER3\n"
                             "logger interval 300\n"
                             "logger prefill 576\n"
                             "logger clock-stopped\n"
                             "logger devices sensor:0x18:2 onoff:0x18 onoff:0x1A asm:0x0223\n"
                             "plant room 3 set -200 diff 20 leak 720 high 70 defrost-first 120 defrost-every 360\n"
                             "plant fault 3 door 1800 60\n";

std::unique_ptr<TDev> Device(std::uint8_t type, const char* name)
{
    std::unique_ptr<TDev> device = TSite::CreateDevice(type);
    device->SetName(name);
    return device;
}

// The demonstration's names for the freezer's devices.
std::unique_ptr<TSite> FreezerSite()
{
    auto site = std::make_unique<TSite>();
    auto air = Device(0x20, "FRZ AIR");
    air->SetIOAddress(3, 0);
    auto compressor = Device(0x11, "FRZ COMP");
    compressor->SetIOAddress(3, 0);
    auto heater = Device(0x11, "FRZ DEFR");
    heater->SetIOAddress(3, 2);
    auto room = Device(0x30, "FRZ ROOM");
    room->SetAsmAddress(3, 1, 1);
    room->Exponent = -1;
    room->Units = 'C';
    for (auto* device : {&air, &compressor, &heater, &room})
        site->Devices.push_back(std::move(*device));
    return site;
}

std::size_t ColumnOf(const TLogTable& table, const char* name)
{
    const auto found = std::find_if(table.Columns.begin(), table.Columns.end(),
                                    [&](const TLogColumn& column) { return column.Name == name; });
    EXPECT_NE(found, table.Columns.end()) << name;
    return std::size_t(found - table.Columns.begin());
}

} // namespace

TEST(PlantLogDownload, TheDownloadedLogShowsTheRoomItsDefrostsAndItsExcursion)
{
    QuorvelTest::TempFolder files;
    QuorvelTest::SimLinkFixture simulator;
    simulator.Connect({}, Scenario);
    TLogIF log(simulator.link);
    ASSERT_TRUE(log.Open());
    TSiteExt site;
    site.Ini.Open(files.file("site.ini"));
    TPelkThread runner(simulator.link);
    const bool downloaded = runner.RunJob(runner.Make<TDjLogDL>(log, site, 0), false);
    runner.StopAll();
    ASSERT_TRUE(downloaded);

    QFile file(site.LastLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const TLogTable table = ReadLogBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())},
                                         site.LastLog, FreezerSite());
    ASSERT_TRUE(table.Ok()) << table.Error.toStdString();
    ASSERT_EQ(table.Rows.size(), std::size_t(Entries));
    const std::size_t air = ColumnOf(table, "FRZ AIR");
    const std::size_t room = ColumnOf(table, "FRZ ROOM");
    const std::size_t heater = ColumnOf(table, "FRZ DEFR");
    const std::size_t compressor = ColumnOf(table, "FRZ COMP");
    EXPECT_EQ(table.Heading(air), "FRZ AIR [C]");

    int defrosts = 0;
    int warmest = -999;
    for (std::size_t row = 0; row < table.Rows.size(); ++row) {
        const TLogCell cell = table.Cell(row, air);
        ASSERT_EQ(cell.State, TLogCellState::Value) << row;
        ASSERT_EQ(cell.Exponent, -1) << row;
        // Entry row + 1 is at minute 5 (row + 1) of the plant's time.
        const int minute = 5 * int(row + 1);
        if (minute > 1800 && minute < 1800 + 60 + 120) {
            warmest = std::max(warmest, int(cell.Value));
        } else {
            EXPECT_TRUE(cell.Value >= -215 && cell.Value < -200 + 20 + 70) << cell.Text.toStdString() << " at " << row;
        }
        // The room's ASM is the same air in tenths of a degree, to the thermistor's steps.
        EXPECT_LE(std::abs(table.Cell(row, room).Value - cell.Value), 2) << row;
        const bool heating = table.Cell(row, heater).Value == 100;
        defrosts += heating && (row == 0 || table.Cell(row - 1, heater).Value != 100);
        if (heating) {
            EXPECT_EQ(table.Cell(row, compressor).Value, 0) << row;
        }
    }
    // Defrosts at minutes 120, 480, ..., 2640 of the two days.
    EXPECT_EQ(defrosts, (2 * 24 * 60 - 120) / 360 + 1);
    EXPECT_GT(warmest, -200 + 20 + 70);
}
