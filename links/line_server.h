#pragma once
// A TCP server that pushes text lines to every connected client.  The
// decoded-data server and the RAW-data server are both one of these; they
// differ in the prefix of their info-list lines and in the welcome text.
//
// Event driven on the main thread.  It listens on every interface, as such
// feeds do.  What clients send is read and thrown away.  The lines of one
// pass of the event loop are gathered and written to each client at once
// at the end of the main loop's tick (Flush), or when the loop is back; a
// write goes to the system at once, so it costs no further wake-up.  A client that does not take what it is sent is
// cut off once its unsent data has stayed above MaxPending for StallMs, or
// passes HardLimit, so a stalled client cannot make the program grow while
// one that reads slowly, or a burst, is kept.  All clients together may
// hold TotalLimit unsent bytes; past it those furthest behind go first.
// After many clients went, the memory they held is given back to the
// system.
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <memory>
#include <string>

#include "platform/info_sink.h"
#include "links/layer.h"

class QTcpSocket;

namespace korvantis::links {

class LineServer : public QObject {
    Q_OBJECT
public:
    // prefix: "Server" or "RAW-Server"; welcome: bytes sent to each new
    // client alone (none when empty); info: where the server's opening
    // failures and its clients' comings and goings are told.
    LineServer(QString prefix, QByteArray welcome, quint16 port, InfoSink& info, QObject* parent = nullptr);
    ~LineServer() override;

    // Unsent bytes a client may have before it counts as not reading.
    static constexpr qint64 kMaxPending = 1 << 20;
    qint64 MaxPending = kMaxPending;
    // How long a client may stay above MaxPending, and the unsent bytes that
    // cut it off at once.
    int StallMs = 5000;
    qint64 HardLimit = qint64(64) << 20;
    // Unsent bytes of all clients together: many clients that each stay
    // below their own limits still cannot make the program grow past it.
    static constexpr qint64 kTotalLimit = qint64(96) << 20;
    qint64 TotalLimit = kTotalLimit;
    // The unsent bytes the clients hold now.
    qint64 HeldBytes() const;
    // After clients that held this much (or this many clients) went, the
    // memory is given back to the system once the leaving is over.
    static constexpr qint64 kTrimAfterBytes = qint64(4) << 20;
    static constexpr int kTrimAfterClients = 32;
    int TrimDelayMs = 500;

    // The port the server opens on; it cannot change while the server is
    // active (see SetPort).
    quint16 Port;

    bool Active() const { return server_.isListening(); }
    // Opens the server on Port.  On failure (port in use, no right to it)
    // the info list gets "<prefix>: cannot open port <n> - <error text>",
    // the server stays inactive and false is answered.
    bool Open();
    // Closes the server; every client connection ends.
    void Close();
    // Changes the port; refused (false) while the server is active, unless
    // the port stays the same.
    bool SetPort(quint16 port);

    // Appends CR LF and queues the line for every client; the queue goes
    // out, in one write per client in the order they connected, when the
    // event loop is back (or at Flush).  Nothing while the server is
    // inactive or has no client.
    void SendToAll(const char* data, qsizetype n);
    void SendToAll(const QByteArray& line) { SendToAll(line.constData(), line.size()); }
    void SendToAll(const QString& line) { SendToAll(line.toLatin1()); }

    // A line built in place: room for maxLength characters at the end of
    // the queue (nullptr while the server is inactive or has no client,
    // when nothing is to be built), then EndLine with the length written,
    // which appends CR LF and queues it like SendToAll.
    // Both stand here, where the decoded-data server's every line sees them.
    char* BeginLine(size_t maxLength)
    {
        // Clients are held only while the server listens (they come in
        // through it, and Close lets them all go), so an empty list is the
        // whole test.
        if (clients_.isEmpty())
            return nullptr;
        if (queued_ + maxLength + 2 > queueCapacity_)
            GrowQueue(queued_ + maxLength + 2);
        return queue_.get() + queued_;
    }
    void EndLine(size_t length)
    {
        char* p = queue_.get() + queued_;
        p[length] = '\r';
        p[length + 1] = '\n';
        // The flush timer runs exactly while lines are queued (Flush and
        // Close empty the queue and stop it): the first line starts it.
        if (queued_ == 0)
            flushTimer_.start();
        queued_ += length + 2;
    }

    // Writes the queued lines to every client now.
    void Flush();

    // Connections the server holds.
    int ClientCount() const { return static_cast<int>(clients_.size()); }
    // Address of the port actually listened on (Port, or the port picked
    // when Port is 0).
    quint16 ListeningPort() const { return server_.serverPort(); }

    // ---- client events ----
    void ClientConnect(QTcpSocket* client);
    void ClientDisconnect(QTcpSocket* client);
    void ClientRead(QTcpSocket* client);
    void ClientError(QTcpSocket* client, int code);

signals:
    // The server was opened or closed.
    void stateChanged();

private:
    void AcceptPending();
    void Drop(QTcpSocket* client);
    bool CheckBacklog(QTcpSocket* client);
    void WriteOut(QTcpSocket* client, const char* data, size_t n);
    void GrowQueue(size_t need);
    // Drops the clients furthest behind until all hold TotalLimit at most.
    void KeepTotalBound();
    // Clients that held this many unsent bytes went.
    void NoteGone(qint64 held, int clients = 1);
    void GiveMemoryBack();

    QString prefix_;
    QByteArray welcome_;
    InfoSink& info_;
    QTcpServer server_;
    QList<QTcpSocket*> clients_;
    // The lines queued since the last flush; the buffer is reused.
    std::unique_ptr<char[]> queue_;
    size_t queued_ = 0;
    size_t queueCapacity_ = 0;
    QTimer flushTimer_;
    // The clients above MaxPending, and since when.
    QHash<QTcpSocket*, QElapsedTimer> overSince_;
    // What the clients gone since memory was last given back held.
    qint64 goneBytes_ = 0;
    int goneClients_ = 0;
    QTimer trimTimer_;
};

}  // namespace korvantis::links
