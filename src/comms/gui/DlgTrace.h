#pragma once
// The live trace window (Network > "Trace..."): every exchange on the link as
// it happens, decoded, with link errors in red. Modeless. While it is shown
// it attaches a collector to the link's trace and takes the queued events
// every DrainMs on its own thread; hidden, it detaches, so the link builds
// no event at all. Pause stops taking (the collector keeps the newest
// events, bounded); filters choose the unit, the kind and errors only; find
// looks for text in the rows shown; copy and save take the rows shown.
#include "comms/TraceCollector.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace Pelk {

class TTraceFilter;
class TTraceModel;

class TDlgTrace : public QDialog {
    Q_OBJECT
public:
    static constexpr int DrainMs = 100;
    static constexpr const char* Caption = "Link Trace";

    explicit TDlgTrace(QWidget* parent = nullptr);
    ~TDlgTrace() override;

    TTraceModel& Model() const { return *model_; }
    TTraceFilter& Filter() const { return *filter_; }
    QTableView& View() const { return *view_; }
    bool Attached() const { return attached_; }

    // Takes what the link queued now, rather than at the next tick.
    void Drain();
    void SetPaused(bool paused);
    // Selects the next row shown, after the current one and wrapping, whose
    // cells contain `text`; false when none does.
    bool FindNext(const QString& text);
    // The selected rows shown (all shown rows when none is selected) as
    // tab-separated text under the column titles.
    QString SelectedText() const;
    void CopySelection() const;
    // Writes the rows shown in the trace file's layout; false when the file
    // cannot be written.
    bool SaveTo(const QString& path) const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void attach();
    void detach();
    void saveCommand();
    void updateCount();

    std::shared_ptr<TTraceCollector> collector_;
    TTraceModel* model_;
    TTraceFilter* filter_;
    QTableView* view_;
    QTimer* timer_;
    QCheckBox* cbPause_;
    QComboBox* cbUnit_;
    QComboBox* cbKind_;
    QCheckBox* cbErrors_;
    QLineEdit* edFind_;
    QLabel* lblCount_;
    bool attached_ = false;
    bool paused_ = false;
};

} // namespace Pelk
