/*
 * Serves frames over TCP to every client on loopback. The constructor wires up new connections and
 * a 10 ms timer, and each tick works out from the elapsed clock how many frames the rate has made
 * due. SendFrames takes each frame from the source callback when one is set, else cycles the fixed
 * list. It encodes each frame as a text line or a binary record and writes one buffer to every
 * connected client. DropClients, Refuse and Accept close the connections, stop listening, and
 * listen again on the port Listen remembered.
 */
#include "sim/raw_peer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace korvantis::sim {

namespace {

std::vector<PeerFrame> DefaultFrames()
{
    const uint8_t me[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};   // identification "KLM1023 "
    return {
        {Df17(0x4840D6, 5, me), true},
        {Df11(0x4840D6, 5), false},
        {Df4(0x4840D6, 0, 37000), false},
        {Df5(0x4840D6, 0, 01200), false},
    };
}

}  // namespace

RawPeer::RawPeer(QObject* parent) : QObject(parent), frames_(DefaultFrames())
{
    connect(&server_, &QTcpServer::newConnection, this, &RawPeer::OnNewConnection);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, &RawPeer::OnTick);
}

RawPeer::~RawPeer()
{
    timer_.stop();
    server_.close();
    for (QTcpSocket* c : clients_)
        c->disconnect(this);
    clients_.clear();
    // The connections are the peer's children and go with it.
}

bool RawPeer::Listen(quint16 port)
{
    if (!server_.listen(QHostAddress::LocalHost, port))
        return false;
    port_ = server_.serverPort();
    return true;
}

// Restarting the clock and zeroing due_ makes OnTick count from this call, so a new rate sends no
// burst for time already past. A rate of 0 or less stops the timer.
void RawPeer::SetRate(double framesPerSecond)
{
    rate_ = framesPerSecond;
    due_ = 0;
    clock_.start();
    if (rate_ > 0)
        timer_.start();
    else
        timer_.stop();
}

void RawPeer::SetFrames(std::vector<PeerFrame> frames)
{
    frames_ = std::move(frames);
    next_ = 0;
    source_ = nullptr;
}

QByteArray RawPeer::Encode(const PeerFrame& f)
{
    if (format_ == Format::Binary)
        return BinaryRecord(f.Data, f.Long, static_cast<uint64_t>(counter_++) * 12000, 0x40);
    return TextLine(f.Data, f.Long) + "\r\n";
}

void RawPeer::SendFrames(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i) {
        PeerFrame f;
        if (source_)
            f = source_();
        else if (!frames_.empty())
            f = frames_[next_++ % frames_.size()];
        else
            return;
        out += Encode(f);
        ++framesSent_;
    }
    SendBytes(out);
}

void RawPeer::SendBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    for (QTcpSocket* c : clients_)
        if (c->state() == QAbstractSocket::ConnectedState)
            c->write(bytes);
}

void RawPeer::OnTick()
{
    // Frames due since SetRate, less those already counted. At 250 frames/s after 1234 ms, due is
    // 308; with due_ at 305, three frames go out. due_ takes the full count, so frames beyond the
    // 100000 cap are never sent later.
    const qint64 due = static_cast<qint64>(rate_ * static_cast<double>(clock_.elapsed()) / 1000.0);
    const qint64 n = due - due_;
    if (n <= 0)
        return;
    due_ = due;
    SendFrames(static_cast<int>(std::min<qint64>(n, 100000)));
}

void RawPeer::OnNewConnection()
{
    while (server_.hasPendingConnections()) {
        QTcpSocket* c = server_.nextPendingConnection();
        if (!c)
            break;
        c->setParent(this);
        clients_.append(c);
        ++accepted_;
        connect(c, &QTcpSocket::readyRead, this, [this, c] { bytesReceived_ += c->readAll().size(); });
        connect(c, &QTcpSocket::disconnected, this, [this, c] {
            clients_.removeAll(c);
            c->disconnect(this);
            c->deleteLater();
        });
        emit clientConnected();
    }
}

void RawPeer::DropClients()
{
    const QList<QTcpSocket*> clients = clients_;
    clients_.clear();
    for (QTcpSocket* c : clients) {
        c->disconnect(this);
        // What was written still goes out, then the connection closes.
        connect(c, &QTcpSocket::disconnected, c, &QObject::deleteLater);
        c->disconnectFromHost();
        if (c->state() == QAbstractSocket::UnconnectedState)
            c->deleteLater();
    }
}

void RawPeer::Refuse()
{
    server_.close();
}

bool RawPeer::Accept()
{
    if (server_.isListening())
        return true;
    return server_.listen(QHostAddress::LocalHost, port_);
}

}  // namespace korvantis::sim
