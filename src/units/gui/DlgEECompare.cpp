/*
 * Shows a list of EE differences in a read-only table through TEEDifferenceModel. When a restore
 * hook is given, Restore runs it once and shows the returned lines in a text field under the
 * table. The model is flat: each vector entry is one row of four text columns, and no row has
 * children.
 */
#include "units/gui/DlgEECompare.h"

#include "base/gui/DialogPlacement.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace Quorvel1 {

namespace {

// The titles are indexed by the Column enum, so their order must match it.
const char* const DifferenceTitles[TEEDifferenceModel::ColumnCount] = {"Setting", "Address", "Unit", "File"};

} // namespace

void TEEDifferenceModel::SetDifferences(std::vector<TEEDifference> differences)
{
    // The whole list is replaced, so views are reset instead of being told about single rows.
    beginResetModel();
    differences_ = std::move(differences);
    endResetModel();
}

int TEEDifferenceModel::rowCount(const QModelIndex& parent) const
{
    // In a flat table a valid parent has no children.
    return parent.isValid() ? 0 : int(differences_.size());
}

int TEEDifferenceModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TEEDifferenceModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end and any other roles get no data; display and accessible text are given the
    // same string so screen readers read what is shown.
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const TEEDifference& difference = differences_[std::size_t(index.row())];
    switch (index.column()) {
    case ColSetting:
        return difference.Name;
    case ColAddress:
        // For example, address 0x1a becomes "0x001A": arg pads it to four hex digits, toUpper
        // makes "0X001A", and replace turns the X back to lowercase.
        return QStringLiteral("0x%1").arg(difference.Address, 4, 16, QChar('0')).toUpper().replace('X', 'x');
    case ColUnit:
        return difference.UnitValue;
    case ColFile:
        return difference.FileValue;
    default:
        return {};
    }
}

QVariant TEEDifferenceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) && section >= 0
        && section < ColumnCount)
        return tr(DifferenceTitles[section]);
    return {};
}

TDlgEECompare::TDlgEECompare(const QString& caption, const QString& heading, std::vector<TEEDifference> differences,
                             RestoreHook restore, QWidget* parent)
    : QDialog(parent), restore_(std::move(restore)), view_(new QTableView(this)),
      btnRestore_(new QPushButton(tr("&Restore"), this)), report_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("dlgEECompare"));
    setWindowTitle(caption);
    resize(560, 380);
    // This is computed before the vector is moved into the model, after which `differences` is
    // empty.
    const bool any = !differences.empty();
    model_.SetDifferences(std::move(differences));

    auto* label = new QLabel(heading, this);
    label->setWordWrap(true);
    label->setBuddy(view_);
    view_->setObjectName(QStringLiteral("lvDifferences"));
    view_->setModel(&model_);
    view_->setAccessibleName(tr("Differences"));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->resizeColumnsToContents();

    report_->setObjectName(QStringLiteral("edReport"));
    report_->setReadOnly(true);
    report_->setAccessibleName(tr("Restore report"));
    // The report stays hidden until a restore returns lines.
    report_->setVisible(false);

    btnRestore_->setObjectName(QStringLiteral("btnRestore"));
    // Restore is offered only when there are rows and a hook to run them.
    btnRestore_->setEnabled(any && restore_ != nullptr);
    if (!restore_)
        btnRestore_->setToolTip(tr(OfflineText));
    connect(btnRestore_, &QPushButton::clicked, this, &TDlgEECompare::Restore);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(btnRestore_, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(view_, 1);
    layout->addWidget(report_, 1);
    if (!restore_) {
        auto* offline = new QLabel(tr(OfflineText), this);
        offline->setWordWrap(true);
        layout->addWidget(offline);
    }
    layout->addWidget(buttons);
    // The dialog is centred once its layout is complete.
    CentreOverMainWindow(*this);
}

void TDlgEECompare::Restore()
{
    if (!restore_)
        return;
    // Nothing turns the button back on, so a dialog restores at most once.
    btnRestore_->setEnabled(false);
    const QStringList lines = restore_(model_.Differences());
    report_->setPlainText(lines.join('\n'));
    // An empty report keeps the field hidden.
    report_->setVisible(!lines.isEmpty());
}

} // namespace Quorvel1
