/*
 * Creates the decoder's menus, radio groups, panel buttons, tool-bar actions, lamps and two
 * dialogs one by one, gives each the object name of its member, and routes each click through
 * Guarded to a DecoderLink handler. Item builds most menu actions: it adds the caption and hint,
 * marks the action checkable, and connects it to a link member logged under its caption. Sync
 * copies the link's state onto every control: checks, visibility, captions and images. syncing_
 * blocks re-entry and drops clicks during a sync. The link's OnChanged is pointed at Sync on
 * construction and cleared on destruction.
 */
#include "links/ui/decoder_menus_window.h"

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

#include "links/ui/comsetup_form.h"
#include "links/decoder_link.h"
#include "links/ui/i2c_form.h"

namespace {

// An empty hint, as the callers pass with QString() for items that have none, leaves both tips as
// they were.
void SetHint(QAction* a, const QString& hint)
{
    if (hint.isEmpty())
        return;
    a->setToolTip(hint);
    a->setStatusTip(hint);
}

// A negative index leaves the "imageIndex" property as it was, so the action keeps its earlier
// image or none.
void SetImage(QAction* a, int image)
{
    if (image >= 0)
        a->setProperty("imageIndex", image);
}

// Exclusive by default: exactly one item stays checked. optional allows none, which the offset
// items use. The group is a child of parent.
QActionGroup* RadioGroup(QObject* parent, bool optional = false)
{
    auto* g = new QActionGroup(parent);
    g->setExclusionPolicy(optional ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                   : QActionGroup::ExclusionPolicy::Exclusive);
    return g;
}

}  // namespace

