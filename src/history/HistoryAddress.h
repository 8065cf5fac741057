#pragma once
// Where the history store is: the setting "History" or the option
// --history, one of
//   sqlite:///PATH          an SQLite file (PATH absolute, or relative to the
//                           folder the program was started in)
//   postgresql://...        a PostgreSQL server (libpq's URL, also postgres://)
//   empty                   History.sqlite in the program folder
#include "history/HistoryConnection.h"

#include <QString>

#include <memory>

namespace Quorvel1 {

inline const QString HistoryDefaultFile = QStringLiteral("History.sqlite");
inline const QString HistorySqliteScheme = QStringLiteral("sqlite://");

struct THistoryAddress {
    THistoryBackend Backend = THistoryBackend::Sqlite;
    QString Path;  // SQLite: the file
    QString Url;   // PostgreSQL: the URL as given
    QString Error; // what is wrong with the text; empty when nothing is

    bool Ok() const { return Error.isEmpty(); }
    // For messages: the file, or the URL without its password.
    QString Shown() const;
};

// `programFolder` ends with "/"; it holds the default file.
THistoryAddress ParseHistoryAddress(const QString& text, const QString& programFolder);

// Opens the store's connection (no schema work). Raises EHistoryError.
std::unique_ptr<THistoryConnection> OpenHistoryConnection(const THistoryAddress& address);

} // namespace Quorvel1
