#pragma once
// One fleet site's run, in a process of its own (the fleet starts one per
// site): the launch run of the site on its line, with its own launch file
// and error log, and a report of what it found for the fleet. A crash or a
// hang here is this site's alone.
#include <QString>
#include <QStringList>

#include <chrono>

namespace Quorvel1 {

struct TSiteRunArguments {
    QString Site;       // the site file
    QString Options;    // launch letters without 'A' and the line's letter
    char LineLetter = 0; // 'L', 'N' or 'R'
    QString LaunchFile;
    QString ErrorLog;
    QString Report;

    // As the fleet passes them: "--site S --options GF --line L ..."
    QStringList ToArguments() const;
    // Empty Error when the arguments are whole.
    static TSiteRunArguments FromArguments(const QStringList& arguments, QString& error);
};

// Runs the launch run of the site and writes its report. The same locks as
// an unattended run's (the site's and the line's) are taken first, with the
// same wait. Returns 0 when the run succeeded, else 1.
int RunFleetSite(const TSiteRunArguments& arguments, std::chrono::milliseconds lockWait);

} // namespace Quorvel1
