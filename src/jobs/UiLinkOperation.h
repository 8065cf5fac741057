#pragma once
// One link operation that a window runs itself on the UI thread (a read or
// write of the memory viewer). Its waits run the event loop, so a command
// may come while it is under way; it holds the runner for its whole length
// (its own TRunnerPause, whatever its window does meanwhile) and marks the
// link busy, so that such a command (disconnect, exit) breaks it off at its
// next request (the link's RequestBreak) and does its own work only once it
// has unwound (TPelkThread::AfterUiLinkOperations). UI thread only.
#include "jobs/RunnerPause.h"

namespace Quorvel1 {

class TPelkThread;

class TUiLinkOperation {
public:
    explicit TUiLinkOperation(TPelkThread& runner);
    ~TUiLinkOperation();
    TUiLinkOperation(const TUiLinkOperation&) = delete;
    TUiLinkOperation& operator=(const TUiLinkOperation&) = delete;

private:
    TPelkThread& runner_;
    TRunnerPause hold_;
};

} // namespace Quorvel1
