/*
 * Constructing a link exception also writes its message to the process trace as an error.
 */
#include "comms/PelkExceptions.h"

#include "comms/PelkTrace.h"

namespace Pelk {

EPelkException::EPelkException(const QString& message) : Quorvel1::Exception(message)
{
    TraceError(message);
}

} // namespace Pelk
