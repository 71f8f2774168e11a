#include "links/raw_client.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>

namespace korvantis::links {

const char* const kDefaultRawPeer = "rawdata.korvantis.invalid";

RawClient::RawClient(InfoSink& info, QObject* parent)
    : QObject(parent), DefaultPeer(QString::fromLatin1(kDefaultRawPeer)), Host(DefaultPeer), info_(info)
{
    ReconnectTimer.setInterval(kReconnectInterval);
    connect(&ReconnectTimer, &QTimer::timeout, this, &RawClient::ReconnectTick);
    connect(&ClientSocket, &QTcpSocket::connected, this, &RawClient::ClientSocketConnect);
    connect(&ClientSocket, &QTcpSocket::disconnected, this, &RawClient::ClientSocketDisconnect);
    connect(&ClientSocket, &QTcpSocket::readyRead, this, &RawClient::ClientSocketReadable);
    connect(&ClientSocket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { ClientSocketError(static_cast<int>(e)); });
}

RawClient::~RawClient()
{
    ClientSocket.disconnect(this);
    ReconnectTimer.stop();
    ClientSocket.abort();
}

void RawClient::Tell(const QString& line)
{
    if (!quiet_)
        info_.AddInfoLine(line);
}

void RawClient::OpenSocket()
{
    // Unbuffered: the socket keeps nothing of its own, reads go straight to
    // the system's receive buffer, and after one notice the socket stays
    // quiet until it is read again through it (which the tick's own read
    // does not do).
    ClientSocket.connectToHost(Host, Port, QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void RawClient::Start()
{
    if (RawClientActive)
        return;
    RawClientActive = true;
    connectedSinceStart_ = false;
    Image = kImageOn;
    ClientSocket.abort();
    OpenSocket();
    emit stateChanged();
}

void RawClient::Stop()
{
    if (!RawClientActive)
        return;
    RawClientActive = false;
    ReconnectTimer.stop();
    // A live connection reports its end ("Client: disconnect") right here.
    ClientSocket.abort();
    Image = kImageOff;
    emit stateChanged();
}

void RawClient::StopQuietly()
{
    quiet_ = true;
    Stop();
    quiet_ = false;
}

bool RawClient::SetPort(quint16 port)
{
    if (port == Port)
        return true;
    if (RawClientActive)
        return false;
    Port = port;
    return true;
}

bool RawClient::SetHost(const QString& host)
{
    if (host == Host)
        return true;
    if (RawClientActive)
        return false;
    Host = host;
    return true;
}

void RawClient::RawClientReconnect()
{
    if (!RawClientActive) {
        ReconnectTimer.stop();
        return;
    }
    // An attempt still under way is left to finish rather than cut short.
    if (ClientSocket.state() != QAbstractSocket::UnconnectedState)
        return;
    ++ReconnectAttempts;
    OpenSocket();
}

void RawClient::ClientSocketConnect()
{
    connected_ = true;
    connectedSinceStart_ = true;
    if (ReconnectTimer.isActive()) {
        Tell(QStringLiteral("Client: reconnected"));
        ReconnectTimer.stop();
        Image = kImageOn;
    } else {
        Tell(QStringLiteral("Client: connected"));
    }
    emit stateChanged();
}

void RawClient::ClientSocketDisconnect()
{
    connected_ = false;
    if (RawClientActive) {
        Tell(QStringLiteral("Client: lost connection"));
        ReconnectTimer.start();
        Image = kImageReconnecting;
    } else {
        Tell(QStringLiteral("Client: disconnect"));
    }
    emit stateChanged();
}

void RawClient::ClientSocketReadable()
{
    if (ClientSocket.bytesAvailable() <= 0)
        ClientSocketRead();
}

void RawClient::ClientSocketRead()
{
    if (ClientSocket.state() != QAbstractSocket::ConnectedState)
        return;
    const qint64 room = kInputBound - netInText_.size();
    if (room <= 0)
        return;
    // As much as there is room for, in one read.  Straight from the
    // system: a read through the socket object would switch its read notice
    // on again, and the notice and its switching off would wake the event
    // loop once more at every tick.  The socket object is left to the
    // cases it knows how to report (an error other than nothing waiting).
    const qsizetype at = netInText_.size();
    netInText_.resize(at + room);
    const qintptr fd = ClientSocket.socketDescriptor();
    ssize_t got = -1;
    if (fd >= 0) {
        do
            got = ::recv(static_cast<int>(fd), netInText_.data() + at, static_cast<size_t>(room), MSG_DONTWAIT);
        while (got < 0 && errno == EINTR);
    }
    const int error = got >= 0 ? 0 : fd >= 0 ? errno : EBADF;
    netInText_.resize(at + std::max<ssize_t>(got, 0));
    if (got > 0 || error == EAGAIN || error == EWOULDBLOCK)
        return;
    if (got == 0) {
        // The peer closed the connection: reported as its end, with the
        // reconnection that follows.
        PeerClosed();
        return;
    }
    // Anything else through the socket object: it answers -1 and has the
    // error to report.
    netInText_.resize(at + room);
    const qint64 viaSocket = ClientSocket.read(netInText_.data() + at, room);
    netInText_.resize(at + std::max<qint64>(viaSocket, 0));
    if (viaSocket < 0)
        ReadFailed();
}

void RawClient::PeerClosed()
{
    // abort() reports the end through the disconnect event; should it not
    // (the socket no longer connected), the end is reported here.
    ClientSocket.abort();
    if (connected_)
        ClientSocketDisconnect();
}

void RawClient::ReadFailed()
{
    // The socket has gone to the unconnected state without reporting it:
    // the client reports the end as a connection closed under it.
    const int code = ClientSocket.error();
    const QString reason = ClientSocket.errorString();
    ClientSocket.abort();
    if (!connected_)
        return;
    if (code != QAbstractSocket::RemoteHostClosedError)
        ReportError(reason);
    ClientSocketDisconnect();
}

void RawClient::ClientSocketError(int code)
{
    // The peer closing the connection is reported by the disconnect event.
    if (code == QAbstractSocket::RemoteHostClosedError)
        return;
    ReportError(ClientSocket.errorString());
}

void RawClient::ReportError(const QString& reason)
{
    if (ReconnectTimer.isActive())
        return;
    Tell(QStringLiteral("Client: ") + Host + QStringLiteral("   port: ") + QString::number(Port) +
         QStringLiteral("   ") + reason);
    // A connection that could not be made is tried again like a lost one,
    // so a client that is on does not sit there unconnected.
    if (RawClientActive && ClientSocket.state() != QAbstractSocket::ConnectedState && !connected_) {
        ReconnectTimer.start();
        Image = kImageReconnecting;
        emit stateChanged();
    }
}

}  // namespace korvantis::links
