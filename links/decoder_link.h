#pragma once
// The attached decoder box: the owner of what talks to it.  The command
// exchange is links/box_exchange.h, the automatic gain links/auto_gain.h;
// the link itself connects and disconnects (decoder_link.cpp), detects the
// four decoder kinds (decoder_detection.cpp), sends the own decoder's
// commands (mode, voltages, gain offset, RS232, PWM tests, reset,
// bootloader: own_decoder_commands.cpp), the Beast settings
// (beast_settings.cpp) and the I2C tuner code (i2c_code.cpp).  Headless:
// the state the menu items show (which box, which options are on) lives
// here as plain fields; the menus window derives its check marks, captions
// and images from them and forwards the clicks.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

#include "intake/attached_box.h"
#include "intake/intake.h"
#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/listener_list.h"
#include "platform/serial_port.h"
#include "links/auto_gain.h"
#include "links/box_exchange.h"
#include "links/layer.h"

namespace korvantis::links {

// What the link asks of the main window and the duties it leaves there;
// every call has its answer in the window.  Changes of the link's state are
// told to its change listeners (DecoderLink::ChangeListeners).
class DecoderLinkHost {
public:
    virtual ~DecoderLinkHost() = default;
    // The box streams (or stopped): the main loop's timer follows.
    virtual void SetMainTimer(bool on) = 0;
    virtual bool MainTimerEnabled() = 0;
    // The main loop's automatic-gain tick counter := 0.
    virtual void ResetAgcTicks() = 0;
    virtual void HideProgressBar() = 0;
    // Hourglass cursor on / previous cursor back.
    virtual void SetBusyCursor(bool busy) = 0;
    // A warning with an OK button.
    virtual void ShowWarning(const QString& caption, const QString& text) = 0;
    // A warning with OK and Cancel; answers whether OK was pressed.
    virtual bool ConfirmWarning(const QString& caption, const QString& text) = 0;
};

// Decoder kind codes.
enum DecoderKind : int32_t { kNoDecoder = 0, kOrvexKind = 1, kRxControlKind = 2, kBeastKind = 3 };

// Items of the "decoder" kind menu (one radio group).
enum DecoderKindItem : int { kItemOrvex = 0, kItemGns5890 = 1, kItemRxControl = 2, kItemBeast = 3 };
// Items of "MLAT clock (TAG)".
enum MlatClockItem : int { kClock12MHz = 0, kClock20MHz = 1, kClock1_3MHz = 2, kClockNone = 3 };
// How a switch was last flipped by its toggle: never, to on, to off.
enum class LastSwitch : uint8_t { Never, On, Off };
inline LastSwitch SwitchedTo(bool on) { return on ? LastSwitch::On : LastSwitch::Off; }
// Items of the "I2C" menu.
enum I2cItem : int { kI2cOff = 0, kI2cFix = 1, kI2cFlex = 2 };

// "Uref-offset": the 18 offset items in mV; item 18 is "off".
constexpr int kOffsetItemCount = 19;
constexpr int kOffsetOffItem = 18;
extern const uint8_t kOffsetItemMv[18];
// The item index of "100 mV", checked at start.
constexpr int kOffset100Item = 6;

// The most code bytes the I2C command carries.
constexpr int kI2cMaxBytes = 14;

// The Beast's options: each is one check mark of the Beast menu, sent as one
// setting letter, upper case for on and lower case for off.
enum class BeastOption : int { BinaryFormat, OnlyDf11And17, TimeTags, NoCrcCheck, SuppressDf045 };
constexpr int kBeastOptionCount = 5;
struct BeastOptionLetters {
    BeastOption Option;
    char On;
    char Off;
    const char* LogOn;    // the run-log line when the letter On is sent
    const char* LogOff;
};
// In the order a detection sends them.
extern const BeastOptionLetters kBeastOptions[kBeastOptionCount];

// The rates of the port dialog, as its list shows them.
extern const char* const kPortSetupRates[6];

// A window showing the link's state (its menus, check marks and captions).
class DecoderLinkListener {
public:
    virtual ~DecoderLinkListener() = default;
    virtual void LinkChanged() = 0;
};

class DecoderLink {
public:
    // box: what the box is, written here alone and read by the intake; info:
    // where the detection, the replies and the failures are told.
    // host: the window's answers; logs: the run logs and the error log.
    DecoderLink(SerialPort& port, Intake& intake, AttachedBox& box, InfoSink& info, DecoderLinkHost& host,
                RunLogs& logs);

    // The command exchange with the box: the port, the commands and their
    // replies, the pauses (tests replace them).
    BoxExchange& Exchange() { return exchange_; }

    // ---- the serial link ----
    // Port name and rate: settings keys ComPort and CustomBaudRate.
    SerialSettings ComSettings;

