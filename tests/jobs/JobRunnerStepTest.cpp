// The worker stepping jobs: commands before standing jobs, the break of the
// job on the link, and how a step's failure is recorded.
#include "JobRunnerFixture.h"

#include "comms/PelkExceptions.h"

#include <stdexcept>

using namespace QuorvelTest;
using namespace Quorvel1;

TEST_F(JobRunnerTest, CommandBreaksTheStandingJobOnTheLinkAndRunsNext)
{
    UiEvent standingInStep;
    Gate goOn;
    std::atomic<int> standingSteps{0};
    QString standingError;
    bool standingActive = false;
    // The first standing step blocks on the gate, then reads the link; RunJob's break cuts that
    // read off, so no frame is written and the record after the read never happens.
    TestJob* standing = NewJob(50, [&](TestJob& job) {
        if (standingSteps++ > 0)
            return job.NothingToDo();
        standingInStep.Set();
        goOn.WaitOpen();
        uint8_t buffer[2];
        job.Runner().Link().ReadMem(buffer, 0x3000, sizeof buffer, false);
        Record("standing step went on");
    });
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    ASSERT_TRUE(standingInStep.Wait());

    // Let the standing step go on only once RunJob has asked for the break.
    QTimer::singleShot(0, [&] { goOn.Open(); });
    // The command runs only after the standing step has ended, so it sees the error text the break
    // left on the standing job and that the job stays active for later passes.
    TestJob* command = NewCommand([&](TestJob&) {
        Record("command");
        standingError = standing->ErrorText;
        standingActive = standing->IsActive();
    });
    EXPECT_TRUE(Run(command));

    EXPECT_EQ(Log(), std::vector<std::string>{"command"});
    EXPECT_EQ(standingError, "User Break");
    EXPECT_TRUE(standingActive);
    EXPECT_TRUE(line->Written().empty());
}

TEST_F(JobRunnerTest, ThreeStandingJobsTakeTurnsInQueueOrder)
{
    UiEvent nineSteps;
    std::atomic<int> steps{0};
    // One counter shared by all three jobs gives a single global order: the first nine steps
    // record their job's name, and the ninth (index 8) raises the event.
    const auto standing = [&](const std::string& name) {
        return [&, name](TestJob& job) {
            const int step = steps++;
            if (step < 9)
                Record(name);
            if (step == 8)
                nineSteps.Set();
            job.NothingToDo();
        };
    };
    NewJob(50, standing("A"));
    NewJob(50, standing("B"));
    NewJob(50, standing("C"));
    StopRunnerAtEnd stop{runner, jobs};

    Connect();
    ASSERT_TRUE(nineSteps.Wait());

    // Three full rounds in the order the jobs were made show that the queue keeps its order from
    // pass to pass.
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "C", "A", "B", "C", "A", "B", "C"}));
}

TEST_F(JobRunnerTest, OneShotJobIsSteppedUntilItIsDone)
{
    Connect();
    int steps = 0;
    // Period 0 makes a one-shot job; Run keeps stepping it until it sets itself done, which
    // happens on the third step.
    TestJob* job = NewJob(0, [&](TestJob& self) {
        if (++steps == 3)
            self.SetDone(true);
    });

    EXPECT_TRUE(Run(job));
    EXPECT_EQ(steps, 3);
}

TEST_F(JobRunnerTest, UpdateRunsOnTheUiThreadBeforeAndAfterEachStep)
{
    Connect();
    std::vector<std::string> seen;
    bool allOnUiThread = true;
    TestJob* job = NewJob(
        0,
        [&](TestJob& self) {
            Record("step");
            self.Status = "Stepped";
            self.SetDone(true);
        },
        [&](TestJob& self) {
            allOnUiThread = allOnUiThread && OnUiThread();
            Record(self.Status.toStdString());
        });

    EXPECT_TRUE(Run(job));

    // The update before the step sees the initial status None; the closing update sees Done, not
    // the Stepped the step wrote, because SetDone ends the job.
    EXPECT_EQ(Log(), (std::vector<std::string>{"None", "step", "Done"}));
    EXPECT_TRUE(allOnUiThread);
}

TEST_F(JobRunnerTest, StepRaisingOpFailureFailsTheJobWithLinkErrorAfterALinkReset)
{
    Connect();
    // Queues on the scripted line the reset the runner is expected to make after the failure;
    // ExpectScriptDone checks that it was used.
    ScriptReset(*line);
    // Taken after Connect and the scripting, so the check below counts only resets caused by the
    // failing step.
    const int resetsBefore = link.Resets;
    QString errorText;
    TestJob* job = NewJob(
        0, [](TestJob&) { throw Pelk::EPelkOpFailure(); },
        [&](TestJob& self) { errorText = self.ErrorText; });

    EXPECT_FALSE(Run(job));

    EXPECT_EQ(errorText, "Link Error");
    EXPECT_EQ(link.Resets, resetsBefore + 1);
    ExpectScriptDone();
}

TEST_F(JobRunnerTest, FailedResetAfterALinkErrorLeavesTheWorkerRunning)
{
    Connect();
    // Nothing scripted: the interface unit never answers the reset.
    TestJob* broken = NewJob(0, [](TestJob&) { throw Pelk::EPelkTimeout(); });
    // The reset after the timeout gets no reply, yet Run still returns, and the next command
    // proves that the worker keeps stepping jobs.
    EXPECT_FALSE(Run(broken));

    bool stepped = false;
    EXPECT_TRUE(Run(NewCommand([&](TestJob&) { stepped = true; }), false));
    EXPECT_TRUE(stepped);
}

TEST_F(JobRunnerTest, StepRaisingAnyOtherErrorFailsTheJobWithException)
{
    Connect();
    QString errorText;
    TestJob* job = NewJob(
        0, [](TestJob&) { throw std::runtime_error("disk full"); },
        [&](TestJob& self) { errorText = self.ErrorText; });

    EXPECT_FALSE(Run(job));

    EXPECT_EQ(errorText, "Exception");
    // Only link failures reset the link; a general exception leaves the reset count untouched.
    EXPECT_EQ(link.Resets, 0);
}

TEST_F(JobRunnerTest, JobReleasedByRunJobLeavesTheQueueAtTheNextPass)
{
    Connect();
    EXPECT_TRUE(Run(NewCommand(), false));
    EXPECT_EQ(runner.Queue().Count(), 1u);

    // The next command's pass frees the first.
    std::size_t countDuringStep = 0;
    // During the second command's step the first command has been freed while the second is itself
    // queued, so the count is 1 again and exactly one job has been destroyed.
    EXPECT_TRUE(Run(NewCommand([&](TestJob&) { countDuringStep = runner.Queue().Count(); }), false));

    EXPECT_EQ(countDuringStep, 1u);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(JobRunnerTest, UpdateThatRaisesFailsTheJobInsteadOfEndingTheProgram)
{
    Connect();
    bool stepped = false;
    TestJob* job = NewJob(
        0,
        [&](TestJob& self) {
            stepped = true;
            self.SetDone(true);
        },
        [](TestJob&) { throw std::runtime_error("view gone"); });

    // The update before the first step throws, so the job fails without being stepped and Run
    // returns false instead of letting the exception escape.
    EXPECT_FALSE(Run(job));
    EXPECT_FALSE(stepped);
}
