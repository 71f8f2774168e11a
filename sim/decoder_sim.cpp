#include "sim/decoder_sim.h"

#include <algorithm>
#include <cmath>

#include "platform/numtext.h"

namespace korvantis::sim {

namespace {

// A box holds at most this many stream bytes waiting for the line; frames
// beyond it are lost, as in a box whose transmit buffer is full.
constexpr qsizetype kFifoBytes = 512;

int HexDigit(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

// The command line form: "#", then "HH-" per byte, then CR.
QByteArray HexLine(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(2 + 3 * bytes.size());
    out += '#';
    for (char b : bytes) {
        const uint8_t v = static_cast<uint8_t>(b);
        out += kHexDigits[v >> 4];
        out += kHexDigits[v & 15];
        out += '-';
    }
    out += '\r';
    return out;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(static_cast<uint8_t>(v));
    return out;
}

}  // namespace

// ---- SimBox ----------------------------------------------------------------

SimBox::SimBox(const TrafficOptions& traffic) : traffic_(traffic) {}
SimBox::~SimBox() = default;

void SimBox::SetDeaf(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    deaf_ = on;
}

void SimBox::SetReplyDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(mu_);
    replyDelayMs_ = std::max(0, ms);
}

void SimBox::SetVanished(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    vanished_ = on;
    if (on) {
        replies_.clear();
        out_.clear();
        outOffset_ = 0;
        streamBytes_ = 0;
    }
}

void SimBox::SetCorruptEvery(int n)
{
    std::lock_guard<std::mutex> lock(mu_);
    corruptEvery_ = std::max(0, n);
}

int SimBox::FramesSent() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return framesSent_;
}

void SimBox::SetTagClock(double hz)
{
    std::lock_guard<std::mutex> lock(mu_);
    tagClock_ = hz > 0 ? hz : 12000000.0;
}

void SimBox::Inject(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(mu_);
    out_.push_back(Chunk{bytes, true});
}

void SimBox::SetRecordOutput(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    if (on && !record_ && recorded_.isEmpty())
        recordedFrom_ = sent_;
    record_ = on;
}

QByteArray SimBox::OutputFrom(qint64 position) const
{
    std::lock_guard<std::mutex> lock(mu_);
    if (position < recordedFrom_)
        return QByteArray();
    return recorded_.mid(position - recordedFrom_);
}

QByteArray SimBox::Output() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return recorded_;
}

qint64 SimBox::BytesSent() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return sent_;
}

SimBox::StreamMark SimBox::LastStreamChange() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return mark_;
}

void SimBox::MarkStreamChange(double now)
{
    mark_ = StreamMark{-1, now, Counter(now)};
    markPending_ = true;
}

void SimBox::QueueStream(QByteArray bytes)
{
    if (markPending_) {
        // Starts after everything queued before it.
        qint64 at = sent_ - outOffset_;
        for (const Chunk& c : out_)
            at += c.Bytes.size();
        mark_.Position = at;
        markPending_ = false;
    }
    streamBytes_ += bytes.size();
    out_.push_back(Chunk{std::move(bytes), false});
}

void SimBox::Received(const char* data, qint64 n, double now)
{
    std::lock_guard<std::mutex> lock(mu_);
    PowerOn(now);
    if (vanished_)
        return;
    OnBytes(data, n, now);
}

void SimBox::Reply(const QByteArray& bytes, double now)
{
    replies_.push_back(Pending{now + replyDelayMs_ / 1000.0, bytes});
}

void SimBox::DropStream()
{
    std::deque<Chunk> kept;
    for (size_t i = 0; i < out_.size(); ++i) {
        // A frame already half on the line is finished.
        if (out_[i].IsReply || (i == 0 && outOffset_ > 0))
            kept.push_back(std::move(out_[i]));
    }
    if (kept.empty() || !(outOffset_ > 0))
        outOffset_ = 0;
    out_.swap(kept);
    streamBytes_ = 0;
    for (size_t i = 0; i < out_.size(); ++i)
        if (!out_[i].IsReply)
            streamBytes_ += out_[i].Bytes.size() - (i == 0 ? outOffset_ : 0);
}

