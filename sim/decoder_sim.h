#pragma once
// Simulated decoder boxes for the decoder port: the own decoder ("Orvex")
// and the GNS5890, which speak the ASCII-hex command lines, the rxControl
// with its single-character commands, and the Beast with its setting
// letters.  Each serves a PtyHarness (see sim/pty.h) and streams the
// traffic generator's frames in the format it was told to use.
//
// All public calls are thread-safe: the harness runs the box on its worker
// thread while a test or the command-line tool reads the logs and changes
// the settings.
//
// Usage in a test:
//   sim::OrvexBox box;                  // firmware 12 by default
//   box.SetFirmware(9);
//   sim::PtyHarness pty;
//   pty.Start(&box);                    // opens the pair
//   ... open pty.SlavePath() with QtSerialPort, talk to it ...
//   box.Commands();                     // every command received, as bytes
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "sim/pty.h"
#include "sim/traffic.h"
#include "sim/layer.h"

namespace korvantis::sim {

// Stream formats a box can send.
enum class StreamFormat {
    Text,     // "*" + hex + ";" CR LF
    Tagged,   // "@" + 12 hex digits of the time tag + hex + ";" CR LF
    Binary,   // $1A "2"/"3" + 6-byte counter + signal byte + frame; $1A doubled
};

// What every box shares: the traffic, the stream, failure switches and the
// pacing of its output.
class SimBox : public PtyDevice {
public:
    explicit SimBox(const TrafficOptions& traffic = {});
    ~SimBox() override;

    // ---- failure switches ----
    // Ignore every command (no reply, no effect) while set.
    void SetDeaf(bool on);
    // Answer every command this many milliseconds late.
    void SetReplyDelayMs(int ms);
    // As if unplugged: takes nothing in, sends nothing out.
    void SetVanished(bool on);

    // ---- traffic ----
    // Damage every n-th frame of the traffic by one bit (0 = none).  Boxes
    // that check the CRC drop them unless told not to.
    void SetCorruptEvery(int n);
    // Frames (not counting status frames and replies) sent so far.
    int FramesSent() const;
    // Runs fn on the traffic generator under the box's lock.
    template <class Fn>
    auto WithTraffic(Fn fn)
    {
        std::lock_guard<std::mutex> lock(mu_);
        return fn(traffic_);
    }
    // The time-tag counter's clock in Hz (default 12 MHz).
    void SetTagClock(double hz);
    // Adds raw bytes to the output, after what is already queued.
    void Inject(const QByteArray& bytes);

    // Everything sent so far (kept while recording is on; off by default).
    void SetRecordOutput(bool on);
    QByteArray Output() const;
    // Bytes handed to the line since the start.
    qint64 BytesSent() const;
    // What was recorded from this position of the output on (as BytesSent
    // counts; empty where nothing of it was recorded).
    QByteArray OutputFrom(qint64 position) const;

    // Where the stream in the format the last command asked for starts (a
    // mode byte, a setting letter, a start): its first byte's position in
    // the box's output (counted as BytesSent counts; OutputFrom(Position)
    // is that stream, every frame queued before the command and the
    // command's reply left before it),
    // and the box's clock and time-tag counter when the command came.
    // Position is -1 until the first frame of that stream is queued.
    struct StreamMark {
        qint64 Position = -1;
        double Time = 0;
        uint64_t Tag = 0;
    };
    StreamMark LastStreamChange() const;
    // A copy of each traffic frame the box streams, as a text line ("*" +
    // hex + ";" CR LF) whatever its format, taken as it is queued (off by
    // default): another receiver can be given the very same frames.
    void SetCopyFrames(bool on);
    QByteArray TakeCopiedFrames();

    // PtyDevice
    void Received(const char* data, qint64 n, double now) final;
    QByteArray Produce(qint64 max, double now) final;

protected:
    // Called with the lock held.
    virtual void OnBytes(const char* data, qint64 n, double now) = 0;
    // Whether the box streams now, in which format, and whether a frame
    // passes the box's filters.
    virtual bool StreamOn() const = 0;
    virtual StreamFormat Format() const = 0;
    virtual bool Passes(const TrafficFrame& f, bool crcOk) const = 0;
    // Extra output that is due (status frames); appended to out.
    virtual void Extra(double /*now*/, QByteArray& /*out*/) {}