// Skips fn during a sync. Otherwise it runs fn, logs an exception as "name: what()" or "name:
// failure" through Elog, and then syncs in every case, so the check marks return to the link's
// state.
template <class Fn>
void DecoderMenus::Guarded(const char* name, Fn fn)
{
    if (syncing_)
        return;
    try {
        fn();
    } catch (const std::exception& e) {
        link_.Elog(QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        link_.Elog(QString::fromLatin1(name) + QStringLiteral(": failure"));
    }
    Sync();
}

// Adds the action to menu with its hint and checkability. A null click leaves it unconnected. The
// caption is captured by value and becomes the name in the error log.
QAction* DecoderMenus::Item(QMenu* menu, const QString& caption, const QString& hint, void (DecoderLink::*click)(),
                            bool checkable)
{
    QAction* a = menu->addAction(caption);
    SetHint(a, hint);
    a->setCheckable(checkable);
    if (click)
        connect(a, &QAction::triggered, this, [this, click, caption] {
            DecoderLink* l = &link_;
            // name holds the Latin-1 bytes until Guarded returns, since Guarded gets only the
            // pointer.
            const QByteArray name = caption.toLatin1();
            Guarded(name.constData(), [l, click] { (l->*click)(); });
        });
    return a;
}

// The menus, the panel, the tool bar, the lamps and the dialogs are all created before the final
// Sync, which dereferences every one of them. The dialogs come last; the lambdas that open them
// run only on a click.
DecoderMenus::DecoderMenus(DecoderLink& link, QWidget* parent) : QObject(parent), link_(link)
{
    // ---- "decoder" ----
    Decoder1 = new QMenu(QStringLiteral("decoder"), parent);
    selcetCOMport1 = Decoder1->addAction(QStringLiteral("select COM-port"));
    SetHint(selcetCOMport1, QStringLiteral("select the COM-port for the receiver"));
    // Goes through ShowComSetup, so the dialog runs under Guarded like the other clicks.
    connect(selcetCOMport1, &QAction::triggered, this, [this] { ShowComSetup(); });
    connect1 = Item(Decoder1, QStringLiteral("connect"), QStringLiteral("connect to the receiver"), &DecoderLink::connect);
    disconnect1 = Item(Decoder1, QStringLiteral("disconnect"), QStringLiteral("disconnect from the receiver"),
                       &DecoderLink::disconnect);
    Decoder1->addSeparator();
    const QString kindHint = QStringLiteral("select your decoder type");
    // The kind items are added to the group in the order Orvex, GNS5890, rxControl, Beast, which
    // is the KindItem order Sync checks.
    auto* kinds = RadioGroup(this);
    Orvex2 = Item(Decoder1, QStringLiteral("Orvex"), kindHint, &DecoderLink::Orvex2Click, true);
    GNS58901 = Item(Decoder1, QStringLiteral("GNS5890"), kindHint, &DecoderLink::GNS58901Click, true);
    rxControl1 = Item(Decoder1, QStringLiteral("rxControl"), kindHint, &DecoderLink::rxControl1Click, true);
    Beast1 = Item(Decoder1, QStringLiteral("Beast"), kindHint, &DecoderLink::Beast1Click, true);
    for (QAction* a : {Orvex2, GNS58901, rxControl1, Beast1})
        kinds->addAction(a);

    // ---- "MLAT clock (TAG)" ----
    MlatClock1 = new QMenu(QStringLiteral("MLAT clock (TAG)"), parent);
    MlatClock1->menuAction()->setStatusTip(QStringLiteral("clock of the high resolution time tag"));
    MlatClock1->menuAction()->setToolTip(QStringLiteral("clock of the high resolution time tag"));
    // Clock order 12 MHz, 20 MHz, 1,3 MHz, no MLAT matches ClockItem 0..3 in Sync.
    auto* clocks = RadioGroup(this);
    N12MHz1 = Item(MlatClock1, QStringLiteral("12 MHz"), QStringLiteral("this is correct for Orvex"),
                   &DecoderLink::N12MHz1Click, true);
    N20MHz1 = Item(MlatClock1, QStringLiteral("20 MHz"), QString(), &DecoderLink::N20MHz1Click, true);
    N2MHzRTL10901 = Item(MlatClock1, QStringLiteral("1,3 MHz"), QString(), &DecoderLink::N2MHzRTL10901Click, true);
    donotuseMLAT1 = Item(MlatClock1, QStringLiteral("do not use MLAT"), QString(), &DecoderLink::donotuseMLAT1Click, true);
    for (QAction* a : {N12MHz1, N20MHz1, N2MHzRTL10901, donotuseMLAT1})
        clocks->addAction(a);

    // ---- Orvex1 ----
    Orvex1 = new QMenu(QStringLiteral("Orvex"), parent);
    SetHint(Orvex1->menuAction(), QStringLiteral("special settings for the Orvex decoder"));
    Urefoffset1 = Orvex1->addMenu(QStringLiteral("Uref-offset"));
    SetHint(Urefoffset1->menuAction(), QStringLiteral("set the voltage offset of the comparator of the Orvex-decoder"));
    // Optional: clicking the checked offset unchecks it, so the menu may show no offset at all.
    auto* offsets = RadioGroup(this, true);
    for (int i = 0; i < kOffsetItemCount; ++i) {
        const QString caption = i == kOffsetOffItem ? QStringLiteral("off")
                                                    : QString::number(kOffsetItemMv[i]) + QStringLiteral(" mV");
        QAction* a = Urefoffset1->addAction(caption);
        a->setCheckable(true);
        offsets->addAction(a);
        // Each item passes its own index i to OffsetItemClick. All of them are logged as
        // "Uref-offset".
        connect(a, &QAction::triggered, this, [this, i] { Guarded("Uref-offset", [=, this] { link_.OffsetItemClick(i); }); });
        OffsetItems[i] = a;
    }
    // "automatic" comes after the separator and is not in the offsets group, so it toggles on its
    // own.
    Urefoffset1->addSeparator();
    automatic1 = Item(Urefoffset1, QStringLiteral("automatic"), QString(), &DecoderLink::automatic1Click, true);
    TestPWM51 = Item(Orvex1, QStringLiteral("test PWM 5%"), QStringLiteral("for test only"), &DecoderLink::TestPWM51Click);
    TestPWM501 = Item(Orvex1, QStringLiteral("test PWM 50%"), QStringLiteral("for test only"), &DecoderLink::TestPWM501Click);

    RS232speed1 = Orvex1->addMenu(QStringLiteral("RS232-speed"));
    SetHint(RS232speed1->menuAction(), QStringLiteral("select the RS232 datarate"));
    auto* speeds = RadioGroup(this);
    N115kbit1 = RS232speed1->addAction(QStringLiteral("115 kbit"));
    SetHint(N115kbit1, QStringLiteral("optimum speed for use with Korvantis"));
    N1Mbit1 = RS232speed1->addAction(QStringLiteral("1 Mbit"));
    SetHint(N1Mbit1, QStringLiteral("high speed: please read the manual !"));
    N19kbit1 = RS232speed1->addAction(QStringLiteral("19.2kbit"));
    SetHint(N19kbit1, QStringLiteral("low speed for very very long RS232-cables"));
    // Codes follow the list order: 115 kbit is 0, 1 Mbit is 1, 19.2 kbit is 2. These are the
    // Rs232SpeedItem values Sync checks.
    int code = 0;
    for (QAction* a : {N115kbit1, N1Mbit1, N19kbit1}) {
        a->setCheckable(true);
        speeds->addAction(a);
        // Copied per action, so each lambda sends its own code even though code keeps counting.
        const uint8_t s = static_cast<uint8_t>(code++);
        connect(a, &QAction::triggered, this, [this, s] { Guarded("RS232-speed", [=, this] { link_.DecoderSetRS232Speed(s); }); });
    }
    RS232polarity1 = Orvex1->addMenu(QStringLiteral("RS232-polarity"));
    SetHint(RS232polarity1->menuAction(), QStringLiteral("RS232 signal polarity"));
    auto* pols = RadioGroup(this);
    withdriver1 = RS232polarity1->addAction(QStringLiteral("with driver"));
    SetHint(withdriver1, QStringLiteral("normal polarity, you need RS232-driver hardware"));
    withoutdriver1 = RS232polarity1->addAction(QStringLiteral("without driver"));
    SetHint(withoutdriver1, QStringLiteral("for use without driver hardware"));
    // Restarted for the polarity items: "with driver" is 0 and "without driver" is 1, matching
    // Rs232PolItem in Sync.
    code = 0;
    for (QAction* a : {withdriver1, withoutdriver1}) {
        a->setCheckable(true);
        pols->addAction(a);
        const uint8_t p = static_cast<uint8_t>(code++);
        connect(a, &QAction::triggered, this, [this, p] { Guarded("RS232-polarity", [=, this] { link_.DecoderSetRS232Pol(p); }); });
    }

    I2C1 = Orvex1->addMenu(QStringLiteral("I2C"));
    auto* i2c = RadioGroup(this);
    donotuse1 = Item(I2C1, QStringLiteral("do not use I2C"), QStringLiteral("no I2C-code send to tuner"),
                     &DecoderLink::donotuse1Click, true);
    C2308C8E001 = Item(I2C1, QStringLiteral("C2-30-8C-8E-00"), QStringLiteral("for BSJE3-159A"),
                       &DecoderLink::C2308C8E001Click, true);
    other1 = Item(I2C1, QStringLiteral("individual code"), QString(), &DecoderLink::other1Click, true);
    for (QAction* a : {donotuse1, C2308C8E001, other1})
        i2c->addAction(a);
    // Not in the I2C group and not checkable. It opens Form7 modally under Guarded, so Sync runs
    // once the window closes.
    setupindovidualcode1 = I2C1->addAction(QStringLiteral("setup individual code"));
    connect(setupindovidualcode1, &QAction::triggered, this, [this] {
        Guarded("setup individual code", [=, this] { Form7->exec(); });
    });

    usetimetag1 = Item(Orvex1, QStringLiteral("enable MLAT"), QStringLiteral("activate the time tag at the Orvex decoder"),
                       &DecoderLink::usetimetag1Click, true);
    enableheartbeat1 = Item(Orvex1, QStringLiteral("enable heart beat"), QStringLiteral("switch heart beat on/off"),
                            &DecoderLink::enableheartbeat1Click, true);
    closetargets1 = Item(Orvex1, QStringLiteral("near targets"), QStringLiteral("use this to see aircraft at short distance"),
                         &DecoderLink::closetargets1Click, true);
    binarydataformat1 = Item(Orvex1, QStringLiteral("binary data format"),
                             QStringLiteral("use of binaty data format for better performance"),
                             &DecoderLink::binarydataformat1Click, true);
    Reset1 = Item(Orvex1, QStringLiteral("reset decoder"), QStringLiteral("reset the Orvex-decoder"),
                  &DecoderLink::decoderReset);
    activateBootloader1 = Item(Orvex1, QStringLiteral("activate Bootloader"),
                               QStringLiteral("Warning: this activates the decoders bootloader and disables the firmware ! RTFM !"),
                               &DecoderLink::activateBootloader1Click);

    // ---- Beast2 ----
    Beast2 = new QMenu(QStringLiteral("Beast"), parent);
    binaryformat1 = Item(Beast2, QStringLiteral("binary data format"), QStringLiteral("use binary data format  (better performance)"),
                         &DecoderLink::binaryformat1Click, true);
    onlyDF11171 = Item(Beast2, QStringLiteral("only DF11/17"), QStringLiteral("only DF11 and DF17 is received"),
                       &DecoderLink::onlyDF11171Click, true);
    enabletimetag1 = Item(Beast2, QStringLiteral("enable MLAT"), QStringLiteral("activate the time tag at the Beast"),
                          &DecoderLink::enabletimetag1Click, true);
    noCRCcheck1 = Item(Beast2, QStringLiteral("no CRC check"), QStringLiteral("disable the CRC-checks of the Beast"),
                       &DecoderLink::noCRCcheck1Click, true);
    suppressDF0451 = Item(Beast2, QStringLiteral("suppress DF0/4/5"),
                          QStringLiteral("suppress DF0, DF4 and DF5 for better performance"),
                          &DecoderLink::suppressDF0451Click, true);

    // ---- panel ----
    RadioGroup1 = new QGroupBox(QStringLiteral("Orvex-Decoder-Mode"), parent);
    RadioGroup1->setToolTip(QStringLiteral("data delivered by decoder"));
    auto* radioLayout = new QVBoxLayout(RadioGroup1);
    // Button id i is the mode number, so idClicked hands SetRadioGroup1 the index, and Sync checks
    // RadioItems[i] when RadioGroup1Index equals i.
    radioButtons_ = new QButtonGroup(this);
    const char* const modes[5] = {"0 - OFF", "1 - reserved", "2 - all received data", "3 - only DF17",
                                  "4 - only DF17 + CRC-ok"};
    for (int i = 0; i < 5; ++i) {
        RadioItems[i] = new QRadioButton(QString::fromLatin1(modes[i]), RadioGroup1);
        radioButtons_->addButton(RadioItems[i], i);
        radioLayout->addWidget(RadioItems[i]);
    }
    connect(radioButtons_, &QButtonGroup::idClicked, this,
            [this](int id) { Guarded("RadioGroup1", [=, this] { link_.SetRadioGroup1(id); }); });

    // The panel and tool-bar port buttons open the same guarded dialog as the menu item.
    Button1 = new QPushButton(QStringLiteral("select COM-Port"), parent);
    Button1->setToolTip(QStringLiteral("select decoder-COM-port"));
    connect(Button1, &QPushButton::clicked, this, [this] { ShowComSetup(); });
    Button2 = new QPushButton(QStringLiteral("Connect"), parent);
    Button2->setToolTip(QStringLiteral("connect to decoder"));
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded("Connect", [=, this] { link_.connect(); }); });
    ButtonStart = new QPushButton(QStringLiteral("Start"), parent);
    connect(ButtonStart, &QPushButton::clicked, this, [this] { Guarded("Start", [=, this] { link_.ButtonStartClick(); }); });
    ButtonStop = new QPushButton(QStringLiteral("Stop"), parent);
    connect(ButtonStop, &QPushButton::clicked, this, [this] { Guarded("Stop", [=, this] { link_.ButtonStopClick(); }); });

    ToolButton16 = new QAction(QStringLiteral("select COM-port"), this);
    SetHint(ToolButton16, QStringLiteral("select decoder-COM-port"));
    connect(ToolButton16, &QAction::triggered, this, [this] { ShowComSetup(); });
    ToolButton17 = new QAction(QStringLiteral("connect"), this);
    SetHint(ToolButton17, QStringLiteral("connect to decoder"));
    SetImage(ToolButton17, -1);
    connect(ToolButton17, &QAction::triggered, this, [this] { Guarded("connect", [=, this] { link_.connect(); }); });

    ComLamp = new QLabel(parent);
    ComLamp->setToolTip(QStringLiteral("Com port connected"));
    ComLamp->setFixedSize(14, 14);
    RxLamp = new QLabel(parent);
    RxLamp->setToolTip(QStringLiteral("receive data"));
    RxLamp->setFixedSize(14, 14);
    // Single-shot: each start restarts the 100 ms countdown, and when it ends the receive lamp
    // goes grey.
    rxTimer_ = new QTimer(this);
    rxTimer_->setSingleShot(true);
    rxTimer_->setInterval(100);
    connect(rxTimer_, &QTimer::timeout, this, [this] { SetLamp(RxLamp, false, 0x0000FFFF); });

    // The port dialog is given the link's ComSettings.
    ComSetup = new TComSetup(link_.ComSettings, parent);
    Form7 = new TForm7(link_, parent);

    // Object names as the members are called, so tests and tools can find
    // the menus, actions and widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {Decoder1, "Decoder1"},
              {selcetCOMport1, "selcetCOMport1"},
              {connect1, "connect1"},
              {disconnect1, "disconnect1"},
              {Orvex2, "Orvex2"},
              {GNS58901, "GNS58901"},
              {rxControl1, "rxControl1"},
              {Beast1, "Beast1"},
              {MlatClock1, "MlatClock1"},
              {N12MHz1, "N12MHz1"},
              {N20MHz1, "N20MHz1"},
              {N2MHzRTL10901, "N2MHzRTL10901"},
              {donotuseMLAT1, "donotuseMLAT1"},
              {Orvex1, "Orvex1"},
              {Urefoffset1, "Urefoffset1"},
              {automatic1, "automatic1"},
              {TestPWM51, "TestPWM51"},
              {TestPWM501, "TestPWM501"},
              {RS232speed1, "RS232speed1"},
              {N115kbit1, "N115kbit1"},
              {N1Mbit1, "N1Mbit1"},
              {N19kbit1, "N19kbit1"},
              {RS232polarity1, "RS232polarity1"},
              {withdriver1, "withdriver1"},
              {withoutdriver1, "withoutdriver1"},
              {I2C1, "I2C1"},
              {donotuse1, "donotuse1"},
              {C2308C8E001, "C2308C8E001"},
              {other1, "other1"},
              {setupindovidualcode1, "setupindovidualcode1"},
              {usetimetag1, "usetimetag1"},
              {enableheartbeat1, "enableheartbeat1"},
              {closetargets1, "closetargets1"},
              {binarydataformat1, "binarydataformat1"},
              {Reset1, "Reset1"},
              {activateBootloader1, "activateBootloader1"},
              {Beast2, "Beast2"},
              {binaryformat1, "binaryformat1"},
              {onlyDF11171, "onlyDF11171"},
              {enabletimetag1, "enabletimetag1"},
              {noCRCcheck1, "noCRCcheck1"},
              {suppressDF0451, "suppressDF0451"},
              {RadioGroup1, "RadioGroup1"},
              {Button1, "Button1"},
              {Button2, "Button2"},
              {ButtonStart, "ButtonStart"},
              {ButtonStop, "ButtonStop"},
              {ToolButton16, "ToolButton16"},
              {ToolButton17, "ToolButton17"},
              {ComLamp, "ComLamp"},
              {RxLamp, "RxLamp"},
              {ComSetup, "ComSetup"},
              {Form7, "Form7"}})
        object->setObjectName(QLatin1String(name));

    // OnChanged holds a single callback, so this replaces any callback set before; every link
    // change then re-syncs.
    link_.OnChanged = [this] { Sync(); };
    Sync();
}

