/*
 * Builds the decoder's menus, panel buttons, tool-bar actions, lamps and dialogs, sends every
 * click to the DecoderLink, and shows the link's state back on them. Entries are laid out as
 * tables and walked in order, so each menu exists before its items and each unbroken run of radio
 * items in one menu becomes one action group. Every click runs under Guarded, which logs a failure
 * under the click's name and then calls Sync. syncing_ keeps Sync from re-entering and drops
 * clicks while it runs. linkPart_ is registered with the link at construction, so each link change
 * re-syncs, and is removed at destruction.
 */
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
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "links/ui/port_setup_dialog.h"
#include "links/decoder_link.h"
#include "links/ui/i2c_code_window.h"

namespace korvantis::links::ui {

namespace {

// The receive lamp stays lit this long after the last poll with bytes.
constexpr int kRxLampMs = 100;

// The mode group's items, by mode number.
const char* const kDecoderModes[5] = {"0 - OFF", "1 - reserved", "2 - all received data", "3 - only DF17",
                                      "4 - only DF17 + CRC-ok"};

// What the request items say once they have been switched: the caption and
// the image for on and for off.  Until the first switch an item keeps the
// caption it was built with and has no image.
struct SwitchedLook {
    // Used when the last switch was to on, together with OnImage; OffCaption and OffImage are used
    // when it was to off.
    const char* OnCaption;
    const char* OffCaption;
    // Values for the action's "imageIndex" property; SetImage skips negative ones, so a negative
    // entry would leave the previous image in place.
    int OnImage;
    int OffImage;
};
// Shared by the own decoder's time-tag item and the Beast's time-tag item, which are driven by
// separate LastSwitch values in Sync.
constexpr SwitchedLook kTimeTagLook{"disable time tag", "enable time tag", 34, 35};
constexpr SwitchedLook kHeartBeatLook{"disable heart beat", "enable heart beat", 58, 59};

// The tool button that opens the port dialog: its image while the port
// choice is usable, and while it is not.
constexpr int kPortChoiceImage = 24;
// Sync picks this one whenever the link's PortControlsEnabled is false, and sets the action's
// "indeterminate" property at the same time.
constexpr int kPortChoiceLockedImage = 25;

// A null hint leaves both tips untouched. Otherwise the same text goes to the tooltip and the
// status tip, so hovering and the status bar show the same words.
void SetActionHint(QAction* a, const char* hint)
{
    if (!hint)
        return;
    a->setToolTip(QString::fromLatin1(hint));
    a->setStatusTip(QString::fromLatin1(hint));
}

// A negative image means "no image": the property is then not written at all, so whatever index
// the action already had stays.
void SetImage(QAction* a, int image)
{
    if (image >= 0)
        a->setProperty("imageIndex", image);
}

// With Never, the caption and image set at build time stay as they are. Otherwise the look follows
// the last switch; for example, heart beat switched on shows "disable heart beat" with image 58.
void ShowSwitched(QAction* a, LastSwitch last, const SwitchedLook& look)
{
    if (last == LastSwitch::Never)
        return;
    // Any value other than On and Never counts as off here.
    const bool on = last == LastSwitch::On;
    a->setText(QString::fromLatin1(on ? look.OnCaption : look.OffCaption));
    SetImage(a, on ? look.OnImage : look.OffImage);
}

// What an entry of the decoder's menus is.  A choice is a radio item: a run
// of choices in one menu is one group, exactly one of them checked (or at
// most one, for OptionalChoice).
enum class DecoderEntry { Menu, Separator, Command, Switch, Choice, OptionalChoice };

// One entry of the decoder's menus.  In is the menu it goes into (none: a
// menu of its own, which the main window places); a Menu entry keeps the
// menu it makes in MadeMenu, an item entry its action in MadeItem.
struct DecoderMenuEntry {
    DecoderEntry Kind;
    // A pointer to the member that will hold the menu, not the menu itself: the menu is made by an
    // earlier entry in the same loop, so it is read only when this entry is processed.
    QMenu** In;
    const char* Name;   // the object name (none: the item has none)
    QString Caption;
    const char* Hint;
    // Empty for Menu and Separator entries; the loop connects it only for item entries.
    std::function<void()> Click = {};
    // Must point somewhere for Command, Switch and Choice entries, since the loop writes the new
    // action through it; Separator entries leave before that write.
    QAction** MadeItem = nullptr;
    // Must point somewhere for Menu entries, which store the menu through it so that later entries
    // can read it through In.
    QMenu** MadeMenu = nullptr;
    // The click's name in the error log when it fails; none: the caption.
    const char* ClickName = nullptr;
};

// The panel's push buttons.
struct DecoderButtonEntry {
    QPushButton** Made;
    const char* Name;
    const char* Caption;
    const char* Hint;
    std::function<void()> Click;
    // The name Guarded writes in the error log. It points to a literal, so the connected lambda
    // can keep the pointer after the table is gone.
    const char* ClickName;
};

// Exclusive keeps exactly one item checked, and a click on the checked item leaves it checked.
// ExclusiveOptional lets that click uncheck it, so none may be checked. The group is a child of
// parent and is deleted with it.
QActionGroup* ExclusiveGroup(QObject* parent, bool optional)
{
    auto* g = new QActionGroup(parent);
    g->setExclusionPolicy(optional ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                   : QActionGroup::ExclusionPolicy::Exclusive);
    return g;
}

}  // namespace

// Runs fn unless a sync is under way. An exception becomes one error-log line, "name: what()" or
// "name: failure". Sync runs afterwards in every case, so a radio item Qt checked on click goes
// back to the link's state if the handler threw or declined.
template <class Fn>
void DecoderMenus::Guarded(const char* name, Fn fn)
{
    // Drops the click while Sync is setting check marks, so no link handler runs in the middle of
    // a sync.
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

// name is captured as a QString, so the caption outlives the table entry it came from.
void DecoderMenus::OnClick(QAction* a, const QString& name, std::function<void()> click)
{
    connect(a, &QAction::triggered, this, [this, name, click] {
        // n keeps the Latin-1 bytes alive until Guarded returns, because Guarded only gets the
        // pointer from constData().
        const QByteArray n = name.toLatin1();
        Guarded(n.constData(), click);
    });
}

// Creates, in order, the menus, the panel, the tool-bar actions, the lamps, the timer and the
// dialogs, and then registers the listener and syncs. Sync dereferences every one of these
// members, so it may run only after all of them exist. The lambdas that open the dialogs run only
// on a click, after construction.
DecoderMenus::DecoderMenus(DecoderLink& link, QWidget* parent) : QObject(parent), link_(link)
{
    using E = DecoderEntry;
    // A click that runs a link's handler.
    DecoderLink* const target = &link_;
    // Turns a DecoderLink member function into a no-argument click bound to the link. It captures
    // a pointer, so each std::function copy carries only that pointer.
    const auto on = [target](void (DecoderLink::*click)()) { return [target, click] { (target->*click)(); }; };
    const char* const kindHint = "select your decoder type";

    // The menus in their order, each item after its menu.
    std::vector<DecoderMenuEntry> entries = {
        {E::Menu, nullptr, "Decoder1", "decoder", nullptr, {}, nullptr, &decoderMenu},
        {E::Command, &decoderMenu, "selcetCOMport1", "select COM-port", "select the COM-port for the receiver",
         [this] { portSetupDialog->exec(); }, &selectPortItem},
        {E::Command, &decoderMenu, "connect1", "connect", "connect to the receiver", on(&DecoderLink::OpenPortAndDetect),
         &connectItem},
        {E::Command, &decoderMenu, "disconnect1", "disconnect", "disconnect from the receiver",
         on(&DecoderLink::StopAndClosePort), &disconnectItem},
        {E::Separator, &decoderMenu, nullptr, {}, nullptr},
        {E::Choice, &decoderMenu, "Orvex2", "Orvex", kindHint, on(&DecoderLink::ChooseOrvex), &orvexItem},
        {E::Choice, &decoderMenu, "GNS58901", "GNS5890", kindHint, on(&DecoderLink::ChooseGns5890), &gns5890Item},
        {E::Choice, &decoderMenu, "rxControl1", "rxControl", kindHint, on(&DecoderLink::ChooseRxControl),
         &rxControlItem},
        {E::Choice, &decoderMenu, "Beast1", "Beast", kindHint, on(&DecoderLink::ChooseBeast), &beastItem},

        {E::Menu, nullptr, "MlatClock1", "MLAT clock (TAG)", "clock of the high resolution time tag", {}, nullptr,
         &mlatClockMenu},
        {E::Choice, &mlatClockMenu, "N12MHz1", "12 MHz", "this is correct for Orvex", on(&DecoderLink::ChooseClock12MHz),
         &clock12MHzItem},
        {E::Choice, &mlatClockMenu, "N20MHz1", "20 MHz", nullptr, on(&DecoderLink::ChooseClock20MHz), &clock20MHzItem},
        {E::Choice, &mlatClockMenu, "N2MHzRTL10901", "1,3 MHz", nullptr, on(&DecoderLink::ChooseClock1_3MHz),
         &clock1_3MHzItem},
        {E::Choice, &mlatClockMenu, "donotuseMLAT1", "do not use MLAT", nullptr, on(&DecoderLink::ChooseNoMlat),
         &noMlatItem},

        {E::Menu, nullptr, "Orvex1", "Orvex", "special settings for the Orvex decoder", {}, nullptr, &orvexMenu},
        {E::Menu, &orvexMenu, "Urefoffset1", "Uref-offset",
         "set the voltage offset of the comparator of the Orvex-decoder", {}, nullptr, &refOffsetMenu},
    };
    // "40 mV" .. "250 mV", then "off".
    for (int i = 0; i < kOffsetItemCount; ++i)
        entries.push_back({E::OptionalChoice, &refOffsetMenu, nullptr,
                           i == kOffsetOffItem ? QStringLiteral("off")
                                               : QString::number(kOffsetItemMv[i]) + QStringLiteral(" mV"),
                           nullptr, [target, i] { target->ChooseOffset(i); }, &OffsetItems[i], nullptr, "Uref-offset"});
    // Code 0, 1 and 2 go to 115 kbit, 1 Mbit and 19.2 kbit in that order, matching the
    // Rs232SpeedItem values 0..2 that Sync checks.
    const auto speed = [target](uint8_t code) { return [target, code] { target->SetRs232Speed(code); }; };
    // Code 0 is "with driver" and 1 is "without driver", matching Sync's Rs232PolItem checks.
    const auto polarity = [target](uint8_t code) { return [target, code] { target->SetRs232Polarity(code); }; };
    // Appended after the offset items, so in refOffsetMenu the separator and "automatic" come
    // after the offset radio items. The separator also ends their action group.
    const DecoderMenuEntry more[] = {
        {E::Separator, &refOffsetMenu, nullptr, {}, nullptr},
        {E::Switch, &refOffsetMenu, "automatic1", "automatic", nullptr, on(&DecoderLink::ToggleAutoGain), &autoGainItem},
        {E::Command, &orvexMenu, "TestPWM51", "test PWM 5%", "for test only", on(&DecoderLink::TestPwm5Percent),
         &testPwm5Item},
        {E::Command, &orvexMenu, "TestPWM501", "test PWM 50%", "for test only", on(&DecoderLink::TestPwm50Percent),
         &testPwm50Item},
        {E::Menu, &orvexMenu, "RS232speed1", "RS232-speed", "select the RS232 datarate", {}, nullptr, &rs232SpeedMenu},
        {E::Choice, &rs232SpeedMenu, "N115kbit1", "115 kbit", "optimum speed for use with Korvantis", speed(0),
         &rate115kItem, nullptr, "RS232-speed"},
        {E::Choice, &rs232SpeedMenu, "N1Mbit1", "1 Mbit", "high speed: please read the manual !", speed(1), &rate1MItem,
         nullptr, "RS232-speed"},
        {E::Choice, &rs232SpeedMenu, "N19kbit1", "19.2kbit", "low speed for very very long RS232-cables", speed(2),
         &rate19kItem, nullptr, "RS232-speed"},
        {E::Menu, &orvexMenu, "RS232polarity1", "RS232-polarity", "RS232 signal polarity", {}, nullptr,
         &rs232PolarityMenu},
        {E::Choice, &rs232PolarityMenu, "withdriver1", "with driver", "normal polarity, you need RS232-driver hardware",
         polarity(0), &withDriverItem, nullptr, "RS232-polarity"},
        {E::Choice, &rs232PolarityMenu, "withoutdriver1", "without driver", "for use without driver hardware",
         polarity(1), &withoutDriverItem, nullptr, "RS232-polarity"},
        {E::Menu, &orvexMenu, "I2C1", "I2C", nullptr, {}, nullptr, &i2cMenu},
        {E::Choice, &i2cMenu, "donotuse1", "do not use I2C", "no I2C-code send to tuner", on(&DecoderLink::ChooseNoI2c),
         &noI2cItem},
        {E::Choice, &i2cMenu, "C2308C8E001", "C2-30-8C-8E-00", "for BSJE3-159A", on(&DecoderLink::ChooseFixedI2cCode),
         &fixedI2cCodeItem},
        {E::Choice, &i2cMenu, "other1", "individual code", nullptr, on(&DecoderLink::ChooseIndividualI2cCode),
         &individualI2cCodeItem},
        {E::Command, &i2cMenu, "setupindovidualcode1", "setup individual code", nullptr,
         [this] { i2cCodeWindow->exec(); }, &individualCodeItem},
        {E::Switch, &orvexMenu, "usetimetag1", "enable MLAT", "activate the time tag at the Orvex decoder",
         on(&DecoderLink::ToggleTimeTags), &timeTagItem},
        {E::Switch, &orvexMenu, "enableheartbeat1", "enable heart beat", "switch heart beat on/off",
         on(&DecoderLink::ToggleHeartBeat), &heartBeatItem},
        {E::Switch, &orvexMenu, "closetargets1", "near targets", "use this to see aircraft at short distance",
         on(&DecoderLink::ToggleNearTargets), &nearTargetsItem},
        {E::Switch, &orvexMenu, "binarydataformat1", "binary data format",
         "use of binaty data format for better performance", on(&DecoderLink::ToggleBinaryFormat), &binaryFormatItem},
        {E::Command, &orvexMenu, "Reset1", "reset decoder", "reset the Orvex-decoder", on(&DecoderLink::ResetDecoder),
         &resetItem},
        {E::Command, &orvexMenu, "activateBootloader1", "activate Bootloader",
         "Warning: this activates the decoders bootloader and disables the firmware ! RTFM !",
         on(&DecoderLink::ActivateBootloader), &bootloaderItem},

        {E::Menu, nullptr, "Beast2", "Beast", nullptr, {}, nullptr, &beastMenu},
        {E::Switch, &beastMenu, "binaryformat1", "binary data format", "use binary data format  (better performance)",
         on(&DecoderLink::ToggleBeastBinaryFormat), &BeastBinaryFormat},
        {E::Switch, &beastMenu, "onlyDF11171", "only DF11/17", "only DF11 and DF17 is received",
         on(&DecoderLink::ToggleBeastOnlyDf11And17), &BeastOnlyDf11And17},
        {E::Switch, &beastMenu, "enabletimetag1", "enable MLAT", "activate the time tag at the Beast",
         on(&DecoderLink::ToggleBeastTimeTags), &BeastTimeTags},
        {E::Switch, &beastMenu, "noCRCcheck1", "no CRC check", "disable the CRC-checks of the Beast",
         on(&DecoderLink::ToggleBeastNoCrcCheck), &BeastNoCrcCheck},
        {E::Switch, &beastMenu, "suppressDF0451", "suppress DF0/4/5", "suppress DF0, DF4 and DF5 for better performance",
         on(&DecoderLink::ToggleBeastSuppressDf045), &BeastSuppressDf045},
    };
    entries.insert(entries.end(), std::begin(more), std::end(more));

    // The open radio group and the menu it was started in. A choice joins it only if the entries
    // between them are choices or menus and the choice is in that same menu.
    QActionGroup* group = nullptr;
    QMenu* groupMenu = nullptr;
    for (const DecoderMenuEntry& e : entries) {
        // A Menu entry with no In becomes a top-level QMenu owned by the parent widget, for the
        // main window to place. With In, it becomes a submenu of a menu made earlier in the loop.
        if (e.Kind == E::Menu) {
            QMenu* menu = e.In ? (*e.In)->addMenu(e.Caption) : new QMenu(e.Caption, parent);
            menu->setObjectName(QLatin1String(e.Name));
            SetActionHint(menu->menuAction(), e.Hint);
            *e.MadeMenu = menu;
            continue;
        }
        // Every non-Menu entry in these tables names its menu, so this read is never of a null In.
        QMenu* in = *e.In;
        const bool choice = e.Kind == E::Choice || e.Kind == E::OptionalChoice;
        // Any non-choice item, a separator included, ends the run, and so does a choice in another
        // menu. Example: the separator resets group, "Orvex" opens a new group, and the next three
        // kinds join it; "12 MHz" is in mlatClockMenu, so it opens another group.
        if (!choice || in != groupMenu)
            group = nullptr;
        if (e.Kind == E::Separator) {
            in->addSeparator();
            continue;
        }
        QAction* a = in->addAction(e.Caption);
        // The offset items have no name, so their object name stays empty.
        if (e.Name)
            a->setObjectName(QLatin1String(e.Name));
        SetActionHint(a, e.Hint);
        // Switches and choices carry a check mark; commands do not.
        a->setCheckable(e.Kind != E::Command);
        if (choice) {
            if (!group) {
                // The first choice of a run decides the policy: OptionalChoice allows none
                // checked, as the offsets do.
                group = ExclusiveGroup(this, e.Kind == E::OptionalChoice);
                groupMenu = in;
            }
            group->addAction(a);
        }
        // Offset, speed and polarity items log under their menu's name ("Uref-offset", and so on);
        // every other item logs under its caption.
        OnClick(a, e.ClickName ? QString::fromLatin1(e.ClickName) : e.Caption, e.Click);
        *e.MadeItem = a;
    }

    // ---- panel ----
    modeGroup = new QGroupBox(QStringLiteral("Orvex-Decoder-Mode"), parent);
    modeGroup->setObjectName(QStringLiteral("RadioGroup1"));
    modeGroup->setToolTip(QStringLiteral("data delivered by decoder"));
    auto* radioLayout = new QVBoxLayout(modeGroup);
    modeButtonGroup_ = new QButtonGroup(this);
    // Button id i is the mode number, so idClicked hands SetMode the index, and Sync checks
    // modeButtons[i] when ModeIndex equals i.
    for (int i = 0; i < 5; ++i) {
        modeButtons[i] = new QRadioButton(QString::fromLatin1(kDecoderModes[i]), modeGroup);
        modeButtonGroup_->addButton(modeButtons[i], i);
        radioLayout->addWidget(modeButtons[i]);
    }
    connect(modeButtonGroup_, &QButtonGroup::idClicked, this,
            [this](int id) { Guarded("RadioGroup1", [=, this] { link_.SetMode(id); }); });

    // The Connect button goes to the same handler as the menu's "connect" item.
    const DecoderButtonEntry buttons[] = {
        {&selectPortPanelButton, "Button1", "select COM-Port", "select decoder-COM-port",
         [this] { portSetupDialog->exec(); }, "select COM-port"},
        {&connectPanelButton, "Button2", "Connect", "connect to decoder", on(&DecoderLink::OpenPortAndDetect), "Connect"},
        {&ButtonStart, "ButtonStart", "Start", nullptr, on(&DecoderLink::StartRxControl), "Start"},
        {&ButtonStop, "ButtonStop", "Stop", nullptr, on(&DecoderLink::StopRxControl), "Stop"},
    };
    for (const DecoderButtonEntry& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.Caption), parent);
        button->setObjectName(QLatin1String(b.Name));
        if (b.Hint)
            button->setToolTip(QString::fromLatin1(b.Hint));
        // Copied out of b because buttons is a local array that is gone when the constructor
        // returns, while the lambda lives on.
        const std::function<void()> click = b.Click;
        const char* name = b.ClickName;
        connect(button, &QPushButton::clicked, this, [this, name, click] { Guarded(name, click); });
        *b.Made = button;
    }

