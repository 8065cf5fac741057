/*
 * Modal dialogs for changing one setting of a definition: a base that shows the setting's name,
 * description and, where asked, its old value above OK and Cancel, and three kinds that add a line
 * edit for a free value, a drop-down for one option or a check list for a mask. TADFDialogEditor
 * runs each dialog on the stack with exec, giving nothing when it is not accepted, else the typed
 * text, the chosen index or the ticks.
 */
#include "units/gui/ADFDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace Quorvel1 {

// Rows go into form_ in order, so a control added later by AddControl lands below the description
// and old value.
TADFDialog::TADFDialog(QWidget* parent, const QString& caption, bool showOldValue) : QDialog(parent)
{
    setWindowTitle(caption);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    form_ = new QFormLayout;
    lblName_ = new QLabel(this);
    lblDescription_ = new QLabel(this);
    lblDescription_->setWordWrap(true);
    form_->addRow(tr("Setting:"), lblName_);
    form_->addRow(tr("Description:"), lblDescription_);
    // Without showOldValue no label is made, and ShowSetting skips it.
    if (showOldValue) {
        lblOldValue_ = new QLabel(this);
        form_->addRow(tr("Old Value:"), lblOldValue_);
    }
    layout->addLayout(form_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TADFDialog::ShowSetting(const TADFBase& setting)
{
    lblName_->setText(setting.Name());
    lblDescription_->setText(setting.Description());
    if (lblOldValue_)
        lblOldValue_->setText(setting.ValueText());
}

// An empty label lets the control span the whole row.
void TADFDialog::AddControl(const QString& label, QWidget* control)
{
    if (label.isEmpty())
        form_->addRow(control);
    else
        form_->addRow(label, control);
}

TADFDlgStSimpleSet::TADFDlgStSimpleSet(QWidget* parent)
    : TADFDialog(parent, tr("Enter New Value"), true), edNewValue_(new QLineEdit(this))
{
    AddControl(tr("New Value:"), edNewValue_);
}

void TADFDlgStSimpleSet::SetSetting(const TADFStSimpleSet& setting)
{
    ShowSetting(setting);
    // The current value is preset and selected, so typing replaces it.
    edNewValue_->setText(setting.ValueText());
    edNewValue_->selectAll();
    edNewValue_->setFocus();
}

QString TADFDlgStSimpleSet::NewValue() const
{
    return edNewValue_->text();
}

TADFDlgStBytePick::TADFDlgStBytePick(QWidget* parent)
    : TADFDialog(parent, tr("Select New Value"), true), cbOptions_(new QComboBox(this))
{
    cbOptions_->setEditable(false);
    AddControl(tr("New Value:"), cbOptions_);
}

void TADFDlgStBytePick::SetSetting(const TADFStBytePick& setting, int preselected)
{
    ShowSetting(setting);
    cbOptions_->clear();
    for (const TADFOption& option : setting.Options())
        cbOptions_->addItem(option.Text);
    // A preselection outside the options leaves no option current, and Chosen then gives -1 if OK
    // is pressed without a choice.
    cbOptions_->setCurrentIndex(preselected >= 0 && preselected < cbOptions_->count() ? preselected : -1);
    cbOptions_->setFocus();
}

int TADFDlgStBytePick::Chosen() const
{
    return cbOptions_->currentIndex();
}

TADFDlgStByteMask::TADFDlgStByteMask(QWidget* parent)
    : TADFDialog(parent, tr("Select New Value"), false), lbOptions_(new QListWidget(this))
{
    lbOptions_->setAccessibleName(tr("New Value"));
    AddControl(QString(), lbOptions_);
}

void TADFDlgStByteMask::SetSetting(const TADFStByteMask& setting, const std::vector<bool>& ticked)
{
    ShowSetting(setting);
    lbOptions_->clear();
    // Options beyond the length of `ticked` start unticked; extra entries of `ticked` are ignored.
    for (std::size_t i = 0; i < setting.Options().size(); ++i) {
        auto* item = new QListWidgetItem(setting.Options()[i].Text, lbOptions_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(i < ticked.size() && ticked[i] ? Qt::Checked : Qt::Unchecked);
    }
    // The first row is made current so the keyboard can move and tick at once.
    if (lbOptions_->count() > 0)
        lbOptions_->setCurrentRow(0);
    lbOptions_->setFocus();
}

// One entry per listed option, in the setting's option order.
std::vector<bool> TADFDlgStByteMask::Ticks() const
{
    std::vector<bool> ticks;
    for (int i = 0; i < lbOptions_->count(); ++i)
        ticks.push_back(lbOptions_->item(i)->checkState() == Qt::Checked);
    return ticks;
}

std::optional<QString> TADFDialogEditor::AskValue(const TADFStSimpleSet& setting)
{
    TADFDlgStSimpleSet dialog(parent_);
    dialog.SetSetting(setting);
    // Cancel or closing the window both count as not accepted; the text is passed on unchecked.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.NewValue();
}

std::optional<int> TADFDialogEditor::AskPick(const TADFStBytePick& setting, int preselected)
{
    TADFDlgStBytePick dialog(parent_);
    dialog.SetSetting(setting, preselected);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

std::optional<std::vector<bool>> TADFDialogEditor::AskMask(const TADFStByteMask& setting,
                                                           const std::vector<bool>& ticked)
{
    TADFDlgStByteMask dialog(parent_);
    dialog.SetSetting(setting, ticked);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Ticks();
}

void TADFDialogEditor::ShowError(const QString& text, const QString& caption)
{
    // A modal error box over the editor's parent with only an OK button.
    QMessageBox::critical(parent_, caption, text, QMessageBox::Ok);
}

} // namespace Quorvel1
