// The live trace window against the simulator: it listens to the link only
// while shown, decodes a scan's LAN messages and a download's block reads,
// shows the checksum errors the simulator injects as such, filters, copies
// and saves in the trace file's layout.
#include "comms/MestraIF.h"
#include "comms/PelkTrace.h"
#include "comms/gui/DlgTrace.h"
#include "comms/gui/TraceFilter.h"
#include "comms/gui/TraceModel.h"
#include "support/SimLinkFixture.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTableView>

#include <gtest/gtest.h>

#include <vector>

using namespace Pelk;

namespace {

const QString Site = "unit 5 app 0x0C05 name FRIDGE airspaces 2\n"
                     "unit 12 app 0x0C06 name COLD\n";

class TraceWindowTest : public ::testing::Test, public QuorvelTest::SimLinkFixture {
protected:
    ~TraceWindowTest() override { window.reset(); }

    void Open()
    {
        window = std::make_unique<TDlgTrace>();
        window->show();
    }

    int Count(TTraceRowKind kind, int unit = -1) const
    {
        int count = 0;
        const TTraceModel& model = window->Model();
        for (int row = 0; row < model.rowCount(); ++row)
            count += model.Row(row).Kind == kind && (unit < 0 || model.Row(row).Unit == unit);
        return count;
    }

    // Reads `length` bytes of the interface unit's RAM in the link's blocks,
    // as a download reads the logger's buffer.
    void ReadBlocks(uint16_t length)
    {
        std::vector<uint8_t> buffer(length);
        link.ReadMem(buffer.data(), 0x0000, length, TMestraIF::Ram);
    }

    std::unique_ptr<TDlgTrace> window;
};

TEST_F(TraceWindowTest, ListensOnlyWhileShown)
{
    Connect({}, Site);
    window = std::make_unique<TDlgTrace>();
    EXPECT_FALSE(TPelkTrace::Process().HasSink());
    window->show();
    EXPECT_TRUE(TPelkTrace::Process().HasSink());
    window->hide();
    EXPECT_FALSE(TPelkTrace::Process().HasSink());
    ReadBlocks(16);
    window->Drain();
    EXPECT_EQ(window->Model().rowCount(), 0);
}

TEST_F(TraceWindowTest, AScanShowsItsLanMessagesByUnit)
{
    Connect({}, Site);
    Open();
    EXPECT_TRUE(link.SelectUnit(5, true));
    EXPECT_TRUE(link.SelectUnit(12, true));
    EXPECT_FALSE(link.SelectUnit(9, true));
    window->Drain();

    // Request and reply for each unit that answered; the absent unit's
    // request ends in its time-out, in red.
    EXPECT_EQ(Count(TTraceRowKind::Lan, 5), 2);
    EXPECT_EQ(Count(TTraceRowKind::Lan, 12), 2);
    EXPECT_EQ(Count(TTraceRowKind::Lan, 9), 2);
    window->Filter().SetUnit(9);
    window->Filter().SetErrorsOnly(true);
    ASSERT_GE(window->Filter().rowCount(), 1);
    const QModelIndex last = window->Filter().index(window->Filter().rowCount() - 1, TTraceModel::ColMeaning);
    EXPECT_EQ(last.data().toString(), "LAN unit 9: no reply (Mestra link: LAN op timeout)");

    window->Filter().SetUnit(TTraceFilter::Any);
    window->Filter().SetErrorsOnly(false);
    ASSERT_TRUE(window->FindNext("reply from unit 12"));
    const QModelIndex found = window->View().currentIndex();
    EXPECT_EQ(window->Filter().index(found.row(), TTraceModel::ColUnit).data().toString(), "12");
}

TEST_F(TraceWindowTest, ADownloadsReadsShowTheInjectedChecksumErrors)
{
    Connect({"--corrupt", "0.0004", "--seed", "7"}, Site);
    Open();
    const int checksumErrorsBefore = link.ChecksumErrors;
    // Block by block, as a download reads the logger's buffer: each block
    // has its own retries.
    for (int block = 0; block < 24; ++block)
        ReadBlocks(TMestraIF::DefaultMaxReadBlock);
    window->Drain();
    window->Drain(); // a quiet line finishes the last run of bytes

    const int injected = link.ChecksumErrors - checksumErrorsBefore;
    ASSERT_GT(injected, 0) << "the simulator corrupted no reply";
    EXPECT_EQ(Count(TTraceRowKind::ChecksumError), injected);
    EXPECT_GE(Count(TTraceRowKind::Reply), 24);

    const TTraceModel& model = window->Model();
    bool readShown = false;
    for (int row = 0; row < model.rowCount(); ++row)
        readShown = readShown || model.Row(row).Decoded == "Read RAM 0x0000, 252 bytes";
    EXPECT_TRUE(readShown);

    window->Filter().SetKind(int(TTraceRowKind::ChecksumError));
    EXPECT_EQ(window->Filter().rowCount(), injected);
    const QModelIndex error = window->Filter().index(0, TTraceModel::ColLine);
    EXPECT_TRUE(error.data().toString().endsWith("Mestra link: Message checksum error"));
    EXPECT_TRUE(error.data(Qt::ForegroundRole).isValid());
}

TEST_F(TraceWindowTest, CopyAndSaveTakeTheRowsShown)
{
    Connect({}, Site);
    Open();
    ReadBlocks(8);
    window->Drain();
    window->Drain();
    window->Filter().SetKind(int(TTraceRowKind::Request));

    window->CopySelection();
    const QStringList copied = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(copied.size(), 3); // the titles, the frame, "Tx Chk"
    EXPECT_EQ(copied[0], "Time\tDir\tUnit\tKind\tMeaning\tLine");
    EXPECT_TRUE(copied[1].contains("\tT\t0\tRequest\tRead RAM 0x0000, 8 bytes\tT 01 04 FB 00 00 00 08 08 00"))
        << copied[1].toStdString();

    QuorvelTest::TempFolder folder;
    const QString path = folder.file("saved.txt");
    ASSERT_TRUE(window->SaveTo(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[1], "Log opened ******************************");
    EXPECT_TRUE(lines[2].endsWith(" T 01 04 FB 00 00 00 08 08 00"));
    EXPECT_TRUE(lines[3].endsWith(" Tx Chk"));
}

TEST_F(TraceWindowTest, PauseHoldsRowsBackUntilResumed)
{
    Connect({}, Site);
    Open();
    window->SetPaused(true);
    ReadBlocks(8);
    window->Drain();
    EXPECT_EQ(window->Model().rowCount(), 0);
    window->SetPaused(false);
    window->Drain();
    window->Drain();
    EXPECT_EQ(Count(TTraceRowKind::Reply), 2); // the data, then "Rx Chk"
}

} // namespace