    // ---- tool bar ----
    const DecoderMenuEntry tools[] = {
        {E::Command, nullptr, "ToolButton16", "select COM-port", "select decoder-COM-port",
         [this] { portSetupDialog->exec(); }, &selectPortButton},
        {E::Command, nullptr, "ToolButton17", "connect", "connect to decoder", on(&DecoderLink::OpenPortAndDetect),
         &connectButton},
    };
    // These actions belong to no menu; In is ignored here. They are children of this object and
    // are logged under their caption.
    for (const DecoderMenuEntry& t : tools) {
        auto* a = new QAction(t.Caption, this);
        a->setObjectName(QLatin1String(t.Name));
        SetActionHint(a, t.Hint);
        OnClick(a, t.Caption, t.Click);
        *t.MadeItem = a;
    }
    const struct {
        QLabel** Made;
        const char* Name;
        const char* Hint;
    } lamps[] = {{&ComLamp, "ComLamp", "Com port connected"}, {&RxLamp, "RxLamp", "receive data"}};
    for (const auto& l : lamps) {
        auto* lamp = new QLabel(parent);
        lamp->setObjectName(QLatin1String(l.Name));
        lamp->setToolTip(QString::fromLatin1(l.Hint));
        // 14 px square; the 7 px border radius that SetLamp sets makes the lamp round.
        lamp->setFixedSize(14, 14);
        *l.Made = lamp;
    }
    rxTimer_ = new QTimer(this);
    rxTimer_->setSingleShot(true);
    rxTimer_->setInterval(kRxLampMs);
    // When the timer fires, the receive lamp is set to unlit, which shows the fixed grey; the
    // colour argument only matters for a lit lamp.
    connect(rxTimer_, &QTimer::timeout, this, [this] { SetLamp(RxLamp, false, 0x0000FFFF); });

