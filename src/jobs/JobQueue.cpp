/*
 * Keeps the runner's jobs under one mutex and picks the next one to step. Each pass frees the jobs
 * whose handles let them go, takes the first active one-shot job at once, or else the active
 * standing job with the highest urgency. It records the choice as current, and a pass that walked
 * the whole list records how many standing jobs were active.
 */
#include "jobs/JobQueue.h"

#include "jobs/PelkJob.h"

#include <cstdint>

namespace Quorvel1 {

namespace {

// 64-bit product: a job with a long period may wait many passes.
int64_t Urgency(const TPelkJob& job)
{
    // Integer division: waiting 3 passes at period 2 gives 150 and beats 1 pass at period 1 (100).
    // One-shot jobs end the pass before reaching here, so Period is never 0.
    return int64_t(job.WaitCount) * 100 / job.Period;
}

} // namespace

TJobQueue::~TJobQueue()
{
    Clear();
}

void TJobQueue::Add(std::unique_ptr<TPelkJob> job)
{
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
}

TPelkJob* TJobQueue::NextJob()
{
    // Freed outside the lock: a job's destructor is not ours to run under it.
    std::vector<std::unique_ptr<TPelkJob>> released;
    // Declared after `released`, so the lock is dropped before the released jobs are destroyed.
    std::lock_guard lock(mutex_);
    current_ = nullptr;
    TPelkJob* best = nullptr;
    int standing = 0;
    bool walkedAll = true;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        TPelkJob& job = **it;
        if (job.HasFlag(jfDelete)) {
            released.push_back(std::move(*it));
            it = jobs_.erase(it);
            continue;
        }
        ++it;
        if (!job.IsActive())
            continue;
        if (job.Period == 0) {
            best = &job;
            // The walk stops early, so its count is partial and the last full count is kept.
            walkedAll = false;
            break;
        }
        ++standing;
        ++job.WaitCount;
        if (!best || Urgency(job) > Urgency(*best))
            best = &job;
    }
    if (walkedAll)
        activeStanding_ = standing;
    if (best) {
        // The chosen job starts waiting from zero again.
        best->WaitCount = 0;
        current_ = best;
    }
    return best;
}

TPelkJob* TJobQueue::Current() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

int TJobQueue::ActiveStanding() const
{
    std::lock_guard lock(mutex_);
    return activeStanding_;
}

void TJobQueue::Clear()
{
    // The jobs are destroyed when `all` goes out of scope, after the lock is released.
    std::vector<std::unique_ptr<TPelkJob>> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(jobs_);
        current_ = nullptr;
        activeStanding_ = 0;
    }
}

std::size_t TJobQueue::Count() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

} // namespace Quorvel1
