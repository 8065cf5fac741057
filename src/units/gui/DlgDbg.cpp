/*
 * Builds the memory viewer's window and sends each read, write and unit change through Act. Act
 * holds a TUiLinkOperation on the runner for the length of the call and marks the dialog busy, so
 * no second transfer starts from inside the waits of the first. Goto, Next and Refresh go through
 * ReadAt, which logs what memory_ reads at an address using the size and memory chosen in the
 * check boxes. showEvent takes a TRunnerPause that hideEvent releases. The log's pop-up mirrors
 * the two check boxes as radio pairs and resyncs them each time it opens.
 */
#include "units/gui/DlgDbg.h"

#include "base/gui/Colours.h"
#include "comms/MestraIF.h"
#include "comms/PelkExceptions.h"
#include "jobs/PelkThread.h"
#include "jobs/RunnerPause.h"
#include "jobs/UiLinkOperation.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace Quorvel1 {

// memory_ is built on the runner's link and is declared after runner_ and reportError_, so the
// initializer list runs in declaration order. Every widget is a child of the dialog, so Qt deletes
// it with the dialog and the raw pointer fields own nothing.
TdlgDbg::TdlgDbg(TPelkThread& runner, ErrorHook reportError, QWidget* parent)
    : QDialog(parent), runner_(runner), reportError_(std::move(reportError)), memory_(runner.Link())
{
    setObjectName(QStringLiteral("dlgDbg"));
    setWindowTitle(QString::fromLatin1(BaseCaption));

    edAddress = new QLineEdit(QString::fromLatin1(InitialAddress), this);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    edAddress->setToolTip(tr("Address for Goto - precede with x for hex"));
    cbSize = new QCheckBox(tr("&Size (Word)"), this);
    cbSize->setObjectName(QStringLiteral("cbSize"));
    // Checked means word access: ReadAt passes this state as the size flag, and Next steps by 2
    // instead of 1.
    cbSize->setChecked(true);
    cbSize->setToolTip(tr("Select word (not byte)"));
    cbMem = new QCheckBox(tr("&Mem (RAM)"), this);
    cbMem->setObjectName(QStringLiteral("cbMem"));
    // ReadAt passes the negation of this box, so the flag that reaches memory_ is true when EEPROM
    // is chosen.
    cbMem->setChecked(true);
    cbMem->setToolTip(tr("Select RAM (not EEPROM)"));
    buttGoto = new QPushButton(tr("&Goto"), this);
    buttGoto->setObjectName(QStringLiteral("buttGoto"));
    // As the default button, Goto is pressed when Enter is hit in the address field.
    buttGoto->setDefault(true);
    buttGoto->setToolTip(tr("Goto (read) memory address"));
    buttNext = new QPushButton(tr("&Next"), this);
    buttNext->setObjectName(QStringLiteral("buttNext"));
    buttNext->setToolTip(tr("Read next word/byte"));
    buttRefresh = new QPushButton(tr("&Refresh"), this);
    buttRefresh->setObjectName(QStringLiteral("buttRefresh"));
    buttRefresh->setToolTip(tr("Refresh current word/byte"));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    edValue->setToolTip(tr("Modify current value"));
    buttSetVal = new QPushButton(tr("Set&Val"), this);
    buttSetVal->setObjectName(QStringLiteral("buttSetVal"));
    buttSetVal->setToolTip(tr("Set new value for current address"));
    // It stays off until a read has been made, because SetBusy enables it only when
    // memory_.HasRead() is true.
    buttSetVal->setEnabled(false);
    // A fixed list: a typed number above 30 would address no unit of the
    // site but some other LAN destination.
    cbUnit = new QComboBox(this);
    cbUnit->setObjectName(QStringLiteral("cbUnit"));
    cbUnit->setEditable(false);
    cbUnit->setToolTip(tr("Select Unit address"));
    // Items are added from 0 upward, so an item's index equals its unit number; SelectUnit and
    // showEvent rely on this.
    for (int unit = 0; unit <= TDbgMemory::HighestUnit; ++unit)
        cbUnit->addItem(QString::number(unit));

    mmLog = new QPlainTextEdit(this);
    mmLog->setObjectName(QStringLiteral("mmLog"));
    mmLog->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette palette = mmLog->palette();
    palette.setColor(QPalette::Base, ToQColor(clNavy));
    palette.setColor(QPalette::Text, ToQColor(clYellow));
    mmLog->setPalette(palette);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    // Each field's label is its buddy: a screen reader names the field by it
    // and Alt with the label's letter reaches it.
    const auto label = [this](const QString& text, QWidget* field) {
        auto* caption = new QLabel(text, this);
        caption->setBuddy(field);
        return caption;
    };
    // The log has no label to act as its buddy, so it is given its accessible name directly.
    mmLog->setAccessibleName(tr("Log"));
    auto* top = new QGridLayout;
    top->addWidget(label(tr("&Address"), edAddress), 0, 0);
    top->addWidget(edAddress, 0, 1);
    top->addWidget(cbSize, 0, 2);
    top->addWidget(cbMem, 0, 3);
    top->addWidget(buttGoto, 0, 4);
    top->addWidget(buttNext, 0, 5);
    top->addWidget(buttRefresh, 0, 6);
    top->addWidget(label(tr("Va&lue"), edValue), 1, 0);
    top->addWidget(edValue, 1, 1);
    top->addWidget(buttSetVal, 1, 2);
    top->addWidget(label(tr("&Unit"), cbUnit), 1, 3);
    top->addWidget(cbUnit, 1, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mmLog, 1);
    layout->addWidget(lblStatus);
    resize(520, 360);

    connect(buttGoto, &QPushButton::clicked, this, &TdlgDbg::Goto);
    connect(buttNext, &QPushButton::clicked, this, &TdlgDbg::Next);
    connect(buttRefresh, &QPushButton::clicked, this, &TdlgDbg::Refresh);
    connect(buttSetVal, &QPushButton::clicked, this, &TdlgDbg::SetVal);
    // activated fires only on a user's choice, not on setCurrentIndex, so the index changes made
    // by showEvent and SelectUnit start no further selection.
    connect(cbUnit, &QComboBox::activated, this, [this](int index) { SelectUnit(index); });

    // The log's pop-up: the reads, size and memory mirrored as radio pairs,
    // Clear and the usual editing commands on the log text.
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("pmLog"));
    actGoto = popup_->addAction(tr("Goto"), this, &TdlgDbg::Goto);
    actNext = popup_->addAction(tr("Next"), this, &TdlgDbg::Next);
    actRefresh = popup_->addAction(tr("Refresh"), this, &TdlgDbg::Refresh);
    popup_->addSeparator();
    // A QActionGroup is exclusive by default, so Byte and Word act as a radio pair; their actions
    // only set cbSize, and PopupOpening sets which one is checked.
    auto* sizes = new QActionGroup(popup_);
    actByte = popup_->addAction(tr("Byte"), this, [this] { cbSize->setChecked(false); });
    actWord = popup_->addAction(tr("Word"), this, [this] { cbSize->setChecked(true); });
    for (QAction* action : {actByte, actWord}) {
        action->setCheckable(true);
        sizes->addAction(action);
    }
    popup_->addSeparator();
    auto* memories = new QActionGroup(popup_);
    actRam = popup_->addAction(tr("RAM/ROM"), this, [this] { cbMem->setChecked(true); });
    actEe = popup_->addAction(tr("EEPROM"), this, [this] { cbMem->setChecked(false); });
    for (QAction* action : {actRam, actEe}) {
        action->setCheckable(true);
        memories->addAction(action);
    }
    popup_->addSeparator();
    popup_->addAction(tr("Clear"), mmLog, &QPlainTextEdit::clear);
    popup_->addSeparator();
    popup_->addAction(tr("&Copy"), QKeySequence::Copy, mmLog, &QPlainTextEdit::copy);
    popup_->addAction(tr("Cu&t"), QKeySequence::Cut, mmLog, &QPlainTextEdit::cut);
    // The lambda removes only the selected text and leaves the rest of the log.
    popup_->addAction(tr("&Delete"), QKeySequence::Delete, mmLog,
                      [this] { mmLog->textCursor().removeSelectedText(); });
    popup_->addAction(tr("Select &All"), mmLog, &QPlainTextEdit::selectAll);
    connect(popup_, &QMenu::aboutToShow, this, &TdlgDbg::PopupOpening);
    // With a custom policy the editor's built-in menu is not shown; popup_ opens at the click
    // position instead.
    mmLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mmLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(mmLog->mapToGlobal(at)); });
}

