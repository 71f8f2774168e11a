#include "intake/intake.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/numtext.h"
#include "platform/rounding.h"

namespace korvantis::intake {

const char* const kRingOverflowText = "### RAW-data buffer overflow";

namespace {

constexpr unsigned char kEsc = 0x1A;

// The zero time in the info list's messages.
constexpr QStringView kTagDatePattern = u"yyyy/mm/dd";
constexpr QStringView kTagTimePattern = u"hh:nn:ss.zzz";

// The value of every character as a hexadecimal digit, -1 for none: one
// look-up per character where the digits are not read sixteen at a time.
struct HexTable {
    int8_t v[256];
    constexpr HexTable() : v()
    {
        for (int c = 0; c < 256; ++c)
            v[c] = static_cast<int8_t>(HexDigitValue(static_cast<unsigned char>(c)));
    }
};
constexpr HexTable kHexTable;

#if defined(__SSE2__)
// Sixteen characters at once: the digit value of each, and the mask of
// those that are hexadecimal digits ('0'..'9', 'A'..'F', 'a'..'f', the
// same as HexDigitValue).  Pairs of values make eight bytes.
inline int HexLanes(const char* s, uint8_t* out)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    // Setting bit 5 takes 'A'..'F' to 'a'..'f' and nothing else there.
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    const __m128i value = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                       _mm_andnot_si128(isDigit, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // Each 16-bit lane holds a pair, its first character in the low byte.
    const __m128i bytes = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4),
                                       _mm_srli_epi16(value, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
    return _mm_movemask_epi8(_mm_or_si128(isDigit, isLetter));
}
#endif

// Two digits make one byte, high nibble first; false when a character is not
// a hexadecimal digit.  The frame lengths of the text format are read sixteen
// characters at a time: reads reach two characters past a 7-byte frame's
// digits (its ';' and one more, which the caller has in the buffer) and
// the bytes of a 7-byte frame are written up to out[7].
inline bool ParseHexBytes(const char* s, int nbytes, uint8_t* out)
{
#if defined(__SSE2__)
    if (nbytes == 14) {
        // Characters 0..15 give bytes 0..7, characters 12..27 bytes 6..13.
        const int a = HexLanes(s, out);
        const int b = HexLanes(s + 12, out + 6);
        return (a & b) == 0xFFFF;
    }
    if (nbytes == 7)
        return (HexLanes(s, out) & 0x3FFF) == 0x3FFF;
#endif
    int bad = 0;
    for (int k = 0; k < nbytes; ++k) {
        const int hi = kHexTable.v[static_cast<unsigned char>(s[2 * k])];
        const int lo = kHexTable.v[static_cast<unsigned char>(s[2 * k + 1])];
        bad |= hi | lo;
        out[k] = static_cast<uint8_t>((hi & 15) << 4 | (lo & 15));
    }
    return bad >= 0;
}

bool ParseHex6(const char* s, long long& v)
{
    v = 0;
    for (int k = 0; k < 6; ++k) {
        const int d = HexDigitValue(static_cast<unsigned char>(s[k]));
        if (d < 0)
            return false;
        v = v * 16 + d;
    }
    return true;
}

} // namespace

Intake::Intake(InfoSink& info, const AttachedBox& box, NetworkInput& network, RunLogs& logs,
               HeaderDateFormat& headerDates, ListingState& listing)
    : info_(info), box_(box), network_(network), logs_(logs), headerDates_(&headerDates), listing_(listing)
{
}

Intake::Intake(InfoSink& info, const AttachedBox& box)
    : info_(info), box_(box), network_(ownInput_), logs_(nullLogs_), headerDates_(nullptr), listing_(ownListing_)
{
}

void Intake::ClearBuffers()
{
    PortRx.Clear();
    netRx_.Clear();
    network_.Waiting().clear();
}

bool Intake::PortBinary() const
{
    return (box_.BeastBinaryFormat && box_.DetectedDecoder == 3) || (box_.BinaryDataFormat && box_.DetectedDecoder == 1);
}

void Intake::Append(RxBuffer& buffer, const char* data, qsizetype n)
{
    const qsizetype room = kRxLimit - buffer.Size();
    if (n > room) {
        // The buffer is at its bound: the oldest bytes wait, the excess goes.
        info_.AddInfoLine(QString::fromLatin1(kRingOverflowText));
        n = std::max<qsizetype>(room, 0);
    }
    if (n > 0)
        buffer.Data.append(data, n);
}

bool Intake::ReadDecoderPort(SerialPort& port)
{
    PortRx.Latest = Now();
    if (PortRx.Previous == 0)
        PortRx.Previous = PortRx.Latest;

    // Bytes the port had to drop while nobody read are reported as the
    // buffer's overflow.
    if (port.TakeOverflow() > 0)
        info_.AddInfoLine(QString::fromLatin1(kRingOverflowText));
    // What does not fit in the receive buffer waits in the port for the
    // next tick.
    PortRx.Compact();
    const qint64 n = std::min<qint64>(port.BytesWaiting(), std::max<qsizetype>(kRxLimit - PortRx.Size(), 0));
    if (n > 0) {
        const qsizetype old = PortRx.Data.size();
        PortRx.Data.resize(old + n);
        const qint64 got = port.Read(PortRx.Data.data() + old, n);
        PortRx.Data.resize(old + std::max<qint64>(got, 0));
        PortRx.Latest = Now();
        if (got > 0) {
            counters_.BytesTaken += got;
            if (logs().ReceiveLogOpen()) {
                QByteArray line;
                line.reserve(got + 4);
                line.append(">>").append(PortRx.Data.constData() + old, got).append("<<");
                logs().WriteReceiveLog(line);
            }
        }
    }
    return FinishSplit(PortRx, Split(PortRx, 0, PortBinary()));
}

bool Intake::FinishSplit(RxBuffer& buffer, bool ringFull)
{
    buffer.Compact();
    // The next poll accepts time tags back to this poll's time, once all
    // of this poll's bytes are split.
    if (!ringFull)
        buffer.Previous = buffer.Latest;
    return ringFull;
}

bool Intake::SplitWaiting()
{
    const int before = ring_.Count();
    const bool portFull = FinishSplit(PortRx, Split(PortRx, 0, PortBinary()));
    const bool netFull = FinishSplit(netRx_, Split(netRx_, 1, network_.Binary()));
    return (portFull || netFull) && ring_.Count() > before;
}

bool Intake::ReadNetworkInput()
{
    network_.Fetch();
    QByteArray& input = network_.Waiting();
    netRx_.Latest = Now();
    if (netRx_.Previous == 0)
        netRx_.Previous = netRx_.Latest;
    if (!input.isEmpty()) {
        // Only what the receive buffer has room for; the rest waits in the
        // network input, which the RAW-data client does not fill past its
        // bound, so a fast peer is slowed down by TCP instead of losing bytes.
        netRx_.Compact();
        const qsizetype n = std::min<qsizetype>(input.size(), std::max<qsizetype>(kRxLimit - netRx_.Size(), 0));
        Append(netRx_, input.constData(), n);
        input.remove(0, n);
        counters_.BytesTaken += n;
        netRx_.Latest = Now();
    }
    return FinishSplit(netRx_, Split(netRx_, 1, network_.Binary()));
}

bool Intake::Split(RxBuffer& buffer, int source, bool binary)
{
    for (;;) {
        if (binary ? buffer.Size() <= 0 : buffer.Size() <= 42)
            return false;
        // Undecoded frames are never overwritten: the bytes wait in the
        // buffer until the frames before them are decoded.
        if (ring_.Full())
            return true;
        // The text format, frame after frame, in this loop: the frame's
        // steps are inlined into it.
        const bool progress = binary ? BinBuffer2Frames(buffer, source) : TextFrame(buffer, source);
        if (!progress)
            return false;
    }
}

bool Intake::Buffer2Frames(RxBuffer& buffer, int source)
{
    return TextFrame(buffer, source);
}

inline bool Intake::TextFrame(RxBuffer& buffer, int source)
{
    const char* d = buffer.Data.constData();
    const qsizetype p = buffer.Pos;
    const qsizetype end = buffer.Data.size();
    if (p >= end)
        return false;
    qsizetype i = p;
    while (i < end && d[i] != '*' && d[i] != '@')
        ++i;
    if (i == end)
        i = end - 1;
    const char c = d[i];
    const qsizetype follows = end - i - 1;
    if (!((c == '*' && follows > 28) || (c == '@' && follows > 40))) {
        buffer.Pos = i;
        return i > p;
    }

    RawFrame f;
    f.Time = buffer.Latest;
    f.Source = static_cast<uint8_t>(source);
    if (c == '@') {
        f.Time = ReadTimeTag(buffer, d + i + 1, d + i + 7);
        if (counters_.TimeTagSeen < 3)
            ++counters_.TimeTagSeen;
        i += 12;
    }
    if (d[i + 15] == ';') {
        if (ParseHexBytes(d + i + 1, 7, f.Data)) {
            std::memset(f.Data + 7, 0, 7);
            Store(f);
        } else {
            RejectFrame(f.Source);
        }
        buffer.Pos = i + 16;
    } else if (d[i + 29] == ';') {
        if (ParseHexBytes(d + i + 1, 14, f.Data))
            Store(f);
        else
            RejectFrame(f.Source);
        buffer.Pos = i + 30;
    } else {
        buffer.Pos = i + 1;
    }
    return true;
}

bool Intake::BinBuffer2Frames(RxBuffer& buffer, int source)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(buffer.Data.constData());
    const qsizetype p = buffer.Pos;
    const qsizetype end = buffer.Data.size();
    if (p >= end)
        return false;
    // A record starts at a $1A that is not half of a doubled $1A.
    qsizetype j = p;
    while (j < end) {
        if (d[j] == kEsc) {
            if (j + 1 < end && d[j + 1] == kEsc) {
                j += 2;
                continue;
            }
            break;
        }
        ++j;
    }
    if (j >= end)
        j = end - 1;
    if (j == end - 1) {
        buffer.Pos = j;
        return j > p;
    }
    const qsizetype t = j + 1;
    const unsigned char type = d[t];
    if (type != '2' && type != '3') {
        buffer.Pos = t;
        return true;
    }
    // Counter (6), signal level (1) and 7 or 14 frame bytes; a doubled $1A
    // stands for one $1A byte.
    const int need = type == '2' ? 14 : 21;
    uint8_t rec[21];
    qsizetype k = t + 1;
    for (int got = 0; got < need; ++got) {
        if (k >= end)
            return j > p ? (buffer.Pos = j, true) : false;   // wait for the rest
        if (d[k] == kEsc) {
            if (k + 1 >= end)
                return j > p ? (buffer.Pos = j, true) : false;
            if (d[k + 1] != kEsc) {
                // A new record begins inside this one: this one is broken.
                buffer.Pos = k;
                return true;
            }
            rec[got] = kEsc;
            k += 2;
        } else {
            rec[got] = d[k++];
        }
    }

