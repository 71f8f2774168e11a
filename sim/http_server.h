#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that stands in for the download
// server, the tile servers and the web pages: it answers GET requests with
// files below a root folder or with bodies set in memory, and can be told to
// misbehave on a path: answer 404, cut the body short, stall after part of
// it, trickle it a byte at a time, never answer, or redirect.  It keeps a log of the paths asked for and
// of the User-Agent of each request.  Every answer closes its connection.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>
#include <utility>

#include "sim/layer.h"

class QTcpSocket;

namespace korvantis::sim {

class HttpServer : public QObject {
    Q_OBJECT
public:
    enum class Behaviour {
        Serve,      // the body, in full (404 when there is none)
        NotFound,   // 404 whatever is there
        Status,     // the given status with a short text body
        Truncate,   // the full Content-Length announced, Bytes sent, then closed
        Stall,      // the full Content-Length announced, Bytes sent, then silence
        Trickle,    // the full Content-Length announced, then one byte every Bytes ms
        Silent,     // the request read, nothing ever answered
        Redirect,   // 302 to Target (a path on this server or a full address)
    };
    struct Rule {
        Behaviour What = Behaviour::Serve;
        int Bytes = 0;
        int Code = 200;
        QString Target;
    };

    explicit HttpServer(QObject* parent = nullptr);
    ~HttpServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.
    bool Listen(quint16 port = 0);
    quint16 Port() const { return port_; }
    // "http://127.0.0.1:<port>", the base address the program's endpoint
    // settings take.
    QString BaseUrl() const;

    // Files are served from below this folder ("/img/maps/europe.zip" ->
    // <root>/img/maps/europe.zip); paths with ".." are refused.
    void SetRoot(const QString& folder) { root_ = folder; }
    // A body held in memory for a path; wins over the root folder.
    void SetBody(const QString& path, const QByteArray& body) { bodies_[path] = body; }
    // Bodies made on request for the paths that start with prefix (after
    // the bodies in memory, before the root folder); the generator answers
    // false for a path it has nothing for, which is then not found.
    using Generator = std::function<bool(const QString& path, QByteArray& body)>;
    void SetGenerator(const QString& prefix, Generator make) { generators_.append({prefix, std::move(make)}); }
    void SetRule(const QString& path, Rule rule) { rules_[path] = rule; }
    void ClearRule(const QString& path) { rules_.remove(path); }

    void NotFound(const QString& path) { SetRule(path, {Behaviour::NotFound, 0, 404, {}}); }
    void Truncate(const QString& path, int bytes) { SetRule(path, {Behaviour::Truncate, bytes, 200, {}}); }
    void Stall(const QString& path, int bytes) { SetRule(path, {Behaviour::Stall, bytes, 200, {}}); }
    void Trickle(const QString& path, int intervalMs) { SetRule(path, {Behaviour::Trickle, intervalMs, 200, {}}); }
    void Silent(const QString& path) { SetRule(path, {Behaviour::Silent, 0, 0, {}}); }
    void Redirect(const QString& path, const QString& target) { SetRule(path, {Behaviour::Redirect, 0, 302, target}); }
    void Status(const QString& path, int code) { SetRule(path, {Behaviour::Status, 0, code, {}}); }

    // The paths asked for, in order (without the query).
    const QStringList& Requests() const { return requests_; }
    int RequestCount(const QString& path) const { return static_cast<int>(requests_.count(path)); }
    const QList<QByteArray>& UserAgents() const { return userAgents_; }
    // Connections open now (stalled and silent ones stay open).
    int OpenConnections() const { return static_cast<int>(sockets_.size()); }
    // Closes every open connection.
    void DropAll();

signals:
    void requested(const QString& path);

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* s);
    void Answer(QTcpSocket* s, const QString& path);
    bool Body(const QString& path, QByteArray& body) const;

    QTcpServer server_;
    quint16 port_ = 0;
    QString root_;
    QHash<QString, QByteArray> bodies_;
    QHash<QString, Rule> rules_;
    QList<std::pair<QString, Generator>> generators_;
    QStringList requests_;
    QList<QByteArray> userAgents_;
    QList<QTcpSocket*> sockets_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

}  // namespace korvantis::sim
