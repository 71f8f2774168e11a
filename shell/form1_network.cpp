// The main window's side of the network links: the two servers and the
// RAW-data client, their menu items and tool buttons, the set-up window,
// their settings keys and the decoding's calls into them.
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "links/decoder_link.h"
#include "links/ui/decoder_menus_window.h"
#include "links/ui/network_form.h"
#include "links/network_links.h"
#include "platform/guard.h"
#include "shell/form1.h"
#include "shell/form1_parts.h"
#include "shell/form1_forwarders.h"

namespace {

// A link's control state is copied to both its tool button and its menu item, so the two always
// show the same check state.
void ShowState(QToolButton* b, QAction* item, const LinkControlState& s)
{
    b->setProperty("imageIndex", s.Image);
    b->setToolTip(s.Hint);
    b->setStatusTip(s.Hint);
    b->setChecked(s.Checked);
    item->setChecked(s.Checked);
}

} // namespace

void TForm1::CreateNetworkLinks()
{
    // The links reach the window only through the callbacks and pointers set right after
    // construction.
    links_ = std::make_unique<NetworkLinks>(intake_, decoder_, *planes_, this);
    NetworkLinks& n = *links_;
    n.Memo1 = [this](const QString& line) { AddMemo1(line); };
    n.Logs = &logs_;
    // The interval is set back to 16 ms each time, before the timer starts or stops.
    n.SetTimer1 = [this](bool on) {
        Timer1->setInterval(16);
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    };
    // This reads the decoder link at call time, so CreateDecoderLink must already have run, as the
    // constructor ensures.
    n.RadioGroup1Index = [this] { return link_->RadioGroup1Index; };
    // The map regions and the town list are not part of the window yet.
    n.load_Eu_East = [] {};
    n.load_Eu_South = [] {};
    n.gotoPrague1Click = [] {};
    // The MLAT switch goes to the decoder link, and the decoder menu window, if it exists, is then
    // synced so its items match.
    n.donotuseMLAT1Click = [this] {
        link_->donotuseMLAT1Click();
        if (Menus)
            Menus->Sync();
    };

    // Turns a member handler into a slot. The handler runs under Guarded with errors sent to Elog,
    // and the controls are refreshed afterwards even if it failed, so they show the links' actual
    // state.
    const auto guarded = [this](void (TForm1::*handler)()) {
        return [this, handler] {
            Guarded([this, handler] { (this->*handler)(); }, [this](const QString& w) { Elog(w); });
            RefreshNetworkControls();
        };
    };
    // If another part of the window already made the "Config1" menu, that menu is returned and
    // these items are added to it.
    QMenu* config = MainMenu(*this, "Config1", "Config");
    config->addSeparator();
    Serveractive1 = MenuItem(config, "Serveractive1", "Server (decoded data) active",
                             "start/stop server for decoded data (port 30003)");
    RAWServeractive1 = MenuItem(config, "RAWServeractive1", "RAW-data Server active", "start/stop RAW data server");
    RAWClientactive1 = MenuItem(config, "RAWClientactive1", "RAW-data Client active", "start/stop RAW data client");
    // The check marks come from the links' state through ShowState, not from the clicks
    // themselves.
    for (QAction* a : {Serveractive1, RAWServeractive1, RAWClientactive1})
        a->setCheckable(true);
    Networksetting1 = MenuItem(config, "Networksetting1", "Network setup", "network settings of servers and clients");
    QObject::connect(Serveractive1, &QAction::triggered, this, guarded(&TForm1::ServerStartStop));
    QObject::connect(RAWServeractive1, &QAction::triggered, this, guarded(&TForm1::RAWServerStartStop));
    QObject::connect(RAWClientactive1, &QAction::triggered, this, guarded(&TForm1::RawClientStartStop));
    QObject::connect(Networksetting1, &QAction::triggered, this, guarded(&TForm1::Networksetting1Click));

    QToolBar* bar = MainToolBar(*this);
    // These buttons get no hint here; their hints come from ShowState on each refresh.
    ToolButton10 = AddToolButton(bar, "ToolButton10", "Server", nullptr, true);
    ToolButton19 = AddToolButton(bar, "ToolButton19", "RAW-Server", nullptr, true);
    ToolButton13 = AddToolButton(bar, "ToolButton13", "RAW-Client", nullptr, true);
    QObject::connect(ToolButton10, &QToolButton::clicked, this, guarded(&TForm1::ServerStartStop));
    QObject::connect(ToolButton19, &QToolButton::clicked, this, guarded(&TForm1::RAWServerStartStop));
    QObject::connect(ToolButton13, &QToolButton::clicked, this, guarded(&TForm1::RawClientStartStop));

    // State changes that the links report themselves also reach the controls, not only those
    // started from the menu or buttons.
    QObject::connect(links_.get(), &NetworkLinks::controlsChanged, this, [this] { RefreshNetworkControls(); });
    RefreshNetworkControls();
}

