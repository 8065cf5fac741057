#pragma once
// "Compare with file..." and "Restore from file..." of a unit: the settings
// that differ between the unit and an image file, one row each (setting,
// address, the unit's value, the file's value), and, online, Restore, which
// writes the differing bytes, reads each back and lists per setting what
// became of it. The rows are a model under a table view, so keyboard, copy
// and screen readers work as in the other lists.
#include "units/EECompare.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace Quorvel1 {

class TEEDifferenceModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColSetting, ColAddress, ColUnit, ColFile, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;
    void SetDifferences(std::vector<TEEDifference> differences);
    const std::vector<TEEDifference>& Differences() const { return differences_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TEEDifference> differences_;
};

class TDlgEECompare : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* NoDifferenceText = "Unit %1 holds every setting of %2";
    static constexpr const char* OfflineText = "Connect to the site to restore the settings: nothing is written offline";

    // `restore` runs the restore of the rows shown and returns its report
    // lines; none when the dialog may not write (offline).
    using RestoreHook = std::function<QStringList(const std::vector<TEEDifference>&)>;

    TDlgEECompare(const QString& caption, const QString& heading, std::vector<TEEDifference> differences,
                  RestoreHook restore, QWidget* parent = nullptr);

    TEEDifferenceModel& Model() { return model_; }
    QTableView* View() const { return view_; }
    QPushButton* RestoreButton() const { return btnRestore_; }
    QPlainTextEdit* Report() const { return report_; }
    void Restore();

private:
    TEEDifferenceModel model_;
    RestoreHook restore_;
    QTableView* view_;
    QPushButton* btnRestore_;
    QPlainTextEdit* report_;
};

} // namespace Quorvel1