    RawFrame f;
    f.Time = buffer.Latest;
    f.Source = static_cast<uint8_t>(source);
    double counter = 0;
    for (int b = 0; b < 6; ++b)
        counter = counter * 256.0 + rec[b];
    if (box_.MlatClock != 0 && !NoTime(buffer, source, counter)) {
        f.Time = TagToTime(buffer, counter / box_.MlatClock / 86400.0);
        if (counters_.TimeTagSeen < 3)
            ++counters_.TimeTagSeen;
    }
    if (type == '2') {
        std::memcpy(f.Data, rec + 7, 7);
        std::memset(f.Data + 7, 0, 7);
    } else {
        std::memcpy(f.Data, rec + 7, 14);
    }
    Store(f);
    buffer.Pos = k;
    return true;
}

bool Intake::NoTime(const RxBuffer& buffer, int source, double counter) const
{
    // A Beast's counter of 0 is no time (a receiver without a clock sends
    // only zeros): the frame keeps its arrival time, as an untagged one
    // does, and the source's zero time stays as it is.  The network feed is
    // a Beast's.  A Beast box on the port starts its counter at 0, which
    // may anchor its clock; the own decoder's counter is always a time.
    if (counter != 0)
        return false;
    if (source == 1)
        return true;
    return box_.DetectedDecoder == 3 && buffer.Tags.ZeroTime != 0;
}