TdlgDbg::~TdlgDbg() = default;

void TdlgDbg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The guard keeps a single pause if the dialog is shown again without being hidden in between.
    if (!pause_)
        pause_ = std::make_unique<TRunnerPause>(runner_);
    // The jobs may have addressed another unit since the last read.
    memory_.Forget();
    // As after construction, Set Val stays off until the next read.
    buttSetVal->setEnabled(false);
    // A link unit the box cannot show falls back to item 0; for example, unit 5 shows item 5.
    // Because setCurrentIndex does not emit activated, nothing is sent to the unit here.
    cbUnit->setCurrentIndex(runner_.Link().Unit <= TDbgMemory::HighestUnit ? runner_.Link().Unit : 0);
}

void TdlgDbg::hideEvent(QHideEvent* event)
{
    // The pause is released before the base handler runs, so the jobs may resume as soon as the
    // window hides.
    pause_.reset();
    QDialog::hideEvent(event);
}

void TdlgDbg::SetStatus(const QString& text)
{
    lblStatus->setText(text);
    // repaint, unlike update, paints the text at once, before the transfer that follows begins.
    lblStatus->repaint();
}

// A call that comes while an operation is under way (from its waits) is
// dropped: a transfer started inside another would mix their frames. An
// operation broken off by a disconnect or exit (at its next request) says so
// quietly; any other error is reported once the operation is over and the
// link free again.
void TdlgDbg::Act(const std::function<void()>& action)
{
    if (busy_)
        return;
    QString error;
    bool cutShort = false;
    {
        // The operation is scoped to this block, so it has ended before the status is set or
        // reportError_ is called below.
        TUiLinkOperation operation(runner_);
        SetBusy(true);
        try {
            action();
        } catch (const Pelk::EPelkUserBreak&) {
            cutShort = true;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Both handlers fall through to this call, so the controls are enabled again after a
        // failure as well.
        SetBusy(false);
    }
    if (cutShort) {
        SetStatus(tr("Cancelled"));
    } else if (!error.isEmpty()) {
        // A failed read stops before ReadAt's own final SetStatus, so the "Reading data..." text
        // is cleared here.
        SetStatus(QString());
        reportError_(error);
    }
}

void TdlgDbg::SetBusy(bool busy)
{
    busy_ = busy;
    // The casts give the initializer list a single element type.
    for (QWidget* control : {static_cast<QWidget*>(buttGoto), static_cast<QWidget*>(buttNext),
                             static_cast<QWidget*>(buttRefresh), static_cast<QWidget*>(cbUnit)})
        control->setEnabled(!busy);
    for (QAction* action : {actGoto, actNext, actRefresh})
        action->setEnabled(!busy);
    buttSetVal->setEnabled(!busy && memory_.HasRead());
}

void TdlgDbg::SelectUnit(int unit)
{
    Act([this, unit] {
        SetStatus(tr("Selecting unit..."));
        bool selected = false;
        // memory_ reports success through `selected` and returns the text used in the title.
        const QString text = memory_.SelectUnit(unit, selected);
        // For example, the title becomes "Debug- " followed by the returned text.
        setWindowTitle(QString::fromLatin1(BaseCaption) + QStringLiteral("- ") + text);
        SetStatus(selected ? tr("Selected") : tr("Select unit failed"));
        // The box is brought into line only when a call asks for a unit other than the one it
        // shows.
        if (cbUnit->currentIndex() != unit)
            cbUnit->setCurrentIndex(unit);
    });
}

void TdlgDbg::ReadAt(std::uint16_t address, bool replace)
{
    SetStatus(tr("Reading data..."));
    // Size and memory are taken from the check boxes at the moment of the read, not remembered
    // from earlier reads.
    AddLine(memory_.Read(address, cbSize->isChecked(), !cbMem->isChecked()), replace);
    // The value read is shown in decimal and becomes the starting text for Set Val.
    edValue->setText(QString::number(memory_.Value()));
    edAddress->setFocus();
    // With the address focused and selected, the next address can be typed straight over it.
    edAddress->selectAll();
    SetStatus(QString());
}

void TdlgDbg::AddLine(const QString& line, bool replace)
{
    QTextCursor cursor(mmLog->document());
    // New lines go in at the start, so the newest entry is always the top block.
    cursor.movePosition(QTextCursor::Start);
    // Replace selects the first block up to its end and overwrites it; on an empty log it falls
    // through to a plain insert.
    if (replace && !mmLog->document()->isEmpty()) {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(line);
        return;
    }
    // A newline is added only when text already exists, so the log never ends with an empty line;
    // for example, after "A", inserting "B" gives "B\nA".
    cursor.insertText(mmLog->document()->isEmpty() ? line : line + QLatin1Char('\n'));
}

void TdlgDbg::Goto()
{
    // Any exception thrown while parsing the address reaches Act's handlers in the same way as a
    // link error.
    Act([this] { ReadAt(TDbgMemory::ParseAddress(edAddress->text()), false); });
}

void TdlgDbg::Next()
{
    Act([this] {
        // For example, after a word read at 0x0018, Next reads 0x001A; after a byte read there, it
        // reads 0x0019.
        const int step = cbSize->isChecked() ? 2 : 1;
        // The cast wraps at the top of the 16-bit range: an address of 0xFFFF plus 2 gives 0x0001.
        ReadAt(static_cast<std::uint16_t>(memory_.Address() + step), false);
    });
}

void TdlgDbg::Refresh()
{
    // This rereads the current address and overwrites the top line instead of adding a new one.
    Act([this] { ReadAt(memory_.Address(), true); });
}

void TdlgDbg::SetVal()
{
    Act([this] {
        // The size of the current read is passed along so the text is parsed as either a byte or a
        // word.
        const std::uint16_t value = TDbgMemory::ParseValue(edValue->text(), memory_.Word());
        SetStatus(tr("Writing data..."));
        // The written result replaces the top line, which holds the read it changed.
        AddLine(memory_.Write(value), true);
        edValue->setText(QString::number(memory_.Value()));
        SetStatus(QString());
    });
}

void TdlgDbg::PopupOpening()
{
    // The check states are copied from the boxes just before the menu appears, so the menu always
    // matches them.
    actByte->setChecked(!cbSize->isChecked());
    actWord->setChecked(cbSize->isChecked());
    actRam->setChecked(cbMem->isChecked());
    actEe->setChecked(!cbMem->isChecked());
}

} // namespace Quorvel1
