#pragma once
// The order of a fleet's round: sites on different lines run side by side,
// at most Jobs at once; sites on one line take turns, in the fleet file's
// order. Pure bookkeeping, so the rule is tested without processes.
#include <QString>

#include <cstddef>
#include <optional>
#include <set>
#include <vector>

namespace Quorvel1 {

class TFleetQueue {
public:
    // `lines[i]` is site i's line name.
    TFleetQueue(std::vector<QString> lines, int jobs);

    // The next site that may start now (marked running), or nothing while
    // every waiting site's line is busy or Jobs sites run.
    std::optional<std::size_t> Next();
    // Site `index` has ended; its line is free.
    void Done(std::size_t index);

    bool AllDone() const { return done_ == lines_.size(); }
    int Running() const { return running_; }

private:
    enum class State { Waiting, Running, Done };
    std::vector<QString> lines_;
    std::vector<State> states_;
    std::set<QString> busy_;
    int jobs_;
    int running_ = 0;
    std::size_t done_ = 0;
};

} // namespace Quorvel1
