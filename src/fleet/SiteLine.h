#pragma once
// Which line a fleet site is collected on, and so which sites take turns:
// the site's own "Address" (section "Site" of the site's ini file: a device
// path, COMn, tcp:// or rfc2217://) when it has one, else the local port of
// the program's settings, else the modem.
#include <QString>

namespace Quorvel1 {

struct TSiteLine {
    QString Name;     // the line's name; sites with the same name take turns
    char Letter = 0;  // the launch letter that connects on it
};

// `address` is the site's "Address" (empty when none), `localPort` the
// program's "LocalPort" setting.
TSiteLine ChooseSiteLine(const QString& address, const QString& localPort);

} // namespace Quorvel1
