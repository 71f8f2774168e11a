#include "links/line_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace korvantis::links {

LineServer::LineServer(QString prefix, QByteArray welcome, quint16 port, InfoSink& info, QObject* parent)
    : QObject(parent), Port(port), prefix_(std::move(prefix)), welcome_(std::move(welcome)), info_(info)
{
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(0);
    connect(&flushTimer_, &QTimer::timeout, this, &LineServer::Flush);
    connect(&server_, &QTcpServer::newConnection, this, &LineServer::AcceptPending);
    trimTimer_.setSingleShot(true);
    connect(&trimTimer_, &QTimer::timeout, this, &LineServer::GiveMemoryBack);
}

LineServer::~LineServer()
{
    Close();
}

bool LineServer::Open()
{
    if (server_.isListening())
        return true;
    if (!server_.listen(QHostAddress::Any, Port)) {
        info_.AddInfoLine(prefix_ + QStringLiteral(": cannot open port ") + QString::number(Port) + QStringLiteral(" - ") +
                server_.errorString());
        return false;
    }
    emit stateChanged();
    return true;
}

void LineServer::Close()
{
    const bool was = server_.isListening();
    server_.close();
    // The connections end with the server; their leaving is not reported
    // one by one.
    const QList<QTcpSocket*> clients = clients_;
    clients_.clear();
    overSince_.clear();
    queued_ = 0;
    flushTimer_.stop();
    for (QTcpSocket* c : clients) {
        NoteGone(c->bytesToWrite());
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
    if (was)
        emit stateChanged();
}

bool LineServer::SetPort(quint16 port)
{
    if (port == Port)
        return true;
    if (Active())
        return false;
    Port = port;
    return true;
}

void LineServer::AcceptPending()
{
    // Lines made before a client came are not its own.
    Flush();
    while (server_.hasPendingConnections()) {
        QTcpSocket* c = server_.nextPendingConnection();
        if (!c)
            break;
        // The server's own child: it goes with the server.
        c->setParent(this);
        clients_.append(c);
        connect(c, &QTcpSocket::disconnected, this, [this, c] { ClientDisconnect(c); });
        connect(c, &QTcpSocket::readyRead, this, [this, c] { ClientRead(c); });
        connect(c, &QTcpSocket::errorOccurred, this,
                [this, c](QAbstractSocket::SocketError e) { ClientError(c, static_cast<int>(e)); });
        ClientConnect(c);
    }
}

void LineServer::ClientConnect(QTcpSocket* client)
{
    info_.AddInfoLine(prefix_ + QStringLiteral(": new Client connected"));
    if (!welcome_.isEmpty() && client->state() == QAbstractSocket::ConnectedState)
        client->write(welcome_);
}

void LineServer::ClientDisconnect(QTcpSocket* client)
{
    const qsizetype i = clients_.indexOf(client);
    if (i < 0)
        return;
    // The count the server reports at this moment still holds the client
    // that is leaving.
    info_.AddInfoLine(prefix_ + QStringLiteral(": client disconnected - Sockets: ") + QString::number(clients_.size()));
    clients_.removeAt(i);
    overSince_.remove(client);
    NoteGone(client->bytesToWrite());
    client->disconnect(this);
    client->deleteLater();
}

void LineServer::NoteGone(qint64 held, int clients)
{
    goneBytes_ += held;
    goneClients_ += clients;
    // Once, after the last of a burst of leavings (the sockets are deleted
    // by then), not at every one.
    if ((goneBytes_ >= kTrimAfterBytes || goneClients_ >= kTrimAfterClients) && !trimTimer_.isActive())
        trimTimer_.start(TrimDelayMs);
}

void LineServer::GiveMemoryBack()
{
    goneBytes_ = 0;
    goneClients_ = 0;
    // The write buffers of many sockets lie spread over the heap; freed,
    // they would stay with the process.
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

qint64 LineServer::HeldBytes() const
{
    qint64 held = 0;
    for (const QTcpSocket* c : clients_)
        held += c->bytesToWrite();
    return held;
}

void LineServer::KeepTotalBound()
{
    qint64 held = HeldBytes();
    if (held <= TotalLimit)
        return;
    QList<QTcpSocket*> behind = clients_;
    std::sort(behind.begin(), behind.end(),
              [](const QTcpSocket* a, const QTcpSocket* b) { return a->bytesToWrite() > b->bytesToWrite(); });
    for (QTcpSocket* c : behind) {
        if (held <= TotalLimit)
            break;
        held -= c->bytesToWrite();
        Drop(c);
    }
}

void LineServer::ClientRead(QTcpSocket* client)
{
    // Nothing a client sends is used; it is read only so that it does not
    // pile up.
    char sink[4096];
    while (client->bytesAvailable() > 0) {
        if (client->read(sink, sizeof sink) <= 0)
            break;
    }
}

void LineServer::ClientError(QTcpSocket* client, int code)
{
    // A client closing its end is an ordinary disconnect, reported by the
    // disconnect event.
    if (code == QAbstractSocket::RemoteHostClosedError)
        return;
    if (!clients_.contains(client))
        return;
    info_.AddInfoLine(prefix_ + QStringLiteral(": Client-error ") + QString::number(code));
}

void LineServer::Drop(QTcpSocket* client)
{
    info_.AddInfoLine(prefix_ + QStringLiteral(": client not reading - disconnected"));
    // abort() empties the socket's buffer and reports the disconnect at
    // once, which takes the client off the list.
    // (The leaving itself is counted there.)
    NoteGone(client->bytesToWrite(), 0);
    client->abort();
    if (clients_.contains(client))
        ClientDisconnect(client);
}

bool LineServer::CheckBacklog(QTcpSocket* client)
{
    // What is still unsent from earlier writes: a client that reads keeps
    // this low however much one pass produced.
    const qint64 unsent = client->bytesToWrite();
    if (unsent <= MaxPending) {
        overSince_.remove(client);
        return true;
    }
    if (unsent <= HardLimit) {
        const auto it = overSince_.find(client);
        if (it == overSince_.end()) {
            overSince_[client].start();
            return true;
        }
        if (!it->hasExpired(StallMs))
            return true;
    }
    Drop(client);
    return false;
}

void LineServer::GrowQueue(size_t need)
{
    // Grows only after a burst larger than any before; kept from tick to
    // tick.
    size_t capacity = std::max<size_t>(queueCapacity_ * 2, 64 * 1024);
    while (capacity < need)
        capacity *= 2;
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (queued_ > 0)
        std::memcpy(grown.get(), queue_.get(), queued_);
    queue_ = std::move(grown);
    queueCapacity_ = capacity;
}

void LineServer::SendToAll(const char* data, qsizetype n)
{
    char* p = BeginLine(static_cast<size_t>(n));
    if (!p)
        return;
    std::memcpy(p, data, static_cast<size_t>(n));
    EndLine(static_cast<size_t>(n));
}

void LineServer::WriteOut(QTcpSocket* client, const char* data, size_t n)
{
    // Straight to the system while the socket holds nothing unsent, without
    // a copy into the socket's own buffer; what the system does not take
    // now, or all of it after an error the socket is left to find and
    // report itself, goes through the socket and waits for its write
    // notice.
    size_t sent = 0;
    const qintptr fd = client->socketDescriptor();
    if (fd >= 0 && client->bytesToWrite() == 0) {
        for (;;) {
            const ssize_t k = ::send(static_cast<int>(fd), data + sent, n - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (k > 0) {
                sent += static_cast<size_t>(k);
                if (sent == n)
                    return;
                continue;
            }
            if (k < 0 && errno == EINTR)
                continue;
            break;
        }
    }
    client->write(data + sent, static_cast<qint64>(n - sent));
    client->flush();
}

void LineServer::Flush()
{
    flushTimer_.stop();
    if (queued_ == 0)
        return;
    // A client may leave while we write (a drop, or an error reported at
    // once); the loop runs over the list as it was.
    const QList<QTcpSocket*> clients = clients_;
    for (QTcpSocket* c : clients) {
        if (c->state() != QAbstractSocket::ConnectedState)
            continue;
        if (!CheckBacklog(c))
            continue;
        WriteOut(c, queue_.get(), queued_);
        if (c->bytesToWrite() > HardLimit)
            Drop(c);
    }
    queued_ = 0;
    KeepTotalBound();
}

}  // namespace korvantis::links