void SimBox::PowerOn(double now)
{
    lastNow_ = now;
    // The counter runs from the box's first moment on the line, whether a
    // command or the stream comes first.
    if (!started_) {
        started_ = true;
        counterZero_ = now;
    }
}

uint64_t SimBox::Counter(double now) const
{
    const double ticks = std::max(0.0, now - counterZero_) * tagClock_;
    return static_cast<uint64_t>(ticks) & 0xFFFFFFFFFFFFull;
}

void SimBox::ResetCounter(double now) { counterZero_ = now; }

void SimBox::SetCopyFrames(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    copy_ = on;
    if (!on)
        copied_.clear();
}

QByteArray SimBox::TakeCopiedFrames()
{
    std::lock_guard<std::mutex> lock(mu_);
    QByteArray out;
    out.swap(copied_);
    return out;
}

QByteArray SimBox::Encode(const Frame& f, bool is112, double now) const
{
    switch (Format()) {
    case StreamFormat::Text:
        return TextLine(f, is112) + "\r\n";
    case StreamFormat::Tagged:
        return TaggedLine(f, is112, Counter(now)) + "\r\n";
    case StreamFormat::Binary: {
        // Signal level: some plausible value that varies from frame to frame.
        const uint8_t signal = static_cast<uint8_t>(0x40 + (f[3] ^ f[5]) % 0x80);
        return BinaryRecord(f, is112, Counter(now), signal, true);
    }
    }
    return QByteArray();
}

QByteArray SimBox::Produce(qint64 max, double now)
{
    std::lock_guard<std::mutex> lock(mu_);
    PowerOn(now);
    // The traffic flies on whether or not the box sends it.
    scratch_.clear();
    traffic_.Until(now, scratch_);
    if (vanished_)
        return QByteArray();
    // Replies go out after what is already queued, before new frames.
    while (!replies_.empty() && replies_.front().Due <= now) {
        out_.push_back(Chunk{replies_.front().Bytes, true});
        replies_.pop_front();
    }
    if (StreamOn()) {
        for (TrafficFrame& f : scratch_) {
            bool crcOk = true;
            ++trafficCount_;
            if (corruptEvery_ > 0 && trafficCount_ % corruptEvery_ == 0) {
                f.Data[5] ^= 0x10;
                crcOk = false;
                ++damaged_;
            }
            if (!Passes(f, crcOk))
                continue;
            if (streamBytes_ >= kFifoBytes)
                continue;
            if (copy_)
                copied_ += TextLine(f.Data, f.Long) + "\r\n";
            QueueStream(Encode(f.Data, f.Long, now));
            ++framesSent_;
        }
        QByteArray extra;
        Extra(now, extra);
        if (!extra.isEmpty())
            QueueStream(std::move(extra));
    }
    QByteArray out;
    while (!out_.empty() && out.size() < max) {
        Chunk& c = out_.front();
        const qsizetype left = c.Bytes.size() - outOffset_;
        const qsizetype take = std::min<qsizetype>(left, max - out.size());
        out.append(c.Bytes.constData() + outOffset_, take);
        if (!c.IsReply)
            streamBytes_ -= take;
        outOffset_ += take;
        if (outOffset_ >= c.Bytes.size()) {
            out_.pop_front();
            outOffset_ = 0;
        }
    }
    sent_ += out.size();
    if (record_)
        recorded_ += out;
    return out;
}

// ---- OrvexBox --------------------------------------------------------------

OrvexBox::OrvexBox(const TrafficOptions& traffic) : SimBox(traffic) {}

