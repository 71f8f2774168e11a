#include "shell/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "aircraftdata/ui/aircraft_manager_feature.h"
#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "aircraftdata/ui/reports_feature.h"
#include "aircraftdata/ui/watch_feature.h"
#include "display/projection.h"
#include "display/ui/background_feature.h"
#include "display/ui/terrain_feature.h"
#include "display/ui/map_feature.h"
#include "display/ui/map_tools_feature.h"
#include "display/ui/navigation_feature.h"
#include "display/ui/saved_views_feature.h"
#include "display/ui/view_menus_feature.h"
#include "intake/ui/lists_feature.h"
#include "links/network_links.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_feature.h"
#include "links/ui/gps_feature.h"
#include "links/ui/map_download_feature.h"
#include "links/ui/network_feature.h"
#include "links/ui/status_windows_feature.h"
#include "links/ui/web_links_feature.h"
#include "mapdata/ui/map_data_feature.h"
#include "platform/guard.h"
#include "platform/programdir.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_room.h"
#include "shell/folders.h"
#include "shell/settings_keys.h"
#include "shell/shipped_data.h"

namespace korvantis::shell {

namespace {
// The window's layout: its smallest size, the map image's width as the
// window's less these, the side panel's width.
constexpr int kMinimumWidth = 1280;
constexpr int kMinimumHeight = 800;
constexpr int kMapMarginNormal = 647;
constexpr int kMapMarginFull = 24;
constexpr int kMapMarginHeight = 137;
constexpr int kSidePanelWidth = 617;
} // namespace

QString MainCaption()
{
    return QStringLiteral("Korvantis");
}

namespace {

QString SettingsFileName()
{
    return ProgramDir() + QStringLiteral("initfile.txt");
}

} // namespace

// The program's features, in the order they build into the frame.  Each
// duty of the main loop is registered by its one owner; the listeners of
// the decoder's and the aircraft table's events are added in this order.
void MainWindow::AddFeatures()
{
    ProgramCore& c = *core_;
    MainLoopServices& loop = c.services;
    lists_ = &Add<ListsFeature>(info_, c.intake, c.logs, c.loop, c.switches);
    loop.Lists.Register(lists_->LoopService());
    auto& aircraftData = Add<AircraftDataFeature>(c.database, c.countries, info_);
    auto& decoder = Add<DecoderFeature>(c.intake, c.box, c.logs, c.loop, c.timer, c.switches, info_);
    decoder_ = &decoder;
    loop.DecoderBox.Register(decoder.LoopService());
    auto& tables = Add<AircraftTablesFeature>(*c.planes, c.decoder, c.loop, c.countries, c.view.Selected, c.view.Paint,
                                              loop.Map, c.textOptions);
    loop.Tables.Register(tables.LoopService());
    auto& network = Add<NetworkFeature>(c.rawClient, c.decoder, *c.planes, c.logs, c.timer, decoder.Link(), c.switches,
                                        c.textOptions, info_);
    loop.RawClient.Register(network.LoopService());
    auto& statusWindows = Add<StatusWindowsFeature>(c.decoder, c.loop, decoder);
    loop.FramerateChart.Register(statusWindows.LoopService());
    c.decoder.AddListener(statusWindows.DecodeListener());
    auto& map = Add<MapFeature>(c.view, *c.planes, c.receiver, c.layers, c.countries, c.textOptions, info_);
    map_ = &map;
    loop.Map.Register(map.LoopService());
    c.decoder.AddListener(map.DecodeListener());
    auto& mapData = Add<MapDataFeature>(map, c.airportGrid, info_);
    mapData.LoadAllAtFirstStart = ShippedDataInstallOn();
    auto& viewMenus = Add<ViewMenusFeature>(map, tables.Tables(), c.receiver, c.view, c.textOptions, mapData);
    // The RAW-data client fed from the default host loads the maps around
    // it, then shows Prague.
    QObject::connect(&network.Links(), &NetworkLinks::defaultPeerStarted, &mapData, [&mapData] {
        mapData.LoadRegion(MapRegionIndex("europe/east"));
        mapData.LoadRegion(MapRegionIndex("europe/south"));
    });
    auto& navigation = Add<NavigationFeature>(map, viewMenus, c.listing);
    QObject::connect(&network.Links(), &NetworkLinks::defaultPeerStarted, &navigation,
                     [&navigation] { navigation.Navigation().GotoPrague(); });
    Add<GpsFeature>(c.textOptions, info_,
                    [&navigation](double lat, double lon) { navigation.Navigation().GotoPlace(lat, lon); });
    auto& mapTools =
        Add<MapToolsFeature>(map, c.view, c.airportGrid, c.logs, c.timer, info_,
                             [&mapData] { return mapData.Outlines().BordersFileName; });
    Add<SavedViewsFeature>(map, c.view, c.receiver, info_,
                           [&viewMenus] { return viewMenus.Layers().Startup == StartupPosition::Last; });
    auto& watch = Add<WatchFeature>(*c.planes, c.decoder, c.headerDates, c.textOptions, c.database, c.countries);
    loop.Watch.Register(watch.LoopService());
    c.decoder.AddListener(watch.DecodeListener());
    c.planes->AddListener(watch.AircraftListener());
    // A row click of the tables sets the filter window's address.
    QObject::connect(&tables, &AircraftTablesFeature::filterAddressChosen, &watch, &WatchFeature::SetFilterAddress);
    auto& reports = Add<ReportsFeature>(c.interrogators, c.view, c.logs, viewMenus,
                                        [&map](bool reproject, bool redraw) { map.Repaint(reproject, redraw); });
    loop.IffMasks.Register(reports.LoopService());
    c.decoder.AddListener(reports.DecodeListener());
    c.planes->AddListener(reports.AircraftListener());
    QObject::connect(&navigation, &NavigationFeature::aircraftPicked, &reports, &ReportsFeature::ReportSelect);
    Add<MapDownloadFeature>(c.downloader, c.endpoints, info_, mapData.Regions());
    // The picture button builds the terrain picture when "SRTM" is chosen.
    auto& terrain = Add<TerrainFeature>(map, c.downloader, c.endpoints, info_);
    Add<BackgroundFeature>(map, viewMenus, mapTools, terrain.Builder(), c.downloader, c.endpoints, c.switches, info_);
    auto& web = Add<WebLinksFeature>(c.endpoints, info_);
    auto& manager = Add<AircraftManagerFeature>(aircraftData, c.downloader, c.endpoints, c.htmlPath, web, info_);
    c.planes->AddListener(manager.AircraftListener());
}

template <class T, class... Args>
T& MainWindow::Add(Args&&... args)
{
    auto f = std::make_unique<T>(std::forward<Args>(args)...);
    T& t = *f;
    features_.push_back(std::move(f));
    return t;
}

MainWindow::MainWindow(int capacity, const QString& variant, QWidget* parent)
    : QMainWindow(parent),
      variant_(variant),
      core_(std::make_unique<ProgramCore>(capacity, windowTimer_, info_))
{
    setWindowTitle(MainCaption());
    BuildFrame();
    AddFeatures();
    // A duty of the main loop without its owner is a fault of the program
    // itself: it stops here, before any window is shown.
    core_->services.RequireOwners();

    AddOwnSteps(steps_);
    // Every key of the file has its place in the key order; its row, with
    // its default and rule, comes from the feature that owns it.
    settings_.UseKeyOrder(SettingsKeyOrder());
    settings_.SetGroup(SettingsGroup::MainWindow);
    AddOwnSettings(settings_);
    for (const auto& f : features_) {
        f->Build(*this);
        f->AddSteps(steps_);
        settings_.SetGroup(InitFile::kNoGroup);
        f->AddSettings(settings_);
    }
    BuildEndItem();
    // The main timer stops once every feature has closed its links.
    steps_.OnClose(CloseStep::CloseLinks, [this] { core_->timer.Stop(); });

    settings_.SetGroup(SettingsGroup::Folders);
    settings_.AddText(QStringLiteral("HtmlPath"), [this] { return core_->htmlPath; },
                      [this](const QString& v) { core_->htmlPath = v; });
    // The outside addresses, always written.
    Endpoints& e = core_->endpoints;
    for (auto [key, value] : {std::pair{"DownloadServerUrl", &e.DownloadServer}, {"OsmTileServerUrl", &e.OsmTileServer},
                              {"MapQuestTileServerUrl", &e.MapQuestTileServer},
                              {"MapQuestAerialServerUrl", &e.MapQuestAerialServer}, {"VellmarkUrl", &e.Vellmark},
                              {"HomepageUrl", &e.Homepage}}) {
        QString* v = value;
        settings_.AddText(QLatin1String(key), [v] { return *v; }, [v](const QString& text) { *v = text; });
    }

    core_->intake.ClearRing();
    core_->intake.ClearBuffers();
    core_->planes->Clear();
    Relayout();
}

MainWindow::~MainWindow()
{
    // Features go in reverse order: a later one may hold an earlier one.
    while (!features_.empty())
        features_.pop_back();
}

void MainWindow::BuildFrame()
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, central);
    layout->addWidget(split);

    // The map image on the left, the side panel on the right.
    mapArea_ = new QWidget(split);
    mapArea_->setObjectName(QStringLiteral("Image1"));
    mapArea_->setMinimumSize(400, 300);
    mapArea_->setAutoFillBackground(true);

    sidePanel_ = new QWidget(split);
    sidePanel_->setObjectName(QStringLiteral("Panel1"));
    sideLayout_ = new QVBoxLayout(sidePanel_);
    sideLayout_->setContentsMargins(0, 0, 0, 0);

    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setCentralWidget(central);

    // The six panels are ordinary widgets of the status bar, so a message
    // (a hint) covers them the way a single simple panel would.
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("StatusBar1"));
    static const char* const panels[6] = {"Center:", "Range:", "Koord:", "Framerate:", "Time:", "Watchlist:"};
    for (int i = 0; i < 6; ++i) {
        statusPanels_[i] = new QLabel(QString::fromLatin1(panels[i]), statusBar_);
        statusPanels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        statusBar_->addWidget(statusPanels_[i], 1);
    }
    setStatusBar(statusBar_);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(16);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { TimerWake(); });
    // The smallest the window may be; the design size is below it.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    resize(1272, 754);
}