    // Queues a reply (after the reply delay).  Lock held.
    void Reply(const QByteArray& bytes, double now);
    // Drops queued stream bytes that have not gone out.  Lock held.
    void DropStream();
    // Time-tag counter at now.  Lock held.
    uint64_t Counter(double now) const;
    void ResetCounter(double now);
    // Encodes one frame in the current format.  Lock held.
    QByteArray Encode(const Frame& f, bool is112, double now) const;
    // A command changed the stream (its format, its filters, on or off):
    // the next stream bytes queued start the new stream.  Lock held.
    void MarkStreamChange(double now);

    mutable std::mutex mu_;
    TrafficGenerator traffic_;
    bool deaf_ = false;
    bool vanished_ = false;
    int replyDelayMs_ = 0;
    int corruptEvery_ = 0;
    int trafficCount_ = 0;
    int framesSent_ = 0;
    int damaged_ = 0;           // frames damaged by SetCorruptEvery
    double tagClock_ = 12000000.0;
    double counterZero_ = 0;    // harness time at which the counter read 0
    double lastNow_ = 0;
    bool started_ = false;

private:
    struct Pending {
        double Due;
        QByteArray Bytes;
    };
    struct Chunk {
        QByteArray Bytes;   // one whole frame or one reply
        bool IsReply;
    };
    std::deque<Pending> replies_;
    // Queues stream bytes (frames, status frames) after what is queued.
    void QueueStream(QByteArray bytes);
    std::deque<Chunk> out_;      // ready to go, in order
    qsizetype outOffset_ = 0;    // bytes of out_.front() already handed out
    qsizetype streamBytes_ = 0;  // stream bytes in out_
    qint64 sent_ = 0;            // bytes handed to the line
    StreamMark mark_;
    bool markPending_ = false;   // the next stream bytes queued start mark_
    std::vector<TrafficFrame> scratch_;
    bool record_ = false;
    QByteArray recorded_;
    qint64 recordedFrom_ = 0;   // position of recorded_'s first byte
    bool copy_ = false;
    QByteArray copied_;
};

// The own decoder and the GNS5890 (same protocol).
class OrvexBox : public SimBox {
public:
    explicit OrvexBox(const TrafficOptions& traffic = {});

    // Settable answers.
    void SetFirmware(int version);             // byte 2 of the version reply
    void SetGns5890(bool on);                  // nothing differs on the line
    void SetGain(int enabled, int offsetMv);   // reply to $38
    void SetVoltage(int channel, int reading); // channel 1 signal, 0 reference; 0..1023 (or more)
    void SetRs232(int speedCode, int polarity);
    void SetI2cResult(int result);             // byte 0 of the $54 reply; 4 = done
    // Answers command byte cmd with exactly these reply bytes from now on
    // (empty: an empty line "#" CR); Clear... goes back to the normal reply.
    void SetReply(uint8_t cmd, const QByteArray& replyBytes);
    void ClearReply(uint8_t cmd);
    // Sends a reply with this many characters cut off its end.
    void SetReplyTruncate(int chars);
    // Keeps streaming while paused (mode 0/1), to mix frames into replies.
    void SetStreamWhilePaused(bool on);
    // Starts as if left streaming with this mode byte.
    void SetModeByte(uint8_t mode);
    // Status frames every this many seconds while bit $40 is set (1.0).
    void SetStatusInterval(double seconds);
    // Values the status frames carry.
    void SetStatusValues(uint16_t uRef, uint16_t uSignal, uint8_t flag = 0);

