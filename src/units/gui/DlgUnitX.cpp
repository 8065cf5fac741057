/*
 * Builds the unit view's widgets and its pop-up menu once, in the constructor. ShowUnit then fills
 * the title, alarms, airspaces and settings from the site and starts the airspace job and the EE
 * job on that unit. The jobs report back through the TUnitXView overrides, which refresh the
 * alarms, one airspace row, or only the settings rows whose EE bytes changed. IsShowing lets a job
 * tell whether the view still shows its unit. FillSettings has to run before the EE job starts,
 * because it works out the address range the job is given. Hidden stops both jobs; Forget also
 * drops the settings list and empties every control.
 */
#include "units/gui/DlgUnitX.h"
#include "units/gui/UnitSettingsTools.h"

#include "site/ADFList.h"
#include "site/EEBlock.h"
#include "site/FixedPoint.h"
#include "site/SiteExt.h"
#include "site/Unit.h"
#include "units/DjAsData.h"
#include "units/DjEE.h"
#include "units/gui/ADFDialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Quorvel1 {

namespace {

// Column positions in the airspaces list; they follow the order of the titles set in the
// TLBAirspaces constructor.
constexpr int TitleColumn = 0;
constexpr int SetColumn = 1;
constexpr int ActualColumn = 2;
constexpr int MinVentColumn = 3;
constexpr int MaxColumn = 4;
constexpr int MinColumn = 5;
// A unit's scale word above this means its temperatures are Fahrenheit.
constexpr int FahrenheitScale = 400;

// Every caption gets a custom context-menu policy so that BuildPopup can hook its right-click to
// the unit pop-up.
QLabel* Caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    return label;
}

} // namespace

TLBAirspaces::TLBAirspaces(QWidget* parent) : TLBHdr(6, parent)
{
    const char* titles[] = {"Airspace", "Set", "Actual", "Min-vent", "Max", "Min"};
    for (int column = 0; column < 6; ++column) {
        SetTitle(column, tr(titles[column]));
        // Column 0 holds the airspace title and stays left-aligned; the five value columns align
        // right.
        if (column > 0)
            SetAlignment(column, THdrAlignment::Right);
    }
    setAccessibleName(tr("Airspaces"));
}

QString TLBAirspaces::AirspaceTitle(int index, int roomCount)
{
    // Indexes start at 1: with a room count of 3, index 3 gives "Room 3" and index 5 gives "Creep
    // 2".
    return index <= roomCount ? QStringLiteral("Room %1").arg(index)
                              : QStringLiteral("Creep %1").arg(index - roomCount);
}

QString TLBAirspaces::ValueText(int value, int exponent, const QString& letter)
{
    if (value == NoValueMarker)
        return QStringLiteral("-----");
    // RefreshRow passes exponent -1 for the temperatures and 0 for the min-vent percentage.
    return FormatFixed(value, exponent, 0) + letter;
}

void TLBAirspaces::Fill(const TSiteExt& site, int unit)
{
    // An unknown unit leaves the list empty.
    Clear();
    const TUnit* shown = site.UnitByNumber(unit);
    if (!shown)
        return;
    // The loop stops at the first index the site has no airspace for, even below AirspaceCount, so
    // the rows always run on from row 0 with no gaps.
    for (int index = 1; index <= shown->AirspaceCount && site.AirspaceOfUnit(unit, index); ++index)
        RefreshRow(site, unit, index);
}

void TLBAirspaces::RefreshRow(const TSiteExt& site, int unit, int index)
{
    const TAs* airspace = site.AirspaceOfUnit(unit, index);
    // An airspace with no unit is skipped, because its unit decides both the letter and the room
    // count.
    if (!airspace || !airspace->Unit)
        return;
    const int row = index - 1;
    // The unit's Reading word picks the letter for all four temperature columns; a value of
    // exactly 400 still gives C.
    const QString letter = airspace->Unit->Reading > FahrenheitScale ? QStringLiteral("F") : QStringLiteral("C");
    const auto& values = airspace->Readings;
    SetCell(row, TitleColumn, AirspaceTitle(index, airspace->Unit->RoomCount));
    SetCell(row, SetColumn, ValueText(values[TAs::SetIndex], -1, letter));
    SetCell(row, ActualColumn, ValueText(values[TAs::ActualIndex], -1, letter));
    SetCell(row, MinVentColumn, ValueText(values[TAs::MinVentIndex], 0, QStringLiteral("%")));
    SetCell(row, MaxColumn, ValueText(values[TAs::MaxIndex], -1, letter));
    SetCell(row, MinColumn, ValueText(values[TAs::MinIndex], -1, letter));
    InvalidateRow(row);
}

