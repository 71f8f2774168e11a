#pragma once
// The RAW-data client: connects to another station's RAW-data server (or
// any program serving frames as text lines or binary records) and appends
// what it receives to the intake's network buffer.  A lost connection, and
// a first connection that fails, is retried every second by ReconnectTimer until it
// succeeds or the user stops the client.
//
// The socket is read once a tick, not on every packet: between two ticks
// what comes waits in the system's receive buffer (and, when that is full,
// at the peer, which TCP slows down), so a busy feed wakes the program about
// once a tick instead of hundreds of times a second.  The end of a
// connection is taken as soon as the socket reports it.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

#include "intake/network_input.h"
#include "platform/info_sink.h"
#include "links/layer.h"

namespace korvantis::links {

// The public RAW-data server the client connects to unless told otherwise.
// A name in the reserved ".invalid" domain: nothing outside is contacted
// until the user sets a real peer.
extern const char* const kDefaultRawPeer;

class RawClient : public QObject, public NetworkInput {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 7777;
    static constexpr int kReconnectInterval = 1000;   // ms, ReconnectTimer
    // Tool-button images of the three states.
    static constexpr int kImageOff = 21, kImageOn = 20, kImageReconnecting = 67;

    // info: where the connection's changes and errors are told.  The
    // received bytes wait in the client's input for the intake.
    explicit RawClient(InfoSink& info, QObject* parent = nullptr);
    ~RawClient() override;

    // ---- settings ----
    QString DefaultPeer;   // the public RAW-data server's host
    QString Host;          // ClientHost; starts as DefaultPeer
    quint16 Port = kDefaultPort;   // ClientPort

    // The user has switched the client on; stays on while reconnecting.
    bool RawClientActive = false;
    // Tool-button image: kImageOff, kImageOn or kImageReconnecting.
    int Image = kImageOff;

    // Switches the client on (connecting in the background) or off.
    void Start();
    void Stop();
    // Switches the client off without a line in the info list.
    void StopQuietly();
    // Port and host cannot change while the client is on (false); setting
    // the value it already has is always accepted.
    bool SetPort(quint16 port);
    bool SetHost(const QString& host);
    bool HostIsDefault() const { return Host == DefaultPeer; }

    // The network input is not filled past this; the system's receive
    // buffer holds what waits beyond it, and TCP keeps the rest at the peer.
    static constexpr qint64 kInputBound = 256 * 1024;
    // Takes what waits in the socket, as far as the network input has room
    // (the intake calls it every tick before it splits the input).
    void ResumeReading() { ClientSocketRead(); }
    // The intake's network input.
    void Fetch() override { ClientSocketRead(); }
    QByteArray& Waiting() override { return netInText_; }
    bool Binary() const override { return BinaryFormat; }
    // NetUseBinFormat: the peer sends the binary (Beast) format.
    bool BinaryFormat = false;

    // Opens the socket again; ReconnectTimer's tick.
    void RawClientReconnect();
    void ReconnectTick() { RawClientReconnect(); }

    // ---- socket events ----
    void ClientSocketConnect();
    void ClientSocketDisconnect();
    void ClientSocketRead();
    void ClientSocketError(int code);
    // The socket has something to read: data waits for the tick; nothing to
    // read means the connection has ended, which is taken at once.  The
    // tick reads from the system itself, so the socket's notice comes once
    // a connection; an end after that is found by the tick's read.
    void ClientSocketReadable();

    QTcpSocket ClientSocket;
    QTimer ReconnectTimer;
    // Connection attempts made by ReconnectTimer.
    int ReconnectAttempts = 0;

    // The connection is up (between the connected and the disconnected report).
    bool Connected() const { return connected_; }
    // A connection was made since the client was last switched on: a client
    // that is on but has never got through tells its state apart from one
    // that lost its peer.
    bool ConnectedSinceStart() const { return connectedSinceStart_; }

signals:
    // Image, RawClientActive or the connection changed.
    void stateChanged();

private:
    // A line for the info list, unless the client stops quietly.
    void Tell(const QString& line);
    void OpenSocket();
    // "Client: " with the host, the port and the reason (the socket's words
    // for what the system answered: "Connection refused", "Host not found",
    // ...), and the reconnecting of a client that is on but not connected.
    void ReportError(const QString& reason);
    // A read found the connection closed or broken.
    void ReadFailed();
    void PeerClosed();
    QByteArray netInText_;   // the network input
    InfoSink& info_;
    bool quiet_ = false;
    // Between the connected and the disconnected report.
    bool connected_ = false;
    bool connectedSinceStart_ = false;
};

}  // namespace korvantis::links
