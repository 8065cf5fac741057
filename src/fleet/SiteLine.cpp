#include "fleet/SiteLine.h"

#include "app/CommandLine.h"
#include "app/UnattendedRun.h"

namespace Quorvel1 {

TSiteLine ChooseSiteLine(const QString& address, const QString& localPort)
{
    if (!address.trimmed().isEmpty())
        return {address.trimmed(), OptionLetter::Network};
    if (!localPort.isEmpty())
        return {localPort, OptionLetter::Local};
    return {ModemLineName, OptionLetter::Remote};
}

} // namespace Quorvel1