TDlgUnitX::TDlgUnitX(TPelkThread& runner, TSiteExt& site, TUnitXHooks hooks, QWidget* parent)
    : QWidget(parent), site_(site), hooks_(std::move(hooks)),
      asData_(runner.Make<TDjAsData>(site, static_cast<TUnitXView&>(*this))),
      eeJob_(runner.Make<TDjEE>(site, static_cast<TUnitXView&>(*this)))
{
    // BuildControls must come first, because BuildPopup hands the pop-up to lbAirspaces_ and walks
    // the captions that BuildControls made.
    BuildControls();
    BuildPopup();
    auto* tools = new TUnitSettingsTools(runner, site, hooks_.IsOnline, this);
    tools->setObjectName(QStringLiteral("unitSettingsTools"));
    // The lambda reads currentUnit_ each time a tool is used, so the tools act on whatever unit is
    // shown then, not on the unit shown at construction.
    tools->AddTo(*popup_, [this] { return currentUnit_; });
}

TDlgUnitX::~TDlgUnitX() = default;

void TDlgUnitX::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblTitle_ = Caption(QString(), this);
    lblTitle_->setObjectName("lblTitle");
    layout->addWidget(lblTitle_);

    // The layout is the title on top, then a horizontal splitter. Its left side is a vertical
    // splitter holding the airspaces panel above the settings panel; its right side holds the
    // alarms.
    auto* columns = new QSplitter(Qt::Horizontal, this);
    auto* left = new QSplitter(Qt::Vertical, columns);
    auto* airspacesPanel = new QWidget(left);
    auto* airspacesLayout = new QVBoxLayout(airspacesPanel);
    airspacesLayout->setContentsMargins(0, 0, 0, 0);
    airspacesLayout->addWidget(Caption(tr("  Airspaces"), airspacesPanel));
    lbAirspaces_ = new TLBAirspaces(airspacesPanel);
    airspacesLayout->addWidget(lbAirspaces_);

    settingsPanel_ = new QWidget(left);
    auto* settingsLayout = new QVBoxLayout(settingsPanel_);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(Caption(tr("Settings"), settingsPanel_));
    sgSettings_ = new QTableWidget(0, 2, settingsPanel_);
    sgSettings_->setObjectName("lbSettings");
    sgSettings_->setAccessibleName(tr("Settings"));
    sgSettings_->setHorizontalHeaderLabels({tr("Setting"), tr("Value")});
    sgSettings_->horizontalHeader()->setStretchLastSection(true);
    sgSettings_->verticalHeader()->hide();
    sgSettings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgSettings_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgSettings_->setSelectionMode(QAbstractItemView::SingleSelection);
    settingsLayout->addWidget(sgSettings_);
    connect(sgSettings_, &QTableWidget::cellClicked, this, [this](int row, int) { ClickSetting(row); });
    // A keyboard user moving through the settings reads each description too.
    connect(sgSettings_, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        // The row is compared with the previous row, so moving between the two columns of one row
        // does not send the same description again.
        if (row != previous)
            ClickSetting(row);
    });
    // Activation opens the setting's editor; EditSetting itself refuses when offline.
    connect(sgSettings_, &QTableWidget::cellActivated, this, [this](int row, int) { EditSetting(row); });

    auto* right = new QWidget(columns);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(Caption(tr("  Alarms"), right));
    lbAlarms_ = new QListWidget(right);
    lbAlarms_->setObjectName("lbAlarms");
    lbAlarms_->setAccessibleName(tr("Alarms"));
    lbAlarms_->setContextMenuPolicy(Qt::CustomContextMenu);
    rightLayout->addWidget(lbAlarms_);
    // The left side takes three parts of any extra width and the alarms take one.
    columns->setStretchFactor(0, 3);
    columns->setStretchFactor(1, 1);
    layout->addWidget(columns, 1);
    // Moving a splitter reshapes the airspaces list.
    connect(columns, &QSplitter::splitterMoved, lbAirspaces_, &TLBAirspaces::Layout);
    connect(left, &QSplitter::splitterMoved, lbAirspaces_, &TLBAirspaces::Layout);
}

