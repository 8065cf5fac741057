#include "publish/BrokerUrl.h"

namespace Quorvel1 {

namespace {

const QString PlainScheme = QStringLiteral("mqtt://");
const QString TlsScheme = QStringLiteral("mqtts://");

std::optional<TBrokerUrl> Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

QString TBrokerUrl::Text() const
{
    const QString host = Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']') : Host;
    return (Tls ? TlsScheme : PlainScheme) + host + QLatin1Char(':') + QString::number(Port);
}

std::optional<TBrokerUrl> ParseBrokerUrl(const QString& text, QString* error)
{
    const QString trimmed = text.trimmed();
    TBrokerUrl url;
    QString rest;
    // The scheme is matched without regard to case; mqtt keeps TBrokerUrl's default port, while
    // mqtts switches to TlsPort, and either can be overridden by an explicit port.
    if (trimmed.startsWith(PlainScheme, Qt::CaseInsensitive)) {
        rest = trimmed.mid(PlainScheme.size());
    } else if (trimmed.startsWith(TlsScheme, Qt::CaseInsensitive)) {
        url.Tls = true;
        url.Port = TBrokerUrl::TlsPort;
        rest = trimmed.mid(TlsScheme.size());
    } else {
        return Fail(error, QStringLiteral("'%1' is no broker: write mqtt://HOST:PORT or mqtts://HOST:PORT").arg(text));
    }
    // Only one trailing slash is dropped.
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    QString portText;
    // In bracketed form the host is the text inside the brackets: "[fe80::1]:8883" gives host
    // fe80::1 and port 8883, and "[::1]" alone keeps the default port.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return Fail(error, QStringLiteral("'%1': the IPv6 address has no closing ]").arg(text));
        url.Host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(QLatin1Char(':')))
                return Fail(error, QStringLiteral("'%1': expected :PORT after the address").arg(text));
            portText = after.mid(1);
            if (portText.isEmpty())
                return Fail(error, QStringLiteral("'%1': the port is missing after ':'").arg(text));
        }
    } else {
        // The last colon splits host from port, so the unbracketed "a:b:1883" gives host "a:b" and
        // port 1883.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        url.Host = colon < 0 ? rest : rest.left(colon);
        if (colon >= 0) {
            portText = rest.mid(colon + 1);
            if (portText.isEmpty())
                return Fail(error, QStringLiteral("'%1': the port is missing after ':'").arg(text));
        }
    }
    if (url.Host.isEmpty())
        return Fail(error, QStringLiteral("'%1': the host is missing").arg(text));
    // Whitespace, '/', '@' and '?' are refused in the host, so "user@host" or a host followed by a
    // path fails.
    for (const QChar c : url.Host) {
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@') || c == QLatin1Char('?'))
            return Fail(error, QStringLiteral("'%1': '%2' has no place in a host name").arg(text, QString(c)));
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        // Non-digit text fails toInt, and 0 or 70000 falls outside 1 to 65535.
        const int port = portText.toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return Fail(error, QStringLiteral("'%1': the port must be 1 to 65535").arg(text));
        url.Port = port;
    }
    return url;
}

} // namespace Quorvel1
