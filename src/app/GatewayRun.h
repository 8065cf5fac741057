#pragma once
// The gateway: a launch run with 'A' and 'O' and no window, which connects
// to the site, publishes it to the MQTT broker and stays online until it is
// told to stop (SIGTERM or SIGINT), then ends as the window would
// (offline published, settings written, site saved, disconnected).
#include <QStringList>

namespace Quorvel1 {

// `arguments` are those after the program's name. Returns the exit status:
// 0 after a stop, 1 when the site could not be reached at the start or its
// line was lost later (the gateway then ends at once).
int RunGateway(const QStringList& arguments);

} // namespace Quorvel1
