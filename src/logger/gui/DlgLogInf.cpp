#include "logger/gui/DlgLogInf.h"

#include "base/gui/DialogPlacement.h"
#include "comms/MestraIF.h"
#include "jobs/PelkThread.h"
#include "logger/DjLogInfo.h"
#include "logger/LogIF.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Quorvel1 {

TDlgLogInf::TDlgLogInf(const Pelk::TMestraIF& link, std::function<std::uint32_t()> localNow,
                       QWidget* parent)
    : QDialog(parent), link_(link), localNow_(std::move(localNow))
{
    setObjectName(QStringLiteral("DlgLogInf"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    lbInfo = new QListWidget(this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setAccessibleName(Caption);
    layout->addWidget(lbInfo);
    auto* panel = new QHBoxLayout;
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("buttOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    panel->addStretch();
    panel->addWidget(ok);
    panel->addStretch();
    layout->addLayout(panel);
    resize(420, 260);
}

void TDlgLogInf::ShowInfo(const TLogInfo& info)
{
    const QStringList lines =
        LogInfoLines(info, localNow_ ? localNow_() : 0, link_.Resets, link_.ChecksumErrors);
    // The lines are changed in place, and only those whose text changed: the
    // list is refreshed several times a second, and a reader keeps the
    // current line, the selection and a screen reader's place.
    for (int i = 0; i < lines.size(); ++i) {
        if (i >= lbInfo->count())
            lbInfo->addItem(lines.at(i));
        else if (lbInfo->item(i)->text() != lines.at(i))
            lbInfo->item(i)->setText(lines.at(i));
    }
    while (lbInfo->count() > lines.size())
        delete lbInfo->takeItem(lbInfo->count() - 1);
}

QStringList TDlgLogInf::Lines() const
{
    QStringList lines;
    for (int i = 0; i < lbInfo->count(); ++i)
        lines << lbInfo->item(i)->text();
    return lines;
}

void TDlgLogInf::ShowLogInfo(TPelkThread& runner, TLogIF& log, QWidget* parent,
                             const std::function<void(TDlgLogInf&, TDjLogInfo&)>& shown)
{
    TDlgLogInf dialog(runner.Link(), log.Time.LocalNow, parent);
    // Made after the dialog, so gone before it, however the dialog ends: an
    // update of a step still under way then shows nothing.
    TJobHandle<TDjLogInfo> job = runner.Make<TDjLogInfo>(log);
    job->SetView([&dialog](const TLogInfo& info) { dialog.ShowInfo(info); });
    if (shown)
        shown(dialog, *job);
    CentreOverMainWindow(dialog);
    dialog.exec();
}

} // namespace Quorvel1
