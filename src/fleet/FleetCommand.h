#pragma once
// The fleet commands, without a display:
//   quorvel fleet run FLEET.ini
//   quorvel fleet status FLEET.ini [--json|--csv]
// and the run of one site that `fleet run` starts for each site
// (quorvel fleet site ...).
#include <QString>
#include <QStringList>

namespace Quorvel1 {

namespace FleetExit {
constexpr int Ok = 0;
constexpr int Failed = 1;  // a site failed, or the store cannot be used
constexpr int Mistake = 2; // in the command or the fleet file
} // namespace FleetExit

// True when the command line is a fleet command ("fleet" first).
bool IsFleetCommand(const QStringList& arguments);

// `arguments` after the program's name, "fleet" first; `program` is this
// program's path, started once per site. Output to stdout, messages to
// stderr; returns the exit status.
int RunFleetCommand(const QStringList& arguments, const QString& program);

} // namespace Quorvel1
