#include "fleet/SiteLine.h"

#include "app/CommandLine.h"
#include "app/UnattendedRun.h"
#include "settings/IniText.h"

#include <QFile>
#include <QFileInfo>

namespace Quorvel1 {

TSiteLine ChooseSiteLine(const QString& address, const QString& localPort)
{
    if (!address.trimmed().isEmpty())
        return {address.trimmed(), OptionLetter::Local, address.trimmed()};
    if (!localPort.isEmpty())
        return {localPort, OptionLetter::Local, QString()};
    return {ModemLineName, OptionLetter::Remote, QString()};
}

QString ReadSiteAddress(const QString& sitePath)
{
    const QFileInfo info(sitePath);
    QFile file(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ini"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return IniText::Parse(file.readAll()).Value(QStringLiteral("Site"), QStringLiteral("Address")).value_or(QString());
}

} // namespace Quorvel1