void MainWindow::BuildEndItem()
{
    // File > "End", below the items of the features: the decoder is
    // disconnected as its own menu item does, then the window closes and
    // runs the close sequence, whose first step finds the port closed.
    QAction* end = Menu("File1", "File")->addAction(QStringLiteral("End"));
    end->setObjectName(QStringLiteral("End1"));
    end->setStatusTip(QStringLiteral("this is the end ..."));
    connect(end, &QAction::triggered, this, [this] {
        RunGuarded([this] { decoder_->Link().StopAndClosePort(); });
        close();
    });
}

QMenu* MainWindow::Menu(const char* objectName, const char* caption)
{
    const QString name = QLatin1String(objectName);
    for (QAction* a : menuBar()->actions())
        if (QMenu* m = a->menu(); m && m->objectName() == name)
            return m;
    QMenu* m = menuBar()->addMenu(QLatin1String(caption));
    m->setObjectName(name);
    return m;
}

QToolBar* MainWindow::ToolBar()
{
    if (auto* t = findChild<QToolBar*>(QStringLiteral("ToolBar1")))
        return t;
    auto* t = new QToolBar(this);
    t->setObjectName(QStringLiteral("ToolBar1"));
    addToolBar(t);
    return t;
}

void MainWindow::LogError(const QString& text)
{
    core_->logs.WriteErrorLog(text);
}

