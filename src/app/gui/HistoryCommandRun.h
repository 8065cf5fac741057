#pragma once
// The history commands (app/HistoryCommands.h) as the program runs them,
// with no window; the report's drawing runs on the "offscreen" platform when
// no display is set.
#include <QString>
#include <QStringList>

namespace Quorvel1 {

// `arguments` are those after the program's name, "history" first. Returns
// the exit status.
int RunHistoryCommandLine(int& argc, char** argv, const QStringList& arguments, const QString& programName);

} // namespace Quorvel1
