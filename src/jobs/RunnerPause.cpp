#include "jobs/RunnerPause.h"

#include "jobs/PelkThread.h"

namespace Quorvel1 {

// The hold counts before the pause waits, so that nothing resumes the
// worker from the events that wait runs; a pause that fails takes it back
// and leaves nothing to release.
TRunnerPause::TRunnerPause(TPelkThread& runner) : runner_(runner)
{
    int holds = 0;
    {
        std::lock_guard lock(runner_.mutex_);
        holds = ++runner_.pauseHolds_;
    }
    if (holds > 1)
        return;
    try {
        runner_.Pause();
    } catch (...) {
        std::lock_guard lock(runner_.mutex_);
        --runner_.pauseHolds_;
        throw;
    }
}

TRunnerPause::~TRunnerPause()
{
    int holds = 0;
    {
        std::lock_guard lock(runner_.mutex_);
        holds = --runner_.pauseHolds_;
    }
    if (holds == 0)
        runner_.ResumeIfConnected();
}

} // namespace Quorvel1