void TDlgUnitX::BuildPopup()
{
    popup_ = new QMenu(this);
    using Command = TUnitXHooks::Command;
    const auto add = [this](const QString& text, Command command) {
        QAction* action = popup_->addAction(text);
        connect(action, &QAction::triggered, this, [this, command] {
            // The states were right when the menu opened; the link may have
            // gone since.
            if (currentUnit_ >= 0 && hooks_.Run && (command == Command::Settings || hooks_.IsOnline()))
                hooks_.Run(command, currentUnit_);
        });
        return action;
    };
    actClearMaxMins_ = add(tr("Clear Max/Mins"), Command::ClearMaxMins);
    actClearAlarms_ = add(tr("Clear Alarms"), Command::ClearAlarms);
    actClearTrips_ = add(tr("Clear Trips"), Command::ClearTrips);
    popup_->addSeparator();
    actSettings_ = add(tr("Settings ..."), Command::Settings);
    popup_->addSeparator();
    actReset_ = add(tr("Reset Unit"), Command::ResetUnit);
    // The enabled and visible states are worked out each time the menu is about to open.
    connect(popup_, &QMenu::aboutToShow, this, &TDlgUnitX::UpdatePopup);

    lbAirspaces_->SetPopup(popup_);
    const auto open = [this](QWidget* source) {
        connect(source, &QWidget::customContextMenuRequested, this, [this, source](const QPoint& at) {
            // No pop-up appears while no unit is shown, that is while currentUnit_ is -1.
            if (currentUnit_ >= 0)
                popup_->popup(source->mapToGlobal(at));
        });
    };
    // This walks every QLabel under the view, which takes in the title and the panel captions. It
    // runs before the settings tools widget is made, so none of that widget's labels are hooked.
    for (QLabel* caption : findChildren<QLabel*>())
        open(caption);
    open(lbAlarms_);
}

void TDlgUnitX::UpdatePopup()
{
    const bool online = hooks_.IsOnline && hooks_.IsOnline();
    const TUnit* unit = site_.UnitByNumber(currentUnit_);
    // Clear Max/Mins stays visible offline but is disabled; it is also disabled for a unit with no
    // airspaces.
    actClearMaxMins_->setEnabled(online && unit && unit->AirspaceCount > 0);
    // Commands that only a connected unit can carry out are left out offline,
    // not shown disabled.
    for (QAction* action : {actClearAlarms_, actClearTrips_, actReset_}) {
        action->setVisible(online);
        action->setEnabled(online);
    }
    // Settings needs only a shown unit, matching the offline check in the triggered handler.
    actSettings_->setEnabled(currentUnit_ >= 0);
}

// For a unit the site doesn't have, nothing changes and the result reports the earlier state. For
// example, while unit 3 is shown, ShowUnit(9) for an unknown unit returns true and unit 3 stays on
// screen.
bool TDlgUnitX::ShowUnit(int unit)
{
    const TUnit* shown = site_.UnitByNumber(unit);
    if (shown) {
        currentUnit_ = unit;
        lblTitle_->setText(QStringLiteral("Unit %1  %2   %3").arg(unit).arg(shown->AppIdText(), shown->ProgramNameText()));
        if (hooks_.SetCaption)
            hooks_.SetCaption(QStringLiteral("Unit %1").arg(unit));
        RefreshAlarms();
        lbAirspaces_->Fill(site_, unit);
        // FillSettings sets lowestAddress_ and highestAddress_, which the EE job is started with
        // two lines below.
        FillSettings();
        asData_->Start(unit, shown->AirspaceCount);
        eeJob_->Start(unit, lowestAddress_, highestAddress_);
    }
    return currentUnit_ != -1;
}

void TDlgUnitX::Hidden()
{
    asData_->SetActive(false);
    eeJob_->SetActive(false);
}

void TDlgUnitX::Forget()
{
    Hidden();
    // With settings_ null, RefreshSettings, RefreshSettingRow, ClickSetting and EditSetting all do
    // nothing until another unit is filled in.
    currentUnit_ = -1;
    settings_ = nullptr;
    sgSettings_->setRowCount(0);
    lbAirspaces_->Clear();
    lbAlarms_->clear();
    lblTitle_->clear();
}

bool TDlgUnitX::IsShowing(int unit) const
{
    // A job for the right unit still sees false while the page is hidden.
    return unit == currentUnit_ && isVisible();
}

void TDlgUnitX::RefreshAlarms()
{
    lbAlarms_->clear();
    // Alarms and trips share one list, with alarms first.
    lbAlarms_->addItems(site_.AlarmNames(currentUnit_));
    lbAlarms_->addItems(site_.TripNames(currentUnit_));
}