void OrvexBox::SetFirmware(int version)
{
    std::lock_guard<std::mutex> lock(mu_);
    firmware_ = version;
}
void OrvexBox::SetGns5890(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    gns_ = on;
}
void OrvexBox::SetGain(int enabled, int offsetMv)
{
    std::lock_guard<std::mutex> lock(mu_);
    gainEnabled_ = enabled;
    offsetMv_ = offsetMv;
}
void OrvexBox::SetVoltage(int channel, int reading)
{
    std::lock_guard<std::mutex> lock(mu_);
    voltage_[channel ? 1 : 0] = reading;
}
void OrvexBox::SetRs232(int speedCode, int polarity)
{
    std::lock_guard<std::mutex> lock(mu_);
    rs232Speed_ = speedCode;
    rs232Pol_ = polarity;
}
void OrvexBox::SetI2cResult(int result)
{
    std::lock_guard<std::mutex> lock(mu_);
    i2cResult_ = result;
}
void OrvexBox::SetReply(uint8_t cmd, const QByteArray& replyBytes)
{
    std::lock_guard<std::mutex> lock(mu_);
    overrides_[cmd] = replyBytes;
}
void OrvexBox::ClearReply(uint8_t cmd)
{
    std::lock_guard<std::mutex> lock(mu_);
    overrides_.erase(cmd);
}
void OrvexBox::SetReplyTruncate(int chars)
{
    std::lock_guard<std::mutex> lock(mu_);
    truncate_ = std::max(0, chars);
}
void OrvexBox::SetStreamWhilePaused(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    streamWhilePaused_ = on;
}
void OrvexBox::SetModeByte(uint8_t mode)
{
    std::lock_guard<std::mutex> lock(mu_);
    mode_ = mode;
    MarkStreamChange(lastNow_);
    if ((mode_ & 7) >= 2)
        streamMode_ = mode_;
}
void OrvexBox::SetStatusInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(mu_);
    statusInterval_ = seconds > 0.01 ? seconds : 0.01;
}
void OrvexBox::SetStatusValues(uint16_t uRef, uint16_t uSignal, uint8_t flag)
{
    std::lock_guard<std::mutex> lock(mu_);
    statusRef_ = uRef;
    statusSig_ = uSignal;
    statusFlag_ = flag;
}

std::vector<QByteArray> OrvexBox::Commands() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return commands_;
}
QList<QByteArray> OrvexBox::Lines() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
}
int OrvexBox::Firmware() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return firmware_;
}
uint8_t OrvexBox::ModeByte() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return mode_;
}
int OrvexBox::ModeNumber() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return mode_ & 7;
}
bool OrvexBox::Bootloader() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return bootloader_;
}
int OrvexBox::Resets() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return resets_;
}
QByteArray OrvexBox::I2cCode() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return i2cCode_;
}
int OrvexBox::GainByte() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return gainByte_;
}
int OrvexBox::OffsetMv() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return offsetMv_;
}
int OrvexBox::Pwm() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return pwm_;
}
int OrvexBox::Rs232Speed() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return rs232Speed_;
}
int OrvexBox::Rs232Polarity() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return rs232Pol_;
}
void OrvexBox::ClearLog()
{
    std::lock_guard<std::mutex> lock(mu_);
    commands_.clear();
    lines_.clear();
}

void OrvexBox::OnBytes(const char* data, qint64 n, double now)
{
    for (qint64 i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\r') {
            Command(line_, now);
            line_.clear();
        } else if (c == '\n') {
            // Line feeds are not part of the protocol; ignored.
        } else if (line_.size() < 256) {
            line_ += c;
        }
    }
}

