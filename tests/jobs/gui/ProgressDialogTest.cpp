// The progress dialog in front of a command: what it shows, and Cancel (or
// Escape) during a transfer that hangs, which fails the job and closes the
// dialog. Offscreen.
#include "jobs/JobRunnerFixture.h"

#include "jobs/gui/DlgDJ.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace QuorvelTest;
using namespace Quorvel1;

namespace {

constexpr uint16_t BlockAddress = 0x8000;
// Fits in uint8_t; the scripted request below carries this length as 0xC8.
constexpr uint8_t BlockLength = 200;

// 01 04 FB, read command 00, address 0x8000, 200 bytes, body sum 0x0148.
const Bytes BlockRequest = {0x01, 0x04, 0xFB, 0x00, 0x00, 0x80, 0xC8, 0x48, 0x01};

// Each test starts with the dialog set as the runner's progress view and the link connected; the
// destructor unsets the view before the dialog member is destroyed.
class ProgressDialogTest : public JobRunnerTest {
protected:
    ProgressDialogTest()
    {
        // A fixed main-window geometry makes the dialog's centred position predictable for the
        // position check.
        mainWindow.setGeometry(100, 100, 800, 600);
        runner.SetProgressView(&dialog);
        Connect();
    }
    ~ProgressDialogTest() override { runner.SetProgressView(nullptr); }

    // A command whose one block read hangs until the link is aborted.
    TestJob* NewHangingRead()
    {
        // The scripted read never answers, so the step stays blocked in ReadMem until the link is
        // aborted; the reset that follows the failure is scripted next.
        line->Expect(BlockRequest).Hang();
        ScriptReset(*line);
        return NewJob(
            0,
            [](TestJob& self) {
                uint8_t block[BlockLength];
                self.Runner().Link().ReadMem(block, BlockAddress, BlockLength, false);
                self.SetDone(true);
            },
            [this](TestJob& self) {
                errorText = self.ErrorText;
                self.Runner().ShowProgress(self);
            });
    }

    // Once the read hangs, `cancel` runs on the UI thread.
    std::thread CancelWhenHanging(std::function<void()> cancel)
    {
        // Runs off the UI thread because that thread is busy inside Run; the cancel is queued onto
        // the dialog, so it still executes on the UI thread while Run processes events.
        return std::thread([this, cancel] {
            line->WaitUntilHanging();
            QMetaObject::invokeMethod(&dialog, cancel, Qt::QueuedConnection);
        });
    }

    // Declared before the dialog, its parent widget, so the dialog member is destroyed first and
    // the parent never deletes it a second time.
    QWidget mainWindow;
    TdlgDJ dialog{link, &mainWindow};
    QString errorText;
};

} // namespace

TEST_F(ProgressDialogTest, CancelDuringALongTransferFailsTheJobAndClosesTheDialog)
{
    TestJob* job = NewHangingRead();
    QString statusAfterCancel;
    // Clicking Cancel aborts the hanging read; the status read straight after shows the dialog's
    // text before the job has ended.
    std::thread canceller = CancelWhenHanging([&] {
        dialog.buttCancel->click();
        statusAfterCancel = dialog.lblStatus->text();
    });

    // True shows the dialog for this run; Run returns only after the aborted read has failed the
    // job.
    const bool succeeded = Run(job, true);
    // Joined after Run, by which time the queued cancel has already run on the UI thread.
    canceller.join();

    EXPECT_FALSE(succeeded);
    EXPECT_EQ(statusAfterCancel, "Aborting...");
    EXPECT_EQ(errorText, "Link Error");
    EXPECT_FALSE(dialog.isVisible());
    // Exactly the one scripted reset was made, and the abort flag was cleared again before Run
    // returned.
    EXPECT_EQ(link.Resets, 1);
    EXPECT_FALSE(link.IsAborted());
    ExpectScriptDone();
}