void TDlgUnitX::RefreshAirspace(int index)
{
    lbAirspaces_->RefreshRow(site_, currentUnit_, index);
}

QString TDlgUnitX::SettingText(const TADFBase& setting)
{
    switch (setting.State()) {
    case EEState::Changed:
        return QStringLiteral("* Changed *");
    case EEState::Written:
        return QStringLiteral("* Writing *");
    case EEState::FromFile:
        return QStringLiteral("* ") + setting.ValueText();
    case EEState::Read:
        return setting.ValueText();
    default:
        return QStringLiteral("---");
    }
}

void TDlgUnitX::FillSettings()
{
    // The definition list may be null; the row count is then zero and the settings panel is
    // hidden.
    settings_ = site_.DefinitionList(currentUnit_);
    const QStringList errors = site_.TakeDefinitionErrors(currentUnit_);
    if (!errors.isEmpty() && hooks_.ShowLoadErrors)
        hooks_.ShowLoadErrors(ADFErrorsToShow(errors));
    const TEEBlock* image = site_.EEImage(currentUnit_);
    // The range starts at the image's top address (0 when there is no image) and at 0 for the
    // highest, then widens with each addressed setting. For example, with a top address of 512, a
    // byte at 10 and a word at 20, the range comes out as 10 to 21. With no addressed setting it
    // stays at the top address to 0.
    lowestAddress_ = image ? image->TopAddress() : 0;
    highestAddress_ = 0;
    const int count = settings_ ? settings_->Count() : 0;
    sgSettings_->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const TADFBase& setting = settings_->Item(row);
        const int address = setting.Address();
        // A word's high byte is part of the range, so a word at the top is
        // read whole.
        const int last = address + (dynamic_cast<const TADFStWordSet*>(&setting) ? 1 : 0);
        // A negative address has no place in the EE, so that setting adds nothing to the range.
        if (address >= 0) {
            lowestAddress_ = std::min(lowestAddress_, address);
            highestAddress_ = std::max(highestAddress_, last);
        }
        sgSettings_->setItem(row, 0, new QTableWidgetItem(setting.Name()));
        sgSettings_->setItem(row, 1, new QTableWidgetItem(SettingText(setting)));
    }
    // The settings panel is hidden when the unit's definition has no settings.
    settingsPanel_->setVisible(count > 0);
}

void TDlgUnitX::RefreshSettingRow(int row)
{
    if (!settings_ || row < 0 || row >= settings_->Count())
        return;
    // Only the value column is rewritten; the name in column 0 does not change.
    if (QTableWidgetItem* item = sgSettings_->item(row, 1))
        item->setText(SettingText(settings_->Item(row)));
}

void TDlgUnitX::RefreshSettings(int first, int count)
{
    if (!settings_)
        return;
    for (int row = 0; row < settings_->Count(); ++row) {
        const TADFBase& setting = settings_->Item(row);
        const int address = setting.Address();
        const int last = address + (dynamic_cast<const TADFStWordSet*>(&setting) ? 1 : 0);
        // A setting is refreshed when its bytes overlap first to first + count - 1. For example,
        // with first 16 and count 4 the block is 16 to 19: a word at 15 (last byte 16) is
        // refreshed, and a byte at 20 is not.
        if (address >= 0 && address < first + count && last >= first)
            RefreshSettingRow(row);
    }
}

void TDlgUnitX::ClickSetting(int row)
{
    if (settings_ && row >= 0 && row < settings_->Count() && hooks_.ShowStatus)
        hooks_.ShowStatus(settings_->Item(row).Description());
}

void TDlgUnitX::EditSetting(int row)
{
    if (!settings_ || row < 0 || row >= settings_->Count())
        return;
    // An edit made offline could not reach the unit, and the image file keeps
    // only what the unit confirmed: it would be lost.
    if (!hooks_.IsOnline || !hooks_.IsOnline()) {
        if (hooks_.ShowStatus)
            hooks_.ShowStatus(tr(NotOnlineText));
        return;
    }
    // The editor works on the list's own item, so the refreshed row text reflects the edit.
    TADFBase& setting = settings_->Item(row);
    TADFDialogEditor editor(this);
    // A cancelled or failed edit leaves the row and the EE job untouched.
    if (!setting.Edit(editor))
        return;
    RefreshSettingRow(row);
    // The EE job is pointed at the edited setting's address; a setting with no address is only
    // redrawn.
    if (setting.Address() >= 0)
        eeJob_->Jump(setting.Address());
}

} // namespace Quorvel1