void OrvexBox::Command(const QByteArray& rawLine, double now)
{
    // The command starts at the last "#" of the line; anything before it is noise.
    const qsizetype hash = rawLine.lastIndexOf('#');
    if (hash < 0)
        return;
    const QByteArray line = rawLine.mid(hash);
    lines_ << line;
    QByteArray cmd;
    for (qsizetype i = 1; i + 1 < line.size(); ++i) {
        const int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0)
            continue;
        cmd += static_cast<char>(hi * 16 + lo);
        ++i;
    }
    commands_.push_back(cmd);
    if (deaf_ || bootloader_ || cmd.isEmpty())
        return;
    auto at = [&cmd](int i) { return i < cmd.size() ? static_cast<uint8_t>(cmd[i]) : 0; };
    const uint8_t op = at(0);
    QByteArray reply = Bytes({op, 0});
    switch (op) {
    case 0x00:
        reply = Bytes({0x00, mode_, firmware_ & 0xFF, 4});
        break;
    case 0x43: {
        const uint8_t old = mode_;
        mode_ = at(1);
        MarkStreamChange(now);
        if ((mode_ & 7) >= 2) {
            streamMode_ = mode_;
        } else if (!streamWhilePaused_) {
            // Output stops before the reply goes out.
            DropStream();
        }
        if ((mode_ & 0x40) && !(old & 0x40))
            nextStatus_ = now;
        reply = Bytes({0x43, mode_});
        break;
    }
    case 0x38:
        reply = Bytes({0x38, 0, gainEnabled_ & 0xFF, std::clamp(offsetMv_, 0, 255)});
        break;
    case 0x39:
        gainByte_ = at(2);
        offsetMv_ = at(3);
        gainEnabled_ = gainByte_ != 0 ? 1 : 0;
        break;
    case 0x51:
        channel_ = at(1) ? 1 : 0;
        break;
    case 0x37: {
        const int v = voltage_[channel_] & 0xFFFF;
        reply = Bytes({0x37, 0, v & 0xFF, v >> 8});
        break;
    }
    case 0x58:
        pwm_ = at(2) + 256 * at(3);
        break;
    case 0x5A:
        if (at(1) == 0x05 && at(2) == 0x01 && at(3) == 0x03) {
            reply = Bytes({0x5A, 0, 0, 0, rs232Speed_ & 0xFF, rs232Pol_ & 0xFF});
        } else if (at(1) == 0x02 && at(2) == 0x01) {
            rs232Speed_ = at(3);
        } else if (at(1) == 0x02 && at(2) == 0x02) {
            rs232Pol_ = at(3);
        } else if (at(1) == 0x02 && at(2) == 0xFE && at(3) == 0xFF) {
            bootArmed_ = true;
        }
        break;
    case 0x54: {
        const int count = at(1);
        i2cCode_ = cmd.mid(2, count);
        reply = Bytes({i2cResult_ & 0xFF, 0});
        break;
    }
    case 0xFF:
        mode_ = 0;
        streamMode_ = 0;
        DropStream();
        ResetCounter(now);
        if (bootArmed_) {
            // From now on the box is in its bootloader and answers nothing.
            bootloader_ = true;
            return;
        }
        ++resets_;
        reply = Bytes({0xFF, 0});
        break;
    default:
        break;
    }
    const auto o = overrides_.find(op);
    QByteArray text = HexLine(o != overrides_.end() ? o->second : reply);
    if (truncate_ > 0)
        text.chop(std::min<qsizetype>(truncate_, text.size()));
    if (!text.isEmpty())
        Reply(text, now);
}

bool OrvexBox::StreamOn() const
{
    if (bootloader_)
        return false;
    if ((mode_ & 7) >= 2)
        return true;
    return streamWhilePaused_ && (streamMode_ & 7) >= 2;
}

StreamFormat OrvexBox::Format() const
{
    const uint8_t m = (mode_ & 7) >= 2 ? mode_ : streamMode_;
    if (m & 0x80)
        return StreamFormat::Binary;
    if (m & 0x10)
        return StreamFormat::Tagged;
    return StreamFormat::Text;
}

bool OrvexBox::Passes(const TrafficFrame& f, bool crcOk) const
{
    const int number = (mode_ & 7) >= 2 ? (mode_ & 7) : (streamMode_ & 7);
    const int df = DfOf(f.Data);
    if (number == 3)
        return df == 17;
    if (number >= 4)
        return df == 17 && crcOk;
    return true;
}

void OrvexBox::Extra(double now, QByteArray& out)
{
    const uint8_t m = (mode_ & 7) >= 2 ? mode_ : streamMode_;
    if (!(m & 0x40) || now < nextStatus_)
        return;
    nextStatus_ = now + statusInterval_;
    const uint16_t sent = static_cast<uint16_t>(framesSent_ - statusSentBase_);
    statusSentBase_ = framesSent_;
    out += Encode(StatusFrame(statusRef_, statusSig_, headerErrors_, static_cast<uint16_t>(damaged_), statusFlag_, sent, 0), true, now);
}

// ---- RxControlBox ----------------------------------------------------------

