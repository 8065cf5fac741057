/*
 * Checks, stores and loads the publishing options under one settings section, and reads a password
 * from the first line of a file. Each option has its own setting with its default, and Read and
 * Write copy all of them between the store and TPublishOptions.
 */
#include "publish/PublishSettings.h"

#include "publish/BrokerUrl.h"

#include <QFile>

namespace Quorvel1 {

QString TPublishOptions::Problem() const
{
    // Options that are not enabled are never checked, so they are never a problem.
    if (!Enabled())
        return QString();
    QString error;
    const auto url = ParseBrokerUrl(Broker, &error);
    if (!url)
        return error;
    // Only the trimmed base is checked; the stored text is not changed here.
    const QString base = BaseTopic.trimmed();
    if (base.isEmpty())
        return QStringLiteral("The base topic may not be empty.");
    // The checks run in order and the first that fails gives the message.
    if (base.contains(QLatin1Char('#')) || base.contains(QLatin1Char('+')))
        return QStringLiteral("The base topic may not hold the wildcards + or #.");
    if (base.startsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('/')))
        return QStringLiteral("The base topic may not begin or end with /.");
    // Turning off the host name check is allowed only with TLS and a CA file that is not blank.
    if (!CheckHostName && (!url->Tls || CAFile.trimmed().isEmpty()))
        return QStringLiteral("The host name check may be turned off only for mqtts:// with a named CA file.");
    // A user without a password file is refused; a password file without a user is allowed.
    if (!User.isEmpty() && PasswordFile.trimmed().isEmpty())
        return QStringLiteral("A user needs a password file.");
    return QString();
}

TPublishSettings::TPublishSettings(TIniExt& store)
    : section_(QString::fromLatin1(Section), store),
      broker_(section_, QStringLiteral("Broker"), QString()),
      user_(section_, QStringLiteral("User"), QString()),
      passwordFile_(section_, QStringLiteral("PasswordFile"), QString()),
      caFile_(section_, QStringLiteral("CAFile"), QString()),
      clientId_(section_, QStringLiteral("ClientId"), QString()),
      baseTopic_(section_, QStringLiteral("BaseTopic"), QStringLiteral("quorvel")),
      discovery_(section_, QStringLiteral("Discovery"), true),
      acceptCommands_(section_, QStringLiteral("AcceptCommands"), false),
      checkHostName_(section_, QStringLiteral("CheckHostName"), true)
{
}

TPublishOptions TPublishSettings::Read() const
{
    TPublishOptions options;
    options.Broker = broker_.Read();
    options.User = user_.Read();
    options.PasswordFile = passwordFile_.Read();
    options.CAFile = caFile_.Read();
    options.ClientId = clientId_.Read();
    options.BaseTopic = baseTopic_.Read();
    options.Discovery = discovery_.Read();
    options.AcceptCommands = acceptCommands_.Read();
    options.CheckHostName = checkHostName_.Read();
    return options;
}

void TPublishSettings::Write(const TPublishOptions& options) const
{
    broker_.Write(options.Broker);
    user_.Write(options.User);
    passwordFile_.Write(options.PasswordFile);
    caFile_.Write(options.CAFile);
    clientId_.Write(options.ClientId);
    baseTopic_.Write(options.BaseTopic);
    discovery_.Write(options.Discovery);
    acceptCommands_.Write(options.AcceptCommands);
    checkHostName_.Write(options.CheckHostName);
}

bool ReadPasswordFile(const QString& path, QString& password, QString& error)
{
    QFile file(path);
    // An empty path gets the same message as a file that will not open.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Couldn't read the password file %1").arg(path);
        return false;
    }
    // Only the first line is read: "secret\r\n" becomes "secret", and an empty file gives an empty
    // password and still returns true.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    password = QString::fromUtf8(line);
    return true;
}

} // namespace Quorvel1
