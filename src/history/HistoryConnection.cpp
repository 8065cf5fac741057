/*
 * RunForInt reads one number from a query's first row, keeping `otherwise` when no row comes or
 * the first column is NULL; later rows are read and ignored.
 */
#include "history/HistoryConnection.h"

namespace Quorvel1 {

std::int64_t THistoryConnection::RunForInt(const THistoryQuery& query, std::initializer_list<THistoryValue> parameters,
                                           std::int64_t otherwise)
{
    std::int64_t result = otherwise;
    bool first = true;
    Run(query, parameters, [&](const THistoryRow& row) {
        if (first && !row.IsNull(0))
            result = row.Int(0);
        first = false;
    });
    return result;
}

} // namespace Quorvel1
