// Ctrl+C in a list with column headers (the units, the log devices, a unit's
// airspaces): the selected record, or all of them, under the titles of the
// visible columns, tab-separated, as a spreadsheet takes it.
#include "base/gui/LBHdr.h"
#include "base/gui/NewspaperModel.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace Quorvel1;

namespace {

// Fills a four-column list with three records and hides the third column, so every expected text
// below shows only Unit, Name and Status.
class LBHdrCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.SetTitle(0, "Unit");
        list.SetTitle(1, "Name");
        list.SetTitle(2, "Hidden");
        list.SetTitle(3, "Status");
        list.SetVisible(2, false);
        // The last record's status is a single space, and in the expected texts it comes out as an
        // empty field, as in "12\tFREEZER\t\n".
        const char* rows[][4] = {{"3", "FRIDGE", "x", "Alarm"}, {"5", "COLD ROOM", "y", "OK"}, {"12", "FREEZER", "z", " "}};
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                list.SetCell(row, column, rows[row][column]);
        list.resize(400, 200);
    }

    void PressCopy()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
        QApplication::sendEvent(&list, &press);
    }

    TLBHdr list{4};
};

struct RowsCase {
    const char* name;
    std::vector<int> rows;
    QString text;
};

class LBHdrRowsTextTest : public LBHdrCopyTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(LBHdrRowsTextTest, GivesTitlesThenTheRowsOfVisibleColumns)
{
    EXPECT_EQ(list.Model().RowsText(GetParam().rows), GetParam().text);
}

// An empty row list stands for every record. Given rows come out in the order given, not sorted.
// Rows outside 0..2 are skipped, which leaves only the title line.
INSTANTIATE_TEST_SUITE_P(
    Rows, LBHdrRowsTextTest,
    ::testing::Values(
        RowsCase{"All", {}, "Unit\tName\tStatus\n3\tFRIDGE\tAlarm\n5\tCOLD ROOM\tOK\n12\tFREEZER\t\n"},
        RowsCase{"One", {1}, "Unit\tName\tStatus\n5\tCOLD ROOM\tOK\n"},
        RowsCase{"TwoInOrderGiven", {2, 0}, "Unit\tName\tStatus\n12\tFREEZER\t\n3\tFRIDGE\tAlarm\n"},
        RowsCase{"OutsideIgnored", {7, -1}, "Unit\tName\tStatus\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LBHdrCopyTest, CtrlCCopiesTheSelectedRecord)
{
    list.SelectRow(1);
    // The key event goes straight to the list through sendEvent, so the list needs no window
    // focus.
    PressCopy();
    EXPECT_EQ(QApplication::clipboard()->text(), "Unit\tName\tStatus\n5\tCOLD ROOM\tOK\n");
}

TEST_F(LBHdrCopyTest, CtrlCWithNothingSelectedCopiesEveryRecord)
{
    list.selectionModel()->clear();
    PressCopy();
    // Four line ends: the title line and the three records.
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 4);
}

} // namespace