    // The menu item "connect": stops a streaming box and reopens the port,
    // then detects the decoder on it (a port that does not open is told in
    // a warning).
    void OpenPortAndDetect();
    // "disconnect": stops the box and closes the port.
    void StopAndClosePort();
    void KillCommunication();
    bool PortOpen() const { return port_.IsOpen(); }
    // After the main loop's read of the port: a device that went away
    // (unplugged, hung up, failed) is told with the port's name and the
    // system's reason in the info list and the error log, its port closed
    // and the controls left as "disconnect" leaves them.  Answers whether
    // it went.
    bool TakePortLoss();

    // "connect at Start": settings key AutoConnect.
    bool ConnectAtStart = false;
    void ToggleConnectAtStart() { ConnectAtStart = !ConnectAtStart; Changed(); }

    // Port choice controls (the tool button, the panel button, "select COM-port"
    // "connect"): enabled while the port is closed.
    bool PortControlsEnabled = true;

    // ---- decoder kinds and the time-tag clock ----
    int32_t DecoderSelected = kOrvexKind;
    // Keys DecoderOrvex, DecoderGNS5890, DecoderRxcontrol, DecoderBeast.
    int KindItem = kItemOrvex;
    // Keys Tag12MHz, Tag20MHz, Tag2MHz, TagNoMHz.
    int ClockItem = kClock12MHz;
    void ChooseOrvex();
    void ChooseGns5890();
    void ChooseRxControl();
    void ChooseBeast();
    void ChooseClock12MHz();
    void ChooseClock20MHz();
    void ChooseClock1_3MHz();
    void ChooseNoMlat();
    int32_t DetectedDecoder() const { return box_.DetectedDecoder; }
    int32_t MlatClock() const { return box_.MlatClock; }

    void GetDecoderType();
    void ActivateDecoderKind(int32_t kind);
    // Whether the detected kind's controls (its menu, the rxControl's
    // buttons) are active: from a detection that found it until the port
    // closes.  The menus show them by it (KindPanelOf in decoder_menus.h).
    bool KindControlsActive() const { return kindActive_; }
    // At start: no kind's controls until a detection.
    void DeactivateKindControls() { kindActive_ = false; }
    void StartRxControl();
    void StopRxControl();

    // ---- own decoder ----
    // Mode selection modeGroup "Orvex-Decoder-Mode".
    int ModeIndex = 0;
    // Selects an item as a click or code does: a change runs ApplyMode.
    void SetMode(int index);
    void ApplyMode();
    uint8_t ModeByte() const;
    // Both answer the number of reply bytes.
    int DecoderPause();
    int DecoderRestart();

    // Request flags.  Keys TagActive (runs ToggleTimeTags) and
    // HeartBeatActive (runs ToggleHeartBeat).
    bool UseTimeTag = false;
    bool UseHeartBeat = false;
    bool BinaryDataFormat() const { return box_.BinaryDataFormat; }
    void ToggleTimeTags();
    void ToggleHeartBeat();
    void ToggleBinaryFormat();
    // How each was last switched (the menus name the items by it).
    LastSwitch TimeTagSwitch = LastSwitch::Never;
    LastSwitch HeartBeatSwitch = LastSwitch::Never;

    // Voltages.
    void ReadSignalVoltage() { ReadVoltage(true); }
    void ReadRefVoltage() { ReadVoltage(false); }
    // mV of a reading; 0 above 1023.
    static int VoltageMv(int reading);

    // Gain offset.
    uint8_t AgcEnabled = 0;
    uint8_t AgcLast = 0;
    bool AgcMenuUpdating = false;
    int OffsetItem = kOffset100Item;  // -1: none checked
    bool NearTargets = false;          // "near targets"
    bool AgcAutoOn() const { return box_.AgcAutoOn; }
    void SetAgcOffset(uint8_t offset);
    void ReadAgcOffset();
    void ChooseOffset(int item);   // one of the 18 mV items or "off"
    void ChooseOffsetOff() { ChooseOffset(kOffsetOffItem); }
    void ToggleAutoGain();
    void ToggleNearTargets();
    // One step of the automatic gain; the main loop runs it every 126th tick.
    void AgcStep();
    const AutoGain& Gain() const { return gain_; }

    // RS232.
    int Rs232SpeedItem = 0;   // 0 "115 kbit", 1 "1 Mbit", 2 "19.2kbit"
    int Rs232PolItem = 0;     // 0 "with driver", 1 "without driver"
    bool Rs232MenuUpdating = false;
    void ReadRs232Mode();
    void SetRs232Speed(uint8_t s);
    void SetRs232Polarity(uint8_t p);

    void SetTestPwm(int32_t v);
    void TestPwm5Percent() { SetTestPwm(51); }
    void TestPwm50Percent() { SetTestPwm(511); }
    // Both close the port and leave the controls as StopAndClosePort does.
    void ResetDecoder();
    void ActivateBootloader();

