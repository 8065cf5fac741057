// Holding the runner paused from a modal window: the first hold pauses it,
// only the last release resumes it, and a hold left by an exception resumes
// it too.
#include "JobRunnerFixture.h"

#include "jobs/RunnerPause.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace QuorvelTest;
using namespace Quorvel1;

namespace {

// A standing job that tells each step it makes, and whether it was made
// after the test let the runner go.
class RunnerPauseTest : public JobRunnerTest {
protected:
    // Made before any test connects, so the standing job is already queued when the runner first
    // resumes; its steps raise stepped until the test sets released, and steppedAfterRelease after
    // that.
    RunnerPauseTest()
    {
        NewJob(50, [this](TestJob& job) {
            if (released)
                steppedAfterRelease.Set();
            else
                stepped.Set();
            job.NothingToDo();
        });
    }

    // The tests set this while a hold is still taken, so only steps made after the runner resumes
    // can raise steppedAfterRelease.
    std::atomic<bool> released{false};
    UiEvent stepped;
    UiEvent steppedAfterRelease;
};

} // namespace

TEST_F(RunnerPauseTest, NestedHoldsResumeOnlyWhenTheLastIsReleased)
{
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    ASSERT_TRUE(stepped.Wait());
    {
        // The first hold pauses the runner before its constructor returns, so the worker is
        // already suspended on the next line.
        TRunnerPause outer(runner);
        EXPECT_TRUE(runner.IsSuspended());
        {
            TRunnerPause inner(runner);
            // Holds are counted: the inner one neither pauses again nor resumes when it goes.
            EXPECT_EQ(runner.PauseHolds(), 2);
        }
        EXPECT_EQ(runner.PauseHolds(), 1);
        EXPECT_TRUE(runner.IsSuspended()); // the outer window still uses the link
        released = true;
    }
    // The outer hold's destructor, as the last release, resumed the runner because the link is
    // connected.
    EXPECT_EQ(runner.PauseHolds(), 0);
    EXPECT_FALSE(runner.IsSuspended());
    EXPECT_TRUE(steppedAfterRelease.Wait());
}

TEST_F(RunnerPauseTest, AnExceptionLeavingTheHoldStillResumes)
{
    StopRunnerAtEnd stop{runner, jobs};
    Connect();
    ASSERT_TRUE(stepped.Wait());
    try {
        TRunnerPause hold(runner);
        EXPECT_TRUE(runner.IsSuspended());
        released = true;
        // Stack unwinding runs the hold's destructor, which has to release the hold and resume the
        // runner just as a normal scope exit does.
        throw std::runtime_error("dialog failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runner.PauseHolds(), 0);
    EXPECT_TRUE(steppedAfterRelease.Wait());
}

TEST_F(RunnerPauseTest, ReleasedWhileOfflineTheRunnerStaysSuspended)
{
    StopRunnerAtEnd stop{runner, jobs};
    {
        // Without Connect the runner never left its starting suspension; releasing drops the count
        // to 0 but cannot resume, because resuming needs a connected link.
        TRunnerPause hold(runner);
    }
    EXPECT_EQ(runner.PauseHolds(), 0);
    EXPECT_TRUE(runner.IsSuspended());
}

// Every way the worker used to be woken, tried while a window holds the link.
struct WakeCase {
    const char* name;
    // Applied while a hold is taken; without a hold, each case would let the worker step again.
    std::function<void(TPelkThread& runner, TestJob& standing)> wake;
};

// Lets gtest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const WakeCase& wake, std::ostream* out)
{
    *out << wake.name;
}

class RunnerHoldWakeTest : public RunnerPauseTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(RunnerHoldWakeTest, NothingResumesTheWorkerWhileAHoldIsTaken)
{
    StopRunnerAtEnd stop{runner, jobs};
    // The fixture's standing job is the first handle it holds; it is cast back so a case can
    // switch it inactive and active again.
    auto& standing = static_cast<TestJob&>(*jobs.front());
    Connect();
    ASSERT_TRUE(stepped.Wait());
    {
        TRunnerPause hold(runner);
        GetParam().wake(runner, standing);
        EXPECT_TRUE(runner.IsSuspended()) << GetParam().name;
        released = true;
    }
    EXPECT_TRUE(steppedAfterRelease.Wait()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Wakes, RunnerHoldWakeTest,
    ::testing::Values(WakeCase{"a connect", [](TPelkThread& runner, TestJob&) { runner.ResumeIfConnected(); }},
                      WakeCase{"a job made active",
                               [](TPelkThread&, TestJob& standing) {
                                   standing.SetActive(false);
                                   standing.SetActive(true);
                               }},
                      WakeCase{"a standing job made",
                               [](TPelkThread& runner, TestJob&) {
                                   runner.Make<TestJob>(50, [](TestJob& job) { job.NothingToDo(); });
                               }}),
    [](const ::testing::TestParamInfo<WakeCase>& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so spaces become
        // underscores.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(RunnerPauseTest, ACommandIsRefusedWhileHeldAndRunsOnceReleased)
{
    StopRunnerAtEnd stop{runner, jobs};
    std::vector<std::pair<int, QString>> panels;
    runner.SetStatusText([&](int panel, const QString& text) { panels.emplace_back(panel, text); });
    Connect();
    ASSERT_TRUE(stepped.Wait());
    std::atomic<int> steps{0};
    {
        TRunnerPause hold(runner);
        TestJob* command = NewCommand([&](TestJob&) { ++steps; });
        command->Name = "Scan Units";
        // A command run while a hold is taken is refused without a step, and the refusal goes to
        // status panel 0 under the command's name.
        EXPECT_FALSE(Run(command));
        EXPECT_EQ(steps.load(), 0);
        EXPECT_TRUE(runner.IsSuspended());
        ASSERT_FALSE(panels.empty());
        EXPECT_EQ(panels.front(), std::make_pair(0, QString("Scan Units: Not run: another window is using the link")));
        // The same refusal check is open to other callers by name and stays true for as long as
        // any hold exists.
        EXPECT_TRUE(runner.RefuseWhileHeld("Download Log"));
    }
    EXPECT_FALSE(runner.RefuseWhileHeld("Download Log"));
    // After the release the connected runner was resumed, so a command now runs and steps once.
    EXPECT_TRUE(Run(NewCommand([&](TestJob&) { ++steps; })));
    EXPECT_EQ(steps.load(), 1);
}
