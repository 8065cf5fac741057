#pragma once
// The history commands of the command line, with no window and no display:
//
//   quorvel history import SITE.ste [LOGFILE...]
//   quorvel history export SITE.ste --from DATE --to DATE [--devices NAME,...]
//                                   [--output FILE|-] [--semicolon]
//   quorvel history report SITE.ste --from DATE --to DATE --output FILE.pdf
//   quorvel history prune --before DATE [--yes]
//
// and on each --history URL for the store. DATE is YYYY-MM-DD (the site's
// local day from midnight) or an ISO 8601 date-time; with a zone (Z or
// +01:00) the period is taken on the PC's UTC clock. --from is inclusive,
// --to exclusive. Exit status 0, 1 with one line on stderr, 2 for a mistake
// on the command line.
#include "history/HistoryAddress.h"
#include "history/HistoryReader.h"
#include "logger/LogPointReducer.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace Quorvel1 {

inline const QString HistoryCommandWord = QStringLiteral("history");

namespace HistoryOption {
inline const QString Store = QStringLiteral("--history");
inline const QString From = QStringLiteral("--from");
inline const QString To = QStringLiteral("--to");
inline const QString Before = QStringLiteral("--before");
inline const QString Devices = QStringLiteral("--devices");
inline const QString Output = QStringLiteral("--output");
inline const QString Semicolon = QStringLiteral("--semicolon");
inline const QString Yes = QStringLiteral("--yes");
} // namespace HistoryOption

constexpr int HistoryDone = 0;
constexpr int HistoryFailed = 1;
constexpr int HistoryBadArguments = 2;

struct THistoryTime {
    std::int64_t Seconds = 0; // logger time, or UTC when Utc
    bool Utc = false;
};

struct THistoryCommandLine {
    QString Command; // import, export, report, prune
    QString Site;
    QStringList LogFiles;
    QString Store;   // --history; empty: the setting
    std::optional<THistoryTime> From, To, Before;
    QStringList Devices;
    QString Output;
    bool Semicolon = false;
    bool Yes = false;
    QString Error;

    THistoryPeriod Period() const { return {From->Seconds, To->Seconds, From->Utc}; }
};

// True when the arguments (those after the program's name) begin with the
// word "history".
bool IsHistoryCommand(const QStringList& arguments);
THistoryCommandLine ParseHistoryCommand(const QStringList& arguments);
// A DATE of the commands; nothing when it is none.
std::optional<THistoryTime> ParseHistoryTime(const QString& text);

QString HistoryCommandUsage(const QString& programName);

// The store's address: --history, else the "History" setting.
THistoryAddress HistoryCommandAddress(const THistoryCommandLine& line);

// The commands that need no drawing. Messages go to `errors`, results and
// the progress line to `out`.
int RunHistoryImport(const THistoryCommandLine& line, std::FILE* out = stdout, std::FILE* errors = stderr);
int RunHistoryExport(const THistoryCommandLine& line, std::FILE* errors = stderr);
int RunHistoryPrune(const THistoryCommandLine& line, std::FILE* out = stdout, std::FILE* errors = stderr);

// The site's entries of the line's period, with its devices' limits, for the
// export and the report. Raises Exception with the message for stderr.
struct THistorySiteTable {
    TLogTable Table;
    std::vector<TLogLimits> Limits; // per column
};
THistorySiteTable ReadHistorySiteTable(const THistoryCommandLine& line);

} // namespace Quorvel1
