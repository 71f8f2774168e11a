/*
 * Puts the network links on the main window: menu items and tool buttons that start and stop the
 * decoded-data server, the RAW-data server and the RAW-data client, plus a network setup window.
 * NetworkFeature owns a NetworkLinks built from the intake objects. Every click goes through the
 * frame's guard and then ShowControls, which copies each link's button state onto its item and
 * button and draws the client's lamp icon. Start steps apply the command-line switches, the close
 * step shuts every link, and the settings rows read and write ports, hosts, format and active
 * flags directly on the links.
 */
#include "links/ui/network_feature.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>

#include "intake/main_timer.h"
#include "intake/run_log_files.h"
#include "links/decoder_link.h"
#include "links/network_links.h"
#include "links/ui/network_setup_window.h"
#include "platform/command_line.h"
#include "platform/settings_file.h"

namespace korvantis::links::ui {

namespace {

void ShowState(QToolButton* b, QAction* item, const LinkControlState& s)
{
    // imageIndex is only stored as a property here; the client's visible lamp is drawn separately
    // by ShowClientState.
    b->setProperty("imageIndex", s.Image);
    b->setToolTip(s.Hint);
    b->setStatusTip(s.Hint);
    b->setChecked(s.Checked);
    item->setChecked(s.Checked);
}

// The RAW-data client's state drawn on its button as a lamp: grey when it is
// off, green when it is on, amber while it tries again after a failure; a
// ring instead of a disc while no connection has been made since it was
// switched on, so connected, reconnecting and never connected look apart.
QIcon ClientStateIcon(int image, bool connectedSinceStart)
{
    // Any image value other than on or reconnecting is drawn grey.
    QColor colour = ClientStateColour::kOff;
    if (image == RawClient::kImageOn)
        colour = ClientStateColour::kOn;
    else if (image == RawClient::kImageReconnecting)
        colour = ClientStateColour::kReconnecting;
    QPixmap pixmap(ClientStateColour::kIconSize, ClientStateColour::kIconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // A disc is drawn when the client is off or has connected at least once since it was switched
    // on. For example, on but not yet connected gives a green ring, while reconnecting after an
    // earlier connection gives an amber disc.
    const bool disc = image == RawClient::kImageOff || connectedSinceStart;
    if (disc) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(2, 2, 12, 12);
    } else {
        p.setPen(QPen(colour, 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(3, 3, 10, 10);
    }
    return QIcon(pixmap);
}

void ShowClientState(QToolButton* b, const RawClient& client)
{
    b->setIcon(ClientStateIcon(client.Image, client.ConnectedSinceStart()));
}

QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* hint)
{
    QAction* a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    a->setStatusTip(QLatin1String(hint));
    a->setToolTip(QLatin1String(hint));
    return a;
}

QToolButton* AddButton(QToolBar* bar, const char* name, const char* text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    b->setCheckable(true);
    bar->addWidget(b);
    return b;
}

// A port from the file: taken when it is one (a running server keeps the
// port it runs on).
template <class Set>
void TakePort(int v, Set set)
{
    // Values outside 1 to 65535 are ignored and the port stays as it was; for example 0 or 70000
    // leave it unchanged.
    if (v >= 1 && v <= 65535)
        set(static_cast<quint16>(v));
}

} // namespace

NetworkFeature::NetworkFeature(RawClient& client, Decoder& decoder, AircraftTable& planes, RunLogFiles& logs,
                               MainTimer& timer, DecoderLink& decoderLink, const CommandLineFlags& switches,
                               const TextOptions& texts, InfoSink& info)
    : switches_(switches), decoderLink_(decoderLink),
      links_(std::make_unique<NetworkLinks>(client, decoder, planes, texts, info))
{
    // The log files and timer are not constructor arguments of NetworkLinks, so they are attached
    // here before any link is used.
    NetworkLinks& n = *links_;
    n.Logs = &logs;
    n.Timer = &timer;
}

NetworkFeature::~NetworkFeature() = default;

void NetworkFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    // Wraps a member handler so it runs inside frame.RunGuarded and the controls are redrawn once
    // RunGuarded returns; the handlers also redraw them themselves.
    const auto guarded = [this, &frame](void (NetworkFeature::*handler)()) {
        return [this, &frame, handler] {
            frame.RunGuarded([this, handler] { (this->*handler)(); });
            ShowControls();
        };
    };
    QMenu* config = frame.Menu("Config1", "Config");
    config->addSeparator();
    serverItem_ = AddItem(config, "Serveractive1", "Server (decoded data) active",
                          "start/stop server for decoded data (port 30003)");
    rawServerItem_ = AddItem(config, "RAWServeractive1", "RAW-data Server active", "start/stop RAW data server");
    rawClientItem_ = AddItem(config, "RAWClientactive1", "RAW-data Client active", "start/stop RAW data client");
    // Checkable so the item's tick can follow the link state set in ShowState.
    for (QAction* a : {serverItem_, rawServerItem_, rawClientItem_})
        a->setCheckable(true);
    setupItem_ = AddItem(config, "Networksetting1", "Network setup", "network settings of servers and clients");
    connect(serverItem_, &QAction::triggered, this, guarded(&NetworkFeature::ServerStartStop));
    connect(rawServerItem_, &QAction::triggered, this, guarded(&NetworkFeature::RawServerStartStop));
    connect(rawClientItem_, &QAction::triggered, this, guarded(&NetworkFeature::RawClientStartStop));
    connect(setupItem_, &QAction::triggered, this, guarded(&NetworkFeature::ShowNetworkSetup));