    // The dialog is given the link's ComSettings.
    portSetupDialog = new PortSetupDialog(link_.ComSettings, parent);
    portSetupDialog->setObjectName(QStringLiteral("ComSetup"));
    i2cCodeWindow = new I2cCodeWindow(link_, parent);
    i2cCodeWindow->setObjectName(QStringLiteral("Form7"));

    // From here on every link change calls Sync through linkPart_; the destructor removes it, so
    // the link does not call into a destroyed object.
    link_.ChangeListeners().Add(linkPart_);
    // The first sync gives every control the link's current state, including the first styling of
    // both lamps.
    Sync();
}

DecoderMenus::~DecoderMenus()
{
    link_.ChangeListeners().Remove(linkPart_);
}

// Either label may be null and is then skipped everywhere, in the filter and in Sync. The sync at
// the end applies their visibility and text at once.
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
    // Only a mouse release on one of the bound labels starts a read. Returning true consumes the
    // event. Every other event goes on to the base filter.
    if (e->type() == QEvent::MouseButtonRelease && (watched == signalLabel_ || watched == referenceLabel_)) {
        if (watched == signalLabel_)
            Guarded("Label3", [=, this] { link_.ReadSignalVoltage(); });
        else
            Guarded("Label6", [=, this] { link_.ReadRefVoltage(); });
        return true;
    }
    return QObject::eventFilter(watched, e);
}

