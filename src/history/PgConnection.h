#pragma once
// The history store on a PostgreSQL server, through libpq. Statements are
// prepared once per connection by their name; bulk rows are copied (COPY)
// into a temporary staging table and moved over with one insert that skips
// rows already there, which is what makes an import over a network fast.
#include "history/HistoryConnection.h"

#include <set>
#include <string>

struct pg_conn;

namespace Quorvel1 {

class TPgConnection : public THistoryConnection {
public:
    static constexpr int ConnectTimeoutS = 5;

    // Connects to `url` ("postgresql://user@host:port/database?..."), raising
    // EHistoryError when it cannot. The URL's own connect_timeout wins over
    // ours.
    explicit TPgConnection(const QString& url);
    ~TPgConnection() override;

    THistoryBackend Backend() const override { return THistoryBackend::PostgreSql; }
    QString Describe() const override { return shown_; }
    void ExecuteScript(const char* sql) override;
    void Run(const THistoryQuery& query, std::span<const THistoryValue> parameters,
             const THistoryRowSink& sink = {}) override;
    using THistoryConnection::Run;
    std::int64_t BulkInsert(const THistoryBulkTarget& target, std::span<const std::int64_t> cells) override;
    void Begin() override;
    void Commit() override;
    void Rollback() noexcept override;

    // The query's text with "?" made "$1", "$2", ... in order.
    static std::string NumberedParameters(const char* sql);
    // The URL as it may be shown: without its password.
    static QString ShownUrl(const QString& url);

private:
    [[noreturn]] void Fail(const QString& what, const char* detail) const;
    void Prepare(const THistoryQuery& query);

    QString shown_;
    pg_conn* conn_ = nullptr;
    std::set<std::string> prepared_;
    std::set<std::string> staged_; // tables whose staging table exists
};

} // namespace Quorvel1
