// Pausing the worker to borrow the link from the UI thread, and resuming it.
#include "JobRunnerFixture.h"

#include "support/ScriptedLine.h"

using namespace QuorvelTest;
using namespace Quorvel1;

namespace {

// Builds the frame the scripted line expects for a memory read: a fixed three-byte prefix, a
// four-byte body of a zero byte, the address low byte first and the count, then the 16-bit sum of
// the body bytes, low byte first. For address 0x3000 and count 2 the body is 00 00 30 02, its sum
// is 0x32, so the frame ends 32 00.
Bytes ReadRequest(uint16_t address, uint8_t count)
{
    const Bytes body = {0x00, uint8_t(address & 0xFF), uint8_t(address >> 8), count};
    unsigned sum = 0;
    for (uint8_t b : body)
        sum += b;
    return {0x01, 0x04, 0xFB, body[0], body[1], body[2], body[3], uint8_t(sum & 0xFF), uint8_t(sum >> 8)};
}

} // namespace

TEST_F(JobRunnerTest, PauseReturnsOnlyOnceTheWorkerIsSuspended)
{
    UiEvent inStep;
    Gate goOn;
    std::atomic<bool> stepEnded{false};
    // Standing job whose first step signals the test and then blocks on the gate; once stepEnded
    // is set, every later step just calls NothingToDo.
    NewJob(50, [&](TestJob& job) {
        if (stepEnded)
            return job.NothingToDo();
        inStep.Set();
        goOn.WaitOpen();
        stepEnded = true;
    });
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    ASSERT_TRUE(inStep.Wait());

    // The step can end only while Pause waits.
    QTimer::singleShot(0, [&] { goOn.Open(); });
    // The zero-delay timer that opens the gate can fire only when the UI thread processes events,
    // which here happens inside Pause; had Pause returned before the step ended, stepEnded would
    // still be false below.
    runner.Pause();

    EXPECT_TRUE(stepEnded);
    EXPECT_TRUE(runner.IsSuspended());
}

TEST_F(JobRunnerTest, PauseServesTheUiCallTheWorkerWaitsFor)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool aboutToCall = false;
    bool updated = false;
    bool updatedOnUiThread = false;
    // The step marks under the mutex that it is about to call, then blocks in SyncUpdate until the
    // UI thread runs the update; the flag makes every later step do nothing.
    TestJob* standing = NewJob(
        50,
        [&](TestJob& job) {
            {
                std::lock_guard lock(mutex);
                if (aboutToCall)
                    return job.NothingToDo();
                aboutToCall = true;
            }
            changed.notify_all();
            job.Runner().SyncUpdate();
        },
        [&](TestJob&) {
            updated = true;
            updatedOnUiThread = OnUiThread();
        });
    standing->SetFlag(jfNotify, false); // only the step's own call reaches the UI thread
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    {
        // Not an event wait: the UI thread must be busy when the call comes.
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return aboutToCall; });
    }

    // The UI thread enters Pause while the worker is still blocked in SyncUpdate, so Pause has to
    // run that update on the UI thread before the worker can reach suspension; otherwise each
    // thread would wait on the other.
    runner.Pause();

    EXPECT_TRUE(runner.IsSuspended());
    EXPECT_TRUE(updated);
    EXPECT_TRUE(updatedOnUiThread);
}

TEST_F(JobRunnerTest, PauseDuringAUiCallParksTheWorkerUntilResumed)
{
    Connect();
    bool suspendedInCall = false;
    QString errorText;
    // Runs on the UI thread while the step waits in AskUser: it pauses the runner from inside the
    // call, notes that the worker already counts as suspended, and queues a resume for after the
    // call returns.
    runner.SetReport([&](const QString&, const QString&, int) {
        runner.Pause();
        suspendedInCall = runner.IsSuspended();
        QTimer::singleShot(0, [&] { runner.ResumeIfConnected(); });
        return 6;
    });
    TestJob* job = NewJob(
        0,
        [&](TestJob& self) {
            self.Runner().AskUser("Overwrite?", "Confirm", 0x24);
            Record("step went on after the pause");
            self.SetDone(true);
        },
        [&](TestJob& self) { errorText = self.ErrorText; });

    // Run fails because the paused job is broken off instead of continued: the empty log shows the
    // step never got past AskUser, and the closing update sees User Break.
    EXPECT_FALSE(Run(job));

    EXPECT_TRUE(suspendedInCall);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(errorText, "User Break");
}

TEST_F(JobRunnerTest, LinkIsFreeOfBreaksForTheCallerAfterPause)
{
    NewJob(50, [](TestJob& job) { job.NothingToDo(); });
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    // The standing job never touches the link, so this read is the only one the caller makes after
    // the pause.
    line->Expect(ReadRequest(0x3000, 2)).Reply({0x06, 0x12, 0x34, 0x46, 0x00});

    runner.Pause();
    uint8_t buffer[2] = {};
    // With the worker paused the UI thread uses the link directly; ExpectScriptDone then checks
    // that the written frame matched the script and that the script was used up.
    link.ReadMem(buffer, 0x3000, sizeof buffer, false);

    EXPECT_EQ(buffer[0], 0x12);
    EXPECT_EQ(buffer[1], 0x34);
    ExpectScriptDone();
}

TEST_F(JobRunnerTest, ResumeAfterPauseStepsJobsAgain)
{
    UiEvent steppedAfterResume;
    std::atomic<bool> paused{false};
    NewJob(50, [&](TestJob& job) {
        if (paused)
            steppedAfterResume.Set();
        job.NothingToDo();
    });
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    runner.Pause();
    // Set only after Pause has returned, so a step that sees it true proves the worker ran again
    // after ResumeIfConnected.
    paused = true;

    runner.ResumeIfConnected();

    EXPECT_TRUE(steppedAfterResume.Wait());
}

TEST_F(JobRunnerTest, RunJobGivesUpWhenTheLinkGoesDownUnderItsJob)
{
    Connect();
    int updates = 0;
    // A job that never ends; after its first step the link is disconnected,
    // as a dropped modem call does.
    TestJob* job = NewJob(0, [](TestJob&) {}, [&](TestJob&) {
        // Updates run before and after each step, so the second update comes after the first step;
        // a queued call then pauses the runner and clears the identity word that Connect set to
        // mark the link connected.
        if (++updates == 2)
            QTimer::singleShot(0, [&] {
                runner.Pause();
                link.IdentityWord = 0;
            });
    });

    // The step never sets the job done, so Run can return only by giving up once the link reads as
    // disconnected.
    EXPECT_FALSE(Run(job));
}
