#pragma once
// The intake: receive buffers, frame splitting in the text and the binary
// stream format, time tags and the frame ring.  Headless; the main window
// owns one and forwards its timer ticks to it.
#include <QString>
#include <QStringList>
#include <functional>

#include "intake/attached_box.h"
#include "intake/frames.h"
#include "intake/listing_state.h"
#include "intake/voltage_readings.h"
#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/serial_port.h"
#include "intake/layer.h"

namespace korvantis::intake {

class Intake {
public:
    // info: where the overflow, raw-data and time-tag lines go; box: what the
    // decoder port's box is, as the decoder link detected and switched it.
    Intake(InfoSink& info, const AttachedBox& box);

    // ---- receive buffers and splitting ----
    void ReadDecoderPort(SerialPort& port);
    void ReadNetworkInput();
    bool Buffer2Frames(RxBuffer& buffer, int source);
    bool BinBuffer2Frames(RxBuffer& buffer, int source);
    void StoreFrame(const RawFrame& frame);

    // ---- time tags ----
    TDateTime ReadTimeTag(RxBuffer& buffer, const char* high, const char* low);
    TDateTime TagToTime(RxBuffer& buffer, double t);

    // Start state: buffers, ring and counters cleared.
    void ClearBuffers();
    void ClearRing();
    // (Unsigned: the indices are never negative, and the remainder is then a
    // mask.)
    bool RingFull() const
    {
        return (static_cast<unsigned>(FrameRingWrite) + 1) % kFrameRingSize == static_cast<unsigned>(FrameRingRead);
    }
    int RingCount() const { return (FrameRingWrite - FrameRingRead + kFrameRingSize) % kFrameRingSize; }
    // Whether the decoder port delivers the binary stream.
    bool PortBinary() const;

    RxBuffer PortRx;
    RxBuffer NetRx;
    QByteArray NetInText;   // appended to by the RAW-data client's read handler
    // Called by ReadNetworkInput before it takes the network input: the
    // RAW-data client puts what waits in its socket there (unset: nothing).
    std::function<void()> FetchNetworkInput;

    RawFrame FrameRing[kFrameRingSize];
    int FrameRingWrite = 0;
    int FrameRingRead = 0;

    // Bytes taken from the decoder port and the network input since the
    // start, for the window's timer, which wakes more often while they come
    // fast.
    qint64 BytesTaken = 0;

    int FrameCount = 0;
    int LocalFrameCount = 0;
    int TimeTagSeen = 0;
    int BadFrameCount = 0;
    int AgcFrameCount = 0;

    // The RAW-data client's stream format.
    bool NetUseBinFormat = false;

    // What the two lists show.
    ListingState Listing;
    // The decoder's voltages, shown by the window.
    VoltageReadings Voltages;

    // Time tags.
    TDateTime TagZeroTime = 0;
    int TagZeroCorrections = 0;
    bool TimeGaugeVisible = false;
    int TimeGaugePosition = 0;
    QString TimeCorrectionsText;

    RunLogs* Logs = nullptr;
    // The header date format, switched by the first time tag (none: nothing switched).
    HeaderDateFormat* HeaderDates = nullptr;
    // Called when the ring is full while splitting; normally decodes the ring.
    std::function<void()> DrainRing;

    // A receive buffer never holds more than this; bytes beyond it are
    // dropped with the overflow message.
    static constexpr qsizetype kRxLimit = 4 * 1024 * 1024;

private:
    void Split(RxBuffer& buffer, int source, bool binary);
    void CountFrame(int source)
    {
        ++FrameCount;
        if (source == 0) {
            ++LocalFrameCount;
            if (box_.AgcAutoOn)
                ++AgcFrameCount;
        }
    }
    void RejectFrame(int source);
    // One step of Buffer2Frames, and StoreFrame: inlined where the splitting
    // loop calls them, the rare parts of storing apart.
    bool TextFrame(RxBuffer& buffer, int source);
    void Store(const RawFrame& frame);
    [[gnu::noinline]] void ReportRingOverflow();
    [[gnu::noinline]] void ListFrame(const RawFrame& frame);
    void Append(RxBuffer& buffer, const char* data, qsizetype n);
    InfoSink& info_;
    const AttachedBox& box_;
    RunLogs nullLogs_;
    RunLogs& logs() { return Logs ? *Logs : nullLogs_; }
};

extern const char* const kRingOverflowText;

}  // namespace korvantis::intake