    QToolBar* bar = frame.ToolBar();
    serverButton_ = AddButton(bar, "ToolButton10", "Server");
    rawServerButton_ = AddButton(bar, "ToolButton19", "RAW-Server");
    rawClientButton_ = AddButton(bar, "ToolButton13", "RAW-Client");
    // Text beside the icon leaves room for the state lamp ShowClientState draws, at the lamp's own
    // pixel size.
    rawClientButton_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    rawClientButton_->setIconSize(QSize(ClientStateColour::kIconSize, ClientStateColour::kIconSize));
    connect(serverButton_, &QToolButton::clicked, this, guarded(&NetworkFeature::ServerStartStop));
    connect(rawServerButton_, &QToolButton::clicked, this, guarded(&NetworkFeature::RawServerStartStop));
    connect(rawClientButton_, &QToolButton::clicked, this, guarded(&NetworkFeature::RawClientStartStop));

    // State changes that start inside the links, not from a click here, also update the buttons
    // through this signal.
    connect(links_.get(), &NetworkLinks::controlsChanged, this, [this] { ShowControls(); });
    ShowControls();
}

void NetworkFeature::ShowControls()
{
    // Before Build runs there are no buttons or items, so calls made from start steps or signals
    // return here.
    if (!serverButton_)
        return;
    ShowState(serverButton_, serverItem_, links_->ServerButtonState());
    ShowState(rawServerButton_, rawServerItem_, links_->RawServerButtonState());
    ShowState(rawClientButton_, rawClientItem_, links_->RawClientButtonState());
    // Runs after ShowState so the lamp reflects the same client state that set the check and hint.
    ShowClientState(rawClientButton_, links_->ClientSocket);
}

void NetworkFeature::ServerStartStop()
{
    links_->ServerStartStop();
    ShowControls();
}

void NetworkFeature::RawServerStartStop()
{
    links_->RawServerStartStop();
    ShowControls();
}

void NetworkFeature::RawClientStartStop()
{
    links_->RawClientStartStop();
    ShowControls();
}

void NetworkFeature::ShowNetworkSetup()
{
    // A new window on every click; it deletes itself when closed.
    auto* w = new NetworkSetupWindow(
        *links_,
        [this] {
            // The window receives this as a callback; each time it is called, the decoder link
            // switches to no MLAT and reports that it changed.
            decoderLink_.ChooseNoMlat();
            decoderLink_.Changed();
        },
        &frame_->Window());
    w->show();
}

bool NetworkFeature::RawClientActive() { return links_->RawClientActive(); }
bool NetworkFeature::RawClientHostIsDefault() { return links_->RawClientHostIsDefault(); }
// The tick count is not used; each tick only flushes the queued server output.
void NetworkFeature::ShowTick(int /*ticks*/) { links_->FlushServers(); }


void NetworkFeature::AddSteps(ProgramSteps& steps)
{
    // Only the decoder port's frames go to the RAW-data clients until the
    // settings say otherwise.
    steps.OnStart(StartStep::ClearIntake, [this] { links_->LocalRawOnly = true; });
    // The settings file may have started a server on its saved port.
    steps.OnStart(StartStep::ServerSwitches, [this] {
        // Each server is started only if it is not already running, so a server the settings file
        // already started is not switched off again.
        if (switches_.StartServer && !links_->ServerActive())
            ServerStartStop();
        if (switches_.StartRawServer && !links_->RawServerActive())
            RawServerStartStop();
    });
    steps.OnStart(StartStep::StartRawClient, [this] {
        // This step starts the client only when the switch is given; otherwise the client is left
        // as it is.
        if (switches_.StartRawClient)
            RawClientStartStop();
    });
    steps.OnClose(CloseStep::CloseLinks, [this] { links_->CloseAll(); });
}

void NetworkFeature::AddSettings(InitFile& t)
{
    NetworkLinks* n = links_.get();
    t.SetGroup(SettingsGroup::Network);
    // The third getter is the default: the port held when the default is asked for. The setter
    // only takes in-range ports through TakePort.
    t.AddIntDefault(QStringLiteral("ServerPort"), [n] { return int(n->ServerSocket.Port); },
                    [n](int v) { TakePort(v, [n](quint16 p) { n->ServerSocket.SetPort(p); }); },
                    [n] { return int(n->ServerSocket.Port); });
    t.AddIntDefault(QStringLiteral("RAWServerPort"), [n] { return int(n->RawServerSocket.Port); },
                    [n](int v) { TakePort(v, [n](quint16 p) { n->RawServerSocket.SetPort(p); }); },
                    [n] { return int(n->RawServerSocket.Port); });
    t.AddFlag(QStringLiteral("NetUseBinFormat"), [n] { return n->NetUseBinFormat; },
              [n](bool v) { n->NetUseBinFormat = v; });
    t.AddIntDefault(QStringLiteral("ClientPort"), [n] { return int(n->ClientSocket.Port); },
                    [n](int v) { TakePort(v, [n](quint16 p) { n->ClientSocket.SetPort(p); }); },
                    [n] { return int(n->ClientSocket.Port); });
    // The default peer before the host, so a host that was the old default
    // follows the new one unless the file names another host.
    t.AddText(QStringLiteral("RawPeerHost"), [n] { return n->ClientSocket.DefaultPeer; },
              [n](const QString& v) {
                  // An empty value keeps the current default peer and host.
                  if (v.isEmpty())
                      return;
                  // Example: default "a" with host "a" and file value "b" moves the host to "b"; a
                  // host "c" set by hand stays "c".
                  const bool followed = n->ClientSocket.HostIsDefault();
                  n->ClientSocket.DefaultPeer = v;
                  if (followed)
                      n->ClientSocket.SetHost(v);
              });
    // Goes through SetClientHost, the same path the setup window uses to change the host.
    t.AddText(QStringLiteral("ClientHost"), [n] { return n->ClientSocket.Host; },
              [n](const QString& v) { n->SetClientHost(v); });
    // IfSet and the setter only ever start the server, never stop it; the server is started only
    // if it is not already running.
    t.AddFlag(QStringLiteral("ServerActive"), [n] { return n->ServerActive(); },
              [this](bool v) {
                  if (v && !links_->ServerActive())
                      ServerStartStop();
              },
              InitFile::IfSet);
    t.AddFlag(QStringLiteral("RAWServerActive"), [n] { return n->RawServerActive(); },
              [this](bool v) {
                  if (v && !links_->RawServerActive())
                      RawServerStartStop();
              },
              InitFile::IfSet);
    // Read after the ClearIntake start step has set LocalRawOnly to true, so a saved value
    // overrides that default.
    t.AddFlag(QStringLiteral("LocalRawOnly"), [n] { return n->LocalRawOnly; }, [n](bool v) { n->LocalRawOnly = v; });
}

}  // namespace korvantis::links::ui
