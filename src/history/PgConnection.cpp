/*
 * Runs the history store's statements on a PostgreSQL server through libpq. Each query is prepared
 * once per connection under its name, with its "?" marks numbered first. Run binds parameters as
 * text, or as binary for byte strings, and hands each result row to the sink. BulkInsert streams
 * integer rows with COPY into a temporary staging table, moves them into the target with one
 * insert that skips conflicting rows, and then empties the stage. Every failure goes through Fail,
 * which raises EHistoryError naming the URL without its password.
 */
#include "history/PgConnection.h"

#include "history/HistoryError.h"

#include <QUrl>

#include <libpq-fe.h>

#include <charconv>
#include <memory>
#include <vector>

namespace Quorvel1 {

namespace {

// Lets a unique_ptr free a libpq result with PQclear, so each result is released on every way out,
// including when Fail throws.
struct TResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using TResult = std::unique_ptr<PGresult, TResultFree>;

// Views one row of a text-format result without owning it, so it is valid only while Run's result
// lives; a sink must not keep it.
class TPgRow : public THistoryRow {
public:
    TPgRow(PGresult* result, int row) : result_(result), row_(row) {}
    bool IsNull(int column) const override { return PQgetisnull(result_, row_, column) != 0; }
    std::int64_t Int(int column) const override
    {
        const char* text = PQgetvalue(result_, row_, column);
        // A value that does not parse leaves the result at 0.
        std::int64_t value = 0;
        std::from_chars(text, text + PQgetlength(result_, row_, column), value);
        return value;
    }
    double Real(int column) const override { return std::strtod(PQgetvalue(result_, row_, column), nullptr); }
    QString Text(int column) const override
    {
        return QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    }
    QByteArray Blob(int column) const override
    {
        // bytea as text: "\x" and two hex digits a byte.
        const char* text = PQgetvalue(result_, row_, column);
        const int length = PQgetlength(result_, row_, column);
        // Text shorter than the "\x" prefix, or without it, gives an empty byte string.
        if (length < 2 || text[0] != '\\' || text[1] != 'x')
            return {};
        return QByteArray::fromHex(QByteArray::fromRawData(text + 2, length - 2));
    }

private:
    PGresult* result_;
    int row_;
};

bool Succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    // Commands and queries are the only successes; an error status, or a copy still in progress,
    // counts as failure.
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

constexpr std::size_t CopyChunk = 1 << 16;

} // namespace

QString TPgConnection::ShownUrl(const QString& url)
{
    QUrl parsed(url);
    if (!parsed.isValid())
        return QStringLiteral("postgresql://...");
    parsed.setPassword(QString());
    return parsed.toString();
}

// Numbers every "?" from left to right, wherever it stands: "a = ? AND b = ?" becomes "a = $1 AND
// b = $2".
std::string TPgConnection::NumberedParameters(const char* sql)
{
    std::string numbered;
    int next = 1;
    for (const char* c = sql; *c; ++c) {
        if (*c == '?')
            numbered += '$' + std::to_string(next++);
        else
            numbered += *c;
    }
    return numbered;
}

TPgConnection::TPgConnection(const QString& url) : shown_(ShownUrl(url))
{
    const QByteArray utf8 = url.toUtf8();
    const QByteArray timeout = QByteArray::number(ConnectTimeoutS);
    // Later keywords win, and the URL expands in place of "dbname": the
    // URL's own connect_timeout overrides ours.
    const char* keywords[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
    const char* values[] = {timeout.constData(), "UTF8", utf8.constData(), nullptr};
    // The final 1 makes libpq read the "dbname" value as a whole connection string or URL.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        // The message is taken before PQfinish frees the connection that holds it.
        const QString why = conn_ ? QString::fromUtf8(PQerrorMessage(conn_)).trimmed() : QStringLiteral("out of memory");
        PQfinish(conn_);
        conn_ = nullptr;
        throw EHistoryError(QStringLiteral("History store %1: %2").arg(shown_, why));
    }
    // The store's own notices (IF NOT EXISTS and the like) are no news.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
}

TPgConnection::~TPgConnection()
{
    PQfinish(conn_);
}

void TPgConnection::Fail(const QString& what, const char* detail) const
{
    QString text = QString::fromUtf8(detail ? detail : PQerrorMessage(conn_)).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("failed");
    throw EHistoryError(QStringLiteral("History store %1: %2: %3").arg(shown_, what, text));
}

void TPgConnection::ExecuteScript(const char* sql)
{
    TResult result(PQexec(conn_, sql));
    if (!result || !Succeeded(result.get()))
        Fail(QStringLiteral("script"), result ? PQresultErrorMessage(result.get()) : nullptr);
}

// Prepared names last as long as the server session, so the set mirrors this connection. A known
// name is not prepared again, whatever its text, and a name is recorded only after it succeeds.
void TPgConnection::Prepare(const THistoryQuery& query)
{
    if (prepared_.count(query.Name))
        return;
    const std::string sql = NumberedParameters(query.Sql);
    TResult result(PQprepare(conn_, query.Name, sql.c_str(), 0, nullptr));
    if (!result || !Succeeded(result.get()))
        Fail(QStringLiteral("preparing %1").arg(QString::fromLatin1(query.Name)),
             result ? PQresultErrorMessage(result.get()) : nullptr);
    prepared_.insert(query.Name);
}

void TPgConnection::Run(const THistoryQuery& query, std::span<const THistoryValue> parameters,
                        const THistoryRowSink& sink)
{
    Prepare(query);
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    // Byte strings go in binary format with their length, and everything else goes as text. A
    // value holding none of the three types becomes a null pointer, which the server takes as
    // NULL. The storage is reserved up front so that the stored arrays are not moved while
    // pointers to them are gathered.
    texts.reserve(parameters.size());
    for (const THistoryValue& value : parameters) {
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            texts.push_back(QByteArray::number(qlonglong(*number)));
            values.push_back(texts.back().constData());
        } else if (const auto* text = std::get_if<QString>(&value)) {
            texts.push_back(text->toUtf8());
            values.push_back(texts.back().constData());
        } else if (const auto* bytes = std::get_if<QByteArray>(&value)) {
            texts.push_back(*bytes);
            values.push_back(texts.back().constData());
        } else {
            texts.emplace_back();
            values.push_back(nullptr);
        }
        const bool binary = std::holds_alternative<QByteArray>(value);
        lengths.push_back(binary ? int(texts.back().size()) : 0);
        formats.push_back(binary ? 1 : 0);
    }
    TResult result(PQexecPrepared(conn_, query.Name, int(values.size()), values.data(), lengths.data(), formats.data(), 0));
    if (!result || !Succeeded(result.get()))
        Fail(QString::fromLatin1(query.Name), result ? PQresultErrorMessage(result.get()) : nullptr);
    if (!sink)
        return;
    const int rows = PQntuples(result.get());
    for (int i = 0; i < rows; ++i)
        sink(TPgRow(result.get(), i));
}

