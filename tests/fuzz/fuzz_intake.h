#pragma once
// Shared driver of the intake fuzz targets: arbitrary bytes, cut into
// arbitrary chunks, through splitting and decoding into a small table that
// fills up; and the bookkeeping that must hold whatever the bytes were.
//
// Input: byte 0 options (bit 0 binary stream, 1 time tags, 2 Beast kind,
// 3 ground radar view, 4 list every frame, 5 decoded-data list shown,
// 6 logs open, 7 filter), byte 1 the seed of the chunk sizes, then the stream.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string>

#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/intake.h"
#include "intake/receiver.h"
#include "platform/tdatetime.h"
#include "sim/fake_serial_port.h"
#include "tests/recording_info_sink.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
namespace sim = korvantis::sim;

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

// Counts the frames the decoder takes: with the RAW server on and no
// local-only rule, every frame taken from the ring is forwarded once.
struct CountingEvents : DecodeEvents {
    long forwarded = 0;
    long badLines = 0;   // forwarded lines not of the form "*" hex ";" LF CR
    void RawServerSendToAll(const QByteArray& line) override
    {
        ++forwarded;
        const qsizetype n = line.size();
        if (!((n == 18 || n == 32) && line[0] == '*' && line[n - 3] == ';' && line[n - 2] == '\n' &&
              line[n - 1] == '\r'))
            ++badLines;
    }
};

// What a run leaves behind, counted by the driver itself.
struct Outcome {
    long put = 0;          // frames the splitting put into the ring
    long rejected = 0;     // frames the splitting rejected (counted as frames and as bad ones)
    long taken = 0;        // frames the decoder took (forwarded)
    long left = 0;         // frames still in the ring at the end
    int peak = 0;          // most frames waiting in the ring after a read
    long listed = 0;       // info-list lines of "list every frame"
    bool listing = false;  // "list every frame" was on
    long overflows = 0;    // ring overflow lines
    long badRawLines = 0;
    int ringCount = 0;     // frames the ring says it holds at the end
    int frameCount = 0, badFrameCount = 0;
    int maxPlaneIndex = 0, inUse = 0, capacity = 0;
};

inline AircraftTable& Table()
{
    static AircraftTable t(256, testsupport::UnknownAirframes(), testsupport::UnknownCountries());
    return t;
}

inline void CountMemo(testsupport::RecordingInfoSink& info, Outcome& o)
{
    for (const QString& l : std::as_const(info.lines)) {
        if (l == QLatin1String(kRingOverflowText))
            ++o.overflows;
        else if (l.size() == 30 && l.startsWith(QLatin1Char('*')) && l.endsWith(QLatin1Char(';')))
            ++o.listed;
    }
    info.lines.clear();
}

