#pragma once
// The live trace's sink: queues the link's trace events for the window,
// which takes them in batches on its own thread. The queue is bounded: when
// the window falls behind (paused, or busy), the oldest events go first.
#include "comms/TraceSink.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace Pelk {

class TTraceCollector : public TTraceSink {
public:
    explicit TTraceCollector(std::size_t limit) : limit_(limit) {}

    // The link's thread: queues and returns.
    void TraceEvent(TTraceEvent event) override;
    // Everything queued since the last call, oldest first.
    std::vector<TTraceEvent> Take();
    // Events lost to the bound since the last Take.
    std::size_t Dropped() const;

private:
    const std::size_t limit_;
    mutable std::mutex mutex_;
    std::deque<TTraceEvent> queue_;
    std::size_t dropped_ = 0;
};

} // namespace Pelk