DecoderMenus::~DecoderMenus()
{
    // Cleared so the link no longer calls Sync on a destroyed object.
    link_.OnChanged = nullptr;
}

// Either label may be null and is then skipped, both here and in Sync. The sync at the end applies
// their visibility and text at once.
void DecoderMenus::BindLabels(QLabel* label3, QLabel* label6)
{
    label3_ = label3;
    label6_ = label6;
    for (QLabel* l : {label3, label6}) {
        if (!l)
            continue;
        l->setToolTip(QStringLiteral("click to update"));
        l->installEventFilter(this);
    }
    Sync();
}

bool DecoderMenus::eventFilter(QObject* watched, QEvent* e)
{
    // Only a mouse release on a bound label reads a voltage, and returning true consumes it. Every
    // other event goes on to the base filter.
    if (e->type() == QEvent::MouseButtonRelease && (watched == label3_ || watched == label6_)) {
        if (watched == label3_)
            Guarded("Label3", [=, this] { link_.Label3Click(); });
        else
            Guarded("Label6", [=, this] { link_.Label6Click(); });
        return true;
    }
    return QObject::eventFilter(watched, e);
}

void DecoderMenus::ShowComSetup()
{
    Guarded("select COM-port", [=, this] { ComSetup->exec(); });
}

// Example: 0x0000FFFF gives r=255, g=255, b=0, and 0x0000FF00 gives r=0, g=255, b=0. An unlit lamp
// ignores the colour and shows rgb(96,96,96).
void DecoderMenus::SetLamp(QLabel* lamp, bool lit, unsigned colour)
{
    // colour is $00BBGGRR.
    const int r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    // Sync reads this property as invalid only before the first call, and styles the receive lamp
    // then.
    lamp->setProperty("lit", lit);
    lamp->setStyleSheet(lit ? QStringLiteral("background-color: rgb(%1,%2,%3); border-radius: 7px;").arg(r).arg(g).arg(b)
                            : QStringLiteral("background-color: rgb(96,96,96); border-radius: 7px;"));
}

