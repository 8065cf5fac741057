/*
 * The application's main window: it builds its actions, menus, tool bar, tab pages and status bar,
 * then creates the TQuorvelW controller on itself and hands the lists, the site map and the Unit X
 * view callbacks that reach that controller. Every user command goes through RunCommand, which
 * skips the command once the controller is gone, shows any std::exception it throws, and then
 * calls ApplyIdleRules to recompute which actions are enabled from the controller's state. Typing,
 * tab changes and connection changes call the same rules. Start-up runs once, queued from the
 * event loop after the first show or activation. Closing asks the controller, saves the window
 * placement and only then destroys the controller; callbacks that can run later test controller_
 * for null.
 */
#include "app/gui/FQw.h"

#include "history/HistoryImport.h"
#include "history/gui/DlgHistory.h"

#include "app/ConnectSequence.h"
#include "app/EditDevice.h"
#include "app/QuorvelW.h"
#include "app/WindowPlacement.h"
#include "app/gui/AboutBox.h"
#include "app/gui/DlgConnect.h"
#include "app/gui/PropsDlg.h"
#include "app/gui/ToolGlyphs.h"
#include "base/gui/MessageBoxes.h"
#include "jobs/gui/DlgDJ.h"
#include "logger/LogIF.h"
#include "logger/gui/DlgLogDev.h"
#include "logger/gui/DlgLogInf.h"
#include "logger/gui/DlgLogOpts.h"
#include "logger/gui/DlgLogView.h"
#include "logger/gui/LBLogDevs.h"
#include "modem/gui/ModemConfigDialog.h"
#include "settings/Properties.h"
#include "serial/NetLineOptions.h"
#include "site/SiteExt.h"
#include "units/gui/DlgDbg.h"
#include "units/gui/DlgEESets.h"
#include "units/gui/DlgUnitX.h"
#include "units/gui/LBUnits.h"
#include "units/gui/SiteMap.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSizePolicy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <span>