void TForm1::RefreshNetworkControls()
{
    // Nothing is done before the links or the buttons exist, for example during construction.
    if (!links_ || !ToolButton10)
        return;
    ShowState(ToolButton10, Serveractive1, links_->ToolButton10());
    ShowState(ToolButton19, RAWServeractive1, links_->ToolButton19());
    ShowState(ToolButton13, RAWClientactive1, links_->ToolButton13());
}

void TForm1::ServerStartStop()
{
    // Each start/stop call forwards to the links and then redraws the three controls.
    links_->ServerStartStop();
    RefreshNetworkControls();
}

void TForm1::RAWServerStartStop()
{
    links_->RAWServerStartStop();
    RefreshNetworkControls();
}

void TForm1::RawClientStartStop()
{
    links_->RawClientStartStop();
    RefreshNetworkControls();
}

void TForm1::Networksetting1Click()
{
    // A new window on every click; it deletes itself when closed.
    auto* w = new TForm4(*links_, this);
    w->show();
}

// This is false while the network links have not been made yet.
bool TForm1::RawClientActive() const { return links_ && links_->RawClientActive(); }

bool TForm1::ServerRunning() const { return links_ && links_->ServerActive(); }

// ---- the decoding's calls ----

void Form1Events::ServerSendMSG(int slot, int type) { f_.Net().ServerSendMSG(slot, type); }
// The decoding's server calls reach the links through Net().
void Form1Events::ServerSendId(int slot) { f_.Net().ServerSendId(slot); }
void Form1Events::RAWServerSend2All(const QByteArray& line) { f_.Net().RAWServerSend2All(line); }
void Form1Events::ServerSendAir(int slot) { f_.Net().ServerSendAir(slot); }

bool Form1LoopDuties::RawClientHostIsDefault() { return f_.Net().RawClientHostIsDefault(); }

// ---- settings keys ----

namespace {

// A port from the file: taken when it is one (a running server keeps the
// port it runs on).
template <class Set>
void TakePort(int v, Set set)
{
    // A value outside 1..65535 (for example 0 or 70000) is ignored and the current port stays;
    // 30003 passes.
    if (v >= 1 && v <= 65535)
        set(static_cast<quint16>(v));
}

} // namespace

void TForm1::AddNetworkKeys(InitFile& t)
{
    NetworkLinks* n = links_.get();
    // Reading a port from the file goes through TakePort, so an out-of-range value leaves the
    // socket's port as it is.
    t.AddIntDefault(QStringLiteral("ServerPort"), [n] { return int(n->ServerSocket.Port); },
                    [n](int v) { TakePort(v, [n](quint16 p) { n->ServerSocket.SetPort(p); }); },
                    [n] { return int(n->ServerSocket.Port); });
    t.AddIntDefault(QStringLiteral("RAWServerPort"), [n] { return int(n->ServerSocketRAW.Port); },
                    [n](int v) { TakePort(v, [n](quint16 p) { n->ServerSocketRAW.SetPort(p); }); },
                    [n] { return int(n->ServerSocketRAW.Port); });
    t.AddFlag(QStringLiteral("NetUseBinFormat"), [n] { return n->NetUseBinFormat; },
              [n](bool v) { n->NetUseBinFormat = v; });
    t.AddIntDefault(QStringLiteral("ClientPort"), [n] { return int(n->ClientSocket.Port); },
                    [n](int v) { TakePort(v, [n](quint16 p) { n->ClientSocket.SetPort(p); }); },
                    [n] { return int(n->ClientSocket.Port); });
    // The default peer before the host, so a host that was the old default
    // follows the new one unless the file names another host.
    t.AddText(QStringLiteral("RawPeerHost"), [n] { return n->ClientSocket.DefaultPeer; },
              [n](const QString& v) {
                  // An empty value leaves the default peer unchanged.
                  if (v.isEmpty())
                      return;
                  // The check must come before the default changes. If the host was the old
                  // default "A" and the file gives "B", followed is true and the host becomes "B";
                  // a later ClientHost value can still replace it.
                  const bool followed = n->ClientSocket.HostIsDefault();
                  n->ClientSocket.DefaultPeer = v;
                  if (followed)
                      n->ClientSocket.SetHost(v);
              });
    t.AddText(QStringLiteral("ClientHost"), [n] { return n->ClientSocket.Host; },
              [n](const QString& v) { n->SetClientHost(v); });
    t.AddFlag(QStringLiteral("ServerActive"), [n] { return n->ServerActive(); },
              [this](bool v) {
                  // A false value does not stop a running server; only true starts one that is not
                  // running yet.
                  if (v && !ServerRunning())
                      ServerStartStop();
              },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("RAWServerActive"), [n] { return n->RAWServerActive(); },
              [this](bool v) {
                  // As with the decoded-data server, the value can only start the RAW server,
                  // never stop it.
                  if (v && !links_->RAWServerActive())
                      RAWServerStartStop();
              },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("LocalRawOnly"), [n] { return n->LocalRawOnly; }, [n](bool v) { n->LocalRawOnly = v; });
}
