#pragma once
// One round of a fleet: every site's run in a child process of its own,
// sites on different lines side by side (at most Jobs at once), sites on
// one line in turn, each run bounded in time. What a run reports (or why it
// reported nothing) is the site's outcome, handed on as each run ends.
#include "fleet/FleetFile.h"
#include "fleet/SiteLine.h"
#include "fleet/SiteReport.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

namespace Quorvel1 {

struct TSiteOutcome {
    QString Site; // the section's NAME
    QString File;
    QDateTime Started; // UTC
    QDateTime Ended;
    TSiteReport Report; // Succeeded false, with the reason, when the run reported nothing
    QString Error;      // the reason of a failure in one line; empty after a success
    QString ErrorLog;   // the run's own error log
    // Not run here: another collector holds the site or has collected it
    // in this round (Error says which).
    bool Skipped = false;
};

struct TFleetRoundSetup {
    QString Program;   // the program to start for each site (this one)
    QString RunFolder; // where each run's launch file, error log and report go
    std::vector<TSiteLine> Lines; // one per site of the fleet, in order
    // Only these sites (by index); empty: all.
    std::vector<std::size_t> Only;
    // Asked before each site's run: an empty answer runs it, any other
    // text skips it for that reason. None: every site runs.
    std::function<QString(std::size_t index)> Claim;
};

// The folder of a fleet's run files: beside the fleet file, its name with
// ".runs" ("north.ini" -> "north.runs/").
QString FleetRunFolder(const QString& fleetPath);
// A site name made safe as a file name.
QString SiteFileStem(const QString& siteName);

// Runs the round; `ended` is called in this thread as each site's run ends.
// Returns when every run has ended.
void RunFleetRound(const TFleetFile& fleet, const TFleetRoundSetup& setup,
                   const std::function<void(std::size_t index, const TSiteOutcome&)>& ended);

} // namespace Quorvel1