// ---- main loop ----

void MainWindow::Tick(int ticks)
{
    // The loop guards its own steps; this guard only keeps anything else
    // from reaching the event loop.
    Guarded(
        [this, ticks] {
            {
                // The tick's info lines are shown together at its end.
                const InfoList::Hold held(info_);
                core_->loop.Tick(ticks);
            }
            for (const auto& f : features_)
                f->ShowTick(ticks);
        },
        [this](const QString& what) { LogError(QStringLiteral("Timer1Timer ") + what); });
}

void MainWindow::TimerWake()
{
    const int ticks = wakeTicks_;
    Tick(ticks);
    // While bytes come fast from the decoder port the loop takes them at
    // every tick, so that each tick's share stays small and the port's
    // buffer never fills.  Bytes that come fast only from the RAW-data
    // client wait safely in the system (TCP holds the peer back), and a
    // wake-up is what costs most there: the timer wakes every second tick,
    // at every tick again once a read fills the client's input bound.
    // Otherwise the timer sleeps a few ticks at a time.  Each wake-up stands
    // for the ticks it slept, and comes on the tick the next periodic duty
    // falls due.  A stopped timer (the tick closed the port) stays stopped.
    const qint64 taken = core_->intake.Counters().BytesTaken - bytesAtWake_;
    bytesAtWake_ = core_->intake.Counters().BytesTaken;
    int next;
    if (taken <= kBusyBytesPerTick * ticks)
        next = std::min(kMaxTicksPerWake, core_->loop.TicksToNextDuty());
    else if (decoder_->Link().PortOpen() || taken >= links::RawClient::kInputBound)
        next = 1;
    else
        next = std::min(kBusyNetworkTicksPerWake, core_->loop.TicksToNextDuty());
    if (timer_->isActive())
        PlanWake(next);
}

