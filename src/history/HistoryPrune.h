#pragma once
// The only deletion of the history store: every site's entries and readings
// of logger times before a day. A day that holds readings on both sides of
// the time keeps those from it on. Sites, devices and download records stay.
#include "history/HistoryConnection.h"

#include <cstdint>

namespace Quorvel1 {

struct THistoryPruneCount {
    std::int64_t Readings = 0;
    std::int64_t Entries = 0;
};

class THistoryPrune {
public:
    explicit THistoryPrune(THistoryConnection& connection) : connection_(connection) {}

    // What Delete would remove, removing nothing.
    THistoryPruneCount Count(std::int64_t before);
    // Removes it, in one transaction; returns what was removed.
    THistoryPruneCount Delete(std::int64_t before);

private:
    THistoryPruneCount Run(std::int64_t before, bool remove);

    THistoryConnection& connection_;
};

} // namespace Quorvel1
