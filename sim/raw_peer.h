#pragma once
// A RAW-data peer on loopback: a TCP server that serves Mode S frames to
// every client, as text lines ("*<hex>;" CR LF) or as binary records, at a
// set rate.  Frames come from a source callback (by default a short fixed
// list, cycled); TrafficSource() plugs in the traffic generator.  The peer
// can drop its connections, refuse new ones, and accept again on the same
// port, so the client's reconnection can be exercised.
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <vector>

#include "sim/frame_builder.h"
#include "sim/traffic.h"
#include "sim/layer.h"

class QTcpSocket;

namespace korvantis::sim {

struct PeerFrame {
    Frame Data{};
    bool Long = false;   // 112 bits
};

class RawPeer : public QObject {
    Q_OBJECT
public:
    enum class Format { Text, Binary };
    using Source = std::function<PeerFrame()>;

    explicit RawPeer(QObject* parent = nullptr);
    ~RawPeer() override;

    // Listens on 127.0.0.1; port 0 picks a free one.  False when the port
    // cannot be had.
    bool Listen(quint16 port = 0);
    quint16 Port() const { return port_; }
    bool Listening() const { return server_.isListening(); }

    void SetFormat(Format f) { format_ = f; }
    Format format() const { return format_; }
    // Frames per second sent to each client while running (0: none by
    // itself; SendFrames still works).
    void SetRate(double framesPerSecond);
    void SetSource(Source source) { source_ = std::move(source); }
    // Cycles through a fixed list.
    void SetFrames(std::vector<PeerFrame> frames);

    // Sends n frames now to every client.
    void SendFrames(int n);
    // Sends bytes as they are to every client.
    void SendBytes(const QByteArray& bytes);
    // The bytes one frame goes out as in the current format.
    QByteArray Encode(const PeerFrame& f);

    // Closes every connection (the clients see the peer go away).
    void DropClients();
    // Stops listening: new connections are refused.  Live ones go on.
    void Refuse();
    // Listens again on the same port.
    bool Accept();

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    // Connections accepted since the start.
    int Accepted() const { return accepted_; }
    qint64 FramesSent() const { return framesSent_; }
    // Bytes clients sent to the peer (it reads and keeps nothing else).
    qint64 BytesReceived() const { return bytesReceived_; }

signals:
    void clientConnected();

private:
    void OnNewConnection();
    void OnTick();

    QTcpServer server_;
    QList<QTcpSocket*> clients_;
    quint16 port_ = 0;
    Format format_ = Format::Text;
    Source source_;
    std::vector<PeerFrame> frames_;
    size_t next_ = 0;
    double rate_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 due_ = 0;          // frames due since the rate was set
    qint64 framesSent_ = 0;
    qint64 counter_ = 0;      // binary records' time counter
    qint64 bytesReceived_ = 0;
    int accepted_ = 0;
};

// Frames of a traffic generator, one per call, for RawPeer::SetSource.
inline RawPeer::Source TrafficSource(TrafficGenerator& traffic)
{
    return [&traffic] {
        const TrafficFrame f = traffic.Next();
        return PeerFrame{f.Data, f.Long};
    };
}

}  // namespace korvantis::sim