    // Items the detection shows by firmware version.
    bool Rs232MenusVisible = false;   // "RS232-speed", "RS232-polarity"
    bool HeartBeatItemVisible = false;// "enable heart beat"
    bool DecoderStatusVisible = false;// decoderStatusButton and "decoder status"
    bool NearTargetsVisible = false;
    bool BinaryItemVisible = false;   // "binary data format"
    bool AutomaticVisible = true;     // "automatic"
    bool I2cMenuVisible = false;
    bool BootloaderVisible = true;
    // The box the last detection of the own decoder's protocol took it for:
    // kItemOrvex or kItemGns5890, the kind item checked then.
    int OwnDecoderItem = kItemOrvex;
    int FirmwareVersion = -1;

    // ---- Beast ----
    // Check marks: keys BeastBinary (the intake's BeastBinaryFormat),
    // BeastDF11u17, BeastMLAT / TagActiveBeast (runs ToggleBeastTimeTags),
    // BeastNoCRC, BeastNoDF045.
    bool BeastBinaryFormat() const { return box_.BeastBinaryFormat; }
    void SetBeastBinaryFormat(bool on) { box_.BeastBinaryFormat = on; }
    bool BeastOnlyDf11And17 = false;
    bool BeastTimeTags = false;
    bool BeastNoCrcCheck = false;
    bool BeastSuppressDf045 = false;
    // How the time-tag mark was last switched by ToggleBeastTimeTags (the
    // settings key BeastMLAT sets the mark alone).
    LastSwitch BeastTimeTagSwitch = LastSwitch::Never;
    void BeastControl(const QByteArray& letters);
    // Sends the option's letter for its check mark, and logs it.
    void SendBeastOption(BeastOption option);
    // Flips the option's check mark and sends it.
    void ToggleBeastOption(BeastOption option);
    void ToggleBeastBinaryFormat() { ToggleBeastOption(BeastOption::BinaryFormat); }
    void ToggleBeastOnlyDf11And17() { ToggleBeastOption(BeastOption::OnlyDf11And17); }
    void ToggleBeastTimeTags() { ToggleBeastOption(BeastOption::TimeTags); }
    void ToggleBeastNoCrcCheck() { ToggleBeastOption(BeastOption::NoCrcCheck); }
    void ToggleBeastSuppressDf045() { ToggleBeastOption(BeastOption::SuppressDf045); }
    // The check mark the option's letters follow.
    bool& BeastOptionMark(BeastOption option);

    // ---- I2C ----
    // [0] the count, [1..] the bytes: keys I2C_Data0 .. I2C_Data16.
    uint8_t I2cCode[17] = {};
    // Keys I2C_off, I2C_fix, I2C_flex.
    int I2cItemChecked = kI2cOff;
    void SendI2cCode();
    void ChooseNoI2c() { I2cItemChecked = kI2cOff; Changed(); }
    void ChooseFixedI2cCode();
    void ChooseIndividualI2cCode();
    // Keeps a count read from the settings file within what can be sent.
    void ClampI2cCode();
    // "-C2-30-8C" for the code held.
    QString I2cDisplayText() const;
    // Parses the editor's text into at most 14 bytes of 0..255.  Answers an
    // empty text and fills code on success, else why the text is refused.
    static QString ParseI2cText(const QString& text, uint8_t code[17]);

    // The windows that show the state: told after every change of it.
    ListenerList<DecoderLinkListener>& ChangeListeners() { return changeListeners_; }
    void Changed();

    Intake& intake() { return intake_; }
    // A line for the error log.
    void WriteErrorLog(const QString& text) { logs_.WriteErrorLog(text); }

private:
    void Log(const QString& line);
    bool OpenPort();
    void ClosePort();
    // The command $FF, the time-tag zero reset, the info lines; closes the port.
    void ResetBox();
    // The controls of a closed port: the port choice usable, the kind's menus
    // and buttons hidden, the decoder's receive buffer empty.
    void ShowPortClosed();
    // mainTimer := on when the rule allows it.
    void SetMainTimer(bool on);
    // Stops a streaming box of the active kind before its port is reopened.
    void StopBox();
    void ReadVoltage(bool signal);
    void NoReply(const QString& what);
    void DetectOrvex();
    bool DetectRxControl();
    void DetectBeast();
    // The detection's mode item 2; the main timer runs as the box streams.
    void StreamMode();

    BoxExchange exchange_;
    SerialPort& port_;
    Intake& intake_;
    AttachedBox& box_;
    InfoSink& info_;
    DecoderLinkHost& host_;
    ListenerList<DecoderLinkListener> changeListeners_;
    RunLogs& logs_;
    AutoGain gain_;
    bool kindActive_ = false;
};

}  // namespace korvantis::links
