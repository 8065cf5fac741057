/*
 * Reads the history setting's text into a backend with its file or URL, or an error message, and
 * opens the matching connection from that result. Parsing never throws. OpenHistoryConnection
 * raises the parsed error instead, so a bad setting fails only when the store is opened.
 */
#include "history/HistoryAddress.h"

#include "history/HistoryError.h"
#include "history/PgConnection.h"
#include "history/SqliteConnection.h"

#include <QDir>

namespace Quorvel1 {

QString THistoryAddress::Shown() const
{
    return Backend == THistoryBackend::Sqlite ? Path : TPgConnection::ShownUrl(Url);
}

THistoryAddress ParseHistoryAddress(const QString& text, const QString& programFolder)
{
    THistoryAddress address;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        // With no text, the store is the default file in the program folder: "/opt/q/" gives
        // "/opt/q/History.sqlite".
        address.Path = programFolder + HistoryDefaultFile;
    } else if (trimmed.startsWith(QLatin1String("postgresql://")) || trimmed.startsWith(QLatin1String("postgres://"))) {
        address.Backend = THistoryBackend::PostgreSql;
        address.Url = trimmed;
    } else if (trimmed.startsWith(HistorySqliteScheme)) {
        address.Path = trimmed.mid(HistorySqliteScheme.size());
        if (address.Path.isEmpty() || address.Path == QLatin1String("/"))
            address.Error = QStringLiteral("%1 names no file").arg(trimmed);
        else
            address.Path = QDir::current().absoluteFilePath(address.Path);
    } else {
        // The scheme prefixes are matched case-sensitively, so anything else, including an
        // upper-case scheme, lands here.
        address.Error = QStringLiteral("%1 is not a history store: use sqlite:///PATH or postgresql://...").arg(trimmed);
    }
    return address;
}

std::unique_ptr<THistoryConnection> OpenHistoryConnection(const THistoryAddress& address)
{
    if (!address.Ok())
        throw EHistoryError(address.Error);
    if (address.Backend == THistoryBackend::PostgreSql)
        return std::make_unique<TPgConnection>(address.Url);
    return std::make_unique<TSqliteConnection>(address.Path);
}

} // namespace Quorvel1
