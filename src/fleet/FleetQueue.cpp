/*
 * Hands out site indices under two limits (at most jobs_ running, and one running site per line)
 * and takes them back in Done; busy_ holds the line of each running site.
 */
#include "fleet/FleetQueue.h"

#include <algorithm>

namespace Quorvel1 {

TFleetQueue::TFleetQueue(std::vector<QString> lines, int jobs)
    : lines_(std::move(lines)), states_(lines_.size(), State::Waiting), jobs_(std::max(jobs, 1))
{
}

std::optional<std::size_t> TFleetQueue::Next()
{
    if (running_ >= jobs_)
        return std::nullopt;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The first waiting site in file order whose line is free wins, so the sites of one line
        // start in their order.
        if (states_[i] == State::Waiting && !busy_.contains(lines_[i])) {
            states_[i] = State::Running;
            busy_.insert(lines_[i]);
            ++running_;
            return i;
        }
    }
    return std::nullopt;
}

void TFleetQueue::Done(std::size_t index)
{
    if (index >= states_.size() || states_[index] != State::Running)
        return;
    states_[index] = State::Done;
    busy_.erase(lines_[index]);
    --running_;
    ++done_;
}

} // namespace Quorvel1
