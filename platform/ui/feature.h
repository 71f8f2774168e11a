#pragma once
// The main window as its features see it.  The window is a frame (menu bar,
// tool bar, status bar, map area, side panel) holding an ordered list of
// features; a feature (the decoder link, the network links, the lists, a
// tool window, ...) is one object that owns its widgets, actions, settings
// rows, start-up and close steps and its state, and builds itself into the
// frame through this interface.
#include <QString>
#include <functional>
#include <vector>

#include "platform/ui/layer.h"

class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class QVBoxLayout;
class QWidget;
namespace korvantis::platform {
class InitFile;
}  // namespace korvantis::platform

namespace korvantis::platform::ui {

// The start-up sequence, in the order it runs.  Every step is named; the
// features hang their work on the steps they take part in.
enum class StartStep {
    CreateAirportGrid,     // the airport grid and the GPX reader
    HintHandler,           // the developer buttons hidden, the hint handler installed
    ProgramFolder,         // the program folder fixed
    CommandLine,           // the switches read; nothing read from files before
    Locale,                // "." for numbers; "connect at Start" shows the switch
    ProgramFolders,        // the program's folders made
    MapRegionsAndLogs,     // region items enabled, cached tiles checked, run logs opened
    HideDecoderMenus,      // the decoder menus and panel buttons hidden until a decoder is found
    Caption,               // the variant in the caption, the window centred
    MapBitmaps,            // the drawing bitmaps made for the map's size
    WorldOutline,          // the world outline loaded
    DataFiles,             // airports, runways, ILS, routes, aircraft database, radar, countries, GPX
    ClearIntake,           // frame ring, time tags, frame-rate history, flags cleared
    ReceiverPosition,      // the receiver at the initial display centre
    ClearTables,           // aircraft slots free, statistics cleared
    ResetPorts,            // receive buffers empty, the decoder port's rate, the I2C code
    ViewCache,             // the centre's sine and cosine, the zoom track bar
    WindowPlaces,          // the tool windows' remembered places
    Settings,              // the settings file read
    ServerSwitches,        // "/S" and "/R"
    TownsAndColours,       // towns loaded with the chosen threshold, colour swatches
    HideFirmwareItems,     // items shown only for the firmware that has them
    StartupView,           // the last or the default view
    Maximize,              // the window maximised when it was
    ConnectDecoder,        // the decoder connected when "connect at Start" is set
    StartRawClient,        // "/C"
};
constexpr int kStartStepCount = static_cast<int>(StartStep::StartRawClient) + 1;
const char* StartStepName(StartStep step);

// The close sequence, in the order it runs.  The settings file is written
// before the sockets close, so a server that ran at the end is written as
// running and starts again at the next start.  The error log closes last,
// so that a failure of any step before is written into it.
enum class CloseStep {
    KillCommunication,     // the decoder stopped, its port closed
    StopGps,               // "use GPS" switched off
    StopLogs,              // the main log and the USB log closed
    CloseWatchLog,         // the watch log closed
    SaveSettings,          // the settings file written
    CloseLinks,            // the servers closed, the RAW-data client stopped, the main timer off
    SaveStatistics,        // the interrogator statistics written
    SaveView,              // the current view saved as the last one
    StopErrorLog,          // the error log closed
};
constexpr int kCloseStepCount = static_cast<int>(CloseStep::StopErrorLog) + 1;
const char* CloseStepName(CloseStep step);

// The groups of the settings file, in the order the file holds them.  Within
// a group the rows keep the order their feature adds them in.
enum class SettingsGroup {
    MainWindow,            // FormLeft .. WinMaximized
    TableWindow,           // TableFormLeft .. TableFormLocked
    ToolWindowPlaces,      // FilterForm.., WatchListForm.., AAmanager..
    DecoderStatusWindow,   // HeartBeatFormLeft .. HeartBeatFormHeight
    ViewMenu,              // View...
    Colours,               // Color...
    DisplayOptions,        // OverlayBackTrans .. SingleFrameDetectSurface
    OptionMenus,           // TransAlt.. .. Coordinates3
    MlatClock,             // TagNoMHz .. TagActiveBeast
    Lists,                 // "Memo1ListAllFrames", "Memo2visible"
    HeartBeat,             // HeartBeatActive
    MoreOptionMenus,       // Heading.. .. Town_3M
    DecoderKind,           // Decoder<kind>, the Beast's options
    MapRegions,            // Maps...
    LogSetup,              // LogSelect, LogDetected
    AutoConnect,           // AutoConnect
    StartupPosition,       // DefaultPosition, LastPosition
    DecoderPort,           // ComPort, CustomBaudRate
    GpsPort,               // ComPort2, BaudRate2
    Network,               // ServerPort .. LocalRawOnly
    I2c,                   // I2C_off .. I2C_Data16
    Watchlist,             // Watchlist<n>...
    Folders,               // HtmlPath
};

// Registers work on the named steps.  Work on one step runs in the order it
// was registered, which is the order of the feature list.
class ProgramSteps {
public:
    using Work = std::function<void()>;
    void OnStart(StartStep step, Work work) { start_[static_cast<int>(step)].push_back(std::move(work)); }
    void OnClose(CloseStep step, Work work) { close_[static_cast<int>(step)].push_back(std::move(work)); }
    const std::vector<Work>& StartWork(StartStep step) const { return start_[static_cast<int>(step)]; }
    const std::vector<Work>& CloseWork(CloseStep step) const { return close_[static_cast<int>(step)]; }

private:
    std::vector<Work> start_[kStartStepCount];
    std::vector<Work> close_[kCloseStepCount];
};

// The places of the side panel, top to bottom.  A feature adds its controls
// to its place; within a place they keep the order the features add them.
enum class SidePlace {
    Readouts,          // the status, frame-rate, quality and time labels
    Voltages,          // the decoder's reference and signal voltages
    TimeGauge,         // the time gauge and its corrections
    DecoderControls,   // the decoder's mode and port buttons
    Table,             // the main aircraft table
    Lists,             // the decoded-data list and the info list
    Tools,             // the map-making tools
};
inline constexpr int kSidePlaceCount = static_cast<int>(SidePlace::Tools) + 1;

// What the frame offers its features.
class MainFrame {
public:
    virtual ~MainFrame() = default;
    virtual QMainWindow& Window() = 0;
    // A menu of the menu bar by object name, made with its caption when new.
    virtual QMenu* Menu(const char* objectName, const char* caption) = 0;
    virtual QToolBar* ToolBar() = 0;
    virtual QStatusBar* StatusBar() = 0;
    // One of the status bar's six panels: 0 centre, 1 range, 2 position,
    // 3 frame rate, 4 time, 5 watch list.
    virtual QLabel* StatusPanel(int index) = 0;
    // The map area on the left.
    virtual QWidget* MapArea() = 0;
    // The side panel's column of controls, top to bottom.
    virtual QVBoxLayout* SidePanel() = 0;
    // Adds a control to the side panel at the end of its place.
    virtual void AddToSidePanel(SidePlace place, QWidget* control, int stretch = 0) = 0;
    // A line for the error log.
    virtual void LogError(const QString& text) = 0;
    // Lays the window out again (after a change of the full-graphic mode or
    // of the decoded-data list).
    virtual void Relayout() {}
    // Runs a handler of a menu item, button or socket so that nothing it
    // throws reaches the event loop; a failure goes to the error log.
    void RunGuarded(const std::function<void()>& handler);
    // The same as a slot for connect().
    std::function<void()> Guard(std::function<void()> handler);
};

class Feature {
public:
    virtual ~Feature() = default;
    // Places its menus, items, tool buttons and panel controls in the frame.
    virtual void Build(MainFrame& /*frame*/) {}
    // Adds its rows to the settings table, each under its group.
    virtual void AddSettings(InitFile& /*settings*/) {}
    // Hangs its work on the start-up and close steps.
    virtual void AddSteps(ProgramSteps& /*steps*/) {}
    // Shows what the main loop's wake-up changed; it stood for `ticks`
    // ticks of the loop.
    virtual void ShowTick(int /*ticks*/) {}
};

}  // namespace korvantis::platform::ui