void Intake::RejectFrame(int source)
{
    // A frame received but not stored: it counts as a frame and as a bad
    // one, so bad frames never outnumber frames.
    CountFrame(source);
    ++counters_.BadFrameCount;
}

bool Intake::StoreFrame(const RawFrame& frame)
{
    if (ring_.Full()) {
        ReportRingOverflow();
        return false;
    }
    Store(frame);
    return true;
}

// The splitting stores only while the ring has room.
inline void Intake::Store(const RawFrame& frame)
{
    (void)ring_.Store(frame);
    CountFrame(frame.Source);
    if (listing_.ListAllFrames && !listing_.FullScreen)
        ListFrame(frame);
}

void Intake::ReportRingOverflow()
{
    info_.AddInfoLine(QString::fromLatin1(kRingOverflowText));
}

void Intake::ListFrame(const RawFrame& frame)
{
    static const char hex[] = "0123456789ABCDEF";
    char line[30];
    line[0] = '*';
    for (int b = 0; b < 14; ++b) {
        line[1 + 2 * b] = hex[frame.Data[b] >> 4];
        line[2 + 2 * b] = hex[frame.Data[b] & 15];
    }
    line[29] = ';';
    info_.AddInfoLine(QString::fromLatin1(line, 30));
}

TDateTime Intake::ReadTimeTag(RxBuffer& buffer, const char* high, const char* low)
{
    if (box_.MlatClock == 0)
        return buffer.Latest;
    long long h = 0, l = 0;
    if (!ParseHex6(high, h)) {
        logs().WriteErrorLog(QStringLiteral("GetZeitmarke H:>>") + QString::fromLatin1(high, 6) + QStringLiteral("<<"));
        return buffer.Latest;
    }
    if (!ParseHex6(low, l)) {
        logs().WriteErrorLog(QStringLiteral("GetZeitmarke L:>>") + QString::fromLatin1(low, 6) + QStringLiteral("<<"));
        return buffer.Latest;
    }
    const double t = static_cast<double>(h) / box_.MlatClock / 86400.0 * 16777216.0 +
                     static_cast<double>(l) / box_.MlatClock / 86400.0;
    return TagToTime(buffer, t);
}