void MainWindow::PlanWake(int ticks)
{
    wakeTicks_ = std::max(ticks, 1);
    // A new interval restarts the timer: set only when it changes.
    if (timer_->interval() != wakeTicks_ * kTickMs)
        timer_->setInterval(wakeTicks_ * kTickMs);
}

// ---- hints ----

void MainWindow::ShowHint(const QString& hint)
{
    if (!hint.isEmpty())
        statusBar_->showMessage(hint);
    else
        statusBar_->clearMessage();
}

bool MainWindow::event(QEvent* e)
{
    if (hintHandler_ && e->type() == QEvent::StatusTip) {
        ShowHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

void MainWindow::AddToSidePanel(SidePlace place, QWidget* control, int stretch)
{
    const int p = static_cast<int>(place);
    int at = 0;
    for (int i = 0; i <= p; ++i)
        at += sidePlaceCounts_[i];
    sideLayout_->insertWidget(at, control, stretch);
    ++sidePlaceCounts_[p];
}

// ---- layout ----

void MainWindow::Relayout()
{
    // The map image takes the window's width less the side panel's place
    // (the whole width in full-graphic mode) and its height less the bars;
    // its size change makes the map bitmaps anew and repaints.
    const bool full = core_->intake.Listing().FullScreen;
    const int w = std::max(width(), kMinimumWidth), h = std::max(height(), kMinimumHeight);
    if (QWidget* image = map_ ? map_->Image() : nullptr) {
        image->setFixedWidth(full ? w - kMapMarginFull : w - kMapMarginNormal);
        image->setMaximumHeight(h - kMapMarginHeight);
    }
    sidePanel_->setFixedWidth(kSidePanelWidth);
    sidePanel_->setVisible(!full);
    if (lists_)
        lists_->Relayout();
}

void MainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    Relayout();
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    if (!closed_) {
        closed_ = true;
        RunClose();
        emit closed();
    }
    e->accept();
}

// ---- start and close ----

void MainWindow::AddOwnSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::HintHandler, [this] { hintHandler_ = true; });
    steps.OnStart(StartStep::ProgramFolder, [] { ProgramDir(); });
    steps.OnStart(StartStep::CommandLine, [this] {
        const QStringList args = Arguments.isEmpty() ? QCoreApplication::arguments() : Arguments;
        ProgramCore& c = *core_;
        c.switches = ParseCommandLine(args);
        c.logs.LogError = c.switches.LogError;
        c.logs.LogMain = c.switches.LogMain;
        c.logs.LogUsb = c.switches.LogUsb;
    });
    // Numbers are written and read with "." whatever the locale.
    steps.OnStart(StartStep::Locale, [] { QLocale::setDefault(QLocale::c()); });
    steps.OnStart(StartStep::ProgramFolders, [] {
        CreateProgramFolders(ProgramDir());
        RemoveWriteLeftovers(ProgramDir());
        if (ShippedDataInstallOn())
            InstallShippedFiles(ProgramDir());
    });
    steps.OnStart(StartStep::MapRegionsAndLogs, [this] {
        RunLogFiles& logs = core_->logs;
        logs.Caption = windowTitle();
        logs.StartLog();
        logs.StartErrorLog();
        logs.StartUsbLog();
    });
    steps.OnStart(StartStep::Caption, [this] {
        setWindowTitle(windowTitle() + QStringLiteral("  (") + variant_ + QLatin1Char(')'));
        Centre();
    });
    steps.OnStart(StartStep::ClearIntake, [this] {
        ProgramCore& c = *core_;
        c.intake.ClearRing();
        c.intake.ResetTagClocks();
        c.loop.FramerateIndex = 0;
        c.view.Paint.HighlightCount = 0;
    });
    steps.OnStart(StartStep::ReceiverPosition, [this] {
        const ViewState initial;
        ViewState& v = core_->view;
        v.CenterLat = initial.CenterLat;
        v.CenterLon = initial.CenterLon;
        core_->receiver.SetPoint(initial.CenterLat, initial.CenterLon);
    });
    steps.OnStart(StartStep::ClearTables, [this] {
        ProgramCore& c = *core_;
        c.planes->Clear();
        c.loop.RateStart = Now();
        c.interrogators.Clear();
    });
    steps.OnStart(StartStep::ResetPorts, [this] { core_->intake.ClearBuffers(); });
    steps.OnStart(StartStep::Settings, [this] {
        core_->htmlPath = ProgramDir() + QStringLiteral("html/");
        LoadSettings();
        // A damaged file is told at once; the start goes on with the defaults.
        if (!settingsDamage_.isEmpty()) {
            lists_->Flush();
            ShowMessageBox(MsgKind::Warning, QString(), settingsDamage_);
        }
    });
    steps.OnStart(StartStep::Maximize, [this] {
        // A place from the settings or the last view where the title bar
        // cannot be reached (left by a second screen, mistyped) is not kept.
        if (!TitleBarOnScreens(pos(), width()))
            Centre();
        if (winMaximized_)
            setWindowState(windowState() | Qt::WindowMaximized);
    });

    steps.OnClose(CloseStep::StopLogs, [this] {
        RunLogFiles& logs = core_->logs;
        logs.StopLog();
        logs.StopUsbLog();
    });
    // A start-up that ended before the settings were read (or a file that
    // could not be read whole) would write the defaults over them: the file
    // is then left as it is (RunClose skips the step).
    steps.OnClose(CloseStep::SaveSettings, [this] {
        if (settingsRead_)
            SaveSettings();
    });
    // The error log stays open to the end: what failed while closing is in it.
    steps.OnClose(CloseStep::StopErrorLog, [this] { core_->logs.StopErrorLog(); });
}