// source 0: decoder port through ReadDecoderPort; 1: network through ReadNetworkInput.
inline Outcome Run(const uint8_t* data, size_t size, int source)
{
    Outcome o;
    o.capacity = Table().Capacity();
    if (size < 2)
        return o;
    FakeClock clock(46000.5);
    ScopedClock scoped(&clock);
    const uint8_t opts = data[0];
    const uint8_t chunkSeed = data[1];
    data += 2;
    size -= 2;

    AircraftTable& table = Table();
    table.Clear();
    testsupport::RecordingInfoSink info;
    SinkLogs logs;
    logs.on = opts & 0x40;
    HeldNetworkInput network;
    HeaderDateFormat headerDates;
    ListingState listing;
    AttachedBox box;
    Intake in{info, box, network, logs, headerDates, listing};
    const bool groundRadarShown = opts & 0x08;
    PaintCounters paint;
    InterrogatorCounts interrogators;
    ViewState view;
    ViewTrackProjection projection{view};
    Decoder dec(in, table, groundRadarShown, testsupport::UnknownCountries(), paint, interrogators, info, projection);
    const RawForwardOptions rawForward{true, false};
    dec.FollowRawForwarding(rawForward);
    FrameFilterOptions filter;
    dec.FollowFilter(filter);
    dec.Logs = &logs;
    CountingEvents events;
    dec.AddListener(events);
    ReceiverLocation receiver;
    dec.Receiver = &receiver;
    // Bad frames found by the decoder; the rest of the bad frames are the
    // splitting's rejections.
    long decodedBad = 0;
    const auto decode = [&] {
        const int before = in.Counters().BadFrameCount;
        dec.Decode();
        decodedBad += in.Counters().BadFrameCount - before;
    };
    box.MlatClock = (opts & 0x02) ? 12000000 : 0;
    in.Listing().ListAllFrames = opts & 0x10;
    o.listing = in.Listing().ListAllFrames;
    in.Listing().DecodedListVisible = opts & 0x20;
    filter.On = opts & 0x80;
    if (source == 0) {
        box.DetectedDecoder = (opts & 0x04) ? 3 : 1;
        box.BeastBinaryFormat = opts & 0x01;
        box.BinaryDataFormat = opts & 0x01;
    } else {
        network.BinaryFormat = opts & 0x01;
    }
    sim::FakeSerialPort port;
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
        // Frames put in: what the ring gained, read by read, the reads after
        // a full ring taken as the tick takes them.
        int before = in.Ring().Count();
        bool ringFull = false;
        if (source == 0) {
            port.Receive(chunk);
            ringFull = in.ReadDecoderPort(port);
        } else {
            network.Bytes += chunk;
            ringFull = in.ReadNetworkInput();
        }
        for (;;) {
            o.put += in.Ring().Count() - before;
            o.peak = std::max(o.peak, in.Ring().Count());
            decode();
            if (!ringFull)
                break;
            before = in.Ring().Count();
            ringFull = in.SplitWaiting();
        }
        CountMemo(info, o);
    }
    o.taken = events.forwarded;
    o.badRawLines = events.badLines;
    o.left = in.Ring().Count();
    o.ringCount = in.Ring().Count();
    o.frameCount = in.Counters().FrameCount;
    o.badFrameCount = in.Counters().BadFrameCount;
    o.rejected = in.Counters().BadFrameCount - decodedBad;
    o.maxPlaneIndex = table.MaxPlaneIndex;
    o.capacity = table.Capacity();
    for (int i = 0; i < table.Capacity(); ++i)
        o.inUse += table.Planes[i].InUse ? 1 : 0;
    return o;
}

// What must hold after any run; empty when all does, else what did not.
inline std::string Check(const Outcome& o)
{
    std::string bad;
    const auto fail = [&](const std::string& what) { bad += (bad.empty() ? "" : "; ") + what; };
    if (o.ringCount < 0 || o.ringCount >= kFrameRingSize || o.ringCount != o.left)
        fail("ring count out of range (" + std::to_string(o.ringCount) + ", left " + std::to_string(o.left) + ")");
    if (o.overflows != 0)
        fail(std::to_string(o.overflows) + " undecoded frames overwritten");
    if (o.taken + o.left != o.put)
        fail("frames put " + std::to_string(o.put) + " != taken " + std::to_string(o.taken) + " + left " +
             std::to_string(o.left));
    if (o.listing && o.listed != o.put)
        fail("frames listed " + std::to_string(o.listed) + " != put " + std::to_string(o.put));
    if (o.badRawLines != 0)
        fail(std::to_string(o.badRawLines) + " malformed RAW lines");
    // Frames put and frames rejected count; status frames are counted out
    // again, never below zero.
    if (o.frameCount < 0 || o.frameCount > o.put + o.rejected)
        fail("frame count " + std::to_string(o.frameCount) + " outside 0.." + std::to_string(o.put + o.rejected));
    if (o.badFrameCount < 0 || o.rejected < 0)
        fail("negative bad-frame count");
    // Every bad frame was counted as a frame first.
    if (o.badFrameCount > o.frameCount)
        fail("bad frames " + std::to_string(o.badFrameCount) + " above frames " + std::to_string(o.frameCount));
    if (o.maxPlaneIndex >= o.capacity || o.inUse > o.capacity)
        fail("aircraft table past its capacity");
    return bad;
}

} // namespace fuzz
