#pragma once
// What one site's run tells the fleet: written by the run (a child process)
// as key=value lines beside its launch file, read back by the fleet. Pure:
// text in, text out.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace Quorvel1 {

// The logger's fill state as the run's download found it.
struct TLoggerFill {
    int Entries = 0;     // entries the downloaded log holds
    int LevelPercent = 0; // how much of the ring they fill
    int IntervalS = 0;
};

using TUnitNames = std::map<int, QStringList>; // unit number to its alarm names or trip words

struct TSiteReport {
    bool Succeeded = false;
    QString LogFile;
    int Entries = 0;             // new entries downloaded by this run
    bool AlarmsCollected = false; // Alarms (and, when asked, Trips) are this run's
    TUnitNames Alarms;
    TUnitNames Trips;
    std::optional<TLoggerFill> Logger;
    QStringList Errors; // the run's error messages, in order

    QByteArray Serialise() const;
    // Nothing when the text is not a report (a run that died before writing
    // it leaves none).
    static std::optional<TSiteReport> Parse(const QByteArray& text);
};

// The messages of an error log's text: the lines made of a message and
// ": Quorvel Error".
QStringList ErrorLogMessages(const QString& text);

// Hours until the logger overwrites entries not yet downloaded, counted
// from a download that took them all: the ring's length in time, from how
// much of it the downloaded entries fill. Nothing when it cannot be told
// (no entries, no interval).
std::optional<double> LoggerRingHours(const TLoggerFill& fill);

} // namespace Quorvel1
