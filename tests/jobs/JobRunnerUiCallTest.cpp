// Calls from a job's step onto the UI thread: SyncUpdate, AskUser, and the
// standard progress display in the status bar.
#include "JobRunnerFixture.h"

#include "base/Exception.h"

#include <utility>

using namespace QuorvelTest;
using namespace Quorvel1;

TEST_F(JobRunnerTest, SyncUpdateRunsOnTheUiThreadWhileTheWorkerWaits)
{
    Connect();
    QString shownDuringStep;
    QString seenByStepAfterCall;
    bool shownOnUiThread = false;
    TestJob* job = NewJob(
        0,
        [&](TestJob& self) {
            self.Status = "Half way";
            // Blocks the worker until the update has run on the UI thread, so the assignment below
            // reads what that update stored.
            self.Runner().SyncUpdate();
            seenByStepAfterCall = shownDuringStep;
            self.SetDone(true);
        },
        [&](TestJob& self) {
            // Filtering on the mid-step status skips the updates made before and after the step.
            if (self.Status == "Half way") {
                shownDuringStep = self.Status;
                shownOnUiThread = OnUiThread();
            }
        });

    EXPECT_TRUE(Run(job));

    EXPECT_EQ(seenByStepAfterCall, "Half way");
    EXPECT_TRUE(shownOnUiThread);
}

TEST_F(JobRunnerTest, AskUserReturnsTheAnswerOfTheReporter)
{
    Connect();
    std::vector<std::string> asked;
    bool askedOnUiThread = false;
    // The reporter's return value comes back to the step as AskUser's result; the flags arrive
    // unchanged, 0x24 being 36 in decimal.
    runner.SetReport([&](const QString& text, const QString& caption, int flags) {
        asked = {text.toStdString(), caption.toStdString(), std::to_string(flags)};
        askedOnUiThread = OnUiThread();
        return 7;
    });
    int answer = -1;
    TestJob* job = NewCommand([&](TestJob& self) {
        answer = self.Runner().AskUser("Overwrite the log file?", "Confirm", 0x24);
    });

    EXPECT_TRUE(Run(job));

    EXPECT_EQ(answer, 7);
    EXPECT_EQ(asked, (std::vector<std::string>{"Overwrite the log file?", "Confirm", "36"}));
    EXPECT_TRUE(askedOnUiThread);
}

TEST_F(JobRunnerTest, AskUserWithNoReporterAnswersNothing)
{
    Connect();
    int answer = -1;
    // With no reporter set AskUser returns 0, and the command still succeeds.
    TestJob* job = NewCommand([&](TestJob& self) { answer = self.Runner().AskUser("Go on?", "Confirm", 0x24); });

    EXPECT_TRUE(Run(job));
    EXPECT_EQ(answer, 0);
}

TEST_F(JobRunnerTest, RunJobFromInsideAJobsUpdateIsRefused)
{
    Connect();
    QString refusal;
    TestJob* job = NewJob(
        0, [](TestJob& self) { self.SetDone(true); },
        [&](TestJob& self) {
            try {
                // RunJob called from inside an update throws Exception; the update catches it, so
                // the outer job completes and its Run returns true.
                Run(NewCommand());
            } catch (const Exception& e) {
                refusal = e.Message();
            }
        });

    EXPECT_TRUE(Run(job));
    EXPECT_EQ(refusal, "TPelkJob::RunJob - called during a job's update");
}

TEST_F(JobRunnerTest, ShowProgressWithoutADialogWritesTheStatusBar)
{
    std::vector<std::pair<int, QString>> panels;
    runner.SetStatusText([&](int panel, const QString& text) { panels.emplace_back(panel, text); });
    // The job is never run: ShowProgress is called directly on the UI thread with no progress view
    // set, so it writes to the status-bar panels instead.
    TestJob* job = NewJob(0, [](TestJob&) {});
    job->Name = "Scan units";
    job->Status = "Unit 3";
    job->Progress = 40;

    runner.ShowProgress(*job);
    // A negative progress writes panel 0 again and clears panel 2 to an empty string.
    job->Progress = -1;
    runner.ShowProgress(*job);

    EXPECT_EQ(panels, (std::vector<std::pair<int, QString>>{
                          {0, "Scan units: Unit 3"}, {2, "40%"}, {0, "Scan units: Unit 3"}, {2, ""}}));
}

// A window that owns a job lets it go when it closes, possibly while the
// job is in its step: the update after that step must not reach the window.
TEST_F(JobRunnerTest, AJobLetGoDuringItsStepIsNotShownAgain)
{
    StopRunnerAtEnd stop{runner, jobs};
    UiEvent inStep;
    Gate goOn;
    std::atomic<bool> letGo{false};
    std::atomic<int> updatesAfterLetGo{0};
    NewJob(
        50,
        [&](TestJob& self) {
            if (letGo)
                return self.NothingToDo();
            inStep.Set();
            goOn.WaitOpen();
        },
        [&](TestJob&) {
            if (letGo)
                ++updatesAfterLetGo;
        });
    Connect();
    ASSERT_TRUE(inStep.Wait());
    // Set before the handle goes, so any update that reaches the job from here on is counted.
    letGo = true;
    // Releases the fixture's handle while the worker is still blocked inside the job's step.
    jobs.clear();
    goOn.Open();
    // Returns once the step and its closing update are over.
    runner.Pause();
    EXPECT_EQ(updatesAfterLetGo.load(), 0);
}
