#pragma once
// The settings report from the command line, with no window and no line:
//
//   quorvel settings report SITE.ste [--unit N] --output FILE.pdf
//
// from the units' images saved beside the site.
#include <QString>
#include <QStringList>

namespace Quorvel1 {

struct TSettingsCommandLine {
    QString SitePath;
    QString Output;
    int Unit = -1; // every unit
    QString Error; // a mistake on the command line; empty when none
};

constexpr int SettingsCommandDone = 0;
constexpr int SettingsCommandFailed = 1;
constexpr int SettingsCommandBadArguments = 2;

// The program was started as "quorvel settings ...".
bool IsSettingsCommand(const QStringList& arguments);
TSettingsCommandLine ParseSettingsCommand(const QStringList& arguments);
QString SettingsCommandUsage(const QString& programName);

} // namespace Quorvel1
