// The logger information dialog's list through its refreshes: the lines'
// texts change where they stand, so the reader's current line and selection
// (and a screen reader's place) survive each refresh.
#include "comms/MestraIF.h"
#include "logger/LogInfo.h"
#include "logger/gui/DlgLogInf.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QListWidget>

using namespace Quorvel1;

namespace {

// The dialog reads the time only through the lambda given at construction, so a test changes the
// time it uses by changing now between ShowInfo calls.
class LogInfoDialogTest : public ::testing::Test {
protected:
    LogInfoDialogTest()
    {
        info.Status.Counts = {3, 1, 2, 0, 4};
        info.Status.Interval = 900;
        info.Status.Entries = 1200;
    }

    QListWidget& List() { return *dialog.List(); }

    Pelk::TMestraIF link;
    std::uint32_t now = 1000000;
    // Declared after link and now, so both are already built when the dialog is constructed with
    // them.
    TDlgLogInf dialog{link, [this] { return now; }};
    TLogInfo info;
};

} // namespace

TEST_F(LogInfoDialogTest, ARefreshChangesTheLinesInPlace)
{
    dialog.ShowInfo(info);
    ASSERT_EQ(List().count(), 10);
    List().setCurrentRow(1);
    QListWidgetItem* current = List().currentItem();
    ASSERT_TRUE(current->isSelected());
    const QString before = current->text();

    // Counts any reset, removal or insertion of rows on the list's model. A refresh that rebuilt
    // the rows would fire one of these and replace the current item, so zero is expected.
    int reshaped = 0;
    QAbstractItemModel* model = List().model();
    QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++reshaped; });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++reshaped; });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++reshaped; });
    info.Status.Entries = 1300;
    ++now;
    dialog.ShowInfo(info);

    EXPECT_EQ(List().count(), 10);
    EXPECT_EQ(List().currentItem(), current);
    EXPECT_EQ(List().currentRow(), 1);
    EXPECT_TRUE(current->isSelected());
    EXPECT_NE(current->text(), before);
    EXPECT_TRUE(current->text().contains("1300")) << current->text().toStdString();
    EXPECT_EQ(reshaped, 0);
    // The shown lines must equal LogInfoLines built from the same info, the advanced time and the
    // link's reset and checksum-error counters.
    EXPECT_EQ(dialog.Lines(), LogInfoLines(info, now, link.Resets, link.ChecksumErrors));
}

TEST_F(LogInfoDialogTest, AnUnchangedLineIsNotTouched)
{
    dialog.ShowInfo(info);
    int changed = 0;
    // Showing the same info again at the same time leaves every line's text unchanged, so no
    // dataChanged signal should fire.
    QObject::connect(List().model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
    dialog.ShowInfo(info);
    EXPECT_EQ(changed, 0);
}
