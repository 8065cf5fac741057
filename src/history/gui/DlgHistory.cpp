/*
 * Builds the History dialog for one site. On opening, it reads the site's entry span and download
 * count from the store to write the summary and to enable or disable the period controls. Choose
 * fills the two date fields from that span. MakeViewer reads the chosen days on a fresh connection
 * into a log table and opens a log viewer that keeps its limits in the site's ini file. Logger
 * times are seconds on the logger's clock, so dates are worked out as if those seconds were UTC.
 */
#include "history/gui/DlgHistory.h"

#include "base/Exception.h"
#include "history/HistoryImport.h"
#include "history/HistoryReader.h"
#include "history/HistorySchema.h"
#include "logger/gui/DlgLogView.h"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel1 {

namespace {

QDate LocalDateOf(std::int64_t seconds)
{
    // Reading the seconds as UTC gives the date on the logger's clock without a shift by the PC's
    // time zone: 90000 gives the second day of 1970.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date();
}

std::int64_t DayStart(const QDate& date)
{
    // Inverse of LocalDateOf: the first second of the date on the same scale, so the second day of
    // 1970 gives 86400.
    return QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
}

} // namespace

TDlgHistory::TDlgHistory(const THistoryAddress& address, const THistorySite& site, const QString& sitePath,
                         QWidget* parent)
    : QDialog(parent), address_(address), identity_(site.Identity), siteName_(site.Name), sitePath_(sitePath)
{
    // A site without a name is titled by its file name.
    setWindowTitle(QStringLiteral("%1 - %2").arg(Caption, site.Name.isEmpty() ? QFileInfo(sitePath).fileName() : site.Name));
    auto* layout = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("labelHistory"));
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(label_);

    bool any = false;
    try {
        auto connection = OpenHistoryConnection(address_);
        // Migrating first brings an older store up to date before it is read. A newer or
        // unreachable store raises, its message becomes the summary, and every control stays
        // disabled.
        MigrateHistory(*connection);
        THistoryReader reader(*connection);
        const auto id = reader.SiteId(identity_);
        // A site the store has never seen has no id, so the span stays empty and the download
        // count 0.
        const THistorySpan span = id ? reader.Span(*id) : THistorySpan{};
        const std::size_t downloads = id ? reader.Downloads(*id).size() : 0;
        any = span.Entries > 0;
        firstLocal_ = span.FirstLocal;
        lastLocal_ = span.LastLocal;
        summary_ = any ? tr("%1 holds %2 entries of this site from %3 to %4 (the site's clock), from %5 downloads.")
                             .arg(address_.Shown())
                             .arg(span.Entries)
                             .arg(QDateTime::fromSecsSinceEpoch(span.FirstLocal, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                  QDateTime::fromSecsSinceEpoch(span.LastLocal, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm")))
                             .arg(downloads)
                       : tr("%1 holds nothing of this site yet: every download goes in.").arg(address_.Shown());
    } catch (const Exception& error) {
        summary_ = error.Message();
    }
    label_->setText(summary_);

    auto* form = new QFormLayout;
    from_ = new QDateEdit(this);
    from_->setObjectName(QStringLiteral("edFrom"));
    from_->setCalendarPopup(true);
    from_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    from_->setAccessibleName(tr("From, the first day shown"));
    to_ = new QDateEdit(this);
    to_->setObjectName(QStringLiteral("edTo"));
    to_->setCalendarPopup(true);
    to_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    to_->setAccessibleName(tr("To, the last day shown"));
    form->addRow(tr("&From:"), from_);
    form->addRow(tr("&To (inclusive):"), to_);
    layout->addLayout(form);

    auto* quick = new QHBoxLayout;
    // Counts are days back from the record's last day; 0 stands for everything.
    const std::pair<QString, int> periods[] = {{tr("Last &day"), 1}, {tr("Last &week"), 7}, {tr("Last &month"), 31},
                                               {tr("Last &year"), 366}, {tr("&All"), 0}};
    for (const auto& [text, days] : periods) {
        auto* button = new QPushButton(text, this);
        button->setEnabled(any);
        connect(button, &QPushButton::clicked, this, [this, days = days] { Choose(days); });
        quick->addWidget(button);
    }
    layout->addLayout(quick);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    show_ = buttons->addButton(tr("&Show"), QDialogButtonBox::AcceptRole);
    show_->setObjectName(QStringLiteral("buttShow"));
    show_->setEnabled(any);
    show_->setDefault(true);
    connect(show_, &QPushButton::clicked, this, &TDlgHistory::ShowPeriod);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Opens on the last month only when there is something to show.
    if (any)
        Choose(31);
}

void TDlgHistory::Choose(int days)
{
    const QDate last = LocalDateOf(lastLocal_);
    to_->setDate(last);
    // The range ends on the record's last day and starts days-1 earlier, but never before its
    // first day: 7 days with a last day of 10 give days 4 to 10.
    from_->setDate(days == 0 ? LocalDateOf(firstLocal_) : std::max(LocalDateOf(firstLocal_), last.addDays(1 - days)));
}

void TDlgHistory::ShowPeriod()
{
    if (const std::unique_ptr<TDlgLogView> viewer = MakeViewer())
        viewer->exec();
}

std::unique_ptr<TDlgLogView> TDlgHistory::MakeViewer()
{
    // The end is the start of the day after the last chosen day, so that day is included whole:
    // one chosen day gives 86400 seconds.
    const THistoryPeriod period{DayStart(from_->date()), DayStart(to_->date().addDays(1)), false};
    if (period.To <= period.From) {
        QMessageBox::warning(this, Caption, tr("The last day is before the first."));
        return nullptr;
    }
    TLogTable table;
    try {
        // The cursor is restored on both paths, before any message box.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto connection = OpenHistoryConnection(address_);
        MigrateHistory(*connection);
        THistoryReader reader(*connection);
        const auto id = reader.SiteId(identity_);
        // A site missing from the store leaves the table empty, and the viewer opens with no
        // entries.
        if (id)
            table = reader.ReadTable(*id, period);
        QApplication::restoreOverrideCursor();
    } catch (const Exception& error) {
        QApplication::restoreOverrideCursor();
        QMessageBox::warning(this, Caption, error.Message());
        return nullptr;
    }
    table.SiteName = siteName_;
    table.FileName = QStringLiteral("%1 %2 to %3").arg(address_.Shown(), from_->date().toString(Qt::ISODate),
                                                      to_->date().toString(Qt::ISODate));
    auto viewer = std::make_unique<TDlgLogView>(std::move(table), this);
    // The limits file sits beside the site file with the same base name: "/data/plant.site" gives
    // "/data/plant.ini".
    viewer->KeepLimitsIn(QFileInfo(sitePath_).path() + QChar('/') + QFileInfo(sitePath_).completeBaseName()
                         + QStringLiteral(".ini"));
    viewer->setWindowTitle(QStringLiteral("%1 - %2").arg(TDlgLogView::Caption, windowTitle()));
    return viewer;
}

} // namespace Quorvel1
