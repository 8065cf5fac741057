#pragma once
// The fleet's status for people and scripts: one row per site of the fleet
// file, as a text table, JSON (an array of objects) or CSV. Pure: the rows
// come from the store, the text from these functions.
#include "fleet/FleetStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace Quorvel1 {

struct TFleetStatusRow {
    QString Site;
    QString File;
    std::optional<QDateTime> LastAttempt;
    std::optional<QDateTime> LastSuccess;
    QString Result; // "ok", "failed" or "never"
    QString Error;  // empty: none
    int Entries = 0;
    TUnitNames Alarms;
    TUnitNames Trips;
    std::optional<double> HoursSinceSuccess;
    bool Stale = true;
};

namespace FleetResult {
inline const QString Ok = QStringLiteral("ok");
inline const QString Failed = QStringLiteral("failed");
inline const QString Never = QStringLiteral("never");
} // namespace FleetResult

TFleetStatusRow MakeStatusRow(const QString& site, const QString& file, const TSiteStatus& status,
                              const QDateTime& now, int staleHours);

QByteArray StatusJson(const std::vector<TFleetStatusRow>& rows);
QByteArray StatusCsv(const std::vector<TFleetStatusRow>& rows);
QByteArray StatusTable(const std::vector<TFleetStatusRow>& rows);

} // namespace Quorvel1
