#pragma once
// "quorvel settings report ..." as the program runs it: no window; the PDF's
// drawing needs the toolkit's GUI part, which runs on the "offscreen"
// platform when no display is set.
#include <QString>
#include <QStringList>

namespace Quorvel1 {

// `arguments` are those after the program's name. Returns the exit status.
int RunSettingsCommandLine(int& argc, char** argv, const QStringList& arguments, const QString& programName);

} // namespace Quorvel1