void MainWindow::RunStartup()
{
    // Each step runs to its end before the next; an error shows its text and
    // ends the sequence there, and the program runs with what was set up.
    for (int i = 0; i < kStartStepCount; ++i) {
        const StartStep step = static_cast<StartStep>(i);
        QString failure;
        const bool done = Guarded(
            [&] {
                for (const auto& work : steps_.StartWork(step))
                    work();
            },
            [&](const QString& what) { failure = what; });
        if (!done) {
            lists_->Flush();
            ShowMessageBox(MsgKind::Error, QString(), failure);
            return;
        }
        lastStartStep_ = i;
    }
    lists_->Flush();
}

void MainWindow::RunClose()
{
    // Every step is tried, whatever the one before did; within a step every
    // feature's work is tried too.  What start-up did not restore is not
    // written back: neither the settings nor the last view with its range
    // tables when the settings were not read whole (the user's own view and
    // the ranges gathered over days stay as they are), nor the last view
    // when it was never loaded.
    for (int i = 0; i < kCloseStepCount; ++i) {
        const CloseStep step = static_cast<CloseStep>(i);
        if (step == CloseStep::SaveSettings && !settingsRead_)
            continue;
        if (step == CloseStep::SaveView && (!settingsRead_ || !StartedUpTo(StartStep::StartupView)))
            continue;
        for (const auto& work : steps_.CloseWork(step)) {
            Guarded(work, [&](const QString& what) {
                const char* name = CloseStepName(step);
                const QString text = QStringLiteral("## ") + QLatin1String(name) + QStringLiteral(": ") + what;
                info_.AddInfoLine(text);
                Guarded([&] { LogError(text); }, nullptr);
                qWarning().noquote() << name << what;
            });
        }
    }
    lists_->Flush();
}

