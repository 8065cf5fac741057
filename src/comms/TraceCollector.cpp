/*
 * Sits between the link thread and the window as a bounded queue. TraceEvent appends and evicts
 * the oldest events past limit_, counting them; Take empties everything.
 */
#include "comms/TraceCollector.h"

#include <iterator>

namespace Pelk {

void TTraceCollector::TraceEvent(TTraceEvent event)
{
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(event));
    while (queue_.size() > limit_) {
        queue_.pop_front();
        ++dropped_;
    }
}

std::vector<TTraceEvent> TTraceCollector::Take()
{
    std::deque<TTraceEvent> taken;
    {
        std::lock_guard lock(mutex_);
        // Swapping keeps the lock short, and the events are moved into the vector only after the
        // lock is released.
        taken.swap(queue_);
        dropped_ = 0;
    }
    return {std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end())};
}

std::size_t TTraceCollector::Dropped() const
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

} // namespace Pelk
