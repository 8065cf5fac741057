#pragma once
// Site > Fleet...: the status of a fleet file's sites as `fleet status`
// shows them (sortable, read by screen readers like any table), and
// "Collect now" for the selected sites: `fleet run` in the background, the
// window staying free, with progress as each site's run ends.
#include "fleet/gui/FleetStatusModel.h"

#include <QDialog>
#include <QProcess>

class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace Quorvel1 {

class TDlgFleet : public QDialog {
    Q_OBJECT
public:
    // `program` runs the collection (this program); `fleetFile` may be empty
    // (the dialog then asks for one with Open...).
    TDlgFleet(const QString& program, const QString& fleetFile, QWidget* parent = nullptr);
    ~TDlgFleet() override;

    // Reads the fleet file and its store again; false with the reason shown
    // when either cannot be read.
    bool Reload();
    // Starts collecting the selected sites; false when none is selected or a
    // collection is running.
    bool CollectSelected();
    bool Collecting() const { return process_.state() != QProcess::NotRunning; }

    TFleetStatusModel& Model() { return model_; }
    QTableView* Table() { return table_; }
    QString StatusText() const;
    QString FleetFile() const { return fleetFile_; }

    // The fleet file last shown, kept between openings.
    static QString LastFleetFile();

    // Closing while a collection runs only hides the window; it goes when
    // the collection has ended.
    void reject() override;

signals:
    void CollectionEnded(int exitCode);

private:
    void OpenFleetFile();
    void ReadOutput();
    void Finished(int exitCode);
    void UpdateButtons();

    QString program_;
    QString fleetFile_;
    TFleetStatusModel model_;
    QSortFilterProxyModel* sorted_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* file_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* collect_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QProcess process_;
    QByteArray output_;
    int runsEnded_ = 0;
};

} // namespace Quorvel1