TEST_F(ProgressDialogTest, EscapeCancelsLikeTheCancelButton)
{
    TestJob* job = NewHangingRead();
    QString statusAfterEscape;
    std::thread canceller = CancelWhenHanging([&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent straight to the dialog object, so the key goes through the dialog's own key
        // handling, whichever widget has focus.
        QCoreApplication::sendEvent(&dialog, &escape);
        statusAfterEscape = dialog.lblStatus->text();
    });

    const bool succeeded = Run(job, true);
    canceller.join();

    EXPECT_FALSE(succeeded);
    EXPECT_EQ(statusAfterEscape, "Aborting...");
    EXPECT_EQ(errorText, "Link Error");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDialogTest, DialogShowsTheCommandsStatusAndProgress)
{
    struct Seen {
        QString title;
        QString status;
        bool barVisible = false;
        int barValue = 0;
    };
    std::vector<Seen> seen;
    QPoint position;
    TestJob* job = NewJob(
        0,
        [](TestJob& self) {
            self.Status = "Reading the log";
            self.Progress = 30;
            self.Runner().SyncUpdate();
            self.SetDone(true);
        },
        [&](TestJob& self) {
            // Once the job is no longer active the update returns after ShowProgress, so seen
            // holds only the update before the step and the one from SyncUpdate.
            self.Runner().ShowProgress(self);
            if (!self.IsActive())
                return;
            seen.push_back({dialog.windowTitle(), dialog.lblStatus->text(), dialog.pbProgress->isVisible(),
                            dialog.pbProgress->value()});
            position = dialog.pos();
        });
    job->Name = "Download log";

    EXPECT_TRUE(Run(job, true));

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Download log");
    EXPECT_EQ(seen[0].status, "None");
    // Before the step sets a progress the bar stays hidden.
    EXPECT_FALSE(seen[0].barVisible);
    EXPECT_EQ(seen[1].status, "Reading the log");
    EXPECT_TRUE(seen[1].barVisible);
    EXPECT_EQ(seen[1].barValue, 30);
    // Centred over the main window: 100 + 800 / 2 - 385 / 2, 100 + 600 / 2 - 102 / 2.
    EXPECT_EQ(position, QPoint(308, 349));
    // The dialog is hidden again once Run returns.
    EXPECT_FALSE(dialog.isVisible());
}

namespace {

// Paint events of one widget, counted on the UI thread.
class PaintCounter : public QObject {
public:
    // Atomic because the worker polls it while the UI thread counts.
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returns the base result, so paint events still reach the bar.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST_F(ProgressDialogTest, TheBarIsPaintedAfterTheUpdateTheWorkerWaitsFor)
{
    PaintCounter counter;
    dialog.pbProgress->installEventFilter(&counter);
    std::vector<int> paintsInsideUpdate;
    std::vector<int> barValues;
    bool barPaintedBetween = false;
    TestJob* job = NewJob(
        0,
        [&](TestJob& self) {
            self.Progress = 10;
            self.Runner().SyncUpdate();
            // The bar paints from the event loop once the update has returned.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            // The five-second cap keeps a missing paint from hanging the test; barPaintedBetween
            // then records false.
            while (counter.paints == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            barPaintedBetween = counter.paints > 0;
            self.Progress = 20;
            self.Runner().SyncUpdate();
            self.SetDone(true);
        },
        [&](TestJob& self) {
            // Skips the updates around the step, where Progress is negative or the job has ended,
            // leaving the two made by SyncUpdate.
            if (self.Progress < 0 || !self.IsActive())
                return;
            const int before = counter.paints;
            self.Runner().ShowProgress(self);
            // ShowProgress must not paint on its own: the paint count taken across the call stays
            // 0, and the paint comes only later from the event loop.
            paintsInsideUpdate.push_back(counter.paints - before);
            barValues.push_back(dialog.pbProgress->value());
        });

    EXPECT_TRUE(Run(job, true));

    EXPECT_EQ(barValues, (std::vector<int>{10, 20}));
    EXPECT_EQ(paintsInsideUpdate, (std::vector<int>{0, 0}));
    EXPECT_TRUE(barPaintedBetween);
}
