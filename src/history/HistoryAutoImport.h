#pragma once
// The import after every download: the site's log files that the store does
// not hold whole yet (the one just saved, and any that an earlier failure
// left out) go in, after the download has saved its file. A store that fails
// (locked, full, corrupt, unreachable) never fails the download: the failure
// is reported once, later failures of the same kind stay quiet, and the next
// import that works catches up.
#include "history/HistoryAddress.h"
#include "history/HistoryImport.h"

#include <QString>

namespace Quorvel1 {

class THistoryAutoImport {
public:
    // Imports the site's files into the store at `address`. Returns the
    // message to report: empty when the import worked or its failure was
    // reported before.
    QString ImportSite(const THistoryAddress& address, const THistorySite& site, const QString& sitePath);

    bool Failing() const { return failing_; }
    // What the last call did, for the status bar.
    const QString& LastOutcome() const { return outcome_; }

private:
    bool failing_ = false;
    QString outcome_;
};

} // namespace Quorvel1