// Each call lights the lamp and restarts the 100 ms timer, so the lamp goes dark 100 ms after the
// last call. Example: calls at 0 ms and 60 ms leave it lit until 160 ms.
void DecoderMenus::FlashRxLamp()
{
    SetLamp(RxLamp, true, 0x0000FFFF);
    rxTimer_->start();
}

void DecoderMenus::Sync()
{
    // syncing_ stays true until the last line, so a nested Sync returns at once and Guarded drops
    // clicks meanwhile.
    if (syncing_)
        return;
    syncing_ = true;
    DecoderLink& l = link_;
    const bool portOpen = l.PortOpen();

    // Port controls.
    ToolButton16->setEnabled(l.PortControlsEnabled);
    // The image index comes from the link, while "indeterminate" follows PortControlsEnabled.
    ToolButton16->setProperty("imageIndex", l.ToolButton16Image);
    ToolButton16->setProperty("indeterminate", !l.PortControlsEnabled);
    Button1->setEnabled(l.PortControlsEnabled);
    selcetCOMport1->setEnabled(l.PortControlsEnabled);
    connect1->setEnabled(l.PortControlsEnabled);
    // Green while the port is open, grey otherwise.
    SetLamp(ComLamp, portOpen, 0x0000FF00);
    // The receive lamp is styled here only on the first sync, so later syncs never put out a flash
    // that FlashRxLamp lit.
    if (!RxLamp->property("lit").isValid())
        SetLamp(RxLamp, false, 0x0000FFFF);

    // Kinds and clock.
    QAction* kinds[4] = {Orvex2, GNS58901, rxControl1, Beast1};
    // KindItem 0..3 maps to the kinds array in order; a value outside that range leaves all four
    // unchecked.
    for (int i = 0; i < 4; ++i)
        kinds[i]->setChecked(l.KindItem == i);
    QAction* clocks[4] = {N12MHz1, N20MHz1, N2MHzRTL10901, donotuseMLAT1};
    for (int i = 0; i < 4; ++i)
        clocks[i]->setChecked(l.ClockItem == i);

    // Visibility by kind.
    Orvex1->menuAction()->setVisible(l.Orvex1Visible);
    // Both the title and the menu action's text take the link's caption, so it changes wherever
    // the menu appears.
    Orvex1->setTitle(l.Orvex1Caption);
    Orvex1->menuAction()->setText(l.Orvex1Caption);
    Beast2->menuAction()->setVisible(l.Beast2Visible);
    RadioGroup1->setVisible(l.RadioGroup1Visible);
    ButtonStart->setVisible(l.StartStopVisible);
    ButtonStop->setVisible(l.StartStopVisible);
    // The labels are null until BindLabels is called, and are then skipped.
    if (label3_) {
        label3_->setVisible(l.VoltageLabelsVisible);
        label3_->setText(l.Label3Text);
    }
    if (label6_) {
        label6_->setVisible(l.VoltageLabelsVisible);
        label6_->setText(l.Label6Text);
    }
    for (int i = 0; i < 5; ++i)
        RadioItems[i]->setChecked(l.RadioGroup1Index == i);

    // Own decoder's menu.
    for (int i = 0; i < kOffsetItemCount; ++i)
        OffsetItems[i]->setChecked(l.OffsetItem == i);
    automatic1->setChecked(l.AgcAutoOn());
    automatic1->setVisible(l.AutomaticVisible);
    RS232speed1->menuAction()->setVisible(l.Rs232MenusVisible);
    RS232polarity1->menuAction()->setVisible(l.Rs232MenusVisible);
    N115kbit1->setChecked(l.Rs232SpeedItem == 0);
    N1Mbit1->setChecked(l.Rs232SpeedItem == 1);
    N19kbit1->setChecked(l.Rs232SpeedItem == 2);
    withdriver1->setChecked(l.Rs232PolItem == 0);
    withoutdriver1->setChecked(l.Rs232PolItem == 1);
    I2C1->menuAction()->setVisible(l.I2cMenuVisible);
    donotuse1->setChecked(l.I2cItemChecked == kI2cOff);
    C2308C8E001->setChecked(l.I2cItemChecked == kI2cFix);
    other1->setChecked(l.I2cItemChecked == kI2cFlex);
    usetimetag1->setChecked(l.UseTimeTag);
    // The caption and image come straight from the link. A negative image index leaves the
    // previous image in place.
    usetimetag1->setText(l.usetimetag1Caption);
    SetImage(usetimetag1, l.usetimetag1Image);
    enableheartbeat1->setChecked(l.UseHeartBeat);
    enableheartbeat1->setText(l.enableheartbeat1Caption);
    SetImage(enableheartbeat1, l.enableheartbeat1Image);
    enableheartbeat1->setVisible(l.HeartBeatItemVisible);
    closetargets1->setChecked(l.NearTargets);
    closetargets1->setVisible(l.NearTargetsVisible);
    binarydataformat1->setChecked(l.BinaryDataFormat());
    binarydataformat1->setVisible(l.BinaryItemVisible);
    activateBootloader1->setVisible(l.BootloaderVisible);

    // Beast menu.
    binaryformat1->setChecked(l.binaryformat1());
    onlyDF11171->setChecked(l.onlyDF11171);
    enabletimetag1->setChecked(l.enabletimetag1);
    enabletimetag1->setText(l.enabletimetag1Caption);
    SetImage(enabletimetag1, l.enabletimetag1Image);
    noCRCcheck1->setChecked(l.noCRCcheck1);
    suppressDF0451->setChecked(l.suppressDF0451);
    syncing_ = false;
}
