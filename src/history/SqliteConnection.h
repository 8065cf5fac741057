#pragma once
// The history store in an SQLite file: write-ahead log, so that readers (the
// viewer) never wait for an import and an import never waits for them; a
// short busy time-out, so that a store locked by another process fails the
// import soon instead of holding up the download behind it.
#include "history/HistoryConnection.h"

#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace Quorvel1 {

class TSqliteConnection : public THistoryConnection {
public:
    static constexpr int BusyTimeoutMs = 1000;

    // Opens (creating when missing) the database file at `path`. Raises
    // EHistoryError when it cannot.
    explicit TSqliteConnection(const QString& path);
    ~TSqliteConnection() override;

    THistoryBackend Backend() const override { return THistoryBackend::Sqlite; }
    QString Describe() const override { return path_; }
    void ExecuteScript(const char* sql) override;
    void Run(const THistoryQuery& query, std::span<const THistoryValue> parameters,
             const THistoryRowSink& sink = {}) override;
    using THistoryConnection::Run;
    std::int64_t BulkInsert(const THistoryBulkTarget& target, std::span<const std::int64_t> cells) override;
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;

private:
    [[noreturn]] void Fail(const QString& what) const;
    sqlite3_stmt* Prepared(const THistoryQuery& query);

    QString path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace Quorvel1