namespace Quorvel1 {

namespace {

constexpr int ToolBarHeight = 38;
constexpr int ToolGlyphSize = 20;
// Minimum widths in pixels of the three status-bar panels, in the same order as PanelNames and
// PanelDescriptions.
constexpr int PanelWidths[3] = {300, 100, 50};
constexpr const char* PanelNames[3] = {"Status", "LinkStatus", "Spare"};
// What each panel is, for a screen reader, which reads a panel's text alone.
constexpr const char* PanelDescriptions[3] = {QT_TRANSLATE_NOOP("TFQw", "Status"),
                                              QT_TRANSLATE_NOOP("TFQw", "Connection"),
                                              QT_TRANSLATE_NOOP("TFQw", "Version")};

// Texts of the LinkStatus panel; ApplyIdleRules picks one from the controller's connection state.
const QString LinkTextLocal = QStringLiteral("LOCAL");
const QString LinkTextRemote = QStringLiteral("REMOTE");
const QString LinkTextOffline = QStringLiteral("OFFLINE");
const QString LinkTextNetwork = QStringLiteral("NETWORK");

// A hint "short|long" gives the tool tip and the status bar text; a hint
// without "|" serves as both.
void SetHint(QAction* action, const QString& hint)
{
    // For example "Open|" gives the tool tip "Open" and an empty status tip, while "Save current
    // site" gives that text for both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Name and available geometry of each connected screen, used to fit a saved window placement; the
// list is empty when no screen is reported.
QList<TScreenArea> ScreenAreas()
{
    QList<TScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append({screen->name(), screen->availableGeometry()});
    return areas;
}

} // namespace

TFQw::TFQw(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments)
{
    // The widgets are all built before the controller exists, so the Build methods must not reach
    // controller_.
    setWindowTitle(TQuorvelW::BaseCaption);
    BuildActions();
    BuildMenus();
    BuildToolBar();
    BuildTabs();
    BuildStatusBar();
    aboutBox_ = new TAboutBox(this);

    // The controller is made on this window as its view. BuildUnitView, the modem dialog,
    // RestoreWindowState and ApplyIdleRules read it, so they follow this line.
    controller_ = std::make_unique<TQuorvelW>(*this);
    // Returns null once closeEvent has reset controller_, so the list gets no site after the
    // window has closed.
    lbUnits->SetSite([this]() -> const TSiteExt* { return controller_ ? &controller_->Site() : nullptr; });
    // The chosen unit is shown through RunCommand, so a thrown error is reported and the enabled
    // actions follow.
    lbUnits->SetShowUnit([this](int unit) { RunCommand([this, unit] { controller_->ShowUnit(unit); }); });
    controller_->SetUnitJobViews(this);
    lbLogDevs->SetSite([this]() -> const TSite* { return controller_ ? &controller_->Site() : nullptr; });
    // An empty span stands for no readings when there is no controller.
    lbLogDevs->SetReadings([this] {
        return controller_ ? std::span<const std::uint16_t>(controller_->Logger().Readings())
                           : std::span<const std::uint16_t>();
    });
    lbLogDevs->SetEditDevice([this](int index) { RunCommand([this, index] { EditLogDevice(index); }); });
    BuildUnitView();
    // Modem() may be null; the modem configuration dialog is installed only when there is one.
    if (TTapiModem* modem = controller_->Modem())
        InstallModemConfigDialog(*modem, this);
    RestoreWindowState();
    ApplyIdleRules();
}

TFQw::~TFQw()
{
    // The memory viewer holds the runner paused while it exists; it goes
    // while the controller, and with it the runner, is still there.
    delete dlgDbg_;
    dlgDbg_ = nullptr;
    // The pages go after the controller, which frees the views' jobs: a page
    // change while they go must reach nothing of this window.
    if (pages_)
        disconnect(pages_, nullptr, this, nullptr);
}

// --- Building the window ---------------------------------------------------

QAction* TFQw::MakeAction(const QString& text, const QString& hint, const char* name,
                          std::function<void()> command)
{
    // The action is owned by this window. The command is moved into the slot, and each trigger
    // runs it through RunCommand.
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    SetHint(action, hint);
    connect(action, &QAction::triggered, this,
            [this, command = std::move(command)] { RunCommand(command); });
    return action;
}

void TFQw::BuildActions()
{
    // The lambdas below use c->controller_ without a null test: RunCommand returns before calling
    // them when there is no controller.
    auto* c = this;
    actNew = MakeAction(tr("&New"), tr("Create new site file"), "actNew",
                        [c] { c->controller_->NewSiteCommand(); });
    // The Site tab is brought forward before the open command runs; tbOpen does the same.
    actOpen = MakeAction(tr("&Open..."), tr("Open a site"), "actOpen", [c] {
        c->ShowSiteTab();
        c->controller_->OpenSiteCommand();
    });
    // SaveSiteCommand gets true only from Save as.
    actSave = MakeAction(tr("&Save"), tr("Save current site"), "actSave",
                         [c] { c->controller_->SaveSiteCommand(false); });
    actSaveAs = MakeAction(tr("Save &as..."), tr("Name and save site"), "actSaveAs",
                           [c] { c->controller_->SaveSiteCommand(true); });
    actConnectLocal = MakeAction(tr("Connect &Local"), tr("Connect through serial port"),
                                 "actConnectLocal", [c] { c->ConnectCommand(false); });
    actConnectRemote = MakeAction(tr("Connect &Remote"), tr("Connect through modem"),
                                  "actConnectRemote", [c] { c->ConnectCommand(true); });
    actConnectNetwork = MakeAction(tr("Connect &Network"), tr("Connect through the site's network address"),
                                   "actConnectNetwork", [c] { c->ConnectNetworkCommand(); });
    actDisconnect = MakeAction(tr("&Disconnect"), tr("Terminate current connection"),
                               "actDisconnect", [c] { c->controller_->Disconnect(); });
    actExit = MakeAction(tr("E&xit"), tr("Exit application"), "actExit", [c] { c->close(); });
    actProperties = MakeAction(tr("&Properties..."), QString(), "actProperties",
                               [c] { c->ShowProperties(); });

    // Unit 0 is passed here; the Unit X page passes its own unit to the same call.
    actClearAlarms = MakeAction(tr("Clear &Alarms"), QString(), "actClearAlarms",
                                [c] { c->controller_->ClearAlarms(0); });
    // The Units page is brought forward before the scan fills its list.
    actScanUnits = MakeAction(tr("&Scan units"), tr("Scan for units"), "actScanUnits", [c] {
        c->pages_->setCurrentWidget(c->tabUnits_);
        c->controller_->ScanUnits();
    });
    actDebug = MakeAction(tr("&Debug..."), QString(), "actDebug", [c] { c->ShowMemoryViewer(); });
    actUnit0Settings = MakeAction(tr("&Unit 0 Settings..."), QString(), "actUnit0Settings",
                                  [c] { c->ShowSettingsEditor(0); });

    // Only a download reported as successful shows the status-bar button for the new log file.
    actDownload = MakeAction(tr("&Download"), QString(), "actDownload", [c] {
        if (c->controller_->DownloadLog())
            c->OfferDownloadedLog();
    });
    actReconfigure = MakeAction(tr("&Reconfigure"), tr("Upload log configuration"),
                                "actReconfigure",
                                [c] { c->controller_->ReconfigureLogger(); });
    actSetTime = MakeAction(tr("Set &time"), tr("Set logger time from PC"), "actSetTime",
                            [c] { c->controller_->SetLoggerTime(); });
    actLogOptions = MakeAction(tr("&Options..."), QString(), "actLogOptions",
                               [c] { c->ShowLogOptions(); });
    actLogInfo = MakeAction(tr("Info..."), QString(), "actLogInfo",
                            [c] { c->ShowLogInfo(); });

    actRunTiming = MakeAction(tr("Run Timing..."), QString(), "actRunTiming",
                              [c] { c->controller_->RunTiming(); });
    actAbout = MakeAction(tr("&About..."), QString(), "actAbout", [c] { c->ShowAbout(); });

    // Tool bar actions repeat menu commands under their own object names. A hint ending in "|"
    // gives a tool tip and an empty status tip.
    tbOpen = MakeAction(tr("Open"), tr("Open|"), "tbOpen", [c] {
        c->ShowSiteTab();
        c->controller_->OpenSiteCommand();
    });
    tbSave = MakeAction(tr("Save"), tr("Save|"), "tbSave",
                        [c] { c->controller_->SaveSiteCommand(false); });
    tbNewSite = MakeAction(tr("New site"), tr("New site|"), "tbNewSite",
                           [c] { c->controller_->NewSiteCommand(); });
    tbDial = MakeAction(tr("Dial remote site"), tr("Dial remote site"), "tbDial",
                        [c] { c->ConnectCommand(true); });
    tbConnectNetwork = MakeAction(tr("Connect network"), tr("Connect through the site's network address"),
                                  "tbConnectNetwork", [c] { c->ConnectNetworkCommand(); });
    tbHangUp = MakeAction(tr("Hang-up"), tr("Hang-up (disconnect)"), "tbHangUp",
                          [c] { c->controller_->Disconnect(); });
    tbDownload = MakeAction(tr("Download log data"), tr("Download log data"), "tbDownload", [c] {
        if (c->controller_->DownloadLog())
            c->OfferDownloadedLog();
    });
    tbExit = MakeAction(tr("Exit"), tr("Exit|"), "tbExit", [c] { c->close(); });
    // tbConnectNetwork is left out here: it takes a theme icon, with the Dial glyph when the theme
    // has none.
    const std::pair<QAction*, TToolGlyph> glyphs[] = {
        {tbOpen, TToolGlyph::Open},         {tbSave, TToolGlyph::Save},
        {tbNewSite, TToolGlyph::NewSite},   {tbDial, TToolGlyph::Dial},
        {tbHangUp, TToolGlyph::HangUp},     {tbDownload, TToolGlyph::Download},
        {tbExit, TToolGlyph::Exit}};
    for (const auto& [action, glyph] : glyphs)
        action->setIcon(ToolGlyphIcon(glyph));
    tbConnectNetwork->setIcon(QIcon::fromTheme(QStringLiteral("network-wired"), ToolGlyphIcon(TToolGlyph::Dial)));
    // Save and New site are hidden until the idle rules say otherwise; New
    // site stays hidden.
    tbSave->setVisible(false);
    tbNewSite->setVisible(false);

    // Made without MakeAction, so toggling the map stretch does not go through RunCommand or
    // reapply the idle rules.
    actStretch = new QAction(tr("Stretch"), this);
    actStretch->setObjectName(QStringLiteral("actStretch"));
    actStretch->setCheckable(true);
    // A checkable action flips its own check before triggered fires; ToggleStretch then sets it to
    // mapStretch_, which keeps the two in step.
    connect(actStretch, &QAction::triggered, this, [this] { ToggleStretch(); });
}

void TFQw::BuildMenus()
{
    QMenu* site = menuBar()->addMenu(tr("&Site"));
    site->setObjectName(QStringLiteral("menuSite"));
    site->addActions({actNew, actOpen, actSave, actSaveAs});
    site->addSeparator();
    site->addActions({actConnectLocal, actConnectRemote, actConnectNetwork, actDisconnect});
    site->addSeparator();
    // The Fleet item exists only when FleetWindowOpener is set, and its separator comes with it.
    if (FleetWindowOpener) {
        QAction* fleet = site->addAction(tr("&Fleet..."), this, [this] { FleetWindowOpener(this); });
        fleet->setObjectName(QStringLiteral("actFleet"));
        site->addSeparator();
    }
    site->addAction(actExit);
    site->addSeparator();
    site->addAction(actProperties);

    QMenu* network = menuBar()->addMenu(tr("&Network"));
    network->setObjectName(QStringLiteral("menuNetwork"));
    network->addActions({actClearAlarms, actScanUnits, actDebug, actUnit0Settings});

    QMenu* logging = menuBar()->addMenu(tr("&Logging"));
    logging->setObjectName(QStringLiteral("menuLogging"));
    logging->addActions({actDownload, actReconfigure, actSetTime});
    logging->addSeparator();
    logging->addActions({actLogOptions, actLogInfo});
    logging->addSeparator();
    // Open log and History call their dialogs directly, not through RunCommand.
    QAction* openLog = logging->addAction(tr("Open log..."), this, [this] { TDlgLogView::OpenLogFile(this); });
    openLog->setObjectName(QStringLiteral("actOpenLog"));
    QAction* history = logging->addAction(tr("History..."), this, [this] { ShowHistory(); });
    history->setObjectName(QStringLiteral("actHistory"));

    // Kept as a member because ApplyIdleRules hides the whole Tools menu.
    menuTools = menuBar()->addMenu(tr("&Tools"));
    menuTools->setObjectName(QStringLiteral("menuTools"));
    menuTools->addAction(actRunTiming);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->setObjectName(QStringLiteral("menuHelp"));
    help->addAction(actAbout);
}

// Logging > "History...": the open site's history in the store of this run.
void TFQw::ShowHistory()
{
    TQuorvelW& controller = *controller_;
    // An unsaved site has an empty Name, and the history cannot be found without it, so the
    // command stops with a message.
    if (controller.SiteFile.Name.isEmpty()) {
        QMessageBox::information(this, TDlgHistory::Caption, tr("Save the site first: its history is kept by its name."));
        return;
    }
    // Dir, Name and ".ste" are joined as they stand; for example Dir "/data/" and Name "north"
    // give "/data/north.ste".
    const QString sitePath = controller.SiteFile.Dir + controller.SiteFile.Name + QStringLiteral(".ste");
    // The history store given for this run wins; when it is empty, the store from the properties
    // is used.
    const QString store = controller.HistoryStore.isEmpty() ? controller.Properties().History : controller.HistoryStore;
    TDlgHistory dialog(ParseHistoryAddress(store, controller.ProgramDir.Dir), THistorySite::Of(controller.Site(), sitePath),
                       sitePath, this);
    dialog.exec();
}

void TFQw::BuildToolBar()
{
    // A fixed tool bar 38 pixels high with 20 by 20 glyphs and text beside each glyph.
    QToolBar* bar = addToolBar(tr("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setFixedHeight(ToolBarHeight);
    bar->setIconSize(QSize(ToolGlyphSize, ToolGlyphSize));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addActions({tbOpen, tbSave, tbNewSite, tbDial, tbConnectNetwork, tbHangUp, tbDownload});
    // The expanding spacer pushes Exit to the far end of the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(tbExit);
}

QWidget* TFQw::BuildSiteTab()
{
    // Made without a parent; addTab in BuildTabs gives the page one.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabSite"));
    auto* grid = new QGridLayout(page);
    edDescription = new QLineEdit(page);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edTelephone = new QLineEdit(page);
    edTelephone->setObjectName(QStringLiteral("edTelephone"));
    edAddress = new QLineEdit(page);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    edAddress->setPlaceholderText(QStringLiteral("tcp://HOST:PORT or rfc2217://HOST:PORT"));
    // Description and telephone are capped at TSite::TextLength and all three fields are filtered,
    // so eventFilter can mark the site modified on each key press; the address has no length cap.
    for (QLineEdit* field : {edDescription, edTelephone}) {
        field->setMaxLength(TSite::TextLength);
        field->installEventFilter(this);
    }
    edAddress->installEventFilter(this);
    // Connect Remote and Connect Network follow their fields as they are typed.
    connect(edTelephone, &QLineEdit::textChanged, this, &TFQw::ApplyIdleRules);
    connect(edAddress, &QLineEdit::textChanged, this, &TFQw::ApplyIdleRules);
    // These labels are filled by RefreshFromSite, not here.
    lblNetSlackText = new QLabel(page);
    lblNetSlackText->setObjectName(QStringLiteral("lblNetSlackText"));
    lblOptions = new QLabel(tr("Options"), page);
    lblOptions->setObjectName(QStringLiteral("lblOptions"));
    lblOptionsText = new QLabel(page);
    lblOptionsText->setObjectName(QStringLiteral("lblOptionsText"));
    // Spans both columns; RunStartup sets it to a single space.
    lblDebug = new QLabel(page);
    lblDebug->setObjectName(QStringLiteral("lblDebug"));

    // Each field's label is its buddy: a screen reader names the field by it.
    auto* description = new QLabel(tr("Description"), page);
    description->setBuddy(edDescription);
    auto* telephone = new QLabel(tr("Telephone"), page);
    telephone->setBuddy(edTelephone);
    grid->addWidget(description, 0, 0);
    grid->addWidget(edDescription, 0, 1);
    grid->addWidget(telephone, 1, 0);
    grid->addWidget(edTelephone, 1, 1);
    auto* address = new QLabel(tr("Address"), page);
    address->setBuddy(edAddress);
    grid->addWidget(address, 2, 0);
    grid->addWidget(edAddress, 2, 1);
    auto* slack = new QLabel(tr("Network slack"), page);
    slack->setBuddy(lblNetSlackText);
    grid->addWidget(slack, 3, 0);
    grid->addWidget(lblNetSlackText, 3, 1);
    grid->addWidget(lblOptions, 4, 0);
    grid->addWidget(lblOptionsText, 4, 1);
    grid->addWidget(lblDebug, 5, 0, 1, 2);
    // Row 6 takes the spare height, which keeps the fields at the top, and column 1 lets the
    // fields widen.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 1);
    return page;
}

// A page that shows one list or view, filling it.
QWidget* TFQw::BuildHostPage(const char* name)
{
    // The page has no parent until it is added as a tab; the caller adds its one list or view to
    // the vertical layout.
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return page;
}

// The scroll box of the site map, with the map's pop-up menu. A resize lays
// the map out again in its current stretch mode.
void TFQw::BuildMapPage()
{
    // Made without a parent; it becomes the Map tab in BuildTabs.
    sbMap_ = new QScrollArea;
    sbMap_->setObjectName(QStringLiteral("sbMap"));
    // A right click on the map area offers the actions added to it, which here is only Stretch.
    sbMap_->setContextMenuPolicy(Qt::ActionsContextMenu);
    sbMap_->addAction(actStretch);
    // Both the scroll area and its viewport are filtered, and eventFilter reapplies the stretch on
    // a Resize from either.
    sbMap_->installEventFilter(this);
    // The viewport is the map's parent: it has its new size by the time its
    // own resize arrives.
    sbMap_->viewport()->installEventFilter(this);
    siteMap_ = new TQwSiteMap(sbMap_);
    sbMap_->setWidget(siteMap_);
    siteMap_->SetSite([this]() -> const TSiteExt* { return controller_ ? &controller_->Site() : nullptr; });
    siteMap_->SetReadings([this] {
        return controller_ ? std::span<const std::uint16_t>(controller_->Logger().Readings())
                           : std::span<const std::uint16_t>();
    });
    siteMap_->SetShowUnit([this](int unit) { RunCommand([this, unit] { controller_->ShowUnit(unit); }); });
}

void TFQw::BuildTabs()
{
    // Tabs go in the fixed order Site, Map, Units, Log, Unit X. setTabVisible hides a tab without
    // removing it, so indexOf keeps working.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl"));
    QFont bold = pages_->tabBar()->font();
    bold.setBold(true);
    pages_->tabBar()->setFont(bold);
    // Multi-line tabs: the tab bar never scrolls its tabs out of sight.
    pages_->setUsesScrollButtons(false);

    tabSite_ = BuildSiteTab();
    BuildMapPage();
    tabUnits_ = BuildHostPage("tabUnits");
    lbUnits = new TLBUnits(tabUnits_);
    tabUnits_->layout()->addWidget(lbUnits);
    tabLog_ = BuildHostPage("tabLog");
    lbLogDevs = new TLBLogDevs(tabLog_);
    tabLog_->layout()->addWidget(lbLogDevs);
    tabUnitX_ = BuildHostPage("tabUnitX");
    pages_->addTab(tabSite_, tr("Site"));
    pages_->addTab(sbMap_, tr("Map"));
    pages_->addTab(tabUnits_, tr("Units"));
    pages_->addTab(tabLog_, tr("Log"));
    pages_->addTab(tabUnitX_, tr("Unit X"));
    // The Map tab shows only once RefreshFromSite finds a picture, and Unit X only once
    // ShowUnitTab brings it up.
    SetTabShown(sbMap_, false);
    SetTabShown(tabUnitX_, false);
    // The map is active only while its tab shows.
    connect(pages_, &QTabWidget::currentChanged, this, &TFQw::ApplyIdleRules);
    setCentralWidget(pages_);
}

void TFQw::BuildStatusBar()
{
    for (int i = 0; i < 3; ++i) {
        // The panels are parented to the window and shown as normal status-bar widgets, left to
        // right in index order.
        panels_[i] = new QLabel(this);
        panels_[i]->setObjectName(QLatin1String(PanelNames[i]));
        // tr translates in the TFQw context under which QT_TRANSLATE_NOOP marked these texts.
        panels_[i]->setAccessibleDescription(tr(PanelDescriptions[i]));
        panels_[i]->setMinimumWidth(PanelWidths[i]);
        // Only the panel whose index equals StatusPanel::Spare gets stretch 1 and takes the
        // leftover width.
        statusBar()->addWidget(panels_[i], i == StatusPanel::Spare ? 1 : 0);
    }
    panels_[StatusPanel::LinkStatus]->setAlignment(Qt::AlignCenter);
    // A permanent widget sits at the right end of the status bar and stays hidden until
    // OfferDownloadedLog finds a log path.
    btnDownloadedLog_ = new QPushButton(tr("Open downloaded log"), this);
    btnDownloadedLog_->setObjectName(QStringLiteral("btnDownloadedLog"));
    btnDownloadedLog_->setFlat(true);
    btnDownloadedLog_->setVisible(false);
    connect(btnDownloadedLog_, &QPushButton::clicked, this, [this] {
        // The path is read from the site when the button is clicked.
        RunCommand([this] { TDlgLogView::ShowLogFile(controller_->Site().LastLog, this); });
    });
    statusBar()->addPermanentWidget(btnDownloadedLog_);
}

void TFQw::OfferDownloadedLog()
{
    // No controller or an empty LastLog gives an empty path, which hides the button.
    const QString path = controller_ ? controller_->Site().LastLog : QString();
    btnDownloadedLog_->setToolTip(path);
    btnDownloadedLog_->setVisible(!path.isEmpty());
}

void TFQw::SetTabShown(QWidget* page, bool shown)
{
    // indexOf returns -1 for a widget that is not a page of pages_.
    pages_->setTabVisible(pages_->indexOf(page), shown);
}

// --- Commands --------------------------------------------------------------

// An error that a command does not catch itself is shown and the program
// goes on, as with any other failed command. Whatever the command changed,
// the commands on offer follow.
void TFQw::RunCommand(const std::function<void()>& command)
{
    // After closeEvent has reset the controller, commands are dropped.
    if (!controller_)
        return;
    try {
        command();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, TQuorvelW::BaseCaption, QString::fromUtf8(e.what()));
    }
    // Runs after a failed command as well as a successful one.
    ApplyIdleRules();
}

void TFQw::NotAvailable(const QString& what)
{
    // For example "Timing" is reported as "Timing is not available yet".
    controller_->ReportError(what + tr(" is not available yet"));
}

void TFQw::ConnectCommand(bool remote)
{
    // The typed fields are written to the site first, so the connection uses them; the log
    // devices, and with them the map labels, are refilled after the attempt.
    StoreFieldsToSite();
    controller_->Connect(remote);
    RefillLogDevices();
}

void TFQw::ConnectNetworkCommand()
{
    StoreFieldsToSite();
    controller_->ConnectNetwork();
    RefillLogDevices();
}

void TFQw::ShowProperties()
{
    // Made on first use and then reused; the window owns it.
    if (!dlgProps_)
        dlgProps_ = new TPropsDlg(controller_->Properties(), controller_->Modem(), this);
    dlgProps_->Execute();
}

TJobProgressView* TFQw::MakeJobProgressView(Pelk::TMestraIF& link)
{
    // Only the link given on the first call builds the dialog; later calls return that same dialog
    // whatever link they pass.
    if (!dlgDJ_)
        dlgDJ_ = new TdlgDJ(link, this);
    return dlgDJ_;
}

bool TFQw::RunConnectDialog(TConnectSequence& sequence)
{
    if (!dlgConnect_)
        dlgConnect_ = new TdlgConnect(
            [this](const QString& message) {
                if (controller_)
                    controller_->ReportError(message);
            },
            this);
    dlgConnect_->Execute(sequence);
    // The result is true whatever Execute does.
    return true;
}

void TFQw::ShowAbout()
{
    aboutBox_->ShowModal();
}

// The memory viewer and the EE settings editor use the link themselves; each
// holds the job runner paused while it is open.
void TFQw::ShowMemoryViewer()
{
    // Made once and shown without blocking; later calls show and raise the same viewer. The
    // destructor deletes it before the controller goes.
    if (!dlgDbg_)
        dlgDbg_ = new TdlgDbg(controller_->Runner(), [this](const QString& message) { controller_->ReportError(message); },
                              this);
    dlgDbg_->show();
    dlgDbg_->raise();
}

void TFQw::ShowSettingsEditor(int unit)
{
    // A modal editor on the stack. Its online test reads controller_ each time it is asked.
    TDlgEESets editor(controller_->Site(), controller_->Runner(), [this] { return controller_ && controller_->Online; },
                      [this](const QString& message) { controller_->ReportError(message); }, this);
    editor.ShowForUnit(unit);
}

// --- Idle rules ------------------------------------------------------------

void TFQw::ApplyIdleRules()
{
    if (!controller_)
        return;
    const TQuorvelW& c = *controller_;
    // Every rule below depends only on these values and the two connect fields, so the method can
    // run at any time.
    const bool online = c.Online;
    const bool offline = !online;
    const bool logger = online && c.LoggerPresent;
    // Automatic set on the controller or AutoSave in the properties hides Save in both the menu
    // and the tool bar.
    const bool autoSave = c.Automatic || controller_->Properties().AutoSave;
    const bool modified = controller_->Site().IsModified();
    // Connect Remote and Dial need a telephone number. Connect Network needs an address that is
    // not blank after trimming, so "  " counts as empty.
    const bool telephone = !edTelephone->text().isEmpty();

    actNew->setEnabled(offline);
    tbNewSite->setEnabled(offline);
    for (QAction* open : {actOpen, tbOpen})
        open->setEnabled(offline);
    for (QAction* save : {actSave, tbSave}) {
        save->setVisible(!autoSave);
        save->setEnabled(offline && modified);
    }
    actSaveAs->setEnabled(offline);
    for (QAction* remote : {actConnectRemote, tbDial})
        remote->setEnabled(offline && telephone);
    actConnectLocal->setEnabled(offline);
    for (QAction* network : {actConnectNetwork, tbConnectNetwork})
        network->setEnabled(offline && !edAddress->text().trimmed().isEmpty());
    for (QAction* disconnect : {actDisconnect, tbHangUp})
        disconnect->setEnabled(online);
    actProperties->setEnabled(offline);
    actScanUnits->setEnabled(online);
    actClearAlarms->setEnabled(online);
    actDebug->setEnabled(online);
    // Unit 0 Settings and log Options stay enabled even offline, and the Tools menu is hidden
    // whatever the state.
    actUnit0Settings->setEnabled(true);
    for (QAction* action : {actDownload, tbDownload, actReconfigure, actSetTime})
        action->setEnabled(logger);
    actLogOptions->setEnabled(true);
    menuTools->menuAction()->setVisible(false);
    actRunTiming->setEnabled(online);

    // The first match wins: offline, then a modem call, then a network line, else local. Online
    // with both ModemCall and NetworkLine set shows REMOTE.
    const QString link = offline        ? LinkTextOffline
                         : c.ModemCall  ? LinkTextRemote
                         : c.NetworkLine ? LinkTextNetwork
                                         : LinkTextLocal;
    SetStatusText(link, StatusPanel::LinkStatus);
    // The map is active only while online and while the Map tab is current.
    SetSiteMapActive(online && pages_->currentWidget() == sbMap_);
}

void TFQw::ConnectionChanged()
{
    ApplyIdleRules();
}

// --- The view --------------------------------------------------------------

void TFQw::SetStatusText(const QString& text, int panel)
{
    // Panel indexes outside 0 to 2 are ignored, and unchanged text is not set again.
    if (panel >= 0 && panel < 3 && panels_[panel]->text() != text)
        panels_[panel]->setText(text);
}

void TFQw::RefreshFromSite()
{
    const TSiteExt& site = controller_->Site();
    edDescription->setText(site.DescriptionText());
    edTelephone->setText(site.TelephoneText());
    edAddress->setText(site.Address);
    // For example a response slack of 20 ms and an inter-byte slack of 5 ms read "+20 ms response,
    // +5 ms between bytes"; a parse error shows its message instead.
    const Pelk::TNetSlackParse slack = Pelk::ParseNetSlack(site.NetSlack);
    lblNetSlackText->setText(slack.Error.isEmpty()
                                 ? tr("+%1 ms response, +%2 ms between bytes")
                                       .arg(slack.Options.ResponseSlack.count())
                                       .arg(slack.Options.InterByteSlack.count())
                                 : slack.Error);
    // The caps are applied again after the new text; QLineEdit cuts longer text to its maximum
    // length.
    edDescription->setMaxLength(TSite::TextLength);
    edTelephone->setMaxLength(TSite::TextLength);
    lbUnits->RefreshAll();
    RefillLogDevices();
    // The map is loaded before its tab's visibility is set, because that visibility comes from
    // whether a picture was loaded.
    LoadSiteMap();
    SetTabShown(sbMap_, SiteMapHasPicture());
    // The unit shown before belongs to the previous site, so the view forgets it and its tab is
    // hidden.
    if (unitView_)
        unitView_->Forget();
    SetTabShown(tabUnitX_, false);
    const QString options = OptionsText();
    lblOptionsText->setText(options);
    // With no options the Options label is hidden along with its empty text.
    lblOptions->setVisible(!options.isEmpty());
    UpdateCaption(controller_->Caption());
    ApplyIdleRules();
}

// The site's own modem device and serial speed, when it names them.
QString TFQw::OptionsText() const
{
    const TSiteExt& site = controller_->Site();
    QString text;
    // For example ModemDev -1 and ComSpeed 9600 give "9600". With both set, the device name, a
    // space and the speed; a device with no speed keeps the trailing space, and both negative give
    // an empty text.
    if (site.ModemDev >= 0)
        text = controller_->ModemDeviceName(site.ModemDev) + QLatin1Char(' ');
    if (site.ComSpeed >= 0)
        text += QString::number(site.ComSpeed);
    return text;
}

void TFQw::StoreFieldsToSite()
{
    TSiteExt& site = controller_->Site();
    site.SetDescription(edDescription->text());
    site.SetTelephone(edTelephone->text());
    // Only the address is trimmed; description and telephone go through the site's setters as
    // typed.
    site.Address = edAddress->text().trimmed();
}

void TFQw::UpdateCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// --- The units list ------------------------------------------------------

void TFQw::UnitsCleared()
{
    lbUnits->Clear();
    if (unitView_) {
        unitView_->Forget();
        // The Unit X tab is hidden only when there is a unit view to clear.
        SetTabShown(tabUnitX_, false);
    }
}

void TFQw::UnitsScanned()
{
    lbUnits->RefreshAll();
    // The map binds again after the scan.
    siteMap_->Bind();
}

void TFQw::UpdateUnit(int number)
{
    lbUnits->UpdateUnit(number);
}

void TFQw::UpdateStatus(int number)
{
    lbUnits->UpdateStatus(number);
}

// --- The log devices list -------------------------------------------------

void TFQw::UpdateReadings()
{
    lbLogDevs->UpdateReadings();
}

void TFQw::RefillLogDevices()
{
    lbLogDevs->Refill();
    siteMap_->Bind(); // the labels point at the devices
}

void TFQw::EditLogDevice(int index)
{
    // EditDevice gets a callback that opens the log device editor at the index it is given.
    EditDevice(*controller_, index, [this](int start) {
        TDlgLogDev editor(controller_->Site(), this);
        editor.Edit(start);
    });
}

void TFQw::ShowLogOptions()
{
    TDlgLogOpts options(controller_->Site(), this);
    options.Execute();
}

void TFQw::ShowLogInfo()
{
    TDlgLogInf::ShowLogInfo(controller_->Runner(), controller_->Logger(), this);
}

int TFQw::ShowMessage(const QString& text, const QString& caption, int flags)
{
    // Returns whatever ShowMessageBox returns for the given flags.
    return ShowMessageBox(this, text, caption, flags);
}

QString TFQw::AskSaveFileName(const QString& folder, const QString& preset)
{
    // The dialog starts at preset inside folder and returns an empty string when cancelled.
    return QFileDialog::getSaveFileName(this, tr("Save site as"), QDir(folder).filePath(preset),
                                        SiteFilter);
}

QString TFQw::AskOpenFileName(const QString& folder, const QString& preset)
{
    return QFileDialog::getOpenFileName(this, tr("Open site"), QDir(folder).filePath(preset),
                                        SiteFilter);
}

void TFQw::ShowSiteTab()
{
    pages_->setCurrentWidget(tabSite_);
}

void TFQw::ShowUnitTab()
{
    // A hidden tab cannot be current, so it is shown first.
    SetTabShown(tabUnitX_, true);
    pages_->setCurrentWidget(tabUnitX_);
}

// The unit view on the Unit X page shows the unit; its tab comes up.
void TFQw::ShowUnit(int unit)
{
    // The tab comes up only when the view accepts the unit; with no unit view nothing happens.
    if (unitView_ && unitView_->ShowUnit(unit))
        ShowUnitTab();
}

void TFQw::BuildUnitView()
{
    TUnitXHooks hooks;
    hooks.IsOnline = [this] { return controller_ && controller_->Online; };
    hooks.ShowStatus = [this](const QString& text) { SetStatusText(text, StatusPanel::Status); };
    // The Unit X tab's title follows the unit the view shows.
    hooks.SetCaption = [this](const QString& caption) { pages_->setTabText(pages_->indexOf(tabUnitX_), caption); };
    hooks.ShowLoadErrors = [this](const QStringList& errors) {
        // All load errors go into one message box, one per line.
        ShowMessage(errors.join('\n'), tr("Quorvel ADF Load Error"), MessageFlags::Ok | MessageFlags::IconError);
    };
    // Each button command runs through RunCommand, so an error is shown and the idle rules follow.
    hooks.Run = [this](TUnitXHooks::Command command, int unit) {
        RunCommand([this, command, unit] {
            switch (command) {
            case TUnitXHooks::Command::ClearMaxMins:
                controller_->ClearMaxMins(unit);
                break;
            case TUnitXHooks::Command::ClearAlarms:
                controller_->ClearAlarms(unit);
                break;
            case TUnitXHooks::Command::ClearTrips:
                controller_->ClearTrips(unit);
                break;
            case TUnitXHooks::Command::ResetUnit:
                controller_->ResetUnit(unit);
                break;
            case TUnitXHooks::Command::Settings:
                ShowSettingsEditor(unit);
                break;
            }
        });
    };
    // The view is a child of the Unit X page and is kept for the window's lifetime.
    unitView_ = new TDlgUnitX(controller_->Runner(), controller_->Site(), std::move(hooks), tabUnitX_);
    tabUnitX_->layout()->addWidget(unitView_);
    // Shown again, the page shows its unit afresh; out of sight, its jobs stop.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (pages_->widget(index) == tabUnitX_)
            unitView_->ShowUnit(unitView_->CurrentUnit());
        else
            unitView_->Hidden();
    });
}

// --- The site map ----------------------------------------------------------

// The site's ini file holds the map's picture and labels; an untitled site
// has none. A picture that cannot be read hides the tab, and the status bar
// says why.
void TFQw::LoadSiteMap()
{
    TSiteExt& site = controller_->Site();
    // Only a site whose ini file is open gives the map a file and a folder to find its picture in.
    const bool named = site.Ini.IsOpen();
    siteMap_->Load(named ? &site.Ini : nullptr,
                   named ? QFileInfo(site.Ini.FileName()).absolutePath() : QString());
    siteMap_->Bind();
    // The current stretch mode is applied to the newly loaded picture.
    SetSiteMapStretch(mapStretch_);
    if (!siteMap_->LoadError().isEmpty())
        SetStatusText(siteMap_->LoadError(), StatusPanel::Status);
}

bool TFQw::SiteMapHasPicture() const
{
    return siteMap_->MapPresent();
}

void TFQw::SetSiteMapActive(bool active)
{
    siteMap_->SetActive(active);
}

void TFQw::SetSiteMapStretch(bool stretch)
{
    // The mode is stored so resizes and later loads can apply it again.
    mapStretch_ = stretch;
    siteMap_->SetStretch(stretch);
}

void TFQw::ToggleStretch()
{
    SetSiteMapStretch(!mapStretch_);
    actStretch->setChecked(mapStretch_);
}

// --- Events ----------------------------------------------------------------

bool TFQw::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StatusTip:
        // The long part of the hint goes to panel 0, not over the panels.
        SetStatusText(static_cast<QStatusTipEvent*>(event)->tip(), StatusPanel::Status);
        // Returning true keeps QMainWindow from showing the tip as a temporary message over the
        // panels.
        return true;
    case QEvent::WindowActivate:
        // Activation and the first show both ask for start-up; ScheduleStartup lets it run only
        // once.
        ScheduleStartup();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

// Any key typed into the description or telephone field marks the site
// changed (Save follows); the fields reach the site only through
// StoreFieldsToSite.
bool TFQw::eventFilter(QObject* watched, QEvent* event)
{
    // Key presses in the address field mark the site modified too, even keys that change no text.
    if (event->type() == QEvent::KeyPress && controller_
        && (watched == edDescription || watched == edTelephone || watched == edAddress)) {
        controller_->Site().SetModified(true);
        ApplyIdleRules();
    } else if (event->type() == QEvent::Resize
               && (watched == sbMap_ || watched == sbMap_->viewport())) {
        // The map is laid out again in its current mode for the new size.
        SetSiteMapStretch(mapStretch_);
    }
    // The filter never consumes an event, so the fields and the map still receive it.
    return QMainWindow::eventFilter(watched, event);
}

void TFQw::showEvent(QShowEvent* event)
{
    // The base class runs first, so the window is shown before start-up is queued.
    QMainWindow::showEvent(event);
    ScheduleStartup();
}

// The start-up runs once, from the event loop, after the window is up, so
// that its messages and dialogs have a window to belong to.
void TFQw::ScheduleStartup()
{
    if (started_)
        return;
    started_ = true;
    // A zero-delay timer queues RunStartup until the event loop runs again.
    QTimer::singleShot(0, this, &TFQw::RunStartup);
}

void TFQw::RunStartup()
{
    if (!controller_)
        return;
    bool end = false;
    try {
        // Set to a single space before the controller starts.
        lblDebug->setText(QStringLiteral(" "));
        // Start returns true when the program is to end; a thrown error ends it too.
        end = controller_->Start(arguments_);
    } catch (const std::exception& e) {
        qWarning("Start-up failed: %s", e.what());
        end = true;
    }
    // Marked done and the rules reapplied before StartupFinished is emitted, whether or not the
    // program is about to close.
    startupDone_ = true;
    ApplyIdleRules();
    emit StartupFinished();
    if (end)
        close();
}

void TFQw::closeEvent(QCloseEvent* event)
{
    if (!controller_) {
        event->accept();
        return;
    }
    // A QueryClose that throws shows its error and leaves mayClose true, so the window still
    // closes.
    bool mayClose = true;
    try {
        mayClose = controller_->QueryClose();
    } catch (const std::exception& e) {
        QMessageBox::critical(this, TQuorvelW::BaseCaption, QString::fromUtf8(e.what()));
    }
    if (!mayClose) {
        event->ignore();
        return;
    }
    // Placement is saved and the controller told it is closing before the reset, since both need
    // the controller.
    SaveWindowState();
    controller_->Closing();
    // From here the callbacks given to the lists, map and dialogs see a null controller.
    controller_.reset();
    event->accept();
}

// --- State and position ----------------------------------------------------

// The position comes back on a screen that is there now; a window never
// placed opens large enough to show the lists.
void TFQw::RestoreWindowState()
{
    const TWindowPlacement placement = TWindowPlacement::Read(
        controller_->Properties().Store(), QString::fromLatin1(TProperties::WindowSection));
    const QList<TScreenArea> screens = ScreenAreas();
    // With no screen reported, the window takes the design size and its position is left alone.
    if (screens.isEmpty()) {
        resize(DesignWidth, DesignHeight);
        return;
    }
    // A never-saved placement is laid out on the first screen at the design size; a saved one is
    // fitted to the screens now present, by the saved monitor name.
    const QRect area =
        placement.Normal.isNull()
            ? TWindowPlacement::InitialArea(screens.front().Available, QSize(DesignWidth, DesignHeight))
            : TWindowPlacement::FitToScreens(placement.Normal, placement.Monitor, screens);
    setGeometry(area);
    if (placement.Maximised) {
        // The normal area is kept so changeEvent can put it back when the window is first
        // restored.
        restoredNormal_ = area;
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

// Not every window system remembers the normal area of a window that was
// maximised before it was shown: the saved one is put back.
void TFQw::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Only state changes after a maximised restore, and only while the area is pending, are
    // handled.
    if (event->type() != QEvent::WindowStateChange || restoredNormal_.isNull())
        return;
    // Once the window is neither maximised, minimised nor full screen, the saved area is applied
    // once and then cleared.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        setGeometry(restoredNormal_);
        restoredNormal_ = QRect();
    }
}

void TFQw::SaveWindowState()
{
    TWindowPlacement placement;
    placement.Maximised = isMaximized();
    // While maximised, a normal area still pending from start-up is saved in preference to what
    // the window system reports.
    placement.Normal = placement.Maximised ? (restoredNormal_.isNull() ? normalGeometry() : restoredNormal_)
                                           : geometry();
    // An empty normal area falls back to the current geometry.
    if (placement.Normal.isEmpty())
        placement.Normal = geometry();
    // The monitor is saved by screen name, which is what FitToScreens matches on the next start.
    if (const QScreen* shown = screen())
        placement.Monitor = shown->name();
    placement.Write(controller_->Properties().Store(),
                    QString::fromLatin1(TProperties::WindowSection));
}

} // namespace Quorvel1
