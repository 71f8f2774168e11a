#include "links/ui/decoder_menus.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <initializer_list>
#include <utility>

#include "links/ui/port_setup_dialog.h"
#include "links/decoder_link.h"
#include "links/ui/i2c_code_window.h"

namespace {

// The receive lamp stays lit this long after the last poll with bytes.
constexpr int kRxLampMs = 100;

void SetHint(QAction* a, const QString& hint)
{
    if (hint.isEmpty())
        return;
    a->setToolTip(hint);
    a->setStatusTip(hint);
}

void SetImage(QAction* a, int image)
{
    if (image >= 0)
        a->setProperty("imageIndex", image);
}

QActionGroup* ExclusiveGroup(QObject* parent, bool optional = false)
{
    auto* g = new QActionGroup(parent);
    g->setExclusionPolicy(optional ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                   : QActionGroup::ExclusionPolicy::Exclusive);
    return g;
}

}  // namespace

template <class Fn>
void DecoderMenus::Guarded(const char* name, Fn fn)
{
    if (syncing_)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        link_.WriteErrorLog(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        link_.WriteErrorLog(QString::fromLatin1(name) + QStringLiteral(": failure"));
    }
    Sync();
}

QAction* DecoderMenus::Item(QMenu* menu, const QString& caption, const QString& hint, void (DecoderLink::*click)(),
                            bool checkable)
{
    QAction* a = menu->addAction(caption);
    SetHint(a, hint);
    a->setCheckable(checkable);
    if (click)
        connect(a, &QAction::triggered, this, [this, click, caption] {
            DecoderLink* l = &link_;
            const QByteArray name = caption.toLatin1();
            Guarded(name.constData(), [l, click] { (l->*click)(); });
        });
    return a;
}

