#pragma once
// The main window.  Its handlers read the controls, call the core and show
// the result; the state that the subsystems share lives in the core objects
// it owns.
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <memory>

#include "display/view_state.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/intake.h"
#include "intake/main_loop.h"
#include "intake/run_log_files.h"
#include "platform/serial_port.h"
#include "shell/command_line.h"
#include "platform/settings_file.h"
#include "platform/ui/window_rect.h"

class QSplitter;
class QTableWidget;
class QProgressBar;
class Form1LoopDuties;
class Form1Events;
class TPortMap;
class THeartBeatForm;
class TForm3;
class QToolButton;
class DecoderLink;
class DecoderMenus;
class NetworkLinks;
class DecoderLinkHost;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // capacity: size of the aircraft table; variant: "small" or "big".
    TForm1(int capacity, const QString& variant, QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- start and close ----
    // The start-up sequence; run once, right after the window is made.
    void FormCreate();
    // The close sequence; run when the window closes.
    void FormClose();
    // Reads the switches of Arguments.
    void kommandozeile();
    void LoadInit();
    void SaveInit();
    // Lays the window out after a change of FullScreen or Memo2visible.
    void FormResize();
    // "show decoded data" / "hide decoded data".
    void ToolButton27Click();
    // The process's command line, the program name first (set before FormCreate).
    QStringList Arguments;

    // ---- main loop ----
    void Timer1Timer();
    void Workoff();
    void WorkoffNet();
    void Decode();

    // ---- run logs and lists ----
    void StartLog() { logs_.StartLog(); }
    void StartErrorLog() { logs_.StartErrorLog(); }
    void StartUsbLog() { logs_.StartUsbLog(); }
    void StopLog() { logs_.StopLog(); }
    void StopErrorLog() { logs_.StopErrorLog(); }
    void StopUsbLog() { logs_.StopUsbLog(); }
    void writeLog(const QString& text) { logs_.writeLog(text); }
    void writeLnLog(const QString& text) { logs_.writeLnLog(text); }
    void Elog(const QString& text) { logs_.Elog(text); }
    void showdecoded(const QString& text) { logs_.showdecoded(text); }
    void Memo1Click();
    void Memo2Click();
    // The decoded-data list is shown and takes lines.
    bool Memo2visible() const { return logs_.Memo2visible; }
    void SetMemo2visible(bool on) { logs_.Memo2visible = on; decoder_.Memo2visible = on; }
    // Shows a hint in the status bar's single panel; an empty hint brings the
    // six panels back.
    void DisplayHint(const QString& hint);

    // Moves the lines the core collected into the two lists, once per tick.
    void FlushLists();
    void AddMemo1(const QString& line);

    // ---- calls into parts not built yet: they do nothing for now ----
    void repaintPPI(bool /*reproject*/, bool /*redraw*/) {}

    // ---- decoder link (form1_decoder_link.cpp) ----
    void KillCommunication();
    DecoderLink& Link() { return *link_; }
    DecoderMenus* Menus = nullptr;
    void ConnectatStart1Click();
    // Start-up steps of the decoder: hide its menus (8), reset the port's
    // rate and the I2C code (16), hide the firmware items (22), connect (25).
    void HideDecoderMenus();
    void ResetDecoderPort();
    void HideFirmwareItems();
    void ConnectDecoderAtStart();
    // After the settings file: the I2C code kept sendable, the menus shown.
    void DecoderSettingsLoaded();
    // The main loop's port poll; lights the receive lamp when bytes came.
    void PollDecoderPort();
    // Settings keys of the decoder, in the groups the file orders them.
    void AddMlatKeys(InitFile& t);           // Tag..MHz, TagActive, TagActiveBeast
    void AddHeartBeatActiveKey(InitFile& t); // HeartBeatActive
    void AddDecoderKindKeys(InitFile& t);    // Decoder<kind>, the Beast's options
    void AddAutoConnectKey(InitFile& t);     // AutoConnect
    void AddDecoderPortKeys(InitFile& t);    // ComPort, CustomBaudRate
    void AddI2cKeys(InitFile& t);            // I2C_off .. I2C_Data16

    // ---- network links (form1_network.cpp) ----
    void RawClientStartStop();
    void ServerStartStop();
    void RAWServerStartStop();
    void Networksetting1Click();
    bool RawClientActive() const;
    bool ServerRunning() const;       // the decoded-data server listens
    NetworkLinks& Net() { return *links_; }
    void AddNetworkKeys(InitFile& t);
    QAction* Serveractive1 = nullptr;
    QAction* RAWServeractive1 = nullptr;
    QAction* RAWClientactive1 = nullptr;
    QAction* Networksetting1 = nullptr;
    QToolButton* ToolButton27 = nullptr;
    QToolButton* ToolButton10 = nullptr;
    QToolButton* ToolButton19 = nullptr;
    QToolButton* ToolButton13 = nullptr;

    AircraftTable& Planes() { return *planes_; }
    Intake& intake() { return intake_; }
    Decoder& decoder() { return decoder_; }
    ReceiverLocation& Receiver() { return receiver_; }
    RunLogFiles& Logs() { return logs_; }
    MainLoop& Loop() { return loop_; }
    const InitFile& InitTable() const { return init_; }

    // ---- program-wide flags ----
    CommandLineFlags Switches;        // as read from the command line
    bool ConnectAtStart = false;
    bool StartRawClient = false;
    bool NoTileWait = false;
    bool WinMaximized = false;
    QString HtmlPath;
    // How far start-up got: the number of the last step that ran to its end.
    int StartupStep = 0;
    // The settings file was read to its end (or there was none).
    bool SettingsRead = false;

    // Controls other parts reach.
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[6] = {};
    QTimer* Timer1 = nullptr;
    QWidget* Image1 = nullptr;
    QWidget* Panel1 = nullptr;
    QTableWidget* StringGrid1 = nullptr;
    QLabel* Label1 = nullptr;   // "Data-Quality:"
    QLabel* Label3 = nullptr;   // "U-signal ="
    QLabel* Label5 = nullptr;   // "Framerate:"
    QLabel* Label6 = nullptr;   // "U-ref ="
    QLabel* Label8 = nullptr;   // "Status:"
    QLabel* TimeLabel = nullptr;
    QProgressBar* TimeGauge = nullptr;
    QLabel* TimeKorrLabel = nullptr;
    QAction* ConnectatStart1 = nullptr;   // "connect at Start"

    // ---- decoder status and frame-rate windows (form1_status_windows.cpp) ----
    // Makes the decoder status window and the items that show both windows.
    void CreateStatusWindows();
    // Settings keys of the decoder status window's place.
    void AddHeartBeatFormKeys(InitFile& t);
    void decoderstatus1Click();          // "decoder status", ToolButton24
    void frameratehistory1Click();       // "Famerate history", ToolButton11
    void ToolButton11Click() { frameratehistory1Click(); }
    void AddHeartBeat(const THeartBeatSample& sample);
    void DrawHeartData();
    void updategrafik();
    THeartBeatForm* HeartBeatForm = nullptr;   // exists from start to end
    TForm3* Form3 = nullptr;                   // made by its first request
    TWindowRect HeartBeatFormRect;
    bool FramerateWindowOpen = false;
    QAction* decoderstatus1 = nullptr;
    QAction* frameratehistory1 = nullptr;
    QToolButton* ToolButton24 = nullptr;
    QToolButton* ToolButton11 = nullptr;

    std::unique_ptr<SerialPort> ComPort1;
    std::unique_ptr<TPortMap> PortMap;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildWindow();
    void BuildInitTable();
    void ShowLoopTexts();

    QString variant_;
    std::unique_ptr<AircraftTable> planes_;
    Intake intake_;
    Decoder decoder_;
    RunLogFiles logs_;
    ViewState view_;
    ReceiverLocation receiver_;
    std::unique_ptr<Form1Events> events_;
    std::unique_ptr<Form1LoopDuties> duties_;
    MainLoop loop_;
    // The decoder link reaches ComPort1 through a forwarder, so the port
    // object may be replaced (tests do) under a live link.
    std::unique_ptr<SerialPort> comPortProxy_;
    std::unique_ptr<DecoderLinkHost> linkHost_;
    std::unique_ptr<DecoderLink> link_;
    std::unique_ptr<NetworkLinks> links_;
    void CreateDecoderLink();
    void CreateNetworkLinks();
    void RefreshNetworkControls();
    InitFile init_;
    bool hintHandler_ = false;
    bool closed_ = false;
};

// Caption of the main window before start-up adds the variant.
QString MainCaption();
