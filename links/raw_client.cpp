#include "links/raw_client.h"

const char* const kDefaultRawPeer = "rawdata.korvantis.invalid";

RawClient::RawClient(QByteArray& netInText, QObject* parent)
    : QObject(parent), DefaultPeer(QString::fromLatin1(kDefaultRawPeer)), Host(DefaultPeer),
      netInText_(netInText)
{
    Timer2.setInterval(kReconnectInterval);
    connect(&Timer2, &QTimer::timeout, this, &RawClient::Timer2Timer);
    connect(&ClientSocket, &QTcpSocket::connected, this, &RawClient::ClientSocketConnect);
    connect(&ClientSocket, &QTcpSocket::disconnected, this, &RawClient::ClientSocketDisconnect);
    connect(&ClientSocket, &QTcpSocket::readyRead, this, &RawClient::ClientSocketRead);
    connect(&ClientSocket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError e) { ClientSocketError(static_cast<int>(e)); });
}

RawClient::~RawClient()
{
    ClientSocket.disconnect(this);
    Timer2.stop();
    ClientSocket.abort();
}

void RawClient::AddMemo(const QString& line)
{
    if (Memo1)
        Memo1(line);
    else
        Memo1Lines << line;
}

void RawClient::Start()
{
    if (RawClientActive)
        return;
    RawClientActive = true;
    Image = kImageOn;
    ClientSocket.abort();
    ClientSocket.connectToHost(Host, Port);
    emit stateChanged();
}

void RawClient::Stop()
{
    if (!RawClientActive)
        return;
    RawClientActive = false;
    Timer2.stop();
    // A live connection reports its end ("Client: disconnect") right here.
    ClientSocket.abort();
    Image = kImageOff;
    emit stateChanged();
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
        Timer2.stop();
        return;
    }
    // An attempt still under way is left to finish rather than cut short.
    if (ClientSocket.state() != QAbstractSocket::UnconnectedState)
        return;
    ++ReconnectAttempts;
    ClientSocket.connectToHost(Host, Port);
}

void RawClient::ClientSocketConnect()
{
    if (Timer2.isActive()) {
        AddMemo(QStringLiteral("Client: reconnected"));
        Timer2.stop();
        Image = kImageOn;
        emit stateChanged();
    } else {
        AddMemo(QStringLiteral("Client: connected"));
    }
}

void RawClient::ClientSocketDisconnect()
{
    if (RawClientActive) {
        AddMemo(QStringLiteral("Client: lost connection"));
        Timer2.start();
        Image = kImageReconnecting;
        emit stateChanged();
    } else {
        AddMemo(QStringLiteral("Client: disconnect"));
    }
}

void RawClient::ClientSocketRead()
{
    netInText_.append(ClientSocket.readAll());
}

void RawClient::ClientSocketError(int code)
{
    // The peer closing the connection is reported by the disconnect event.
    if (code == QAbstractSocket::RemoteHostClosedError)
        return;
    if (Timer2.isActive())
        return;
    AddMemo(QStringLiteral("Client: Fehler ") + QString::number(code));
    // A connection that could not be made is tried again like a lost one,
    // so a client that is on does not sit there unconnected.
    if (RawClientActive && ClientSocket.state() != QAbstractSocket::ConnectedState) {
        Timer2.start();
        Image = kImageReconnecting;
        emit stateChanged();
    }
}
