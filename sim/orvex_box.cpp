// The own decoder and the GNS5890 on the simulated line: the command lines
// and their replies, the mode byte and the status frames.
#include "sim/decoder_sim.h"

#include <algorithm>

#include "platform/numtext.h"

namespace korvantis::sim {

namespace {

// The command parser treats a negative result as a character that is not a hex digit.
int HexDigit(char c) { return HexDigitValue(static_cast<unsigned char>(c)); }

// The command line form: "#", then "HH-" per byte, then CR.
QByteArray HexLine(const QByteArray& bytes)
{
    QByteArray out;
    // One '#' and one CR, plus three characters per byte: bytes {0x43, 0x12} give "#43-12-\r", 8
    // characters.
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

// Each value keeps only its low eight bits, so callers mask wider fields with & 0xFF or shift them
// first.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(static_cast<uint8_t>(v));
    return out;
}

}  // namespace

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
    // Any nonzero channel maps to slot 1, so voltage_ has exactly two entries.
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
    // A negative count becomes 0, which Command reads as no truncation.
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
    // Marks the change before streamMode_ moves, so the old stream mode still applies up to this
    // point.
    MarkStreamChange(lastNow_);
    if ((mode_ & 7) >= 2)
        streamMode_ = mode_;
}
void OrvexBox::SetStatusInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(mu_);
    // The interval has a floor of 0.01 s, so 0 or a negative value becomes 0.01.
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
        // CR ends a command. Characters past 256 on one line are dropped until the next CR.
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
    // Only the part from the last '#' counts: "xx#00-" becomes "#00-".
    const QByteArray line = rawLine.mid(hash);
    lines_ << line;
    QByteArray cmd;
    // Reads pairs of hex digits and steps over anything else one character at a time. "#43-12-"
    // yields 0x43 at i=1, skips '-' at i=3, then 0x12 at i=4.
    for (qsizetype i = 1; i + 1 < line.size(); ++i) {
        const int hi = HexDigit(line[i]), lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0)
            continue;
        cmd += static_cast<char>(hi * 16 + lo);
        ++i;
    }
    // Every command is logged, even while the box is deaf or in its bootloader, but only those
    // states suppress the reply.
    commands_.push_back(cmd);
    if (deaf_ || bootloader_ || cmd.isEmpty())
        return;
    // Bytes past the end of the command read as 0.
    auto at = [&cmd](int i) { return i < cmd.size() ? static_cast<uint8_t>(cmd[i]) : 0; };
    const uint8_t op = at(0);
    // The opcode with a zero byte is the reply to setting commands and to unknown opcodes.
    QByteArray reply = Bytes({op, 0});
    switch (op) {
    case 0x00:
        // The opcode, the mode byte, the low byte of the firmware version, then 4.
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
        // Only when status bit 0x40 turns on is the first status frame made due at once, because
        // Extra sends when now reaches nextStatus_.
        if ((mode_ & 0x40) && !(old & 0x40))
            nextStatus_ = now;
        reply = Bytes({0x43, mode_});
        break;
    }
    case 0x38:
        // The offset is clamped to one byte: 300 mV is reported as 255.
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
        // Little-endian: a reading of 0x1234 goes out as 0x34, 0x12.
        reply = Bytes({0x37, 0, v & 0xFF, v >> 8});
        break;
    }
    case 0x58:
        // Little-endian: at(2)=0x10 and at(3)=0x02 give 0x0210 = 528.
        pwm_ = at(2) + 256 * at(3);
        break;
    case 0x5A:
        // The first three bytes pick the subcommand: 05 01 03 reads the RS-232 settings, 02 01 and
        // 02 02 set speed and polarity, and 02 FE FF arms the bootloader for the next reset.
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
        // QByteArray::mid stops at the end, so a count larger than what was sent keeps only the
        // bytes present.
        i2cCode_ = cmd.mid(2, count);
        // This reply starts with the result byte, not with the opcode.
        reply = Bytes({i2cResult_ & 0xFF, 0});
        break;
    }
    case 0xFF:
        mode_ = 0;
        streamMode_ = 0;
        DropStream();
        ResetCounter(now);
        // bootArmed_ stays set, and the early return means no override reply is sent either.
        if (bootArmed_) {
            // From now on the box is in its bootloader and answers nothing.
            bootloader_ = true;
            return;
        }
        // Only a reset that does not enter the bootloader is counted.
        ++resets_;
        reply = Bytes({0xFF, 0});
        break;
    default:
        break;
    }
    // An override replaces only the reply text. The command's state changes above have already
    // happened.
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
    // While paused, output continues only if streaming while paused is allowed and a streaming
    // mode was in effect before the pause.
    return streamWhilePaused_ && (streamMode_ & 7) >= 2;
}

StreamFormat OrvexBox::Format() const
{
    // While paused, the remembered stream mode decides. Bit 0x80 takes precedence over 0x10.
    const uint8_t m = (mode_ & 7) >= 2 ? mode_ : streamMode_;
    if (m & 0x80)
        return StreamFormat::Binary;
    if (m & 0x10)
        return StreamFormat::Tagged;
    return StreamFormat::Text;
}

bool OrvexBox::Passes(const TrafficFrame& f, bool crcOk) const
{
    // Mode 3 passes only frames of DF 17, modes 4 to 7 also require a good CRC, and lower numbers
    // pass everything.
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
    // The next status time counts from now rather than from the missed slot, so a late call
    // produces one frame, not a burst.
    nextStatus_ = now + statusInterval_;
    // The frames sent since the previous status frame, wrapping at 16 bits.
    const uint16_t sent = static_cast<uint16_t>(framesSent_ - statusSentBase_);
    statusSentBase_ = framesSent_;
    out += Encode(StatusFrame(statusRef_, statusSig_, headerErrors_, static_cast<uint16_t>(damaged_), statusFlag_, sent, 0), true, now);
}

}  // namespace korvantis::sim
