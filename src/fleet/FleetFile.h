#pragma once
// The fleet file: which sites are collected together, what is done at each
// and where the news goes. An ini file:
//
//   [Fleet]            Jobs, Options, History, StaleHours, PeriodHours, SiteLimitS
//   [Notify]           Mail, From, Smtp, SmtpPasswordFile, Webhook
//   [Site NAME]        File, Options (one section per site)
//
// Parsing is pure: the text in, the fleet or the first mistake (its line and
// what is wrong) out. Relative file names are taken from the fleet file's
// folder.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace Quorvel1 {

struct TFleetSite {
    QString Name;    // the section's NAME
    QString File;    // the site file, absolute
    QString Options; // launch letters, without 'A' and the line's letter
    int Line = 0;    // where the section starts
};

struct TFleetNotify {
    QStringList Mail;         // recipients; none: no mail
    QString From;             // the sender; empty: "quorvel@" and the host name
    QString Smtp;             // smtp://[user@]host[:port] or smtps://...
    QString SmtpPasswordFile; // the password's file, absolute; empty: none
    QString Webhook;          // http:// or https:// URL; empty: none
};

struct TFleetFile {
    static constexpr int DefaultJobs = 4;
    static constexpr int MaxJobs = 256;
    static inline const QString DefaultOptions = QStringLiteral("GFPT");
    static constexpr int DefaultStaleHours = 26;
    // The time from one scheduled round to the next, for the loggers that
    // would overwrite what is not downloaded before then.
    static constexpr int DefaultPeriodHours = 24;
    // The bound of one site's run: a connect, the largest download at a slow
    // line and the units' alarms fit well inside it.
    static constexpr int DefaultSiteLimitS = 3600;

    QString Path; // the fleet file, absolute
    int Jobs = DefaultJobs;
    QString Options = DefaultOptions;
    QString History; // as the history setting; empty: the program's default
    int StaleHours = DefaultStaleHours;
    int PeriodHours = DefaultPeriodHours;
    int SiteLimitS = DefaultSiteLimitS;
    TFleetNotify Notify;
    std::vector<TFleetSite> Sites;

    const TFleetSite* FindSite(const QString& name) const;
};

struct TFleetFileError {
    int Line = 0; // 0: the file as a whole
    QString Text;
    // "FILE:LINE: text", or "FILE: text" for the file as a whole.
    QString Message(const QString& path) const;
};

struct TFleetFileResult {
    std::optional<TFleetFile> Fleet;
    TFleetFileError Error; // when Fleet is empty
};

// `path` is the fleet file's absolute path (for relative names and the
// result's Path); `text` its bytes (UTF-8).
TFleetFileResult ParseFleetFile(const QString& path, const QByteArray& text);
// Reads and parses the file; a file that cannot be read is an error of line 0.
TFleetFileResult ReadFleetFile(const QString& path);

// The letters a fleet may ask for at a site: the launch letters that are
// steps of a run. 'A' and the line's letter are the fleet's to add; 'O'
// would never end.
inline const QString FleetOptionLetters = QStringLiteral("GFPCT");

} // namespace Quorvel1