std::int64_t TPgConnection::BulkInsert(const THistoryBulkTarget& target, std::span<const std::int64_t> cells)
{
    // The stage copies the target's columns and defaults but not its keys, so COPY accepts rows
    // that the target already holds.
    const std::string stage = std::string("history_stage_") + target.Table;
    if (!staged_.count(target.Table)) {
        const std::string create = "CREATE TEMPORARY TABLE IF NOT EXISTS " + stage + " (LIKE " + target.Table
                                   + " INCLUDING DEFAULTS)";
        ExecuteScript(create.c_str());
        staged_.insert(target.Table);
    }
    const std::string copy = "COPY " + stage + " (" + target.Columns + ") FROM STDIN";
    TResult started(PQexec(conn_, copy.c_str()));
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN)
        Fail(QStringLiteral("copying into %1").arg(QString::fromLatin1(target.Table)),
             started ? PQresultErrorMessage(started.get()) : nullptr);

    // Each row is its cells in decimal, separated by tabs and ended by a newline: width 3 and
    // cells 1 to 6 give "1\t2\t3\n4\t5\t6\n". Cells past the last whole row are not sent, and 24
    // bytes hold any 64-bit integer with its sign.
    const std::size_t width = std::size_t(target.ColumnCount);
    std::string chunk;
    chunk.reserve(CopyChunk + 256);
    char number[24];
    bool sent = true;
    for (std::size_t at = 0; at + width <= cells.size() && sent; at += width) {
        for (std::size_t column = 0; column < width; ++column) {
            const auto end = std::to_chars(number, number + sizeof number, cells[at + column]).ptr;
            chunk.append(number, end);
            chunk += column + 1 < width ? '\t' : '\n';
        }
        if (chunk.size() >= CopyChunk) {
            sent = PQputCopyData(conn_, chunk.data(), int(chunk.size())) == 1;
            chunk.clear();
        }
    }
    if (sent && !chunk.empty())
        sent = PQputCopyData(conn_, chunk.data(), int(chunk.size())) == 1;
    // A message makes the server abort the copy. Either way, results must be read until
    // PQgetResult gives null before the connection takes another command.
    PQputCopyEnd(conn_, sent ? nullptr : "the copy was broken off");
    bool copied = sent;
    QByteArray why;
    while (PGresult* raw = PQgetResult(conn_)) {
        TResult result(raw);
        if (!Succeeded(result.get())) {
            copied = false;
            why = PQresultErrorMessage(result.get());
        }
    }
    if (!copied)
        Fail(QStringLiteral("copying into %1").arg(QString::fromLatin1(target.Table)), why.isEmpty() ? nullptr : why.constData());

    // ON CONFLICT DO NOTHING skips rows already in the target, and PQcmdTuples counts only the
    // rows added: 100 staged rows with 40 already present give 60.
    const std::string move = std::string("INSERT INTO ") + target.Table + " (" + target.Columns + ") SELECT "
                             + target.Columns + " FROM " + stage + " ON CONFLICT DO NOTHING";
    TResult moved(PQexec(conn_, move.c_str()));
    if (!moved || !Succeeded(moved.get()))
        Fail(QStringLiteral("adding to %1").arg(QString::fromLatin1(target.Table)),
             moved ? PQresultErrorMessage(moved.get()) : nullptr);
    std::int64_t added = 0;
    const char* tuples = PQcmdTuples(moved.get());
    std::from_chars(tuples, tuples + std::strlen(tuples), added);
    // Emptying the stage keeps this call's rows out of the next call's insert.
    const std::string empty = "TRUNCATE " + stage;
    ExecuteScript(empty.c_str());
    return added;
}

void TPgConnection::Begin()
{
    ExecuteScript("BEGIN");
}

void TPgConnection::Commit()
{
    ExecuteScript("COMMIT");
}

// Ignores the result so that it can run during cleanup in any state.
void TPgConnection::Rollback() noexcept
{
    PGresult* result = PQexec(conn_, "ROLLBACK");
    PQclear(result);
}

} // namespace Quorvel1