// Runs the modal dialog under Guarded, so an exception from it is logged and Sync runs once it
// closes.
void DecoderMenus::ShowPortSetup()
{
    Guarded("select COM-port", [=, this] { portSetupDialog->exec(); });
}

// Example: 0x0000FFFF gives r=255, g=255, b=0, and 0x0000FF00 gives r=0, g=255, b=0. An unlit lamp
// ignores the colour and shows rgb(96,96,96).
void DecoderMenus::SetLamp(QLabel* lamp, bool lit, unsigned colour)
{
    // colour is $00BBGGRR.
    const int r = colour & 255, g = (colour >> 8) & 255, b = (colour >> 16) & 255;
    const QVariant was = lamp->property("lit");
    // "lit" is written only on a change or the first time. Sync treats an invalid property as "the
    // receive lamp was never styled".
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
    // Dark 100 ms after the last poll with bytes.  A streaming box flashes
    // the lamp at every tick, which only starts its timer anew: the timer
    // does not wake the program between the ticks while bytes come, and
    // the lit lamp gets no new style.
    rxTimer_->start(kRxLampMs);
    // Only the first flash of a burst restyles the lamp; later flashes only restart the timer.
    if (!RxLamp->property("lit").toBool())
        SetLamp(RxLamp, true, 0x0000FFFF);
}