DecoderMenus::DecoderMenus(DecoderLink& link, QWidget* parent) : QObject(parent), link_(link)
{
    // ---- "decoder" ----
    decoderMenu = new QMenu(QStringLiteral("decoder"), parent);
    selectPortItem = decoderMenu->addAction(QStringLiteral("select COM-port"));
    SetHint(selectPortItem, QStringLiteral("select the COM-port for the receiver"));
    connect(selectPortItem, &QAction::triggered, this, [this] { ShowPortSetup(); });
    connectItem = Item(decoderMenu, QStringLiteral("connect"), QStringLiteral("connect to the receiver"), &DecoderLink::OpenPortAndDetect);
    disconnectItem = Item(decoderMenu, QStringLiteral("disconnect"), QStringLiteral("disconnect from the receiver"),
                       &DecoderLink::StopAndClosePort);
    decoderMenu->addSeparator();
    const QString kindHint = QStringLiteral("select your decoder type");
    auto* kinds = ExclusiveGroup(this);
    orvexItem = Item(decoderMenu, QStringLiteral("Orvex"), kindHint, &DecoderLink::ChooseOrvex, true);
    gns5890Item = Item(decoderMenu, QStringLiteral("GNS5890"), kindHint, &DecoderLink::ChooseGns5890, true);
    rxControlItem = Item(decoderMenu, QStringLiteral("rxControl"), kindHint, &DecoderLink::ChooseRxControl, true);
    beastItem = Item(decoderMenu, QStringLiteral("Beast"), kindHint, &DecoderLink::ChooseBeast, true);
    for (QAction* a : {orvexItem, gns5890Item, rxControlItem, beastItem})
        kinds->addAction(a);

    // ---- "MLAT clock (TAG)" ----
    mlatClockMenu = new QMenu(QStringLiteral("MLAT clock (TAG)"), parent);
    mlatClockMenu->menuAction()->setStatusTip(QStringLiteral("clock of the high resolution time tag"));
    mlatClockMenu->menuAction()->setToolTip(QStringLiteral("clock of the high resolution time tag"));
    auto* clocks = ExclusiveGroup(this);
    clock12MHzItem = Item(mlatClockMenu, QStringLiteral("12 MHz"), QStringLiteral("this is correct for Orvex"),
                   &DecoderLink::ChooseClock12MHz, true);
    clock20MHzItem = Item(mlatClockMenu, QStringLiteral("20 MHz"), QString(), &DecoderLink::ChooseClock20MHz, true);
    clock1_3MHzItem = Item(mlatClockMenu, QStringLiteral("1,3 MHz"), QString(), &DecoderLink::ChooseClock1_3MHz, true);
    noMlatItem = Item(mlatClockMenu, QStringLiteral("do not use MLAT"), QString(), &DecoderLink::ChooseNoMlat, true);
    for (QAction* a : {clock12MHzItem, clock20MHzItem, clock1_3MHzItem, noMlatItem})
        clocks->addAction(a);

    // ---- orvexMenu ----
    orvexMenu = new QMenu(QStringLiteral("Orvex"), parent);
    SetHint(orvexMenu->menuAction(), QStringLiteral("special settings for the Orvex decoder"));
    refOffsetMenu = orvexMenu->addMenu(QStringLiteral("Uref-offset"));
    SetHint(refOffsetMenu->menuAction(), QStringLiteral("set the voltage offset of the comparator of the Orvex-decoder"));
    auto* offsets = ExclusiveGroup(this, true);
    for (int i = 0; i < kOffsetItemCount; ++i) {
        const QString caption = i == kOffsetOffItem ? QStringLiteral("off")
                                                    : QString::number(kOffsetItemMv[i]) + QStringLiteral(" mV");
        QAction* a = refOffsetMenu->addAction(caption);
        a->setCheckable(true);
        offsets->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { Guarded("Uref-offset", [=, this] { link_.ChooseOffset(i); }); });
        OffsetItems[i] = a;
    }
    refOffsetMenu->addSeparator();
    autoGainItem = Item(refOffsetMenu, QStringLiteral("automatic"), QString(), &DecoderLink::ToggleAutoGain, true);
    testPwm5Item = Item(orvexMenu, QStringLiteral("test PWM 5%"), QStringLiteral("for test only"), &DecoderLink::TestPwm5Percent);
    testPwm50Item = Item(orvexMenu, QStringLiteral("test PWM 50%"), QStringLiteral("for test only"), &DecoderLink::TestPwm50Percent);

    rs232SpeedMenu = orvexMenu->addMenu(QStringLiteral("RS232-speed"));
    SetHint(rs232SpeedMenu->menuAction(), QStringLiteral("select the RS232 datarate"));
    auto* speeds = ExclusiveGroup(this);
    rate115kItem = rs232SpeedMenu->addAction(QStringLiteral("115 kbit"));
    SetHint(rate115kItem, QStringLiteral("optimum speed for use with Korvantis"));
    rate1MItem = rs232SpeedMenu->addAction(QStringLiteral("1 Mbit"));
    SetHint(rate1MItem, QStringLiteral("high speed: please read the manual !"));
    rate19kItem = rs232SpeedMenu->addAction(QStringLiteral("19.2kbit"));
    SetHint(rate19kItem, QStringLiteral("low speed for very very long RS232-cables"));
    int code = 0;
    for (QAction* a : {rate115kItem, rate1MItem, rate19kItem}) {
        a->setCheckable(true);
        speeds->addAction(a);
        const uint8_t s = static_cast<uint8_t>(code++);
        connect(a, &QAction::triggered, this, [this, s] { Guarded("RS232-speed", [=, this] { link_.SetRs232Speed(s); }); });
    }
    rs232PolarityMenu = orvexMenu->addMenu(QStringLiteral("RS232-polarity"));
    SetHint(rs232PolarityMenu->menuAction(), QStringLiteral("RS232 signal polarity"));
    auto* pols = ExclusiveGroup(this);
    withDriverItem = rs232PolarityMenu->addAction(QStringLiteral("with driver"));
    SetHint(withDriverItem, QStringLiteral("normal polarity, you need RS232-driver hardware"));
    withoutDriverItem = rs232PolarityMenu->addAction(QStringLiteral("without driver"));
    SetHint(withoutDriverItem, QStringLiteral("for use without driver hardware"));
    code = 0;
    for (QAction* a : {withDriverItem, withoutDriverItem}) {
        a->setCheckable(true);
        pols->addAction(a);
        const uint8_t p = static_cast<uint8_t>(code++);
        connect(a, &QAction::triggered, this, [this, p] { Guarded("RS232-polarity", [=, this] { link_.SetRs232Polarity(p); }); });
    }

    i2cMenu = orvexMenu->addMenu(QStringLiteral("I2C"));
    auto* i2c = ExclusiveGroup(this);
    noI2cItem = Item(i2cMenu, QStringLiteral("do not use I2C"), QStringLiteral("no I2C-code send to tuner"),
                     &DecoderLink::ChooseNoI2c, true);
    fixedI2cCodeItem = Item(i2cMenu, QStringLiteral("C2-30-8C-8E-00"), QStringLiteral("for BSJE3-159A"),
                       &DecoderLink::ChooseFixedI2cCode, true);
    individualI2cCodeItem = Item(i2cMenu, QStringLiteral("individual code"), QString(), &DecoderLink::ChooseIndividualI2cCode, true);
    for (QAction* a : {noI2cItem, fixedI2cCodeItem, individualI2cCodeItem})
        i2c->addAction(a);
    individualCodeItem = i2cMenu->addAction(QStringLiteral("setup individual code"));
    connect(individualCodeItem, &QAction::triggered, this, [this] {
        Guarded("setup individual code", [=, this] { i2cCodeWindow->exec(); });
    });

    timeTagItem = Item(orvexMenu, QStringLiteral("enable MLAT"), QStringLiteral("activate the time tag at the Orvex decoder"),
                       &DecoderLink::ToggleTimeTags, true);
    heartBeatItem = Item(orvexMenu, QStringLiteral("enable heart beat"), QStringLiteral("switch heart beat on/off"),
                            &DecoderLink::ToggleHeartBeat, true);
    nearTargetsItem = Item(orvexMenu, QStringLiteral("near targets"), QStringLiteral("use this to see aircraft at short distance"),
                         &DecoderLink::ToggleNearTargets, true);
    binaryFormatItem = Item(orvexMenu, QStringLiteral("binary data format"),
                             QStringLiteral("use of binaty data format for better performance"),
                             &DecoderLink::ToggleBinaryFormat, true);
    resetItem = Item(orvexMenu, QStringLiteral("reset decoder"), QStringLiteral("reset the Orvex-decoder"),
                  &DecoderLink::ResetDecoder);
    bootloaderItem = Item(orvexMenu, QStringLiteral("activate Bootloader"),
                               QStringLiteral("Warning: this activates the decoders bootloader and disables the firmware ! RTFM !"),
                               &DecoderLink::ActivateBootloader);

    // ---- beastMenu ----
    beastMenu = new QMenu(QStringLiteral("Beast"), parent);
    BeastBinaryFormat = Item(beastMenu, QStringLiteral("binary data format"), QStringLiteral("use binary data format  (better performance)"),
                         &DecoderLink::ToggleBeastBinaryFormat, true);
    BeastOnlyDf11And17 = Item(beastMenu, QStringLiteral("only DF11/17"), QStringLiteral("only DF11 and DF17 is received"),
                       &DecoderLink::ToggleBeastOnlyDf11And17, true);
    BeastTimeTags = Item(beastMenu, QStringLiteral("enable MLAT"), QStringLiteral("activate the time tag at the Beast"),
                          &DecoderLink::ToggleBeastTimeTags, true);
    BeastNoCrcCheck = Item(beastMenu, QStringLiteral("no CRC check"), QStringLiteral("disable the CRC-checks of the Beast"),
                       &DecoderLink::ToggleBeastNoCrcCheck, true);
    BeastSuppressDf045 = Item(beastMenu, QStringLiteral("suppress DF0/4/5"),
                          QStringLiteral("suppress DF0, DF4 and DF5 for better performance"),
                          &DecoderLink::ToggleBeastSuppressDf045, true);

    // ---- panel ----
    modeGroup = new QGroupBox(QStringLiteral("Orvex-Decoder-Mode"), parent);
    modeGroup->setToolTip(QStringLiteral("data delivered by decoder"));
    auto* radioLayout = new QVBoxLayout(modeGroup);
    modeButtonGroup_ = new QButtonGroup(this);
    const char* const modes[5] = {"0 - OFF", "1 - reserved", "2 - all received data", "3 - only DF17",
                                  "4 - only DF17 + CRC-ok"};
    for (int i = 0; i < 5; ++i) {
        modeButtons[i] = new QRadioButton(QString::fromLatin1(modes[i]), modeGroup);
        modeButtonGroup_->addButton(modeButtons[i], i);
        radioLayout->addWidget(modeButtons[i]);
    }
    connect(modeButtonGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { Guarded("RadioGroup1", [=, this] { link_.SetMode(id); }); });

    selectPortPanelButton = new QPushButton(QStringLiteral("select COM-Port"), parent);
    selectPortPanelButton->setToolTip(QStringLiteral("select decoder-COM-port"));
    connect(selectPortPanelButton, &QPushButton::clicked, this, [this] { ShowPortSetup(); });
    connectPanelButton = new QPushButton(QStringLiteral("Connect"), parent);
    connectPanelButton->setToolTip(QStringLiteral("connect to decoder"));
    connect(connectPanelButton, &QPushButton::clicked, this, [this] { Guarded("Connect", [=, this] { link_.OpenPortAndDetect(); }); });
    ButtonStart = new QPushButton(QStringLiteral("Start"), parent);
    connect(ButtonStart, &QPushButton::clicked, this, [this] { Guarded("Start", [=, this] { link_.StartRxControl(); }); });
    ButtonStop = new QPushButton(QStringLiteral("Stop"), parent);
    connect(ButtonStop, &QPushButton::clicked, this, [this] { Guarded("Stop", [=, this] { link_.StopRxControl(); }); });

    selectPortButton = new QAction(QStringLiteral("select COM-port"), this);
    SetHint(selectPortButton, QStringLiteral("select decoder-COM-port"));
    connect(selectPortButton, &QAction::triggered, this, [this] { ShowPortSetup(); });
    connectButton = new QAction(QStringLiteral("connect"), this);
    SetHint(connectButton, QStringLiteral("connect to decoder"));
    SetImage(connectButton, -1);
    connect(connectButton, &QAction::triggered, this, [this] { Guarded("connect", [=, this] { link_.OpenPortAndDetect(); }); });

    ComLamp = new QLabel(parent);
    ComLamp->setToolTip(QStringLiteral("Com port connected"));
    ComLamp->setFixedSize(14, 14);
    RxLamp = new QLabel(parent);
    RxLamp->setToolTip(QStringLiteral("receive data"));
    RxLamp->setFixedSize(14, 14);
    rxTimer_ = new QTimer(this);
    rxTimer_->setSingleShot(true);
    rxTimer_->setInterval(kRxLampMs);
    connect(rxTimer_, &QTimer::timeout, this, [this] {
        // Bytes came meanwhile: dark only 100 ms after the last of them.
        const qint64 since = rxSince_.isValid() ? rxSince_.elapsed() : kRxLampMs;
        if (since < kRxLampMs) {
            rxTimer_->start(static_cast<int>(kRxLampMs - since));
            return;
        }
        SetLamp(RxLamp, false, 0x0000FFFF);
    });

    portSetupDialog = new PortSetupDialog(link_.ComSettings, parent);
    i2cCodeWindow = new I2cCodeWindow(link_, parent);

    // Object names as the members are called, so tests and tools can find
    // the menus, actions and widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {decoderMenu, "Decoder1"},
              {selectPortItem, "selcetCOMport1"},
              {connectItem, "connect1"},
              {disconnectItem, "disconnect1"},
              {orvexItem, "Orvex2"},
              {gns5890Item, "GNS58901"},
              {rxControlItem, "rxControl1"},
              {beastItem, "Beast1"},
              {mlatClockMenu, "MlatClock1"},
              {clock12MHzItem, "N12MHz1"},
              {clock20MHzItem, "N20MHz1"},
              {clock1_3MHzItem, "N2MHzRTL10901"},
              {noMlatItem, "donotuseMLAT1"},
              {orvexMenu, "Orvex1"},
              {refOffsetMenu, "Urefoffset1"},
              {autoGainItem, "automatic1"},
              {testPwm5Item, "TestPWM51"},
              {testPwm50Item, "TestPWM501"},
              {rs232SpeedMenu, "RS232speed1"},
              {rate115kItem, "N115kbit1"},
              {rate1MItem, "N1Mbit1"},
              {rate19kItem, "N19kbit1"},
              {rs232PolarityMenu, "RS232polarity1"},
              {withDriverItem, "withdriver1"},
              {withoutDriverItem, "withoutdriver1"},
              {i2cMenu, "I2C1"},
              {noI2cItem, "donotuse1"},
              {fixedI2cCodeItem, "C2308C8E001"},
              {individualI2cCodeItem, "other1"},
              {individualCodeItem, "setupindovidualcode1"},
              {timeTagItem, "usetimetag1"},
              {heartBeatItem, "enableheartbeat1"},
              {nearTargetsItem, "closetargets1"},
              {binaryFormatItem, "binarydataformat1"},
              {resetItem, "Reset1"},
              {bootloaderItem, "activateBootloader1"},
              {beastMenu, "Beast2"},
              {BeastBinaryFormat, "binaryformat1"},
              {BeastOnlyDf11And17, "onlyDF11171"},
              {BeastTimeTags, "enabletimetag1"},
              {BeastNoCrcCheck, "noCRCcheck1"},
              {BeastSuppressDf045, "suppressDF0451"},
              {modeGroup, "RadioGroup1"},
              {selectPortPanelButton, "Button1"},
              {connectPanelButton, "Button2"},
              {ButtonStart, "ButtonStart"},
              {ButtonStop, "ButtonStop"},
              {selectPortButton, "ToolButton16"},
              {connectButton, "ToolButton17"},
              {ComLamp, "ComLamp"},
              {RxLamp, "RxLamp"},
              {portSetupDialog, "ComSetup"},
              {i2cCodeWindow, "Form7"}})
        object->setObjectName(QLatin1String(name));

    link_.OnChanged = [this] { Sync(); };
    Sync();
}

