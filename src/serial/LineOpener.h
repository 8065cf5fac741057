#pragma once
// The one place where a port name becomes a line: "tcp://HOST:PORT" a raw
// socket line, "rfc2217://HOST:PORT" the socket line with RFC 2217 on top,
// anything else (a device path, "COMn") the termios port. The link asks for
// a line by name and never learns which kind it got.
#include "serial/NetLineOptions.h"
#include "serial/SerialLine.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace Pelk {

// A network line comes back unconnected (its Establish connects); a port is
// open. A bad network address raises Quorvel1::Exception with the address
// parse's message; a port that cannot be opened raises as TSerialPort::Open.
std::unique_ptr<TSerialLine> OpenNamedLine(const QString& name, uint32_t baudRate, const TNetLineOptions& net);

} // namespace Pelk
