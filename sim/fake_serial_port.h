#pragma once
// A serial port that tests feed by hand: bytes pushed in are what the port
// has received; bytes written are recorded.
#include <QByteArray>
#include <algorithm>
#include <cstring>

#include "platform/serial_port.h"
#include "sim/layer.h"

namespace korvantis::sim {

class FakeSerialPort : public SerialPort {
public:
    bool Open(const SerialSettings& s) override
    {
        if (FailOpen)
            return false;
        settings = s;
        open = true;
        return true;
    }
    void Close() override
    {
        open = false;
        Lost.clear();
    }
    bool IsOpen() const override { return open; }
    void Purge() override { incoming.clear(); }
    qint64 BytesWaiting() override { return incoming.size(); }
    qint64 Read(char* dst, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, incoming.size());
        std::memcpy(dst, incoming.constData(), static_cast<size_t>(n));
        incoming.remove(0, n);
        return n;
    }
    QByteArray ReadTimed(qint64 max, int) override
    {
        QByteArray out = incoming.left(max);
        incoming.remove(0, out.size());
        return out;
    }
    bool Write(const QByteArray& data, int) override
    {
        written += data;
        return open;
    }
    QString ErrorString() const override { return QStringLiteral("fake port"); }
    QString LossReason() const override { return open ? Lost : QString(); }

    void Receive(const QByteArray& bytes) { incoming += bytes; }

    bool open = false;
    bool FailOpen = false;
    // Why the device went away (empty: it is there).
    QString Lost;
    SerialSettings settings;
    QByteArray incoming;
    QByteArray written;
};

}  // namespace korvantis::sim