// Example: the detected kind is kOrvexKind and KindControlsActive() is false. Then OwnMenu,
// BeastMenu and StartStop are false, while VoltageLabels and ModeGroup are true.
KindPanel KindPanelOf(const DecoderLink& link)
{
    const int kind = link.DetectedDecoder();
    const bool active = link.KindControlsActive();
    // The own decoder is the kind at start: its voltage labels and mode
    // group show until a detection finds another kind (or none), and stay
    // after a disconnect.
    return {active && kind == kOrvexKind, active && kind == kBeastKind, active && kind == kRxControlKind,
            kind == kOrvexKind, kind == kOrvexKind};
}

// Returns at once if a sync is already running. syncing_ stays true throughout, so Guarded drops
// clicks until the last line resets it.
void DecoderMenus::Sync()
{
    if (syncing_)
        return;
    syncing_ = true;
    DecoderLink& l = link_;
    const bool portOpen = l.PortOpen();

    // Port controls.
    selectPortButton->setEnabled(l.PortControlsEnabled);
    // The image and the "indeterminate" property both follow PortControlsEnabled, so a locked port
    // choice shows the locked image.
    selectPortButton->setProperty("imageIndex", l.PortControlsEnabled ? kPortChoiceImage : kPortChoiceLockedImage);
    selectPortButton->setProperty("indeterminate", !l.PortControlsEnabled);
    selectPortPanelButton->setEnabled(l.PortControlsEnabled);
    selectPortItem->setEnabled(l.PortControlsEnabled);
    connectItem->setEnabled(l.PortControlsEnabled);
    // The COM lamp is green while the port is open and grey otherwise; it is restyled only when
    // that changes.
    SetLamp(ComLamp, portOpen, 0x0000FF00);
    // The receive lamp is styled here only once. After that Sync leaves it alone, so a sync cannot
    // put out a lamp that FlashRxLamp lit.
    if (!RxLamp->property("lit").isValid())
        SetLamp(RxLamp, false, 0x0000FFFF);

    // Kinds and clock.
    QAction* kinds[4] = {orvexItem, gns5890Item, rxControlItem, beastItem};
    // KindItem 0..3 maps to Orvex, GNS5890, rxControl and Beast. A value outside that range leaves
    // all four unchecked.
    for (int i = 0; i < 4; ++i)
        kinds[i]->setChecked(l.KindItem == i);
    QAction* clocks[4] = {clock12MHzItem, clock20MHzItem, clock1_3MHzItem, noMlatItem};
    // ClockItem 0..3 maps to 12 MHz, 20 MHz, 1,3 MHz and no MLAT, with the same out-of-range rule.
    for (int i = 0; i < 4; ++i)
        clocks[i]->setChecked(l.ClockItem == i);

    // Visibility by kind.
    const KindPanel panel = KindPanelOf(l);
    orvexMenu->menuAction()->setVisible(panel.OwnMenu);
    // The own decoder's menu is named after the box the detection took.
    const QString orvexCaption = l.OwnDecoderItem == kItemGns5890 ? QStringLiteral("GNS5890") : QStringLiteral("Orvex");
    // Both the menu's title and its menu action's text are set, so the caption changes wherever
    // the menu is shown.
    orvexMenu->setTitle(orvexCaption);
    orvexMenu->menuAction()->setText(orvexCaption);
    beastMenu->menuAction()->setVisible(panel.BeastMenu);
    modeGroup->setVisible(panel.ModeGroup);
    ButtonStart->setVisible(panel.StartStop);
    ButtonStop->setVisible(panel.StartStop);
    // The labels are null until BindLabels is called, and are then skipped.
    if (signalLabel_) {
        signalLabel_->setVisible(panel.VoltageLabels);
        signalLabel_->setText(l.intake().Voltages.Signal);
    }
    if (referenceLabel_) {
        referenceLabel_->setVisible(panel.VoltageLabels);
        referenceLabel_->setText(l.intake().Voltages.Reference);
    }
    for (int i = 0; i < 5; ++i)
        modeButtons[i]->setChecked(l.ModeIndex == i);

    // Own decoder's menu.
    for (int i = 0; i < kOffsetItemCount; ++i)
        OffsetItems[i]->setChecked(l.OffsetItem == i);
    // The check mark follows AgcAutoOn(), so a click that the link does not act on shows the old
    // state again after Guarded's sync.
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
    // Runs after setChecked and changes only the caption and image, and only once the link reports
    // a switch.
    ShowSwitched(timeTagItem, l.TimeTagSwitch, kTimeTagLook);
    heartBeatItem->setChecked(l.UseHeartBeat);
    ShowSwitched(heartBeatItem, l.HeartBeatSwitch, kHeartBeatLook);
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
    // The Beast's time-tag item uses the same captions and images as the own decoder's, driven by
    // its own BeastTimeTagSwitch.
    ShowSwitched(BeastTimeTags, l.BeastTimeTagSwitch, kTimeTagLook);
    BeastNoCrcCheck->setChecked(l.BeastNoCrcCheck);
    BeastSuppressDf045->setChecked(l.BeastSuppressDf045);
    // Reset only after every control is set; any click arriving before this point has been dropped
    // by Guarded.
    syncing_ = false;
}

}  // namespace korvantis::links::ui
