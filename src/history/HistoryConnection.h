#pragma once
// One small interface over the two databases of the history store, SQLite
// (embedded, the default) and PostgreSQL (a server for many machines), so that
// every store class runs the same named queries on both.
//
// Queries are named constants (THistoryQuery) with "?" for each parameter,
// prepared once per connection by name and always run with bound values; no
// SQL text is ever built from values. Bulk rows (the readings of an import)
// go through BulkInsert, which each back end does its fastest way: SQLite
// steps one prepared insert, PostgreSQL copies into a staging table and moves
// the rows over with one insert that skips those already there.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <variant>

namespace Quorvel1 {

enum class THistoryBackend { Sqlite, PostgreSql };

struct THistoryQuery {
    const char* Name; // unique per connection: the prepared statement's name
    const char* Sql;  // "?" for each parameter, in order
};

// A parameter: NULL, a whole number, text, or bytes.
using THistoryValue = std::variant<std::monostate, std::int64_t, QString, QByteArray>;

// One row of a result, valid only inside the row callback.
class THistoryRow {
public:
    virtual ~THistoryRow() = default;
    virtual bool IsNull(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual QString Text(int column) const = 0;
    virtual QByteArray Blob(int column) const = 0;
};

using THistoryRowSink = std::function<void(const THistoryRow&)>;

// Where BulkInsert puts rows of whole numbers: the table, its columns in the
// order of the cells, and the named insert that adds one row unless its key
// is there already.
struct THistoryBulkTarget {
    const char* Table;
    const char* Columns; // "device_id, t, value, state"
    int ColumnCount;
    THistoryQuery InsertOne;
};

class THistoryConnection {
public:
    virtual ~THistoryConnection() = default;

    virtual THistoryBackend Backend() const = 0;
    // The store's address for messages, without any password.
    virtual QString Describe() const = 0;

    // Runs statements without parameters (the schema's migrations).
    virtual void ExecuteScript(const char* sql) = 0;
    // Runs `query` with `parameters`, calling `sink` for each row.
    virtual void Run(const THistoryQuery& query, std::span<const THistoryValue> parameters,
                     const THistoryRowSink& sink = {}) = 0;
    void Run(const THistoryQuery& query, std::initializer_list<THistoryValue> parameters,
             const THistoryRowSink& sink = {})
    {
        Run(query, std::span<const THistoryValue>(parameters.begin(), parameters.size()), sink);
    }
    // The first column of the first row, or `otherwise` when there is none.
    std::int64_t RunForInt(const THistoryQuery& query, std::initializer_list<THistoryValue> parameters,
                           std::int64_t otherwise = 0);

    // Adds `cells` (ColumnCount values a row) to the target's table, leaving
    // out rows whose key is there already. Returns the number of rows added.
    virtual std::int64_t BulkInsert(const THistoryBulkTarget& target, std::span<const std::int64_t> cells) = 0;

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
};

// A transaction that rolls back unless committed: an exception or a return
// on any path leaves nothing half-written.
class THistoryTransaction {
public:
    explicit THistoryTransaction(THistoryConnection& connection) : connection_(connection) { connection_.Begin(); }
    ~THistoryTransaction()
    {
        if (!done_)
            connection_.Rollback();
    }
    THistoryTransaction(const THistoryTransaction&) = delete;
    THistoryTransaction& operator=(const THistoryTransaction&) = delete;
    void Commit()
    {
        connection_.Commit();
        done_ = true;
    }

private:
    THistoryConnection& connection_;
    bool done_ = false;
};

} // namespace Quorvel1
