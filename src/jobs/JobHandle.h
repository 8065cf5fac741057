#pragma once
// What the code that made a job holds of it. The runner's queue keeps the
// job's memory; the handle decides how long the job is wanted. While the
// handle lives the job runs and shows itself through Update; when it goes
// (or is handed to RunJob, which lets it go at the end) the job is released:
// it is never shown again, its step under way ends, and the queue frees it
// at its next pass. So a job whose Update reaches a window can be owned by
// that window, and is cut off from it by the window's own destruction.
//
// Handles come only from TPelkThread::Make, which builds the job whole
// before it publishes it. Move-only; UI thread.
#include "jobs/PelkJob.h"

#include <type_traits>
#include <utility>

namespace Quorvel1 {

template <typename TJob>
class TJobHandle {
public:
    TJobHandle() = default;
    ~TJobHandle() { Reset(); }
    TJobHandle(const TJobHandle&) = delete;
    TJobHandle& operator=(const TJobHandle&) = delete;
    TJobHandle(TJobHandle&& other) noexcept : job_(std::exchange(other.job_, nullptr)) {}
    // A handle of a derived job becomes a handle of its base.
    template <typename TDerived>
        requires std::is_base_of_v<TJob, TDerived>
    TJobHandle(TJobHandle<TDerived>&& other) noexcept : job_(other.Detach())
    {
    }
    TJobHandle& operator=(TJobHandle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            job_ = std::exchange(other.job_, nullptr);
        }
        return *this;
    }

    TJob* get() const { return job_; }
    TJob& operator*() const { return *job_; }
    TJob* operator->() const { return job_; }
    explicit operator bool() const { return job_ != nullptr; }

    // Releases the job now; the handle is empty afterwards.
    void Reset()
    {
        if (job_)
            std::exchange(job_, nullptr)->Release();
    }

private:
    friend class TPelkThread;
    template <typename>
    friend class TJobHandle;

    explicit TJobHandle(TJob* job) : job_(job) {}
    TJob* Detach() { return std::exchange(job_, nullptr); }

    TJob* job_ = nullptr;
};

} // namespace Quorvel1
