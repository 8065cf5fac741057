#pragma once
// Logging > "History...": the site's history from the store. The window
// names the store and what it holds of the site (how many entries, from when
// to when, the downloads imported), lets the user choose a period (the last
// day, week, month or year of the record, everything, or any two dates) and
// opens the log viewer on it, with the site's limits.
#include "history/HistoryAddress.h"

#include <QDialog>

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;

namespace Quorvel1 {

class TDlgLogView;
struct THistorySite;

class TDlgHistory : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("History");

    // `sitePath` is the site file (its ini file keeps the limits).
    TDlgHistory(const THistoryAddress& address, const THistorySite& site, const QString& sitePath,
                QWidget* parent = nullptr);

    QDateEdit& From() { return *from_; }
    QDateEdit& To() { return *to_; }
    const QString& Summary() const { return summary_; }
    // Opens the viewer on the chosen period (the "Show" button).
    void ShowPeriod();
    // The viewer of the chosen period, with the site's limits; nothing (and
    // a message box) when the store cannot be read.
    std::unique_ptr<TDlgLogView> MakeViewer();

private:
    void Choose(int days);

    THistoryAddress address_;
    std::int64_t identity_ = 0;
    QString siteName_;
    QString sitePath_;
    std::int64_t firstLocal_ = 0;
    std::int64_t lastLocal_ = 0;
    QString summary_;
    QLabel* label_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* show_ = nullptr;
};

} // namespace Quorvel1
