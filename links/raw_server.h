#pragma once
// The RAW-data server (port 7777): every frame the decoding takes from the
// frame ring goes to all clients as one line, "*" + the frame's hex digits
// + ";" + LF CR, followed by the CR LF of the send.  No welcome text.
#include "links/line_server.h"
#include "platform/info_sink.h"
#include "links/layer.h"

namespace korvantis::links {

class RawServer : public LineServer {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 7777;

    explicit RawServer(InfoSink& info, QObject* parent = nullptr);

    // Appends CR LF and sends to every client; nothing while inactive.
    void RawServerSendToAll(const QByteArray& line) { SendToAll(line); }
};

}  // namespace korvantis::links
