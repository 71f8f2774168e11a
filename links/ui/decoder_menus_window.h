#pragma once
// The decoder's controls as widgets and actions bound to a DecoderLink: the
// "decoder" menu with the port items and the kinds, "MLAT clock (TAG)", the
// own decoder's menu Orvex1, the Beast menu Beast2, the mode group
// RadioGroup1, the port buttons, the Start/Stop buttons of the rxControl,
// the two tool-bar lamps and the dialogs "Setup Com-Port" and
// "I2C-code setup".  The main window only places them; every click goes to
// the link, and Sync() shows the link's state.  Images are the action's
// property "imageIndex".
#include <QObject>

class DecoderLink;
class QAction;
class QActionGroup;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimer;
class QWidget;
class TComSetup;
class TForm7;

class DecoderMenus : public QObject {
    Q_OBJECT
public:
    DecoderMenus(DecoderLink& link, QWidget* parent);
    ~DecoderMenus() override;

    // "decoder": "select COM-port", "connect", "disconnect", separator, the kinds.
    QMenu* Decoder1 = nullptr;
    QAction* selcetCOMport1 = nullptr;
    QAction* connect1 = nullptr;
    QAction* disconnect1 = nullptr;
    QAction* Orvex2 = nullptr;
    QAction* GNS58901 = nullptr;
    QAction* rxControl1 = nullptr;
    QAction* Beast1 = nullptr;

    // "MLAT clock (TAG)", for the "Config" menu.
    QMenu* MlatClock1 = nullptr;
    QAction* N12MHz1 = nullptr;
    QAction* N20MHz1 = nullptr;
    QAction* N2MHzRTL10901 = nullptr;
    QAction* donotuseMLAT1 = nullptr;

    // The own decoder's menu.
    QMenu* Orvex1 = nullptr;
    QMenu* Urefoffset1 = nullptr;
    QAction* OffsetItems[19] = {};   // 40 .. 200, 250 mV, "off"
    QAction* automatic1 = nullptr;
    QAction* TestPWM51 = nullptr;
    QAction* TestPWM501 = nullptr;
    QMenu* RS232speed1 = nullptr;
    QAction* N115kbit1 = nullptr;
    QAction* N1Mbit1 = nullptr;
    QAction* N19kbit1 = nullptr;
    QMenu* RS232polarity1 = nullptr;
    QAction* withdriver1 = nullptr;
    QAction* withoutdriver1 = nullptr;
    QMenu* I2C1 = nullptr;
    QAction* donotuse1 = nullptr;
    QAction* C2308C8E001 = nullptr;
    QAction* other1 = nullptr;
    QAction* setupindovidualcode1 = nullptr;
    QAction* usetimetag1 = nullptr;
    QAction* enableheartbeat1 = nullptr;
    QAction* closetargets1 = nullptr;
    QAction* binarydataformat1 = nullptr;
    QAction* Reset1 = nullptr;
    QAction* activateBootloader1 = nullptr;

    // The Beast menu.
    QMenu* Beast2 = nullptr;
    QAction* binaryformat1 = nullptr;
    QAction* onlyDF11171 = nullptr;
    QAction* enabletimetag1 = nullptr;
    QAction* noCRCcheck1 = nullptr;
    QAction* suppressDF0451 = nullptr;

    // Panel controls.
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* RadioItems[5] = {};
    QPushButton* Button1 = nullptr;      // "select COM-Port"
    QPushButton* Button2 = nullptr;      // "Connect"
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonStop = nullptr;

    // Tool-bar items.
    QAction* ToolButton16 = nullptr;     // select decoder-COM-port
    QAction* ToolButton17 = nullptr;     // connect to decoder
    QLabel* ComLamp = nullptr;           // "Com port connected"
    QLabel* RxLamp = nullptr;            // "receive data"

    TComSetup* ComSetup = nullptr;
    TForm7* Form7 = nullptr;

    // Label3 "U-signal =" and Label6 "U-ref =" of the main window: a click
    // reads the voltage; Sync() sets their text and visibility.
    void BindLabels(QLabel* label3, QLabel* label6);
    // Lights the receive lamp for a moment (the main window calls it when
    // bytes came from the decoder port).
    void FlashRxLamp();
    // Shows the link's state.
    void Sync();
    // Shows the port dialog modally ("select COM-port" and its buttons).
    void ShowComSetup();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QAction* Item(QMenu* menu, const QString& caption, const QString& hint, void (DecoderLink::*click)(),
                  bool checkable = false);
    template <class Fn>
    void Guarded(const char* name, Fn fn);
    void SetLamp(QLabel* lamp, bool lit, unsigned colour);

    DecoderLink& link_;
    QLabel* label3_ = nullptr;
    QLabel* label6_ = nullptr;
    QButtonGroup* radioButtons_ = nullptr;
    QTimer* rxTimer_ = nullptr;
    bool syncing_ = false;
};
