/*
 * Serves canned HTTP responses on the loopback interface for tests. OnNewConnection tracks each
 * socket, and OnReadyRead buffers bytes until the blank line that ends the request head. It then
 * records the path and User-Agent, emits requested and calls Answer. Answer looks up the Rule for
 * the path and either stays silent, sends an error or a redirect, or gets the body through Body
 * and sends it whole, one byte per timer tick, or cut short.
 */
#include "sim/http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <QUrl>

namespace korvantis::sim {

HttpServer::HttpServer(QObject* parent) : QObject(parent)
{
    connect(&server_, &QTcpServer::newConnection, this, &HttpServer::OnNewConnection);
}

HttpServer::~HttpServer()
{
    DropAll();
}

bool HttpServer::Listen(quint16 port)
{
    if (!server_.listen(QHostAddress::LocalHost, port))
        return false;
    // Reading the port back gives the real port when 0 let the system choose one.
    port_ = server_.serverPort();
    return true;
}

QString HttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void HttpServer::DropAll()
{
    // Each socket is disconnected from this object before it is aborted, so its disconnected
    // handler cannot touch sockets_ or pending_ while they are being cleared.
    const QList<QTcpSocket*> open = sockets_;
    sockets_.clear();
    pending_.clear();
    for (QTcpSocket* s : open) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

void HttpServer::OnNewConnection()
{
    while (QTcpSocket* s = server_.nextPendingConnection()) {
        sockets_.push_back(s);
        // The disconnected handler removes s from both containers before deleteLater, so neither
        // keeps a pointer to a deleted socket.
        connect(s, &QTcpSocket::readyRead, this, [this, s] { OnReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            sockets_.removeAll(s);
            pending_.remove(s);
            s->deleteLater();
        });
    }
}

void HttpServer::OnReadyRead(QTcpSocket* s)
{
    QByteArray& buf = pending_[s];
    buf += s->readAll();
    const int end = buf.indexOf("\r\n\r\n");
    if (end < 0) {
        // A head that grows past 64 KiB without ending makes the connection abort.
        if (buf.size() > 65536)
            s->abort();
        return;
    }
    const QByteArray head = buf.left(end);
    // Anything after the blank line is thrown away here, so a request body is never read.
    buf.clear();
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    QByteArray agent;
    for (const QByteArray& l : lines)
        if (l.toLower().startsWith("user-agent:"))
            agent = l.mid(11).trimmed();
    // An empty agent is stored when the header is missing, so userAgents_ stays index-aligned with
    // requests_.
    userAgents_ << agent;
    // The path is percent-decoded before the query is cut, so an encoded ? also ends it; for
    // example, /a%3Fb becomes /a.
    QString path = QUrl::fromPercentEncoding(first.value(1));
    const int q = path.indexOf(QLatin1Char('?'));
    if (q >= 0)
        path.truncate(q);
    requests_ << path;
    emit requested(path);
    Answer(s, path);
}

bool HttpServer::Body(const QString& path, QByteArray& body) const
{
    // The lookup order is an exact body, then the first generator whose prefix matches (its result
    // decides), then a file under root_.
    if (auto it = bodies_.find(path); it != bodies_.end()) {
        body = *it;
        return true;
    }
    for (const auto& [prefix, make] : generators_)
        if (path.startsWith(prefix)) return make(path, body);
    // Paths containing .. or lacking a leading / never reach the file system.
    if (root_.isEmpty() || path.contains(QStringLiteral("..")) || !path.startsWith(QLatin1Char('/')))
        return false;
    QFile f(root_ + path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    body = f.readAll();
    return true;
}

void HttpServer::Answer(QTcpSocket* s, const QString& path)
{
    const Rule rule = rules_.value(path);
    // announced goes into Content-Length separately from body. That lets Trickle send the headers
    // alone, and the cut-short cases promise more bytes than they send.
    auto send = [s](int code, const char* text, const QByteArray& body, qint64 announced, const QByteArray& extra) {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(code) + ' ' + text + "\r\n";
        h += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        h += "Connection: close\r\n" + extra + "\r\n";
        s->write(h);
        s->write(body);
    };
    QByteArray body;
    switch (rule.What) {
    case Behaviour::Silent:
        return;
    case Behaviour::NotFound:
        send(404, "Not Found", "not found\n", 10, {});
        s->disconnectFromHost();
        return;
    case Behaviour::Status: {
        const QByteArray text = "status " + QByteArray::number(rule.Code) + "\n";
        send(rule.Code, "Status", text, text.size(), {});
        s->disconnectFromHost();
        return;
    }
    case Behaviour::Redirect: {
        // A target starting with / is made absolute against this server's own address.
        const QString target = rule.Target.startsWith(QLatin1Char('/')) ? BaseUrl() + rule.Target : rule.Target;
        send(302, "Found", {}, 0, "Location: " + target.toUtf8() + "\r\n");
        s->disconnectFromHost();
        return;
    }
    case Behaviour::Serve:
    case Behaviour::Trickle:
    case Behaviour::Truncate:
    case Behaviour::Stall:
        break;
    }
    if (!Body(path, body)) {
        send(404, "Not Found", "not found\n", 10, {});
        s->disconnectFromHost();
        return;
    }
    if (rule.What == Behaviour::Serve) {
        send(200, "OK", body, body.size(), {});
        s->disconnectFromHost();
        return;
    }
    if (rule.What == Behaviour::Trickle) {
        send(200, "OK", {}, body.size(), {});
        s->flush();
        // The timer belongs to the socket and goes with it.
        auto* drip = new QTimer(s);
        auto sent = std::make_shared<qsizetype>(0);
        // Each tick writes one byte, and the tick after the last byte stops the timer and closes
        // the connection. rule.Bytes is the interval in milliseconds, at least 1.
        connect(drip, &QTimer::timeout, s, [s, body, sent, drip] {
            if (*sent >= body.size()) {
                drip->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(body.mid(*sent, 1));
            s->flush();
            ++*sent;
        });
        drip->start(std::max(1, rule.Bytes));
        return;
    }
    // Cut short: the whole length is announced, part of the body sent.
    const int n = std::max(0, std::min<int>(rule.Bytes, static_cast<int>(body.size()) - 1));
    send(200, "OK", body.left(n), body.size(), {});
    s->flush();
    // Truncate closes after the partial body, while Stall leaves the connection open with the rest
    // never coming.
    if (rule.What == Behaviour::Truncate)
        s->disconnectFromHost();
}

}  // namespace korvantis::sim
