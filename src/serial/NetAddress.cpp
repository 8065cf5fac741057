/*
 * Checks a network line's address from its text alone. IsNetAddress looks only at the scheme.
 * ParseNetAddress strips the scheme and then splits off the host and the port. A bracketed host
 * must parse as IPv6; an unbracketed host is checked as a host name, or as IPv4 when it holds only
 * digits and dots. Every failure is one message from failure(), so callers test Address and show
 * Error.
 */
#include "serial/NetAddress.h"

#include <arpa/inet.h>

namespace Pelk {

namespace {

// A DNS name is at most 253 characters and each label at most 63.
constexpr qsizetype MaxHostLength = 253;
constexpr qsizetype MaxLabelLength = 63;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Dots are not accepted here; the caller skips them and checks the labels between them separately.
bool isHostNameChar(QChar c)
{
    return isAsciiDigit(c) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-')
           || c == QLatin1Char('_');
}

// Why `host` is not a host name or an IPv4 address; empty when it is one.
QString hostNameProblem(const QString& host)
{
    if (host.size() > MaxHostLength)
        return QStringLiteral("the host name is too long");
    bool numeric = true;
    for (const QChar c : host) {
        if (c == QLatin1Char('.'))
            continue;
        if (!isHostNameChar(c))
            return QStringLiteral("the host name has a character that is not allowed ('%1')").arg(c);
        numeric = numeric && isAsciiDigit(c);
    }
    // All digits and dots reads as an IPv4 address, and must be one:
    // "127.0.0.300" is a typing error, not a name to look up.
    if (numeric) {
        in_addr address {};
        // Every character has already passed isHostNameChar, so the Latin-1 bytes are the text
        // itself.
        if (::inet_pton(AF_INET, host.toLatin1().constData(), &address) != 1)
            return QStringLiteral("'%1' is not an IPv4 address").arg(host);
        return {};
    }
    // split keeps empty parts, so "a..b", ".a" and "a." each give an empty label and fail.
    for (const QString& label : host.split(QLatin1Char('.'))) {
        if (label.isEmpty())
            return QStringLiteral("the host name has an empty part");
        if (label.size() > MaxLabelLength)
            return QStringLiteral("a part of the host name is too long");
        if (label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return QStringLiteral("a part of the host name starts or ends with '-'");
    }
    return {};
}

TNetAddressParse failure(const QString& name, const QString& why)
{
    return {std::nullopt, QStringLiteral("Invalid network address \"%1\": %2").arg(name, why)};
}

} // namespace

QString TNetAddress::HostPort() const
{
    // Parsing refuses ':' in an unbracketed host, so a colon means IPv6 and the brackets come
    // back: Host "::1" and Port 4001 give "[::1]:4001".
    const QString host = Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']') : Host;
    return host + QLatin1Char(':') + QString::number(Port);
}

bool IsNetAddress(const QString& name)
{
    const QString text = name.trimmed();
    return text.startsWith(QLatin1String(RawScheme), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String(Rfc2217Scheme), Qt::CaseInsensitive);
}

TNetAddressParse ParseNetAddress(const QString& name)
{
    const QString text = name.trimmed();
    TNetAddress address;
    QString rest;
    if (text.startsWith(QLatin1String(RawScheme), Qt::CaseInsensitive)) {
        address.Kind = NetLineKind::Raw;
        rest = text.mid(qsizetype(qstrlen(RawScheme)));
    } else if (text.startsWith(QLatin1String(Rfc2217Scheme), Qt::CaseInsensitive)) {
        address.Kind = NetLineKind::Rfc2217;
        rest = text.mid(qsizetype(qstrlen(Rfc2217Scheme)));
    } else {
        return failure(text, QStringLiteral("it must start with %1 or %2").arg(RawScheme, Rfc2217Scheme));
    }

    QString portText;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0)
            return failure(text, QStringLiteral("the IPv6 address has no closing ']'"));
        // Host is the text between the brackets; "[::1]:4001" gives "::1" and leaves "]:4001" for
        // the port.
        address.Host = rest.mid(1, close - 1);
        in6_addr ip6 {};
        // toLatin1 and toUtf8 agree only on ASCII text, so any other character fails here even if
        // its Latin-1 form would parse.
        if (address.Host.isEmpty() || ::inet_pton(AF_INET6, address.Host.toLatin1().constData(), &ip6) != 1
            || address.Host.toLatin1() != address.Host.toUtf8())
            return failure(text, QStringLiteral("'%1' is not an IPv6 address").arg(address.Host));
        const QString after = rest.mid(close + 1);
        if (!after.startsWith(QLatin1Char(':')))
            return failure(text, QStringLiteral("no port after the host (HOST:PORT)"));
        portText = after.mid(1);
    } else {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return failure(text, QStringLiteral("no port after the host (HOST:PORT)"));
        address.Host = rest.left(colon);
        portText = rest.mid(colon + 1);
        if (address.Host.contains(QLatin1Char(':')))
            return failure(text, QStringLiteral("an IPv6 address must be written in brackets ([::1]:4001)"));
        if (address.Host.isEmpty())
            return failure(text, QStringLiteral("no host before the port"));
        const QString problem = hostNameProblem(address.Host);
        if (!problem.isEmpty())
            return failure(text, problem);
    }

    // Only one to five ASCII digits reach toUInt, so signs and spaces are refused. "0" and "99999"
    // pass this step but fail the range test.
    bool digitsOnly = !portText.isEmpty() && portText.size() <= 5;
    for (const QChar c : portText)
        digitsOnly = digitsOnly && isAsciiDigit(c);
    const uint port = digitsOnly ? portText.toUInt() : 0;
    if (port == 0 || port > 65535)
        return failure(text, QStringLiteral("the port must be a number from 1 to 65535"));
    address.Port = uint16_t(port);
    return {address, QString()};
}

} // namespace Pelk
