#pragma once
// The live trace's rows as an item model: time since the window opened,
// direction, unit, kind, what the row means, and the bytes or text as the
// trace file has them. Errors are drawn in red. The rows live in a bounded
// ring; batches of the link's events come in through Take.
#include "comms/TraceDecoder.h"
#include "comms/TraceRing.h"

#include <QAbstractTableModel>

#include <vector>

namespace Pelk {

class TTraceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTime, ColDirection, ColUnit, ColKind, ColMeaning, ColLine, ColumnCount };
    // The row's kind (TTraceRowKind as int), unit and error flag, for the filter.
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int UnitRole = Qt::UserRole + 2;
    static constexpr int ErrorRole = Qt::UserRole + 3;

    TTraceModel(uint32_t startTick, std::size_t capacity = TTraceRing::DefaultCapacity, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Decodes a batch of events into rows. With no new event, a run of bytes
    // still open is finished, so the last bytes show once the line is quiet.
    void Take(const std::vector<TTraceEvent>& events);
    void Clear();
    // Clears, and times the rows to come from `startTick`.
    void Restart(uint32_t startTick);

    const TTraceRing& Ring() const { return ring_; }
    const TTraceRow& Row(int row) const { return ring_.Row(std::size_t(row)); }
    // A row's cells joined by tabs, as copy puts it on the clipboard.
    QString RowText(int row) const;
    QString TitlesText() const;

private:
    void add(std::vector<TTraceRow>&& rows);
    QString cell(const TTraceRow& row, int column) const;

    TTraceDecoder decoder_;
    TTraceRing ring_;
};

} // namespace Pelk
