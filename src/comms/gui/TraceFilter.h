#pragma once
// Which rows of the live trace the window shows: one unit or all, one kind
// or all, and errors only.
#include <QSortFilterProxyModel>

namespace Pelk {

class TTraceFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    static constexpr int Any = -1;

    explicit TTraceFilter(QObject* parent = nullptr) : QSortFilterProxyModel(parent) {}

    void SetUnit(int unit);
    void SetKind(int kind);
    void SetErrorsOnly(bool on);
    int Unit() const { return unit_; }
    int Kind() const { return kind_; }
    bool ErrorsOnly() const { return errorsOnly_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    int unit_ = Any;
    int kind_ = Any;
    bool errorsOnly_ = false;
};

} // namespace Pelk
