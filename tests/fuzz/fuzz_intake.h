#pragma once
// Shared driver of the intake fuzz targets: arbitrary bytes, cut into
// arbitrary chunks, through splitting and decoding into a small table that
// fills up.
#include <cstddef>
#include <cstdint>

#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/intake.h"
#include "platform/tdatetime.h"
#include "sim/fake_serial_port.h"

namespace fuzz {

// Collects what the decoder writes, so the text paths run too.
struct SinkLogs : RunLogs {
    bool on = false;
    qsizetype chars = 0;
    bool ReceiveLogOpen() const override { return on; }
    void WriteReceiveLog(const QByteArray& l) override { chars += l.size(); }
    bool LogOpen() const override { return on; }
    void WriteLog(const QString& t) override { chars += t.size(); }
    void WriteLogLine(const QString& t) override { chars += t.size(); }
    void WriteErrorLog(const QString& t) override { chars += t.size(); }
    void ShowDecoded(const QString& t) override { chars += t.size(); }
};

inline AircraftTable& Table()
{
    static AircraftTable t(256);
    return t;
}

// source 0: decoder port through ReadDecoderPort; 1: network through ReadNetworkInput.
inline void Run(const uint8_t* data, size_t size, int source)
{
    if (size < 2)
        return;
    FakeClock clock(46000.5);
    ScopedClock scoped(&clock);
    const uint8_t opts = data[0];
    const uint8_t chunkSeed = data[1];
    data += 2;
    size -= 2;

    AircraftTable& table = Table();
    table.Clear();
    Intake in;
    Decoder dec(in, table);
    SinkLogs logs;
    logs.on = opts & 0x40;
    in.Logs = &logs;
    dec.Logs = &logs;
    ReceiverLocation receiver;
    ViewState view;
    dec.Receiver = &receiver;
    dec.ProjectPoint = [&](GeoPoint& p) {
        RefreshCenterSinCos(view);
        ProjectPoint(p, view);
    };
    in.DrainRing = [&] { dec.Decode(); };
    in.MlatClock = (opts & 0x02) ? 12000000 : 0;
    in.Listing.ListAllFrames = opts & 0x10;
    dec.In.Listing.DecodedListVisible = opts & 0x20;
    dec.FilterOn = opts & 0x80;
    dec.GroundRadarView = opts & 0x08;
    if (source == 0) {
        in.DetectedDecoder = (opts & 0x04) ? 3 : 1;
        in.BeastBinaryFormat = opts & 0x01;
        in.BinaryDataFormat = opts & 0x01;
    } else {
        in.NetUseBinFormat = opts & 0x01;
    }
    FakeSerialPort port;
    port.open = true;

    size_t pos = 0;
    uint32_t seed = chunkSeed | 0x100u;
    while (pos < size) {
        seed = seed * 1103515245u + 12345u;
        size_t n = 1 + (seed >> 16) % 97;
        if (n > size - pos)
            n = size - pos;
        const QByteArray chunk(reinterpret_cast<const char*>(data + pos), static_cast<qsizetype>(n));
        pos += n;
        clock.AdvanceSeconds(0.016);
        if (source == 0) {
            port.Receive(chunk);
            in.ReadDecoderPort(port);
        } else {
            in.NetInText += chunk;
            in.ReadNetworkInput();
        }
        dec.Decode();
        in.InfoLines.clear();
    }
}

} // namespace fuzz
