#pragma once
// The program's network links in one place: the decoded-data server, the
// RAW-data server and the RAW-data client with its reconnect timer.  It
// takes the decoder's and the aircraft table's lines for the servers
// itself.  The network feature of the main window owns one, calls its
// handlers from the menu items and tool buttons, and shows the tool-button
// states it answers.  Headless.
//
// Settings-file keys and where their values live:
//   ServerPort       ServerSocket.Port          (30003)
//   ServerActive     ServerSocket.Active()      (start with ServerStartStop)
//   RAWServerPort    RawServerSocket.Port       (7777)
//   RAWServerActive  RawServerSocket.Active()   (start with RawServerStartStop)
//   ClientPort       ClientSocket.Port          (7777)
//   ClientHost       ClientSocket.Host          (the default peer)
//   NetUseBinFormat  NetUseBinFormat            (0; the client's format)
//   LocalRawOnly     LocalRawOnly               (1; read by the decoder)
//   RawPeerHost      ClientSocket.DefaultPeer   (kDefaultRawPeer)
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "intake/decoder.h"
#include "links/decoded_server.h"
#include "links/raw_client.h"
#include "links/raw_server.h"
#include "platform/info_sink.h"
#include "links/layer.h"

namespace korvantis::intake {
class AircraftTable;
class MainTimer;
class Decoder;
class Intake;
class RunLogs;
}  // namespace korvantis::intake

namespace korvantis::links {

// Image, hint and check mark of a tool button and its menu item.
struct LinkControlState {
    int Image = 0;
    QString Hint;
    bool Checked = false;
};

// How a port typed into an edit was taken.
enum class PortEditResult {
    Applied,     // the new port is set
    Invalid,     // not a number in 1..65535: show the current port again
    Refused,     // the socket is active: error message, show the current port again
};
// Reads a port edit's text: a decimal integer in 1..65535.
bool ParsePort(const QString& text, quint16& port);

class NetworkLinks : public QObject {
    Q_OBJECT
public:
    // client: the RAW-data client, the intake's network input; decoder,
    // planes: whose lines the servers send, joined here; texts: how the
    // decoded-data server writes the track; info: where the servers and the
    // client tell their changes.
    NetworkLinks(RawClient& client, Decoder& decoder, AircraftTable& planes,
                 const TextOptions& texts, InfoSink& info, QObject* parent = nullptr);
    ~NetworkLinks() override;

    DecodedServer ServerSocket;   // decoded data, port 30003
    RawServer RawServerSocket;    // RAW data, port 7777
    RawClient& ClientSocket;      // RAW-data client with its ReconnectTimer

    // The client's format and the RAW forwarding's flag, edited here by the
    // set-up window.
    bool& NetUseBinFormat;
    bool& LocalRawOnly;
    // What the client received and the intake has not yet taken.
    QByteArray& NetInText;

    // ---- menu items and tool buttons ----
    void ServerStartStop();       // "Server (decoded data) active" and its button
    void RawServerStartStop();    // "RAW-data Server active" and its button
    void RawClientStartStop();    // "RAW-data Client active" and its button
    bool ServerActive() const { return ServerSocket.Active(); }
    bool RawServerActive() const { return RawServerSocket.Active(); }
    bool RawClientActive() const { return ClientSocket.RawClientActive; }
    // The client's host is the built-in default peer.
    bool RawClientHostIsDefault() const { return ClientSocket.HostIsDefault(); }

    LinkControlState ServerButtonState() const;   // decoded-data server
    LinkControlState RawServerButtonState() const;   // RAW-data server
    LinkControlState RawClientButtonState() const;   // RAW-data client

    // ---- calls from the decoding ----
    void ServerSendAir(int slot) { ServerSocket.ServerSendAir(slot); }
    void ServerSendId(int slot) { ServerSocket.ServerSendId(slot); }
    void ServerSendMsg(int slot, int type) { ServerSocket.ServerSendMsg(slot, type); }
    void ServerSendToAll(const QString& line) { ServerSocket.ServerSendToAll(line); }
    void RawServerSendToAll(const QByteArray& line) { RawServerSocket.RawServerSendToAll(line); }

    // Writes the lines both servers have queued to their clients now.
    void FlushServers()
    {
        ServerSocket.Flush();
        RawServerSocket.Flush();
    }

    // ---- RAW client ----
    void RawClientReconnect() { ClientSocket.RawClientReconnect(); }
    void ReconnectTick() { ClientSocket.ReconnectTick(); }

    // ---- edits of the set-up window ----
    PortEditResult SetServerPort(const QString& text);
    PortEditResult SetRawServerPort(const QString& text);
    PortEditResult SetClientPort(const QString& text);
    // false: refused while the client is on.
    bool SetClientHost(const QString& host);

    // ---- closing ----
    // Closes both servers and stops the client without reporting anything.
    void CloseAll();

    // ---- where the links report, and what they call outside ----
    // Main log ("RAW-data from ..." when the client starts).
    RunLogs* Logs = nullptr;
    // The main loop's timer: the client is one of its sources.
    MainTimer* Timer = nullptr;

signals:
    // A tool button, menu check mark or active state changed.
    void controlsChanged();
    // The client started with its default peer: the map regions around it
    // are loaded and the view goes there.
    void defaultPeerStarted();

private:
    // The decoding's and the table's lines for the servers.
    class DecodePart : public ServerEvents {
    public:
        explicit DecodePart(NetworkLinks& n) : n_(n) {}
        void ServerSendMsg(int slot, int type) override { n_.ServerSendMsg(slot, type); }
        void ServerSendId(int slot) override { n_.ServerSendId(slot); }
        void RawServerSendToAll(const QByteArray& line) override { n_.RawServerSendToAll(line); }

    private:
        NetworkLinks& n_;
    };
    class AircraftPart : public AircraftEvents {
    public:
        explicit AircraftPart(NetworkLinks& n) : n_(n) {}
        void ServerSendAir(int slot) override { n_.ServerSendAir(slot); }

    private:
        NetworkLinks& n_;
    };
    DecodePart decodePart_{*this};
    AircraftPart aircraftPart_{*this};
    Decoder& decoder_;
    AircraftTable& planes_;
    InfoSink& info_;
    // What the decoder forwards to the RAW-data server.
    RawForwardOptions rawForward_;
};

}  // namespace korvantis::links
