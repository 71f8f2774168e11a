#pragma once
// The intake: receive buffers, frame splitting in the text and the binary
// stream format, time tags and the frame ring.  Headless; the main window
// owns one and forwards its timer ticks to it.
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "intake/attached_box.h"
#include "intake/frame_ring.h"
#include "intake/frames.h"
#include "intake/listing_state.h"
#include "intake/network_input.h"
#include "intake/voltage_readings.h"
#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/serial_port.h"
#include "intake/layer.h"

namespace korvantis::intake {

// What the intake counts.  The decoder takes status frames back out and
// adds the frames its checks fail; the main loop starts each frame-rate
// period and lets the time-tag mark fade.
struct IntakeCounters {
    // Bytes taken from the decoder port and the network input since the
    // start, for the window's timer, which wakes more often while they come
    // fast.
    qint64 BytesTaken = 0;
    // Frames of this frame-rate period, all and the decoder port's.
    int FrameCount = 0;
    int LocalFrameCount = 0;
    // Time tags seen lately, up to 3 (the status line's "Time-TAG").
    int TimeTagSeen = 0;
    // Frames of this period found bad.
    int BadFrameCount = 0;
};

class Intake {
public:
    // info: where the overflow, raw-data and time-tag lines go; box: what the
    // decoder port's box is, as the decoder link detected and switched it;
    // network: the RAW-data client's input; logs: the receive and error logs;
    // headerDates: the file headers' date format, switched by the first
    // time tag; listing: what the two lists show.
    Intake(InfoSink& info, const AttachedBox& box, NetworkInput& network, RunLogs& logs,
           HeaderDateFormat& headerDates, ListingState& listing);
    // An intake on its own (tests, tools): its own network input (Held())
    // and listing, no logs, no header dates.
    Intake(InfoSink& info, const AttachedBox& box);
    Intake(const Intake&) = delete;
    Intake& operator=(const Intake&) = delete;

    // ---- receive buffers and splitting ----
    // Each read takes what waits and splits it into the ring.  It answers
    // true when the ring filled before every byte was split: the rest waits
    // in the receive buffer for SplitWaiting once frames have been decoded.
    bool ReadDecoderPort(SerialPort& port);
    bool ReadNetworkInput();
    // Splits what waits in both receive buffers; true when the ring filled
    // again after taking at least one frame (while decoding makes room, the
    // caller decodes and asks again).
    bool SplitWaiting();
    bool Buffer2Frames(RxBuffer& buffer, int source);
    bool BinBuffer2Frames(RxBuffer& buffer, int source);
    // Stores one frame; false when the ring is full (the frame not stored).
    bool StoreFrame(const RawFrame& frame);

    // ---- time tags ----
    TDateTime ReadTimeTag(RxBuffer& buffer, const char* high, const char* low);
    TDateTime TagToTime(RxBuffer& buffer, double t);

    // Start state: buffers, ring and counters cleared.
    void ClearBuffers();
    void ClearRing() { ring_.Clear(); }
    // The frames split and not yet decoded: the decoder takes them.
    FrameRing& Ring() { return ring_; }
    const FrameRing& Ring() const { return ring_; }
    // Whether the decoder port delivers the binary stream.
    bool PortBinary() const;

    // The decoder port's receive buffer (the decoder link keeps there what
    // comes before a command's reply), and the network input's.
    RxBuffer PortRx;
    const RxBuffer& NetBuffer() const { return netRx_; }
    // The own network input of an intake on its own.
    HeldNetworkInput& Held() { return ownInput_; }

    // ---- counters ----
    const IntakeCounters& Counters() const { return counters_; }
    // A frame a check of the decoder failed.
    void CountBadFrame() { ++counters_.BadFrameCount; }
    // A status frame of the box, which is no frame of the traffic.
    void UncountStatusFrame()
    {
        --counters_.FrameCount;
        --counters_.LocalFrameCount;
    }
    // The decoder port's frames since the last status frame, counted anew.
    int TakeLocalFrames() { return std::exchange(counters_.LocalFrameCount, 0); }
    // A new frame-rate period: its frames and bad frames from 0.
    void StartRatePeriod()
    {
        counters_.FrameCount = 0;
        counters_.BadFrameCount = 0;
        if (counters_.LocalFrameCount > 1000000)
            counters_.LocalFrameCount = 0;
    }
    // The status step's fading of the time-tag mark (never below 1).
    void FadeTimeTagMark()
    {
        if (counters_.TimeTagSeen > 1)
            --counters_.TimeTagSeen;
    }
    // Frames of the decoder port while the automatic gain runs (the gain
    // control reads and clears it).
    int AgcFrameCount = 0;


    // What the two lists show.
    ListingState& Listing() { return listing_; }
    const ListingState& Listing() const { return listing_; }
    // The decoder's voltages, shown by the window.
    VoltageReadings Voltages;

    // Time tags: each source maps its counter from its own zero time.  The
    // decoder port's zero time is cleared by the box's reset.
    TDateTime& TagZeroTime = PortRx.Tags.ZeroTime;
    void ResetTagClocks()
    {
        PortRx.Tags = {};
        netRx_.Tags = {};
    }
    // The gauge of the time tags' lag ("/T"): shown, its position, and the
    // corrections made.
    void ShowTimeGauge() { timeGaugeVisible_ = true; }
    bool TimeGaugeVisible() const { return timeGaugeVisible_; }
    int TimeGaugePosition() const { return timeGaugePosition_; }
    const QString& TimeCorrectionsText() const { return timeCorrectionsText_; }


    // A receive buffer never holds more than this; bytes beyond it are
    // dropped with the overflow message.
    static constexpr qsizetype kRxLimit = 4 * 1024 * 1024;

private:
    // True when the ring filled before the buffer was split.
    bool Split(RxBuffer& buffer, int source, bool binary);
    bool FinishSplit(RxBuffer& buffer, bool ringFull);
    void CountFrame(int source)
    {
        ++counters_.FrameCount;
        if (source == 0) {
            ++counters_.LocalFrameCount;
            if (box_.AgcAutoOn)
                ++AgcFrameCount;
        }
    }
    void RejectFrame(int source);
    // Whether a binary record's counter stands for no time.
    bool NoTime(const RxBuffer& buffer, int source, double counter) const;
    // One step of Buffer2Frames, and StoreFrame: inlined where the splitting
    // loop calls them, the rare parts of storing apart.
    bool TextFrame(RxBuffer& buffer, int source);
    void Store(const RawFrame& frame);
    FrameRing ring_;
    [[gnu::noinline]] void ReportRingOverflow();
    [[gnu::noinline]] void ListFrame(const RawFrame& frame);
    void Append(RxBuffer& buffer, const char* data, qsizetype n);
    IntakeCounters counters_;
    RxBuffer netRx_;
    bool timeGaugeVisible_ = false;
    int timeGaugePosition_ = 0;
    QString timeCorrectionsText_;
    InfoSink& info_;
    const AttachedBox& box_;
    // What an intake on its own has of its own.
    HeldNetworkInput ownInput_;
    RunLogs nullLogs_;
    ListingState ownListing_;
    NetworkInput& network_;
    RunLogs& logs_;
    HeaderDateFormat* headerDates_;   // none: nothing switched
    ListingState& listing_;
    RunLogs& logs() { return logs_; }
};

extern const char* const kRingOverflowText;

}  // namespace korvantis::intake
