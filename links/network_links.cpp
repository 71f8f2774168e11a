/*
 * Reads typed ports and ties the three network links to the decoding. The constructor registers
 * the two listener parts that pass the decoder's and the aircraft table's lines to the servers,
 * binds the RAW forwarding options to the decoder, and relays each link's state change as
 * controlsChanged. The destructor undoes the registrations and connections. The start/stop
 * handlers switch one link and report it, and CloseAll shuts all of them down with their signals
 * blocked.
 */
#include "links/network_links.h"

#include "intake/decoder.h"
#include "intake/main_timer.h"
#include "intake/run_logs.h"

namespace korvantis::links {

bool ParsePort(const QString& text, quint16& port)
{
    bool ok = false;
    // Read as a 64-bit decimal so a large value is range-checked rather than wrapped: "65536", "0"
    // or "7x" return false and leave port as it was, "7777" sets it.
    const long long v = text.toLongLong(&ok, 10);
    if (!ok || v < 1 || v > 65535)
        return false;
    port = static_cast<quint16>(v);
    return true;
}

// NetUseBinFormat, LocalRawOnly and NetInText are references, so the set-up window's edits go
// straight into the client and the forwarding options.
NetworkLinks::NetworkLinks(RawClient& client, Decoder& decoder, AircraftTable& planes,
                           const TextOptions& texts, InfoSink& info, QObject* parent)
    : QObject(parent), ServerSocket(planes, texts, info, this), RawServerSocket(info, this),
      ClientSocket(client), NetUseBinFormat(client.BinaryFormat),
      LocalRawOnly(rawForward_.LocalOnly), NetInText(client.Waiting()), decoder_(decoder), planes_(planes),
      info_(info)
{
    decoder_.AddListener(decodePart_);
    planes_.AddListener(aircraftPart_);
    // The decoder forwards every frame to the RAW-data server while it runs.
    decoder.FollowRawForwarding(rawForward_);
    connect(&ClientSocket, &RawClient::stateChanged, this, &NetworkLinks::controlsChanged);
    connect(&ServerSocket, &LineServer::stateChanged, this, &NetworkLinks::controlsChanged);
    // Keeps rawForward_.ServerActive in step with the RAW server, so the forwarding options tell
    // the decoder whether that server is open.
    connect(&RawServerSocket, &LineServer::stateChanged, this, [this] {
        rawForward_.ServerActive = RawServerSocket.Active();
        emit controlsChanged();
    });
}

// The listener parts are removed before they are destroyed with this object; the client is held by
// reference and can outlive it, so its connections are dropped.
NetworkLinks::~NetworkLinks()
{
    decoder_.RemoveListener(decodePart_);
    planes_.RemoveListener(aircraftPart_);
    ClientSocket.disconnect(this);
    ServerSocket.disconnect(this);
    RawServerSocket.disconnect(this);
}

void NetworkLinks::ServerStartStop()
{
    if (ServerSocket.Active()) {
        ServerSocket.Close();
        info_.AddInfoLine(QStringLiteral("Server: Server stoped"));
    } else if (ServerSocket.Open()) {
        info_.AddInfoLine(QStringLiteral("Server: Server started"));
    }
    // A port that cannot be opened has been reported; the controls stay.
}

void NetworkLinks::RawServerStartStop()
{
    if (RawServerSocket.Active()) {
        RawServerSocket.Close();
        info_.AddInfoLine(QStringLiteral("RAW-Server: Server stoped"));
    } else if (RawServerSocket.Open()) {
        info_.AddInfoLine(QStringLiteral("RAW-Server: Server started"));
    }
    // Set from the actual state after either branch, so a failed Open leaves the flag false.
    rawForward_.ServerActive = RawServerSocket.Active();
}

void NetworkLinks::RawClientStartStop()
{
    if (ClientSocket.RawClientActive) {
        ClientSocket.Stop();
        if (Timer)
            Timer->SetRawClientOn(false);
        return;
    }
    // Timer and Logs may be null; defaultPeerStarted is sent only when a start uses the default
    // host.
    ClientSocket.Start();
    if (Timer)
        Timer->SetRawClientOn(true);
    if (Logs)
        Logs->WriteLogLine(QStringLiteral("RAW-data from ") + ClientSocket.Host + QStringLiteral("   port: ") +
                         QString::number(ClientSocket.Port));
    if (ClientSocket.HostIsDefault())
        emit defaultPeerStarted();
}

LinkControlState NetworkLinks::ServerButtonState() const
{
    const bool on = ServerSocket.Active();
    return {on ? 14 : 15, on ? QStringLiteral("stop SERVER (decoded data)") : QStringLiteral("start SERVER (decoded data)"),
            on};
}

LinkControlState NetworkLinks::RawServerButtonState() const
{
    const bool on = RawServerSocket.Active();
    return {on ? 14 : 15, on ? QStringLiteral("stop RAW-data SERVER") : QStringLiteral("start RAW-data SERVER"), on};
}

LinkControlState NetworkLinks::RawClientButtonState() const
{
    const bool on = ClientSocket.RawClientActive;
    // The client answers its own image, which can also be the reconnecting one, where the servers
    // have two fixed images.
    return {ClientSocket.Image, on ? QStringLiteral("stop RAW-data CLIENT") : QStringLiteral("start RAW-data CLIENT"),
            on};
}

namespace {

PortEditResult ApplyPort(LineServer& s, const QString& text)
{
    quint16 p = 0;
    if (!ParsePort(text, p))
        return PortEditResult::Invalid;
    return s.SetPort(p) ? PortEditResult::Applied : PortEditResult::Refused;
}

}  // namespace

PortEditResult NetworkLinks::SetServerPort(const QString& text) { return ApplyPort(ServerSocket, text); }

PortEditResult NetworkLinks::SetRawServerPort(const QString& text) { return ApplyPort(RawServerSocket, text); }

PortEditResult NetworkLinks::SetClientPort(const QString& text)
{
    quint16 p = 0;
    if (!ParsePort(text, p))
        return PortEditResult::Invalid;
    // The client accepts its current port even while on: at port 7777 the text "7777" gives
    // Applied, while "8000" gives Refused.
    return ClientSocket.SetPort(p) ? PortEditResult::Applied : PortEditResult::Refused;
}

bool NetworkLinks::SetClientHost(const QString& host) { return ClientSocket.SetHost(host); }

void NetworkLinks::CloseAll()
{
    // The blockers hold back every state signal until this scope ends, so nothing is relayed as
    // controlsChanged, and the RAW server's flag is cleared by hand below.
    const QSignalBlocker b1(ServerSocket), b2(RawServerSocket), b3(ClientSocket);
    ClientSocket.StopQuietly();
    ServerSocket.Close();
    RawServerSocket.Close();
    rawForward_.ServerActive = false;
}

}  // namespace korvantis::links
