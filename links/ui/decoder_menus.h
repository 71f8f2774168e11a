#pragma once
// The decoder's controls as widgets and actions bound to a DecoderLink: the
// "decoder" menu with the port items and the kinds, "MLAT clock (TAG)", the
// own decoder's menu orvexMenu, the Beast menu beastMenu, the mode group
// modeGroup, the port buttons, the Start/Stop buttons of the rxControl,
// the two tool-bar lamps and the dialogs "Setup Com-Port" and
// "I2C-code setup".  The main window only places them; every click goes to
// the link, and Sync() shows the link's state: the check marks, what is
// shown, and the captions and images that follow from it.  Images are the
// action's property "imageIndex".
#include <QObject>
#include <QString>
#include <functional>

#include "links/decoder_link.h"
#include "links/ui/layer.h"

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
namespace korvantis::links {
class DecoderLink;
}  // namespace korvantis::links

namespace korvantis::links::ui {

class PortSetupDialog;
class I2cCodeWindow;

// What the menus and the side panel show of the detected kind, derived
// from the link's state.
struct KindPanel {
    bool OwnMenu;        // the own decoder's menu
    bool BeastMenu;      // the Beast menu
    bool StartStop;      // ButtonStart, ButtonStop (rxControl)
    bool VoltageLabels;  // the two voltage labels
    bool ModeGroup;      // the mode selection
};
KindPanel KindPanelOf(const DecoderLink& link);

class DecoderMenus : public QObject {
    Q_OBJECT
public:
    DecoderMenus(DecoderLink& link, QWidget* parent);
    ~DecoderMenus() override;

    // "decoder": "select COM-port", "connect", "disconnect", separator, the kinds.
    QMenu* decoderMenu = nullptr;
    QAction* selectPortItem = nullptr;
    QAction* connectItem = nullptr;
    QAction* disconnectItem = nullptr;
    QAction* orvexItem = nullptr;
    QAction* gns5890Item = nullptr;
    QAction* rxControlItem = nullptr;
    QAction* beastItem = nullptr;

    // "MLAT clock (TAG)", for the "Config" menu.
    QMenu* mlatClockMenu = nullptr;
    QAction* clock12MHzItem = nullptr;
    QAction* clock20MHzItem = nullptr;
    QAction* clock1_3MHzItem = nullptr;
    QAction* noMlatItem = nullptr;

    // The own decoder's menu.
    QMenu* orvexMenu = nullptr;
    QMenu* refOffsetMenu = nullptr;
    QAction* OffsetItems[19] = {};   // 40 .. 200, 250 mV, "off"
    QAction* autoGainItem = nullptr;
    QAction* testPwm5Item = nullptr;
    QAction* testPwm50Item = nullptr;
    QMenu* rs232SpeedMenu = nullptr;
    QAction* rate115kItem = nullptr;
    QAction* rate1MItem = nullptr;
    QAction* rate19kItem = nullptr;
    QMenu* rs232PolarityMenu = nullptr;
    QAction* withDriverItem = nullptr;
    QAction* withoutDriverItem = nullptr;
    QMenu* i2cMenu = nullptr;
    QAction* noI2cItem = nullptr;
    QAction* fixedI2cCodeItem = nullptr;
    QAction* individualI2cCodeItem = nullptr;
    QAction* individualCodeItem = nullptr;
    QAction* timeTagItem = nullptr;
    QAction* heartBeatItem = nullptr;
    QAction* nearTargetsItem = nullptr;
    QAction* binaryFormatItem = nullptr;
    QAction* resetItem = nullptr;
    QAction* bootloaderItem = nullptr;

    // The Beast menu.
    QMenu* beastMenu = nullptr;
    QAction* BeastBinaryFormat = nullptr;
    QAction* BeastOnlyDf11And17 = nullptr;
    QAction* BeastTimeTags = nullptr;
    QAction* BeastNoCrcCheck = nullptr;
    QAction* BeastSuppressDf045 = nullptr;

    // Panel controls.
    QGroupBox* modeGroup = nullptr;
    QRadioButton* modeButtons[5] = {};
    QPushButton* selectPortPanelButton = nullptr;      // "select COM-Port"
    QPushButton* connectPanelButton = nullptr;      // "Connect"
    QPushButton* ButtonStart = nullptr;
    QPushButton* ButtonStop = nullptr;

    // Tool-bar items.
    QAction* selectPortButton = nullptr;     // select decoder-COM-port
    QAction* connectButton = nullptr;     // connect to decoder
    QLabel* ComLamp = nullptr;           // "Com port connected"
    QLabel* RxLamp = nullptr;            // "receive data"

    PortSetupDialog* portSetupDialog = nullptr;
    I2cCodeWindow* i2cCodeWindow = nullptr;

    // The voltage labels "U-signal =" and "U-ref =" of the main window: a click
    // reads the voltage; Sync() sets their text and visibility.
    void BindLabels(QLabel* signalLabel, QLabel* referenceLabel);
    // Lights the receive lamp for a moment (the main window calls it when
    // bytes came from the decoder port).
    void FlashRxLamp();
    // Shows the link's state.
    void Sync();
    // Shows the port dialog modally ("select COM-port" and its buttons).
    void ShowPortSetup();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A click on a runs click under the guard, named name in the error log.
    void OnClick(QAction* a, const QString& name, std::function<void()> click);
    template <class Fn>
    void Guarded(const char* name, Fn fn);
    void SetLamp(QLabel* lamp, bool lit, unsigned colour);

    DecoderLink& link_;
    // Shows the link's state after each change of it.
    class LinkPart : public DecoderLinkListener {
    public:
        explicit LinkPart(DecoderMenus& m) : m_(m) {}
        void LinkChanged() override { m_.Sync(); }

    private:
        DecoderMenus& m_;
    };
    LinkPart linkPart_{*this};
    QLabel* signalLabel_ = nullptr;
    QLabel* referenceLabel_ = nullptr;
    QButtonGroup* modeButtonGroup_ = nullptr;
    QTimer* rxTimer_ = nullptr;
    bool syncing_ = false;
};

}  // namespace korvantis::links::ui