    // What the box was told.
    std::vector<QByteArray> Commands() const;   // command bytes, one entry per line
    QList<QByteArray> Lines() const;             // the raw lines without CR
    int Firmware() const;
    uint8_t ModeByte() const;
    int ModeNumber() const;                      // bits 0-2
    bool Bootloader() const;                     // bootloader entered
    int Resets() const;                          // $FF received (not in the bootloader)
    QByteArray I2cCode() const;                  // bytes of the last $54 after the count
    int GainByte() const;                        // last $39: g
    int OffsetMv() const;                        // offset in mV ($39 or SetGain)
    int Pwm() const;                             // last $58 value
    int Rs232Speed() const;
    int Rs232Polarity() const;
    void ClearLog();

protected:
    void OnBytes(const char* data, qint64 n, double now) override;
    bool StreamOn() const override;
    StreamFormat Format() const override;
    bool Passes(const TrafficFrame& f, bool crcOk) const override;
    void Extra(double now, QByteArray& out) override;

private:
    void Command(const QByteArray& line, double now);
    QByteArray line_;
    std::vector<QByteArray> commands_;
    QList<QByteArray> lines_;
    std::map<uint8_t, QByteArray> overrides_;
    int firmware_ = 12;
    bool gns_ = false;
    int gainEnabled_ = 1;
    int offsetMv_ = 100;
    int gainByte_ = 1;
    int voltage_[2] = {512, 300};   // [0] reference, [1] signal
    int channel_ = 1;
    int rs232Speed_ = 0;
    int rs232Pol_ = 0;
    int i2cResult_ = 4;
    QByteArray i2cCode_;
    int pwm_ = 0;
    int truncate_ = 0;
    bool streamWhilePaused_ = false;
    uint8_t mode_ = 0;
    uint8_t streamMode_ = 0;   // last mode byte with a streaming mode number
    bool bootArmed_ = false;
    bool bootloader_ = false;
    int resets_ = 0;
    double statusInterval_ = 1.0;
    double nextStatus_ = 0;
    uint16_t statusRef_ = 512, statusSig_ = 300;
    uint8_t statusFlag_ = 0;
    uint16_t headerErrors_ = 0;
    int statusSentBase_ = 0;
};

// The rxControl: "?" answers the identification text, "3" starts the text
// stream, DC3 stops it.
class RxControlBox : public SimBox {
public:
    explicit RxControlBox(const TrafficOptions& traffic = {});
    // The answer to "?" (default "=ADSB-SIM 1.0" CR LF).
    void SetIdent(const QByteArray& text);
    // Starts already streaming.
    void SetStreaming(bool on);
    bool Streaming() const;
    // Every byte received, in order.
    QByteArray Received() const;
    void ClearLog();

protected:
    void OnBytes(const char* data, qint64 n, double now) override;
    bool StreamOn() const override;
    StreamFormat Format() const override { return StreamFormat::Text; }
    bool Passes(const TrafficFrame& f, bool crcOk) const override;

private:
    QByteArray ident_;
    QByteArray received_;
    bool streaming_ = false;
};

// The Beast: takes the packets $1A "1" letter, never answers, streams from
// power-on (text without time tags until told otherwise).
class BeastBox : public SimBox {
public:
    explicit BeastBox(const TrafficOptions& traffic = {});
    // Every setting letter received, in order ("Hijcdefge" at a detection
    // with everything off).
    QByteArray Letters() const;
    // Every byte received.
    QByteArray Received() const;
    void ClearLog();
    // The settings as the letters left them.
    bool Binary() const;        // C / c
    bool OnlyDf11Df17() const;  // D / d
    bool TimeTag() const;       // E / e
    bool NoCrcCheck() const;    // F / f
    bool NoDf0Df4Df5() const;   // G / g

protected:
    void OnBytes(const char* data, qint64 n, double now) override;
    bool StreamOn() const override { return true; }
    StreamFormat Format() const override;
    bool Passes(const TrafficFrame& f, bool crcOk) const override;

private:
    QByteArray letters_;
    QByteArray received_;
    QByteArray partial_;
    bool binary_ = false, onlyDf11Df17_ = false, tag_ = false, noCrc_ = false, noDf0Df4Df5_ = false;
};

}  // namespace korvantis::sim