// ---- settings file ----

void MainWindow::LoadSettings()
{
    settingsRead_ = false;
    settingsDamage_.clear();
    try {
        settings_.Load(SettingsFileName(), info_);
    } catch (const InitFileDamaged& e) {
        // Nothing of the file was applied; it stays as it is for the user to
        // mend, and this run does not write over it.
        settingsDamage_ = QStringLiteral("## init file not read: ") + QString::fromLocal8Bit(e.what()) +
                          QStringLiteral(" - the program runs on its defaults and leaves the file as it is");
        info_.AddInfoLine(settingsDamage_);
        return;
    }
    settingsRead_ = true;
}

void MainWindow::SaveSettings()
{
    QString error;
    if (settings_.Save(SettingsFileName(), core_->headerDates.Date(WallNow()), &error))
        return;
    const QString text = QStringLiteral("## init file not written: ") + SettingsFileName() + QStringLiteral(" (") +
                         error + QLatin1Char(')');
    info_.AddInfoLine(text);
    ShowMessageBox(MsgKind::Warning, QString(), text);
}

void MainWindow::Centre()
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        const QRect f = frameGeometry();
        move((r.width() - f.width()) / 2, (r.height() - f.height()) / 2);
    }
}

QRect MainWindow::NormalBounds() const
{
    // Maximised (or full screen), the window's own bounds are the screen's;
    // the place it goes back to is its normal geometry.
    if (isMaximized() || isFullScreen()) {
        const QRect n = normalGeometry();
        if (n.isValid()) {
            const QPoint frame = geometry().topLeft() - pos();
            return QRect(n.topLeft() - frame, n.size());
        }
    }
    return QRect(x(), y(), width(), height());
}

void MainWindow::AddOwnSettings(InitFile& t)
{
    // Window geometry.  A value that is no number keeps the window's own.
    t.AddIntDefault(QStringLiteral("FormLeft"), [this] { return NormalBounds().x(); },
                    [this](int v) { move(v, y()); }, [this] { return x(); });
    t.AddIntDefault(QStringLiteral("FormTop"), [this] { return NormalBounds().y(); },
                    [this](int v) { move(x(), v); }, [this] { return y(); });
    // The size is no larger than the screens can show.
    t.AddIntDefault(QStringLiteral("FormWidth"), [this] { return NormalBounds().width(); },
                    [this](int v) { resize(BoundToScreens(QSize(v, height()), minimumSize())); },
                    [this] { return width(); });
    t.AddIntDefault(QStringLiteral("FormHeight"), [this] { return NormalBounds().height(); },
                    [this](int v) { resize(BoundToScreens(QSize(width(), v), minimumSize())); },
                    [this] { return height(); });
    t.AddFlag(QStringLiteral("FullScreen"), [this] { return core_->intake.Listing().FullScreen; },
              [this](bool v) {
                  core_->intake.Listing().FullScreen = v;
                  Relayout();
              });
    t.AddFlag(QStringLiteral("WinMaximized"), [this] { return isMaximized(); },
              [this](bool v) { winMaximized_ = v; });
}

}  // namespace korvantis::shell
