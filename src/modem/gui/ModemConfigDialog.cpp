/*
 * Shows a modal dialog for a modem's init command, dial command and speed, and hooks it to a TAPI
 * modem as that modem's configuration callback. EditModemConfig writes the trimmed commands and
 * the chosen speed back into the config only when OK is pressed.
 */
#include "modem/gui/ModemConfigDialog.h"

#include "modem/TapiModem.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>

namespace Quorvel1 {

namespace {

// 0 stands for the site's own link speed.
const uint32_t Speeds[] = {0, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

} // namespace

bool EditModemConfig(QWidget* parent, TModemConfig& config)
{
    QDialog dialog(parent);
    dialog.setWindowTitle("Modem configuration");
    auto* form = new QFormLayout(&dialog);
    auto* edInit = new QLineEdit(config.Init, &dialog);
    auto* edDial = new QLineEdit(config.Dial, &dialog);
    auto* cbSpeed = new QComboBox(&dialog);
    for (uint32_t speed : Speeds)
        cbSpeed->addItem(speed == 0 ? QString("Site speed") : QString::number(speed), speed);
    // A speed outside the list, for example 14400, is added as its own item so the current
    // selection shows it.
    if (cbSpeed->findData(config.Speed) < 0)
        cbSpeed->addItem(QString::number(config.Speed), config.Speed);
    cbSpeed->setCurrentIndex(cbSpeed->findData(config.Speed));
    form->addRow("&Init command", edInit);
    form->addRow("&Dial command", edDial);
    form->addRow("S&peed", cbSpeed);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // Cancel or closing the dialog leaves the config as it was and returns false.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    config.Init = edInit->text().trimmed();
    config.Dial = edDial->text().trimmed();
    config.Speed = cbSpeed->currentData().toUInt();
    return true;
}

void InstallModemConfigDialog(TTapiModem& modem, QWidget* parent)
{
    // The window may go before the modem does.
    QPointer<QWidget> owner(parent);
    // The QPointer turns null once the window is destroyed, so the dialog then opens with no
    // parent instead of a dangling one.
    modem.OnConfigDialog = [owner](TModemConfig& config) { return EditModemConfig(owner.data(), config); };
}

} // namespace Quorvel1
