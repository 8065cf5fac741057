/*
 * Runs the history store's statements on an SQLite file. The constructor opens the file and sets
 * WAL, synchronous mode and foreign keys. Statements are prepared on first use, cached by query
 * name and finalized in the destructor. Run binds parameters by position, steps, and passes each
 * row to the sink through a view of the current row. BulkInsert runs a single-row insert once per
 * row and counts the rows it changed, and failures raise EHistoryError with the path and SQLite's
 * message.
 */
#include "history/SqliteConnection.h"

#include "history/HistoryError.h"

#include <sqlite3.h>

namespace Quorvel1 {

namespace {

// Reads the statement's current row, so it is valid only until the next step; Run passes the same
// object for every row.
class TSqliteRow : public THistoryRow {
public:
    explicit TSqliteRow(sqlite3_stmt* statement) : statement_(statement) {}
    bool IsNull(int column) const override { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::int64_t Int(int column) const override { return sqlite3_column_int64(statement_, column); }
    double Real(int column) const override { return sqlite3_column_double(statement_, column); }
    QString Text(int column) const override
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement_, column)) : QString();
    }
    QByteArray Blob(int column) const override
    {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
        return bytes ? QByteArray(bytes, sqlite3_column_bytes(statement_, column)) : QByteArray();
    }

private:
    sqlite3_stmt* statement_;
};

// Resets the statement on every way out, so a failed step never leaves it
// holding a read lock.
struct TResetOnExit {
    sqlite3_stmt* Statement;
    ~TResetOnExit()
    {
        sqlite3_reset(Statement);
        sqlite3_clear_bindings(Statement);
    }
};

} // namespace

TSqliteConnection::TSqliteConnection(const QString& path) : path_(path)
{
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (opened != SQLITE_OK) {
        // SQLite returns a handle even when opening fails, unless it is out of memory, so the
        // message is read before the handle is closed.
        const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw EHistoryError(QStringLiteral("History store %1: %2").arg(path_, why));
    }
    // SQLITE_OK, SQLITE_ROW and SQLITE_DONE are unchanged by extended codes, so the comparisons
    // below still hold.
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    try {
        // WAL lets the viewer read while an import writes; NORMAL keeps every
        // committed import after a crash of the program (a power cut may lose
        // the last one, which the next import brings back from its file).
        ExecuteScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    } catch (...) {
        // A constructor that throws gets no destructor, so the handle is closed here before
        // rethrowing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

TSqliteConnection::~TSqliteConnection()
{
    // Statements are finalized before the close, because SQLite does not close a database that
    // still has prepared statements.
    for (auto& [name, statement] : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void TSqliteConnection::Fail(const QString& what) const
{
    // Reads SQLite's message for the latest failed call, so it must directly follow that call.
    throw EHistoryError(QStringLiteral("History store %1: %2: %3").arg(path_, what, QString::fromUtf8(sqlite3_errmsg(db_))));
}

void TSqliteConnection::ExecuteScript(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : "failed");
        sqlite3_free(message);
        throw EHistoryError(QStringLiteral("History store %1: %2").arg(path_, text));
    }
}

sqlite3_stmt* TSqliteConnection::Prepared(const THistoryQuery& query)
{
    auto found = statements_.find(query.Name);
    if (found != statements_.end())
        return found->second;
    sqlite3_stmt* statement = nullptr;
    // A failed prepare throws before anything is cached, so the next call tries again.
    if (sqlite3_prepare_v3(db_, query.Sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
        Fail(QStringLiteral("preparing %1").arg(QString::fromLatin1(query.Name)));
    statements_.emplace(query.Name, statement);
    return statement;
}

void TSqliteConnection::Run(const THistoryQuery& query, std::span<const THistoryValue> parameters,
                            const THistoryRowSink& sink)
{
    sqlite3_stmt* statement = Prepared(query);
    // Whatever way Run ends, including a throw from binding, stepping or the sink, the statement
    // is reset and its bindings cleared.
    TResetOnExit reset{statement};
    int index = 1;
    for (const THistoryValue& value : parameters) {
        int bound = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            bound = sqlite3_bind_int64(statement, index, *number);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, because utf8 dies at the end of this
            // branch.
            bound = sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
            // The parameters outlive the step: no copy.
            bound = sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
        } else {
            bound = sqlite3_bind_null(statement, index);
        }
        if (bound != SQLITE_OK)
            Fail(QStringLiteral("binding %1").arg(QString::fromLatin1(query.Name)));
        ++index;
    }
    TSqliteRow row(statement);
    for (;;) {
        const int stepped = sqlite3_step(statement);
        if (stepped == SQLITE_DONE)
            return;
        // Any result other than a row or done, such as a busy or constraint error, throws.
        if (stepped != SQLITE_ROW)
            Fail(QString::fromLatin1(query.Name));
        if (sink)
            sink(row);
    }
}

std::int64_t TSqliteConnection::BulkInsert(const THistoryBulkTarget& target, std::span<const std::int64_t> cells)
{
    sqlite3_stmt* statement = Prepared(target.InsertOne);
    const std::size_t width = std::size_t(target.ColumnCount);
    std::int64_t added = 0;
    // Cells past the last whole row are left out, and every column is bound afresh for each row.
    for (std::size_t at = 0; at + width <= cells.size(); at += width) {
        for (std::size_t column = 0; column < width; ++column)
            sqlite3_bind_int64(statement, int(column) + 1, cells[at + column]);
        const int stepped = sqlite3_step(statement);
        // The reset comes before the check, so a failed step never leaves the statement active.
        sqlite3_reset(statement);
        if (stepped != SQLITE_DONE)
            Fail(QString::fromLatin1(target.InsertOne.Name));
        // Counts the rows this step changed, so a row the statement does not write adds 0: 10 rows
        // with 3 already present add 7.
        added += sqlite3_changes(db_);
    }
    return added;
}

void TSqliteConnection::Begin()
{
    // IMMEDIATE takes the write lock at once: a locked store fails here,
    // before anything is read or written.
    ExecuteScript("BEGIN IMMEDIATE");
}

void TSqliteConnection::Commit()
{
    ExecuteScript("COMMIT");
}

void TSqliteConnection::Rollback() noexcept
{
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace Quorvel1
