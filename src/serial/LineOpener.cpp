/*
 * Turns a port name into a line: a name without a network scheme opens the termios port, and a
 * network name is parsed, a bad one raising its parse message.
 */
#include "serial/LineOpener.h"

#include "base/Exception.h"
#include "serial/NetAddress.h"
#include "serial/SerialPort.h"
#include "serial/SocketLine.h"

namespace Pelk {

std::unique_ptr<TSerialLine> OpenNamedLine(const QString& name, uint32_t baudRate, const TNetLineOptions& net)
{
    if (!IsNetAddress(name))
        return TSerialPort::Open(name, baudRate);
    const TNetAddressParse parsed = ParseNetAddress(name);
    if (!parsed.Address)
        throw Quorvel1::Exception(parsed.Error);
    return std::make_unique<TSocketLine>(*parsed.Address, baudRate, net);
}

} // namespace Pelk