DecoderMenus::~DecoderMenus()
{
    link_.OnChanged = nullptr;
}

void DecoderMenus::BindLabels(QLabel* signalLabel, QLabel* referenceLabel)
{
    signalLabel_ = signalLabel;
    referenceLabel_ = referenceLabel;
    for (QLabel* l : {signalLabel, referenceLabel}) {
        if (!l)
            continue;
        l->setToolTip(QStringLiteral("click to update"));
        l->installEventFilter(this);
    }
    Sync();
}

bool DecoderMenus::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && (watched == signalLabel_ || watched == referenceLabel_)) {
        if (watched == signalLabel_)
            Guarded("Label3", [=, this] { link_.ReadSignalVoltage(); });
        else
            Guarded("Label6", [=, this] { link_.ReadRefVoltage(); });
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void DecoderMenus::ShowPortSetup()
{
    Guarded("select COM-port", [=, this] { portSetupDialog->exec(); });
}

void DecoderMenus::SetLamp(QLabel* lamp, bool lit, unsigned colour)
{
    // colour is $00BBGGRR.
    const int r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    const QVariant was = lamp->property("lit");
    if (!was.isValid() || was.toBool() != lit)
        lamp->setProperty("lit", lit);
    const QString sheet = lit ? QStringLiteral("background-color: rgb(%1,%2,%3); border-radius: 7px;").arg(r).arg(g).arg(b)
                              : QStringLiteral("background-color: rgb(96,96,96); border-radius: 7px;");
    // A new style sheet polishes the widget anew: the receive lamp is lit
    // at every tick of a streaming box, and only a change is worth that.
    if (lamp->styleSheet() != sheet)
        lamp->setStyleSheet(sheet);
}

void DecoderMenus::FlashRxLamp()
{
    // A streaming box flashes the lamp at every tick: while it is lit and
    // its timer runs, only the time of the last bytes moves on.
    rxSince_.start();
    if (rxTimer_->isActive() && RxLamp->property("lit").toBool())
        return;
    SetLamp(RxLamp, true, 0x0000FFFF);
    rxTimer_->start(kRxLampMs);
}

void DecoderMenus::Sync()
{
    if (syncing_)
        return;
    syncing_ = true;
    DecoderLink& l = link_;
    const bool portOpen = l.PortOpen();

    // Port controls.
    selectPortButton->setEnabled(l.PortControlsEnabled);
    selectPortButton->setProperty("imageIndex", l.PortControlsEnabled ? 24 : 25);
    selectPortButton->setProperty("indeterminate", !l.PortControlsEnabled);
    selectPortPanelButton->setEnabled(l.PortControlsEnabled);
    selectPortItem->setEnabled(l.PortControlsEnabled);
    connectItem->setEnabled(l.PortControlsEnabled);
    SetLamp(ComLamp, portOpen, 0x0000FF00);
    if (!RxLamp->property("lit").isValid())
        SetLamp(RxLamp, false, 0x0000FFFF);

    // Kinds and clock.
    QAction* kinds[4] = {orvexItem, gns5890Item, rxControlItem, beastItem};
    for (int i = 0; i < 4; ++i)
        kinds[i]->setChecked(l.KindItem == i);
    QAction* clocks[4] = {clock12MHzItem, clock20MHzItem, clock1_3MHzItem, noMlatItem};
    for (int i = 0; i < 4; ++i)
        clocks[i]->setChecked(l.ClockItem == i);

    // Visibility by kind.
    orvexMenu->menuAction()->setVisible(l.OrvexMenuVisible);
    orvexMenu->setTitle(l.OrvexMenuCaption);
    orvexMenu->menuAction()->setText(l.OrvexMenuCaption);
    beastMenu->menuAction()->setVisible(l.BeastMenuVisible);
    modeGroup->setVisible(l.ModeGroupVisible);
    ButtonStart->setVisible(l.StartStopVisible);
    ButtonStop->setVisible(l.StartStopVisible);
    if (signalLabel_) {
        signalLabel_->setVisible(l.VoltageLabelsVisible);
        signalLabel_->setText(l.intake().Voltages.Signal);
    }
    if (referenceLabel_) {
        referenceLabel_->setVisible(l.VoltageLabelsVisible);
        referenceLabel_->setText(l.intake().Voltages.Reference);
    }
    for (int i = 0; i < 5; ++i)
        modeButtons[i]->setChecked(l.ModeIndex == i);

    // Own decoder's menu.
    for (int i = 0; i < kOffsetItemCount; ++i)
        OffsetItems[i]->setChecked(l.OffsetItem == i);
    autoGainItem->setChecked(l.AgcAutoOn());
    autoGainItem->setVisible(l.AutomaticVisible);
    rs232SpeedMenu->menuAction()->setVisible(l.Rs232MenusVisible);
    rs232PolarityMenu->menuAction()->setVisible(l.Rs232MenusVisible);
    rate115kItem->setChecked(l.Rs232SpeedItem == 0);
    rate1MItem->setChecked(l.Rs232SpeedItem == 1);
    rate19kItem->setChecked(l.Rs232SpeedItem == 2);
    withDriverItem->setChecked(l.Rs232PolItem == 0);
    withoutDriverItem->setChecked(l.Rs232PolItem == 1);
    i2cMenu->menuAction()->setVisible(l.I2cMenuVisible);
    noI2cItem->setChecked(l.I2cItemChecked == kI2cOff);
    fixedI2cCodeItem->setChecked(l.I2cItemChecked == kI2cFix);
    individualI2cCodeItem->setChecked(l.I2cItemChecked == kI2cFlex);
    timeTagItem->setChecked(l.UseTimeTag);
    timeTagItem->setText(l.TimeTagItemCaption);
    SetImage(timeTagItem, l.TimeTagItemImage);
    heartBeatItem->setChecked(l.UseHeartBeat);
    heartBeatItem->setText(l.HeartBeatItemCaption);
    SetImage(heartBeatItem, l.HeartBeatItemImage);
    heartBeatItem->setVisible(l.HeartBeatItemVisible);
    nearTargetsItem->setChecked(l.NearTargets);
    nearTargetsItem->setVisible(l.NearTargetsVisible);
    binaryFormatItem->setChecked(l.BinaryDataFormat());
    binaryFormatItem->setVisible(l.BinaryItemVisible);
    bootloaderItem->setVisible(l.BootloaderVisible);

    // Beast menu.
    BeastBinaryFormat->setChecked(l.BeastBinaryFormat());
    BeastOnlyDf11And17->setChecked(l.BeastOnlyDf11And17);
    BeastTimeTags->setChecked(l.BeastTimeTags);
    BeastTimeTags->setText(l.BeastTimeTagItemCaption);
    SetImage(BeastTimeTags, l.BeastTimeTagItemImage);
    BeastNoCrcCheck->setChecked(l.BeastNoCrcCheck);
    BeastSuppressDf045->setChecked(l.BeastSuppressDf045);
    syncing_ = false;
}