TDateTime Intake::TagToTime(RxBuffer& buffer, double t)
{
    const double W = 4.0 / 86400.0;
    const TDateTime L = buffer.Latest;
    TagClock& clock = buffer.Tags;
    if (clock.ZeroTime == 0) {
        clock.ZeroTime = L - t;
        if (headerDates_)
            headerDates_->SwitchTo(kTagDatePattern);
        info_.AddInfoLine(QStringLiteral("initiate 0-time to ") + FormatDateTime(kTagDatePattern, clock.ZeroTime) +
                         QLatin1Char(',') + FormatDateTime(kTagTimePattern, clock.ZeroTime));
    }
    if (timeGaugeVisible_) {
        const double pos = std::clamp((L - (t + clock.ZeroTime)) * 86400.0 * 50.0, -1e9, 1e9);
        timeGaugePosition_ = static_cast<int>(RoundHalfEven(pos));
    }
    if (t + clock.ZeroTime > L + W) {
        clock.ZeroTime = L - t;
        ++clock.Corrections;
        if (timeGaugeVisible_)
            timeCorrectionsText_ = QString::number(clock.Corrections);
        info_.AddInfoLine(QStringLiteral("adjust 0-time to ") + FormatDateTime(kTagTimePattern, clock.ZeroTime));
    }
    if (t + clock.ZeroTime < buffer.Previous - W) {
        clock.ZeroTime = L - t;
        --clock.Corrections;
        if (timeGaugeVisible_)
            timeCorrectionsText_ = QString::number(clock.Corrections);
        info_.AddInfoLine(QStringLiteral("time out of range, fixed"));
    }
    return t + clock.ZeroTime;
}

}  // namespace korvantis::intake