RxControlBox::RxControlBox(const TrafficOptions& traffic)
    : SimBox(traffic), ident_(QByteArrayLiteral("=ADSB-SIM 1.0\r\n"))
{
}

void RxControlBox::SetIdent(const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(mu_);
    ident_ = text;
}
void RxControlBox::SetStreaming(bool on)
{
    std::lock_guard<std::mutex> lock(mu_);
    if (on && !streaming_)
        MarkStreamChange(lastNow_);
    streaming_ = on;
}
bool RxControlBox::Streaming() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return streaming_;
}
QByteArray RxControlBox::Received() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return received_;
}
void RxControlBox::ClearLog()
{
    std::lock_guard<std::mutex> lock(mu_);
    received_.clear();
}

void RxControlBox::OnBytes(const char* data, qint64 n, double now)
{
    received_.append(data, n);
    if (deaf_)
        return;
    for (qint64 i = 0; i < n; ++i) {
        switch (data[i]) {
        case '?':
            if (!ident_.isEmpty())
                Reply(ident_, now);
            break;
        case '3':
            if (!streaming_)
                MarkStreamChange(now);
            streaming_ = true;
            break;
        case 19:   // DC3: stop at once
            streaming_ = false;
            DropStream();
            break;
        default:
            break;
        }
    }
}

bool RxControlBox::StreamOn() const { return streaming_; }

bool RxControlBox::Passes(const TrafficFrame&, bool) const { return true; }

// ---- BeastBox --------------------------------------------------------------

BeastBox::BeastBox(const TrafficOptions& traffic) : SimBox(traffic) {}

QByteArray BeastBox::Letters() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return letters_;
}
QByteArray BeastBox::Received() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return received_;
}
void BeastBox::ClearLog()
{
    std::lock_guard<std::mutex> lock(mu_);
    letters_.clear();
    received_.clear();
}
bool BeastBox::Binary() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return binary_;
}
bool BeastBox::OnlyDf11Df17() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return onlyDf11Df17_;
}
bool BeastBox::TimeTag() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return tag_;
}
bool BeastBox::NoCrcCheck() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return noCrc_;
}
bool BeastBox::NoDf0Df4Df5() const
{
    std::lock_guard<std::mutex> lock(mu_);
    return noDf0Df4Df5_;
}

void BeastBox::OnBytes(const char* data, qint64 n, double now)
{
    received_.append(data, n);
    partial_.append(data, n);
    // Packets: $1A "1" letter.  Anything else is skipped.
    qsizetype i = 0;
    while (i < partial_.size()) {
        if (partial_[i] != 0x1A) {
            ++i;
            continue;
        }
        if (i + 1 >= partial_.size())
            break;
        if (partial_[i + 1] != '1') {
            ++i;
            continue;
        }
        if (i + 2 >= partial_.size())
            break;
        const char letter = partial_[i + 2];
        i += 3;
        letters_ += letter;
        if (deaf_)
            continue;
        switch (letter) {
        case 'C': binary_ = true; break;
        case 'c': binary_ = false; break;
        case 'D': onlyDf11Df17_ = true; break;
        case 'd': onlyDf11Df17_ = false; break;
        case 'E': tag_ = true; break;
        case 'e': tag_ = false; break;
        case 'F': noCrc_ = true; break;
        case 'f': noCrc_ = false; break;
        case 'G': noDf0Df4Df5_ = true; break;
        case 'g': noDf0Df4Df5_ = false; break;
        default: break;   // other letters are taken and change nothing here
        }
        MarkStreamChange(now);
    }
    partial_.remove(0, i);
}

StreamFormat BeastBox::Format() const
{
    if (binary_)
        return StreamFormat::Binary;
    return tag_ ? StreamFormat::Tagged : StreamFormat::Text;
}

bool BeastBox::Passes(const TrafficFrame& f, bool crcOk) const
{
    if (!crcOk && !noCrc_)
        return false;
    const int df = DfOf(f.Data);
    if (onlyDf11Df17_ && df != 11 && df != 17)
        return false;
    if (noDf0Df4Df5_ && (df == 0 || df == 4 || df == 5))
        return false;
    return true;
}

}  // namespace korvantis::sim
