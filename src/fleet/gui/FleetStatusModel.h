#pragma once
// The fleet's status as a table model: one row a site, the columns of
// `fleet status`. Display text for people and screen readers, and a sort
// value per cell (times, hours and counts sort as numbers, never as text).
#include "fleet/FleetStatus.h"

#include <QAbstractTableModel>

#include <vector>

namespace Quorvel1 {

class TFleetStatusModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Site, Result, LastAttempt, LastSuccess, Hours, Entries, Alarms, Trips, Error, ColumnCount };
    static constexpr int SortRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    void SetRows(std::vector<TFleetStatusRow> rows);
    const TFleetStatusRow& Row(int row) const { return rows_.at(std::size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TFleetStatusRow> rows_;
};

} // namespace Quorvel1
