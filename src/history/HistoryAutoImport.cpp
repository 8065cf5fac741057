/*
 * Imports a site's log files into the store after a download and turns any failure into at most
 * one message. failing_ records that a failure was reported, and the first call that works clears
 * it, so the next failure is reported again.
 */
#include "history/HistoryAutoImport.h"

#include "history/HistoryError.h"
#include "history/HistorySchema.h"

#include <QFileInfo>

namespace Quorvel1 {

QString THistoryAutoImport::ImportSite(const THistoryAddress& address, const THistorySite& site, const QString& sitePath)
{
    try {
        // A site without identity fails the same way as an unreachable store, through the catch
        // below.
        if (site.Identity == 0)
            throw EHistoryError(QStringLiteral("History store: the site has no interface unit identity yet"));
        auto connection = OpenHistoryConnection(address);
        MigrateHistory(*connection);
        THistoryImport import(*connection);
        std::int64_t added = 0;
        QString damaged;
        for (const QString& file : SiteLogFiles(sitePath, site.Identity)) {
            const THistoryImportResult result = import.ImportFile(site, file, sitePath);
            added += result.ReadingsAdded;
            // A damaged log file does not stop the others; only the last such error goes into the
            // outcome.
            if (!result.Error.isEmpty())
                damaged = result.Error;
        }
        failing_ = false;
        outcome_ = QStringLiteral("History: %1 readings added").arg(added);
        if (!damaged.isEmpty())
            outcome_ += QStringLiteral(" (%1)").arg(damaged);
        return {};
    } catch (const Exception& error) {
        outcome_ = error.Message();
        // While failing_ is set, any further failure only updates the outcome and returns nothing
        // to report.
        if (failing_)
            return {};
        failing_ = true;
        return QStringLiteral("%1. The log file is saved; the next import will catch up.").arg(error.Message());
    }
}

} // namespace Quorvel1
