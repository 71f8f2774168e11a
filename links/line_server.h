#pragma once
// A TCP server that pushes text lines to every connected client.  The
// decoded-data server and the RAW-data server are both one of these; they
// differ in the prefix of their info-list lines and in the welcome text.
//
// Event driven on the main thread.  It listens on every interface, as such
// feeds do.  What clients send is read and thrown away; a client that does
// not take what it is sent is cut off once its unsent data passes
// kMaxPending, so a stalled client cannot make the program grow.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

class LineServer : public QObject {
    Q_OBJECT
public:
    // prefix: "Server" or "RAW-Server"; welcome: bytes sent to each new
    // client alone (none when empty).
    LineServer(QString prefix, QByteArray welcome, quint16 port, QObject* parent = nullptr);
    ~LineServer() override;

    // Unsent bytes a client may have before it is cut off.
    static constexpr qint64 kMaxPending = 1 << 20;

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

    // Appends CR LF and writes the line to every client, in the order they
    // connected.  Nothing while the server is inactive.
    void SendToAll(const char* data, qsizetype n);
    void SendToAll(const QByteArray& line) { SendToAll(line.constData(), line.size()); }
    void SendToAll(const QString& line) { SendToAll(line.toLatin1()); }

    // Connections the server holds.
    int ClientCount() const { return static_cast<int>(clients_.size()); }
    // Address of the port actually listened on (Port, or the port picked
    // when Port is 0).
    quint16 ListeningPort() const { return server_.serverPort(); }

    // Where the info-list lines go; by default they collect in InfoLines.
    std::function<void(const QString&)> OnInfoLine;
    QStringList InfoLines;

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
    void AddInfoLine(const QString& line);
    void Drop(QTcpSocket* client);
    bool CheckBacklog(QTcpSocket* client);

    QString prefix_;
    QByteArray welcome_;
    QTcpServer server_;
    QList<QTcpSocket*> clients_;
    QByteArray out_;   // the line being sent, with its CR LF; reused
};
