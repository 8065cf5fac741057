/*
 * Builds and refreshes the Log tab's device list from a site and a set of readings that callbacks
 * supply, and wires its pop-up menu and double-click to a device-editing callback. The model asks
 * its site source on every call rather than keeping a site, so Refill must run after the site's
 * devices change to rebuild one row per device, while UpdateReadings only rewrites the reading
 * cells of rows that already exist. Row numbers and device indexes match one to one, so a row
 * number is passed straight to the edit callback, and the device count stands for a new device.
 */
#include "logger/gui/LBLogDevs.h"

#include "site/Site.h"

#include <QAction>
#include <QMenu>

namespace Quorvel1 {

namespace {

// By Active: No, Yes, Polled. A logged device is the usual case and is drawn
// in the palette's text colour, which a dark theme makes light.
constexpr TColor ActiveColours[] = {clRed, clWindowText, clBlue};

} // namespace

// The address column starts hidden; the pop-up's "Show addresses" toggles it.
TLBLogDevsModel::TLBLogDevsModel(QObject* parent) : TLBHdrModel(Columns, parent)
{
    SetTitle(DeviceColumn, QStringLiteral("Device"));
    SetTitle(AddressColumn, QStringLiteral("Address"));
    SetTitle(ReadingColumn, QStringLiteral("Reading"));
    SetAlignment(ReadingColumn, THdrAlignment::Right);
    SetVisible(AddressColumn, false);
}

int TLBLogDevsModel::DeviceCount() const
{
    const TSite* site = Site();
    return site ? int(site->Devices.size()) : 0;
}

const TDev* TLBLogDevsModel::DeviceOfRow(int row) const
{
    const TSite* site = Site();
    if (!site || row < 0 || row >= int(site->Devices.size()))
        return nullptr;
    return site->Devices[std::size_t(row)].get();
}

void TLBLogDevsModel::Refill()
{
    Clear();
    const TSite* site = Site();
    if (!site)
        return;
    int row = 0;
    for (const auto& device : site->Devices) {
        SetCell(row, DeviceColumn, device->NameText());
        SetCell(row, AddressColumn, device->MakeName());
        // A single space is also UpdateReadings' text for no reading, so a device that still has
        // none compares equal there and is left alone.
        SetCell(row, ReadingColumn, QStringLiteral(" ")); // until the next readings
        ++row;
    }
}

// A row keeps the blank text when it has no device, when its device has no logger index (below 0)
// or while there are no readings; a Reading call that fails gives NoReadingText instead.
void TLBLogDevsModel::UpdateReadings()
{
    const std::span<const std::uint16_t> readings =
        readings_ ? readings_() : std::span<const std::uint16_t>();
    for (int row = 0; row < RowCount(); ++row) {
        const TDev* device = DeviceOfRow(row);
        QString text = QStringLiteral(" ");
        if (device && device->LoggerIndex >= 0 && !readings.empty()) {
            std::int16_t value = 0;
            int exponent = 0;
            text = device->Reading(readings, value, exponent, 1)
                ? ReadingText(value, exponent, device->UnitsChar())
                : NoReadingText;
        }
        // Only a changed text is written, so a refresh with the same readings leaves the cells
        // untouched.
        if (Cell(row, ReadingColumn) != text)
            SetCell(row, ReadingColumn, text);
    }
}

// A row falls back to the default colour when it has no device, when its Active is beyond polled,
// or when it is logged, so logged rows follow the palette. For example, a polled device (Active 2)
// gets clBlue with useDefault false.
TColor TLBLogDevsModel::RowColour(int row, bool& useDefault) const
{
    const TDev* device = DeviceOfRow(row);
    useDefault = !device || device->Active > ActivePolled || ActiveColours[device->Active] == clWindowText;
    return useDefault ? clWindowText : ActiveColours[device->Active];
}

TLBLogDevs::TLBLogDevs(QWidget* parent) : TLBHdr(new TLBLogDevsModel, parent)
{
    setObjectName(QStringLiteral("lbLogDevs"));
    setAccessibleName(tr("Log devices"));
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("pmLogDevs"));
    actEdit_ = popup_->addAction(tr("Edit device..."));
    actEdit_->setObjectName(QStringLiteral("actEditDevice"));
    actNew_ = popup_->addAction(tr("New device..."));
    actNew_->setObjectName(QStringLiteral("actNewDevice"));
    popup_->addSeparator();
    actShowAddresses_ = popup_->addAction(tr("Show addresses"));
    actShowAddresses_->setObjectName(QStringLiteral("actShowAddresses"));
    actShowAddresses_->setCheckable(true);
    connect(popup_, &QMenu::aboutToShow, this, &TLBLogDevs::UpdatePopup);
    connect(actEdit_, &QAction::triggered, this, [this] { EditDevice(SelectedRow()); });
    // "New device" passes the device count, one past the last row, which EditDevice accepts as the
    // index of a new device.
    connect(actNew_, &QAction::triggered, this, [this] { EditDevice(Devices().DeviceCount()); });
    connect(actShowAddresses_, &QAction::toggled, this, &TLBLogDevs::ShowAddresses);
    SetPopup(popup_);
}

void TLBLogDevs::Refill()
{
    Devices().Refill();
    SetPopup(popup_);
}

void TLBLogDevs::UpdatePopup()
{
    // DeviceOfRow returns null for a negative or too-large row, so a selection outside the devices
    // disables "Edit device...".
    actEdit_->setEnabled(Devices().DeviceOfRow(SelectedRow()) != nullptr);
}

void TLBLogDevs::ShowAddresses(bool shown)
{
    SetVisible(TLBLogDevsModel::AddressColumn, shown);
    Layout();
}

void TLBLogDevs::EditDevice(int index)
{
    // The index may equal the device count for a new device; without an edit callback nothing
    // happens.
    if (editDevice_ && index >= 0 && index <= Devices().DeviceCount())
        editDevice_(index);
}

void TLBLogDevs::ItemDblClick(int row)
{
    // A double-click only edits an existing device's row and never starts a new one.
    if (Devices().DeviceOfRow(row))
        EditDevice(row);
}

} // namespace Quorvel1
