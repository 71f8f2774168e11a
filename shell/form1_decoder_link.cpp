// The main window's side of the decoder link: the link and its menus, where
// their controls sit in the window, the start-up and close steps that touch
// the decoder, its settings keys and the main loop's calls into it.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "links/decoder_link.h"
#include "links/ui/decoder_menus_window.h"
#include "platform/guard.h"
#include "platform/ui/message_box.h"
#include "shell/form1.h"
#include "shell/form1_parts.h"
#include "shell/form1_forwarders.h"

namespace {

// Hands every call to whatever port object ComPort1 holds at the moment.
class PortForwarder : public SerialPort {
public:
    // Holds a reference to the unique_ptr, not to the port it owns, so each call goes to the port
    // ComPort1 owns at that moment; replacing ComPort1 redirects later calls at once. The
    // referenced unique_ptr must outlive the forwarder.
    explicit PortForwarder(std::unique_ptr<SerialPort>& port) : p_(port) {}
    bool Open(const SerialSettings& s) override { return p_->Open(s); }
    void Close() override { p_->Close(); }
    // Checks the pointer before use, so an empty ComPort1 reads as a closed port.
    bool IsOpen() const override { return p_ && p_->IsOpen(); }
    void Purge() override { p_->Purge(); }
    void PurgeInput() override { p_->PurgeInput(); }
    qint64 BytesWaiting() override { return p_->BytesWaiting(); }
    qint64 Read(char* dst, qint64 max) override { return p_->Read(dst, max); }
    QByteArray ReadTimed(qint64 max, int timeoutMs) override { return p_->ReadTimed(max, timeoutMs); }
    bool Write(const QByteArray& data, int timeoutMs) override { return p_->Write(data, timeoutMs); }
    qint64 WriteCount(const QByteArray& data, int timeoutMs) override { return p_->WriteCount(data, timeoutMs); }
    QString ErrorString() const override { return p_->ErrorString(); }

private:
    std::unique_ptr<SerialPort>& p_;
};

class Form1LinkHost : public DecoderLinkHost {
public:
    explicit Form1LinkHost(TForm1& f) : f_(f) {}
    void AddMemo1(const QString& line) override { f_.AddMemo1(line); }
    void SetTimer1(bool on) override
    {
        // The interval is set to 16 ms on every call, stopping included, so a later start always
        // ticks at 16 ms whatever interval was set before.
        f_.Timer1->setInterval(16);
        if (on)
            f_.Timer1->start();
        else
            f_.Timer1->stop();
    }
    bool Timer1Enabled() override { return f_.Timer1->isActive(); }
    bool RawClientActive() override { return f_.RawClientActive(); }
    // Restarts the main loop's AGC tick count at zero.
    void ResetAgcTicks() override { f_.Loop().AgcTickCount = 0; }
    void HideProgressBar1() override {}
    // Qt stacks override cursors, so each busy=true call needs its own busy=false call, or the
    // wait cursor stays.
    void SetBusyCursor(bool busy) override
    {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    void ControlsChanged() override
    {
        // Both controls follow the link's DecoderStatusVisible; they are null until
        // CreateStatusWindows has made them, hence the checks.
        const bool visible = f_.Link().DecoderStatusVisible;
        if (f_.decoderstatus1)
            f_.decoderstatus1->setVisible(visible);
        if (f_.ToolButton24)
            f_.ToolButton24->setVisible(visible);
    }
    void ShowWarning(const QString& caption, const QString& text) override
    {
        ShowMessageBox(MsgKind::Warning, caption, text);
    }
    bool ConfirmWarning(const QString& caption, const QString& text) override
    {
        // True only for Ok; Cancel or closing the box answers false.
        return ShowMessageBox(MsgKind::WarningOkCancel, caption, text) == MsgButton::Ok;
    }

private:
    TForm1& f_;
};

} // namespace

// The forwarder and the host are made first because the link keeps references to them and to
// intake_ and logs_; the menus are built on the finished link, and every control they are placed
// beside must already exist.
void TForm1::CreateDecoderLink()
{
    comPortProxy_ = std::make_unique<PortForwarder>(ComPort1);
    linkHost_ = std::make_unique<Form1LinkHost>(*this);
    link_ = std::make_unique<DecoderLink>(*comPortProxy_, intake_, linkHost_.get(), &logs_);
    Menus = new DecoderMenus(*link_, this);
    Menus->BindLabels(Label3, Label6);

    // Menu bar: the decoder menu with "connect at Start", the own decoder's
    // and the Beast's menus; the time-tag clock under "Config".
    menuBar()->addMenu(Menus->Decoder1);
    // ConnectatStart1 is appended below the menus the decoder menu already has, after a separator.
    Menus->Decoder1->addSeparator();
    Menus->Decoder1->addAction(ConnectatStart1);
    // The click runs under Guarded, which hands its warning text to Elog.
    QObject::connect(ConnectatStart1, &QAction::triggered, this,
                     [this] { Guarded([this] { ConnectatStart1Click(); }, [this](const QString& w) { Elog(w); }); });
    menuBar()->addAction(Menus->Orvex1->menuAction());
    menuBar()->addAction(Menus->Beast2->menuAction());
    MainMenu(*this, "Config1", "Config")->addMenu(Menus->MlatClock1);

    QToolBar* bar = MainToolBar(*this);
    bar->addAction(Menus->ToolButton16);
    bar->addAction(Menus->ToolButton17);
    bar->addWidget(Menus->ComLamp);
    bar->addWidget(Menus->RxLamp);

    // Side panel: the mode selection and the port buttons above the table.
    if (auto* side = qobject_cast<QVBoxLayout*>(Panel1->layout())) {
        // Inserting at the table's index stacks the five widgets above it in the listed order; a
        // layout without the table takes them at its end. A side panel whose layout is not a
        // QVBoxLayout gets none of them.
        int at = side->indexOf(StringGrid1);
        if (at < 0)
            at = side->count();
        for (QWidget* w : {static_cast<QWidget*>(Menus->RadioGroup1), static_cast<QWidget*>(Menus->Button1),
                           static_cast<QWidget*>(Menus->Button2), static_cast<QWidget*>(Menus->ButtonStart),
                           static_cast<QWidget*>(Menus->ButtonStop)})
            side->insertWidget(at++, w);
    }
    // Synced once, after all controls are in place.
    Menus->Sync();
}

// Qt has already flipped the check mark when triggered fires, so the link gets the state from
// before the click and its handler chooses the new one. Example: unchecked, clicked: the item
// shows checked, the link gets false, and the item then shows whatever the link answers.
void TForm1::ConnectatStart1Click()
{
    // The item's own toggle is taken back: the link's handler decides.
    link_->ConnectAtStart = !ConnectatStart1->isChecked();
    link_->ConnectatStart1Click();
    ConnectatStart1->setChecked(link_->ConnectAtStart);
    ConnectAtStart = link_->ConnectAtStart;
}

void TForm1::KillCommunication()
{
    link_->KillCommunication();
}

void TForm1::HideDecoderMenus()
{
    DecoderLink& l = *link_;
    l.StartStopVisible = false;
    l.BinaryItemVisible = false;
    l.Orvex1Visible = false;
    l.Beast2Visible = false;
    Menus->Sync();
}

void TForm1::ResetDecoderPort()
{
    // I2cCode[0] is the code's length, so zero means no code at all.
    link_->ComSettings.BaudRate = 115200;
    link_->I2cCode[0] = 0;
}

void TForm1::HideFirmwareItems()
{
    DecoderLink& l = *link_;
    l.Rs232MenusVisible = false;
    l.HeartBeatItemVisible = false;
    l.DecoderStatusVisible = false;
    l.NearTargetsVisible = false;
    l.I2cMenuVisible = false;
    // Changed runs once, after all five flags are set.
    l.Changed();
}

void TForm1::ConnectDecoderAtStart()
{
    // The link's flag follows the check mark, but the connect itself depends on the form's
    // ConnectAtStart field.
    link_->ConnectAtStart = ConnectatStart1->isChecked();
    if (ConnectAtStart)
        link_->connect();
}

void TForm1::DecoderSettingsLoaded()
{
    // Clamped before Sync, so the menus show the code as it will be sent.
    link_->ClampI2cCode();
    Menus->Sync();
}

void TForm1::PollDecoderPort()
{
    // Sampled before Workoff, so the lamp reports bytes that were waiting when this poll began.
    const bool bytes = ComPort1->IsOpen() && ComPort1->BytesWaiting() > 0;
    Workoff();
    if (bytes)
        Menus->FlashRxLamp();
}

// ---- main loop ----

void Form1LoopDuties::AgcStep() { f_.Link().AgcStep(); }
// These two answer the link's current AGC values for the main loop.
int Form1LoopDuties::AgcAuto() { return f_.Link().AgcAuto; }
int Form1LoopDuties::AgcLast() { return f_.Link().AgcLast; }

// ---- settings keys ----

namespace {

// A row whose value "1" runs a click handler; written as "= 1" while checked.
void AddHandler(InitFile& t, const char* key, std::function<bool()> checked, std::function<void()> click)
{
    // Only a true value acts: a row read as 0 never undoes a choice, and with IfSet the row is
    // written only while checked.
    t.AddFlag(QLatin1String(key), std::move(checked),
              [click = std::move(click)](bool v) {
                  if (v)
                      click();
              },
              InitFile::IfSet);
}

} // namespace

void TForm1::AddMlatKeys(InitFile& t)
{
    DecoderLink* l = link_.get();
    // One row per clock item: the key is written while ClockItem equals the item, and reading
    // "Tag12MHz = 1" runs N12MHz1Click.
    const struct {
        const char* key;
        int item;
        void (DecoderLink::*click)();
    } clocks[] = {
        {"TagNoMHz", kClockNone, &DecoderLink::donotuseMLAT1Click},
        {"Tag2MHz", kClock1_3MHz, &DecoderLink::N2MHzRTL10901Click},
        {"Tag12MHz", kClock12MHz, &DecoderLink::N12MHz1Click},
        {"Tag20MHz", kClock20MHz, &DecoderLink::N20MHz1Click},
    };
    for (const auto& c : clocks) {
        // Item and click are copied into locals so the lambdas capture them by value and stay
        // valid after the loop.
        const int item = c.item;
        const auto click = c.click;
        AddHandler(t, c.key, [l, item] { return l->ClockItem == item; }, [l, click] { (l->*click)(); });
    }
    // As with every AddHandler row, a set key runs the click handler rather than setting
    // UseTimeTag directly.
    AddHandler(t, "TagActive", [l] { return l->UseTimeTag; }, [l] { l->usetimetag1Click(); });
    AddHandler(t, "TagActiveBeast", [l] { return l->enabletimetag1; }, [l] { l->enabletimetag1Click(); });
}

void TForm1::AddHeartBeatActiveKey(InitFile& t)
{
    DecoderLink* l = link_.get();
    AddHandler(t, "HeartBeatActive", [l] { return l->UseHeartBeat; }, [l] { l->enableheartbeat1Click(); });
}

void TForm1::AddDecoderKindKeys(InitFile& t)
{
    DecoderLink* l = link_.get();
    const struct {
        const char* key;
        int item;
        void (DecoderLink::*click)();
    } kinds[] = {
        {"DecoderOrvex", kItemOrvex, &DecoderLink::Orvex2Click},
        {"DecoderGNS5890", kItemGns5890, &DecoderLink::GNS58901Click},
        {"DecoderRxcontrol", kItemRxControl, &DecoderLink::rxControl1Click},
        {"DecoderBeast", kItemBeast, &DecoderLink::Beast1Click},
    };
    // Same pattern as the clocks, matched against KindItem.
    for (const auto& k : kinds) {
        const int item = k.item;
        const auto click = k.click;
        AddHandler(t, k.key, [l, item] { return l->KindItem == item; }, [l, click] { (l->*click)(); });
    }
    // The Beast's options are check marks.
    t.AddFlag(QStringLiteral("BeastMLAT"), [l] { return l->enabletimetag1; },
              [l](bool v) { l->enabletimetag1 = v; }, InitFile::IfSet);
    // These flags set their fields directly, without a click handler, and a value read as false
    // clears them.
    t.AddFlag(QStringLiteral("BeastDF11u17"), [l] { return l->onlyDF11171; }, [l](bool v) { l->onlyDF11171 = v; },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("BeastNoCRC"), [l] { return l->noCRCcheck1; }, [l](bool v) { l->noCRCcheck1 = v; },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("BeastNoDF045"), [l] { return l->suppressDF0451; },
              [l](bool v) { l->suppressDF0451 = v; }, InitFile::IfSet);
    // Goes through the link's getter and setter rather than a field.
    t.AddFlag(QStringLiteral("BeastBinary"), [l] { return l->binaryformat1(); },
              [l](bool v) { l->SetBinaryformat1(v); }, InitFile::IfSet);
}

void TForm1::AddAutoConnectKey(InitFile& t)
{
    // Sets both the menu check mark and the link's flag; the form's own ConnectAtStart is not
    // changed here.
    t.AddFlag(QStringLiteral("AutoConnect"), [this] { return ConnectatStart1->isChecked(); },
              [this](bool v) {
                  ConnectatStart1->setChecked(v);
                  link_->ConnectAtStart = v;
              },
              InitFile::IfSet);
}

void TForm1::AddDecoderPortKeys(InitFile& t)
{
    DecoderLink* l = link_.get();
    t.AddText(QStringLiteral("ComPort"), [l] { return l->ComSettings.Port; },
              [l](const QString& v) { l->ComSettings.Port = v; });
    // 115200 is the default baud rate here, the same rate ResetDecoderPort sets.
    t.AddIntDefault(QStringLiteral("CustomBaudRate"), [l] { return l->ComSettings.BaudRate; },
                    [l](int v) { l->ComSettings.BaudRate = v; }, [] { return 115200; });
}

void TForm1::AddI2cKeys(InitFile& t)
{
    DecoderLink* l = link_.get();
    const struct {
        const char* key;
        int item;
    } items[] = {{"I2C_off", kI2cOff}, {"I2C_fix", kI2cFix}, {"I2C_flex", kI2cFlex}};
    // A set flag selects its item; a flag read as false leaves I2cItemChecked as it was.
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
        // Seventeen keys, I2C_Data0 to I2C_Data16, one per byte of I2cCode.
        const QString key = QStringLiteral("I2C_Data") + QString::number(n);
        t.Add(
            key,
            [l, n](const QString& value, const InitFile::Reader& r) {
                // A value Byte does not accept leaves that byte unchanged.
                int b = 0;
                if (r.Byte(value, b))
                    l->I2cCode[n] = static_cast<uint8_t>(b);
            },
            [l, n, key](QStringList& lines) {
                // Example: length 3 writes I2C_Data0 (the length itself) through I2C_Data3; length
                // 0 writes no key at all, not even I2C_Data0.
                const int length = l->I2cCode[0];
                if (length != 0 && n <= length)
                    lines << WriteInitHex2(key, l->I2cCode[n]);
            });
    }
}
