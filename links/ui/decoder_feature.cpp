/*
 * Wires the decoder box into the main window: it owns the serial port, the link that talks to that
 * port, and the menus that Build creates. The link never holds the port itself, only a
 * PortForwarder over port_, so ReplacePort can swap the port under a live link. The Host adapter
 * lets the link drive the main timer, the gain tick count, the cursor and the message boxes. The
 * constructor registers changes_ with the link, so the link's changes come out as controlsChanged.
 * AddSteps orders the start-up resets, the settings and the optional connect; AddSettings maps
 * settings-file keys to the link's fields and choice methods.
 */
#include "links/ui/decoder_feature.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QGroupBox>
#include <QToolBar>
#include <QVBoxLayout>

#include "intake/intake.h"
#include "intake/main_timer.h"
#include "intake/run_log_files.h"
#include "links/decoder_link.h"
#include "links/ui/port_setup_dialog.h"
#include "links/ui/decoder_menus.h"
#include "links/ui/i2c_code_window.h"
#include "platform/command_line.h"
#include "platform/guard.h"
#include "platform/settings_file.h"
#include "platform/tty_serial_port.h"
#include "platform/ui/message_box.h"

namespace korvantis::links::ui {

// Hands every call to whatever port object the feature holds at the moment,
// so the port may be replaced (tests do) under a live link.
class DecoderFeature::PortForwarder : public SerialPort {
public:
    // Holds a reference to the owning pointer rather than to the port, so each call reaches
    // whatever port_ holds at the moment of the call.
    explicit PortForwarder(std::unique_ptr<SerialPort>& port) : p_(port) {}
    bool Open(const SerialSettings& s) override { return p_->Open(s); }
    void Close() override { p_->Close(); }
    // IsOpen is the only call that accepts an empty port_, which it reports as closed; every other
    // call needs a port to be set.
    bool IsOpen() const override { return p_ && p_->IsOpen(); }
    void Purge() override { p_->Purge(); }
    void PurgeInput() override { p_->PurgeInput(); }
    qint64 BytesWaiting() override { return p_->BytesWaiting(); }
    qint64 Read(char* dst, qint64 max) override { return p_->Read(dst, max); }
    QByteArray ReadTimed(qint64 max, int timeoutMs) override { return p_->ReadTimed(max, timeoutMs); }
    bool Write(const QByteArray& data, int timeoutMs) override { return p_->Write(data, timeoutMs); }
    qint64 WriteCount(const QByteArray& data, int timeoutMs) override { return p_->WriteCount(data, timeoutMs); }
    qint64 TakeOverflow() override { return p_->TakeOverflow(); }
    QString ErrorString() const override { return p_->ErrorString(); }
    QString LossReason() const override { return p_->LossReason(); }

private:
    std::unique_ptr<SerialPort>& p_;
};

// What the link asks of the window.
class DecoderFeature::Host : public DecoderLinkHost {
public:
    explicit Host(DecoderFeature& f) : f_(f) {}
    void SetMainTimer(bool on) override { f_.timer_.SetDecoderStreaming(on); }
    bool MainTimerEnabled() override { return f_.timer_.Running(); }
    void ResetAgcTicks() override { f_.loop_.AgcTickCount = 0; }
    // This window has no progress bar, so there is nothing to hide.
    void HideProgressBar() override {}
    void SetBusyCursor(bool busy) override
    {
        // Qt keeps override cursors on a stack: each busy call pushes one and each non-busy call
        // pops one, so the link's calls must come in pairs or a wait cursor stays behind.
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void ShowWarning(const QString& caption, const QString& text) override
    {
        ShowMessageBox(MsgKind::Warning, caption, text);
    }
    bool ConfirmWarning(const QString& caption, const QString& text) override
    {
        // Only an OK answer confirms; any other answer gives false.
        return ShowMessageBox(MsgKind::WarningOkCancel, caption, text) == MsgButton::Ok;
    }

private:
    DecoderFeature& f_;
};

// The order of construction matters. port_ exists before portForwarder_, which refers to it, and
// the forwarder and host_ both exist before link_, which takes references to them. The members are
// declared in the header in this same order, which is the order C++ builds them in.
DecoderFeature::DecoderFeature(Intake& intake, AttachedBox& box, RunLogFiles& logs, MainLoop& loop, MainTimer& timer,
                               const CommandLineFlags& switches, InfoSink& info)
    : intake_(intake),
      loop_(loop),
      timer_(timer),
      switches_(switches),
      port_(std::make_unique<TtySerialPort>()),
      portForwarder_(std::make_unique<PortForwarder>(port_)),
      host_(std::make_unique<Host>(*this)),
      link_(std::make_unique<DecoderLink>(*portForwarder_, intake, box, info, *host_, logs))
{
    // From this point on, each change of the link emits controlsChanged; the destructor removes
    // the listener again.
    link_->ChangeListeners().Add(changes_);
}

DecoderFeature::~DecoderFeature()
{
    // Removed first, so that no change made during teardown reaches a feature that is half
    // destroyed.
    link_->ChangeListeners().Remove(changes_);
    // The decoder's windows hold the link; they go before it.
    if (menus_) {
        // menus_ was given the main window as its parent, so without this it would only be deleted
        // together with that window. The two dialogs are deleted explicitly before the menus.
        delete menus_->portSetupDialog;
        delete menus_->i2cCodeWindow;
        delete menus_;
        menus_ = nullptr;
    }
}

void DecoderFeature::Build(MainFrame& frame)
{
    // Build must run before ShowTick and before the start steps that call menus_->Sync, because
    // those use the labels and the menus without checking for null.
    frame_ = &frame;
    QMainWindow& w = frame.Window();
    menus_ = new DecoderMenus(*link_, &w);

    // The voltage labels below the main loop's read-outs; a click reads one.
    QWidget* panel = frame.SidePanel()->parentWidget();
    referenceLabel_ = new QLabel(QStringLiteral("U-ref ="), panel);
    referenceLabel_->setObjectName(QStringLiteral("Label6"));
    signalLabel_ = new QLabel(QStringLiteral("U-signal ="), panel);
    signalLabel_->setObjectName(QStringLiteral("Label3"));
    menus_->BindLabels(signalLabel_, referenceLabel_);

    // Menu bar: the decoder menu with "connect at Start", the own decoder's
    // and the Beast's menus; the time-tag clock under "Config".
    w.menuBar()->addMenu(menus_->decoderMenu);
    menus_->decoderMenu->addSeparator();
    connectAtStartItem_ = menus_->decoderMenu->addAction(QStringLiteral("connect at Start"));
    connectAtStartItem_->setObjectName(QStringLiteral("ConnectatStart1"));
    connectAtStartItem_->setCheckable(true);
    QObject::connect(connectAtStartItem_, &QAction::triggered, this, frame.Guard([this] { ToggleConnectAtStart(); }));
    w.menuBar()->addAction(menus_->orvexMenu->menuAction());
    w.menuBar()->addAction(menus_->beastMenu->menuAction());
    frame.Menu("Config1", "Config")->addMenu(menus_->mlatClockMenu);

    QToolBar* bar = frame.ToolBar();
    bar->addAction(menus_->selectPortButton);
    bar->addAction(menus_->connectButton);
    bar->addWidget(menus_->ComLamp);
    bar->addWidget(menus_->RxLamp);

    // Side panel: the voltages below the read-outs, the mode selection and
    // the port buttons above the table and the lists.
    for (QWidget* c : {static_cast<QWidget*>(referenceLabel_), static_cast<QWidget*>(signalLabel_)})
        frame.AddToSidePanel(SidePlace::Voltages, c);
    for (QWidget* c : {static_cast<QWidget*>(menus_->modeGroup), static_cast<QWidget*>(menus_->selectPortPanelButton),
                       static_cast<QWidget*>(menus_->connectPanelButton), static_cast<QWidget*>(menus_->ButtonStart),
                       static_cast<QWidget*>(menus_->ButtonStop)})
        frame.AddToSidePanel(SidePlace::DecoderControls, c);
    // Any change of the link reads ConnectAtStart back into the check mark, so a change made by
    // the link or by the settings keeps the menu item in step.
    connect(this, &DecoderFeature::controlsChanged, this, [this] { ShowConnectAtStart(); });
    menus_->Sync();
    ShowConnectAtStart();
}

void DecoderFeature::ShowConnectAtStart()
{
    // The item does not exist before Build, so calls made earlier change nothing.
    if (connectAtStartItem_)
        connectAtStartItem_->setChecked(link_->ConnectAtStart);
}

void DecoderFeature::ToggleConnectAtStart()
{
    link_->ToggleConnectAtStart();
    ShowConnectAtStart();
}

void DecoderFeature::ShowTick(int /*ticks*/)
{
    // The status frames report the voltages as they come.
    const VoltageReadings& v = intake_.Voltages;
    // A label is set only when its text has changed, so an unchanged reading costs one string
    // comparison per tick instead of a setText.
    if (v.Signal != shownSignal_) {
        shownSignal_ = v.Signal;
        signalLabel_->setText(v.Signal);
    }
    if (v.Reference != shownReference_) {
        shownReference_ = v.Reference;
        referenceLabel_->setText(v.Reference);
    }
}

void DecoderFeature::AddSteps(ProgramSteps& steps)
{
    // Can only turn the flag on; without the switch, the flag keeps whatever value the link had.
    steps.OnStart(StartStep::CommandLine, [this] {
        if (switches_.ConnectAtStart)
            link_->ConnectAtStart = true;
    });
    steps.OnStart(StartStep::Locale, [this] { ShowConnectAtStart(); });
    // The decoder menus reappear when a decoder is detected.
    steps.OnStart(StartStep::HideDecoderMenus, [this] {
        DecoderLink& l = *link_;
        // The kind controls and the binary item are hidden in the link, and then Sync carries that
        // state into the menus.
        l.DeactivateKindControls();
        l.BinaryItemVisible = false;
        menus_->Sync();
    });
    steps.OnStart(StartStep::ResetPorts, [this] {
        // The defaults are 115200 baud and an I2C code of length 0 (index 0 is the length). A
        // settings file read at the later Settings step may overwrite both.
        link_->ComSettings.BaudRate = 115200;
        link_->I2cCode[0] = 0;
    });
    // After the settings file: the I2C code kept sendable, the menus shown.
    steps.OnStart(StartStep::Settings, [this] {
        link_->ClampI2cCode();
        // Runs after the file has been read, so the menus and the check mark show the choices that
        // were loaded.
        menus_->Sync();
        ShowConnectAtStart();
    });
    // Shown again by the detection for the firmware that has them.
    steps.OnStart(StartStep::HideFirmwareItems, [this] {
        DecoderLink& l = *link_;
        l.Rs232MenusVisible = false;
        l.HeartBeatItemVisible = false;
        l.DecoderStatusVisible = false;
        l.NearTargetsVisible = false;
        l.I2cMenuVisible = false;
        // A single Changed call after all five flags, so the listeners update once instead of five
        // times.
        l.Changed();
    });
    // "/A" connects whatever the settings file said of the check mark.
    steps.OnStart(StartStep::ConnectDecoder, [this] {
        if (link_->ConnectAtStart || switches_.ConnectAtStart)
            link_->OpenPortAndDetect();
    });
    steps.OnClose(CloseStep::KillCommunication, [this] { link_->KillCommunication(); });
}

// ---- main loop ----

bool DecoderFeature::PortOpen() { return port_ && port_->IsOpen(); }

bool DecoderFeature::ReadDecoderPort()
{
    // Whether bytes were waiting is sampled before the intake reads, because after the read
    // BytesWaiting may be 0. The result only decides whether the receive lamp flashes.
    const bool bytes = port_->IsOpen() && port_->BytesWaiting() > 0;
    // The intake's answer, whether its ring is full, is passed through as the result of this poll.
    const bool ringFull = intake_.ReadDecoderPort(*port_);
    if (bytes)
        menus_->FlashRxLamp();
    // Called after every poll, whether or not any bytes came.
    link_->TakePortLoss();
    return ringFull;
}

void DecoderFeature::AgcStep() { link_->AgcStep(); }
int DecoderFeature::AgcAuto() { return link_->Gain().Centre(); }
int DecoderFeature::AgcLast() { return link_->AgcLast; }

// ---- settings keys ----

namespace {

// A row whose value "1" runs a click handler; written as "= 1" while checked.
void AddHandler(InitFile& t, const char* key, std::function<bool()> checked, std::function<void()> click)
{
    // A value that reads false does nothing, so a click handler runs only for a row set to "1",
    // once per such row. For example, TagActive = 1 calls ToggleTimeTags once.
    t.AddFlag(QLatin1String(key), std::move(checked),
              [click = std::move(click)](bool v) {
                  if (v)
                      click();
              },
              InitFile::IfSet);
}

} // namespace

void DecoderFeature::AddSettings(InitFile& t)
{
    // The lambdas capture this raw pointer; it stays valid as long as link_ does, which is as long
    // as the feature exists.
    DecoderLink* l = link_.get();

    t.SetGroup(SettingsGroup::MlatClock);
    // Each row pairs a key with the clock item it checks and with the choice method that its "1"
    // calls. When the file is written, only the row whose item equals ClockItem is marked "= 1".
    const struct {
        const char* key;
        int item;
        void (DecoderLink::*click)();
    } clocks[] = {
        {"TagNoMHz", kClockNone, &DecoderLink::ChooseNoMlat},
        {"Tag2MHz", kClock1_3MHz, &DecoderLink::ChooseClock1_3MHz},
        {"Tag12MHz", kClock12MHz, &DecoderLink::ChooseClock12MHz},
        {"Tag20MHz", kClock20MHz, &DecoderLink::ChooseClock20MHz},
    };
    for (const auto& c : clocks) {
        const int item = c.item;
        const auto click = c.click;
        // item and click are copied out of the table, because the table is a local array that is
        // gone once AddSettings returns, while the lambdas are kept.
        AddHandler(t, c.key, [l, item] { return l->ClockItem == item; }, [l, click] { (l->*click)(); });
    }
    AddHandler(t, "TagActive", [l] { return l->UseTimeTag; }, [l] { l->ToggleTimeTags(); });
    AddHandler(t, "TagActiveBeast", [l] { return l->BeastTimeTags; }, [l] { l->ToggleBeastTimeTags(); });

    t.SetGroup(SettingsGroup::HeartBeat);
    AddHandler(t, "HeartBeatActive", [l] { return l->UseHeartBeat; }, [l] { l->ToggleHeartBeat(); });

    t.SetGroup(SettingsGroup::DecoderKind);
    const struct {
        const char* key;
        int item;
        void (DecoderLink::*click)();
    } kinds[] = {
        {"DecoderOrvex", kItemOrvex, &DecoderLink::ChooseOrvex},
        {"DecoderGNS5890", kItemGns5890, &DecoderLink::ChooseGns5890},
        {"DecoderRxcontrol", kItemRxControl, &DecoderLink::ChooseRxControl},
        {"DecoderBeast", kItemBeast, &DecoderLink::ChooseBeast},
    };
    for (const auto& k : kinds) {
        const int item = k.item;
        const auto click = k.click;
        AddHandler(t, k.key, [l, item] { return l->KindItem == item; }, [l, click] { (l->*click)(); });
    }
    // The Beast's options are check marks.
    t.AddFlag(QStringLiteral("BeastMLAT"), [l] { return l->BeastTimeTags; },
              [l](bool v) { l->BeastTimeTags = v; }, InitFile::IfSet);
    t.AddFlag(QStringLiteral("BeastDF11u17"), [l] { return l->BeastOnlyDf11And17; }, [l](bool v) { l->BeastOnlyDf11And17 = v; },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("BeastNoCRC"), [l] { return l->BeastNoCrcCheck; }, [l](bool v) { l->BeastNoCrcCheck = v; },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("BeastNoDF045"), [l] { return l->BeastSuppressDf045; },
              [l](bool v) { l->BeastSuppressDf045 = v; }, InitFile::IfSet);
    t.AddFlag(QStringLiteral("BeastBinary"), [l] { return l->BeastBinaryFormat(); },
              [l](bool v) { l->SetBeastBinaryFormat(v); }, InitFile::IfSet);

    t.SetGroup(SettingsGroup::AutoConnect);
    // Loading this flag also updates the menu's check mark at once.
    t.AddFlag(QStringLiteral("AutoConnect"), [l] { return l->ConnectAtStart; },
              [this, l](bool v) {
                  l->ConnectAtStart = v;
                  ShowConnectAtStart();
              },
              InitFile::IfSet);

    t.SetGroup(SettingsGroup::DecoderPort);
    t.AddText(QStringLiteral("ComPort"), [l] { return l->ComSettings.Port; },
              [l](const QString& v) { l->ComSettings.Port = v; });
    // The default of 115200 is the same value that the ResetPorts step sets.
    t.AddIntDefault(QStringLiteral("CustomBaudRate"), [l] { return l->ComSettings.BaudRate; },
                    [l](int v) { l->ComSettings.BaudRate = v; }, [] { return 115200; });

    t.SetGroup(SettingsGroup::I2c);
    const struct {
        const char* key;
        int item;
    } items[] = {{"I2C_off", kI2cOff}, {"I2C_fix", kI2cFix}, {"I2C_flex", kI2cFlex}};
    // Unlike the kind rows, no method runs here: a "1" only records the I2C item, and a false
    // value leaves the item as it was.
    for (const auto& i : items) {
        const int item = i.item;
        t.AddFlag(QLatin1String(i.key), [l, item] { return l->I2cItemChecked == item; },
                  [l, item](bool v) {
                      if (v)
                          l->I2cItemChecked = item;
                  },
                  InitFile::IfSet);
    }
    // Index 0 is the length; the bytes up to it are written, nothing when
    // there is no code.
    for (int n = 0; n <= 16; ++n) {
        const QString key = QStringLiteral("I2C_Data") + QString::number(n);
        t.Add(
            key,
            [l, n](const QString& value, const InitFile::Reader& r) {
                int b = 0;
                // A value that Byte rejects leaves this entry unchanged.
                if (!r.Byte(value, b))
                    return;
                // A length above 16 would have the writer run past the code.
                if (n == 0 && b > 16) {
                    r.Error();
                    return;
                }
                l->I2cCode[n] = static_cast<uint8_t>(b);
            },
            [l, n, key](QStringList& lines) {
                // Example: with length 3, the keys I2C_Data0 to I2C_Data3 are written; with length
                // 0, no key is written, not even I2C_Data0.
                const int length = l->I2cCode[0];
                if (length != 0 && n <= length)
                    lines << WriteInitHex2(key, l->I2cCode[n]);
            });
    }
}

}  // namespace korvantis::links::ui
