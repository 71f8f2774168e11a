/*
 * Tests how Intake splits received bytes into raw frames and stores them in its frame ring, for
 * three stream kinds: text lines opened by '*', time-tagged text lines opened by '@', and binary
 * records opened by $1A. Helpers build each stream from generated frames, so a test can compare
 * the frames drained from the ring with the ones that went in. Bytes reach Intake through a fake
 * serial port and ReadDecoderPort, through the held network input and ReadNetworkInput, or by
 * filling a receive buffer and calling Buffer2Frames or BinBuffer2Frames directly. Further tests
 * cover a full ring, receive-buffer bounds, port overflow reports, counters, the frame listing,
 * the receive log and time-tag marks.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <array>
#include <utility>
#include <vector>

#include "intake/intake.h"
#include "sim/fake_serial_port.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::intake;
namespace sim = korvantis::sim;

namespace {

using Frame = std::array<uint8_t, 14>;

// Fills the first 7 or 14 bytes from n and the place and leaves the rest of the 14 zero; for n=1,
// long, byte 0 is (37 + 0 + 0x80) & 0xFF = 0xA5. Frame 0 gets $1A both at place 2 and at its last
// place, since 0 divides by 3 and by 5.
Frame MakeFrame(int n, bool longFrame)
{
    Frame f{};
    const int len = longFrame ? 14 : 7;
    for (int i = 0; i < len; ++i)
        f[i] = static_cast<uint8_t>((n * 37 + i * 11 + (longFrame ? 0x80 : 0x28)) & 0xFF);
    // Every few frames carry $1A bytes, which the binary stream must double.
    if (n % 3 == 0)
        f[2] = 0x1A;
    if (n % 5 == 0)
        f[len - 1] = 0x1A;
    return f;
}

// Upper-case hex of the first len bytes only, so a 56-bit frame gives 14 digits and its zero tail
// is left out.
QByteArray Hex(const Frame& f, int len)
{
    return QByteArray(reinterpret_cast<const char*>(f.data()), len).toHex().toUpper();
}

QByteArray TextFrame(const Frame& f, bool longFrame) { return "*" + Hex(f, longFrame ? 14 : 7) + ";\r\n"; }

// The tag is written as 12 upper-case hex digits, so tag 13000 becomes 0000000032C8 ahead of the
// frame digits.
QByteArray TaggedFrame(const Frame& f, bool longFrame, uint64_t tag)
{
    return "@" + QByteArray::number(static_cast<qulonglong>(tag), 16).rightJustified(12, '0').toUpper() +
           Hex(f, longFrame ? 14 : 7) + ";\r\n";
}

// A record is $1A, then '2' for 7 frame bytes or '3' for 14, then a body of the counter's low six
// bytes high byte first, one 0x55 byte and the frame bytes. Counter 5 gives body bytes 00 00 00 00
// 00 05 before the 0x55.
QByteArray BinaryFrame(const Frame& f, bool longFrame, uint64_t counter)
{
    QByteArray body;
    for (int i = 5; i >= 0; --i)
        body += static_cast<char>((counter >> (8 * i)) & 0xFF);
    body += static_cast<char>(0x55);
    body += QByteArray(reinterpret_cast<const char*>(f.data()), longFrame ? 14 : 7);
    QByteArray rec("\x1A", 1);
    rec += longFrame ? '3' : '2';
    // Only body bytes are doubled; the leading $1A and the type character are written once.
    for (char c : body) {
        rec += c;
        if (c == 0x1A)
            rec += c;
    }
    return rec;
}

// Copies all 14 data bytes of each frame, so a 56-bit frame equals its MakeFrame result only if
// the splitter leaves the last seven bytes zero. When times is given, each frame's Time is
// collected in the same order.
std::vector<Frame> RingFrames(Intake& in, std::vector<TDateTime>* times = nullptr)
{
    std::vector<Frame> out;
    while (const RawFrame* r = in.Ring().Take()) {
        Frame f;
        std::copy(r->Data, r->Data + 14, f.begin());
        out.push_back(f);
        if (times)
            times->push_back(r->Time);
    }
    return out;
}

// What a tick does with a read that filled the ring: the frames taken, the
// bytes behind them split, until every byte is split.
void TakeAll(Intake& in, bool ringFull, std::vector<Frame>& got, int* fills = nullptr)
{
    for (;;) {
        for (const Frame& f : RingFrames(in))
            got.push_back(f);
        if (!ringFull)
            return;
        if (fills)
            ++*fills;
        // SplitWaiting splits the bytes still waiting; its result says whether the ring filled
        // again, so the loop ends after the first pass that leaves room.
        ringFull = in.SplitWaiting();
    }
}

enum class Stream { Text, Tagged, Binary };

// Names each stream kind for parameterised test names and messages; "?" is reached only by a value
// outside the enum.
const char* NameOf(Stream s)
{
    switch (s) {
    case Stream::Text: return "Text";
    case Stream::Tagged: return "Tagged";
    case Stream::Binary: return "Binary";
    }
    return "?";
}
// Lets gtest print a Stream parameter by name in failure messages.
void PrintTo(Stream s, std::ostream* os) { *os << NameOf(s); }

// A stream's bytes together with the frames they were built from, in order.
struct Sample {
    QByteArray bytes;
    std::vector<Frame> frames;
};

// Even n give 56-bit frames and odd n 112-bit ones; tags and counters start at 1000 and rise by
// 12000 per frame, so n=2 carries 25000. Text streams carry no tag.
Sample MakeStream(Stream kind, int count)
{
    Sample s;
    for (int n = 0; n < count; ++n) {
        const bool lf = n % 2 == 1;
        const Frame f = MakeFrame(n, lf);
        s.frames.push_back(f);
        switch (kind) {
        case Stream::Text:
            s.bytes += TextFrame(f, lf);
            break;
        case Stream::Tagged:
            s.bytes += TaggedFrame(f, lf, 1000 + 12000ull * n);
            break;
        case Stream::Binary:
            s.bytes += BinaryFrame(f, lf, 1000 + 12000ull * n);
            break;
        }
    }
    return s;
}

// A source that feeds the decoder port chunk by chunk through ReadDecoderPort.
struct PortFeed {
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    // Declared after info and box: members are built in declaration order, so both exist when
    // Intake takes them.
    Intake in{info, box};
    sim::FakeSerialPort port;
    std::vector<Frame> got;
    // Binary streams are read with the box set to decoder 3 and BeastBinaryFormat; the text kinds
    // keep the default box.
    explicit PortFeed(Stream kind)
    {
        if (kind == Stream::Binary) {
            box.DetectedDecoder = 3;
            box.BeastBinaryFormat = true;
        }
        port.open = true;
    }
    // The ring is drained after each chunk, so frames from successive chunks are collected in
    // arrival order.
    void Feed(const QByteArray& chunk)
    {
        port.Receive(chunk);
        in.ReadDecoderPort(port);
        for (const Frame& f : RingFrames(in))
            got.push_back(f);
    }
};

// Text streams keep a frame back until more than 42 characters wait; a
// filler line of noise pushes the last one out.
const QByteArray kFlush(64, '-');

class ChunkingTest : public ::testing::TestWithParam<Stream> {};

// Each stream is fed whole, split in two at every byte position, and one byte at a time; each way
// must give the same frames. Binary needs no flush because a complete record is taken at once.
TEST_P(ChunkingTest, SameFramesWhereverTheStreamIsCut)
{
    const Stream kind = GetParam();
    const Sample s = MakeStream(kind, 12);
    const QByteArray flush = kind == Stream::Binary ? QByteArray() : kFlush;
    {
        PortFeed whole(kind);
        whole.Feed(s.bytes + flush);
        ASSERT_EQ(whole.got, s.frames);
    }
    // Cuts run from 1 to size-1 so both parts are non-empty; they also fall inside doubled $1A
    // bytes and between a record's $1A and its type.
    for (int cut = 1; cut < s.bytes.size(); ++cut) {
        PortFeed two(kind);
        two.Feed(s.bytes.left(cut));
        two.Feed(s.bytes.mid(cut) + flush);
        ASSERT_EQ(two.got, s.frames) << "cut at " << cut;
    }
    // Fed byte by byte, FrameCount and LocalFrameCount must each equal the number of frames: none
    // counted twice or lost, and port frames count as local.
    PortFeed bytewise(kind);
    for (char c : s.bytes)
        bytewise.Feed(QByteArray(1, c));
    bytewise.Feed(flush);
    EXPECT_EQ(bytewise.got, s.frames);
    EXPECT_EQ(bytewise.in.Counters().FrameCount, static_cast<int>(s.frames.size()));
    EXPECT_EQ(bytewise.in.Counters().LocalFrameCount, static_cast<int>(s.frames.size()));
}

INSTANTIATE_TEST_SUITE_P(Streams, ChunkingTest, ::testing::Values(Stream::Text, Stream::Tagged, Stream::Binary),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// Network input goes through the held bytes and ReadNetworkInput instead of a port; frames come
// out the same, marked with source 1 and not counted as local.
TEST(Splitting, NetworkStreamsSplitLikeThePortAndKeepEverything)
{
    for (Stream kind : {Stream::Text, Stream::Binary}) {
        // Far more than 10000 characters in one batch: nothing is thrown away.
        const Sample s = MakeStream(kind, 600);
        ASSERT_GT(s.bytes.size(), 10000);
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        // The held input itself says whether its bytes are binary; the box keeps its defaults.
        in.Held().BinaryFormat = kind == Stream::Binary;
        std::vector<Frame> got;
        in.Held().Bytes = s.bytes + (kind == Stream::Binary ? QByteArray() : kFlush);
        const bool ringFull = in.ReadNetworkInput();
        EXPECT_EQ(in.Ring().Peek(in.Ring().Count() - 1).Source, 1);
        // 600 frames exceed the ring, so TakeAll keeps draining and splitting until every held
        // byte is used.
        TakeAll(in, ringFull, got);
        EXPECT_EQ(got, s.frames);
        EXPECT_TRUE(in.Held().Bytes.isEmpty());
        EXPECT_EQ(in.Counters().LocalFrameCount, 0);
        EXPECT_EQ(in.Counters().FrameCount, 600);
        EXPECT_EQ(in.NetBuffer().Previous, in.NetBuffer().Latest);
    }
}

// One Buffer2Frames case: the input, each expected frame as 28 hex digits, the bytes left pending
// and the expected BadFrameCount.
struct TextCase {
    const char* name;
    QByteArray input;
    std::vector<QByteArray> frames;   // hex of the 14 bytes
    QByteArray rest;                  // what stays in the buffer
    int bad;
};

// A 56-bit frame comes out as its seven bytes followed by seven zero bytes, hence the fourteen 0
// digits appended to f56 in the expected frames.
TEST(Splitting, TextCases)
{
    const QByteArray f56 = "8D4840D6202CC3";
    const QByteArray f112 = "8D4840D6202CC371C32CE0576098";
    // 40 spaces behind a frame push the buffer past 42 bytes so the frame ahead of them is split.
    const QByteArray pad(40, ' ');
    const TextCase cases[] = {
        {"lone 56-bit frame waits", "*" + f56 + ";", {}, "*" + f56 + ";", 0},
        {"56-bit frame with more behind", "*" + f56 + ";" + pad, {f56 + "00000000000000"}, pad, 0},
        {"112-bit frame", "*" + f112 + ";" + pad, {f112}, pad, 0},
        {"lower-case digits", "*" + f112.toLower() + ";" + pad, {f112}, pad, 0},
        {"noise before the start", "garbage\r\n*" + f112 + ";" + pad, {f112}, pad, 0},
        {"no start character keeps the last character", QByteArray(50, 'x') + "y", {}, "y", 0},
        {"20 digits is neither length", "*" + QByteArray(20, 'A') + ";" + pad, {}, pad.right(1), 0},
        {"non-hex digit rejects the frame", "*8D4840D6202CG371C32CE0576098;" + pad, {}, pad, 1},
        {"two frames", "*" + f56 + ";\r\n*" + f112 + ";" + pad, {f56 + "00000000000000", f112}, pad, 0},
    };
    for (const TextCase& c : cases) {
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        in.PortRx.Data = c.input;
        in.PortRx.Latest = 46000.0;
        // Splits while more than 42 bytes wait and the last call made progress; a lone frame line
        // is 16 bytes, so it is never split.
        while (in.PortRx.Size() > 42 && in.Buffer2Frames(in.PortRx, 0)) {
        }
        std::vector<QByteArray> got;
        for (const Frame& f : RingFrames(in))
            got.push_back(Hex(f, 14));
        EXPECT_EQ(got, c.frames) << c.name;
        EXPECT_EQ(in.PortRx.Pending(), c.rest) << c.name;
        EXPECT_EQ(in.Counters().BadFrameCount, c.bad) << c.name;
    }
}

// Short and long frames, with and without a time tag, must each be rejected for a non-hex digit,
// count one bad frame and leave only the padding pending.
TEST(Splitting, NonHexDigitsRejectEveryFrameKind)
{
    // Twelve hex digits, the tag length TaggedFrame writes after '@'.
    const QByteArray tag = "00000A0000B0";
    const QByteArray pad(40, ' ');
    struct Case {
        const char* name;
        QByteArray input;
    };
    const Case cases[] = {
        {"56-bit frame", "*8D4840D62G2CC3;" + pad},
        {"56-bit frame, last digit", "*8D4840D6202CCz;" + pad},
        {"112-bit frame", "*8D4840D6202CG371C32CE0576098;" + pad},
        {"time-tagged 56-bit frame", "@" + tag + "8D48X0D6202CC3;" + pad},
        {"time-tagged 112-bit frame", "@" + tag + "8D4840D6202CC371C32CE057609:;" + pad},
    };
    for (const Case& c : cases) {
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        in.PortRx.Data = c.input;
        in.PortRx.Latest = 46000.0;
        while (in.PortRx.Size() > 42 && in.Buffer2Frames(in.PortRx, 0)) {
        }
        EXPECT_TRUE(RingFrames(in).empty()) << c.name;
        EXPECT_EQ(in.PortRx.Pending(), pad) << c.name;
        EXPECT_EQ(in.Counters().BadFrameCount, 1) << c.name;
    }
}

TEST(Splitting, EveryDigitPlaceTakesExactlyTheHexDigits)
{
    // Each place of both frame lengths with each character: a frame of
    // hexadecimal digits (either case) gives its bytes, any other character
    // -- those next to the digit ranges, control and 8-bit ones included --
    // rejects it.
    const QByteArray pad(40, ' ');
    const QByteArray valid = "0123456789ABCDEFabcdef";
    for (const int digits : {14, 28}) {
        // 14 digits give a 56-bit frame, 28 a 112-bit one.
        const QByteArray base = QByteArray("8D4840D6202CC371C32CE0576098").left(digits);
        for (int place = 0; place < digits; ++place) {
            for (int c = 1; c < 256; ++c) {
                // These three open or close a line, so putting one in a digit place would change
                // the framing rather than test a digit.
                if (c == '*' || c == '@' || c == ';')
                    continue;
                QByteArray line = base;
                line[place] = static_cast<char>(c);
                testsupport::RecordingInfoSink info;
                AttachedBox box;
                Intake in{info, box};
                in.PortRx.Data = "*" + line + ";" + pad;
                in.PortRx.Latest = 46000.0;
                while (in.PortRx.Size() > 42 && in.Buffer2Frames(in.PortRx, 0)) {
                }
                const std::vector<Frame> got = RingFrames(in);
                if (valid.contains(static_cast<char>(c))) {
                    ASSERT_EQ(got.size(), 1u) << digits << " " << place << " " << c;
                    Frame want{};
                    // The expected frame is the line's bytes in the first places and zeros after,
                    // matching the 14 bytes RingFrames copies.
                    const QByteArray bytes = QByteArray::fromHex(line);
                    std::copy(bytes.begin(), bytes.end(), want.begin());
                    EXPECT_EQ(got[0], want) << digits << " " << place << " " << c;
                    EXPECT_EQ(in.Counters().BadFrameCount, 0) << digits << " " << place << " " << c;
                } else {
                    EXPECT_TRUE(got.empty()) << digits << " " << place << " " << c;
                    EXPECT_EQ(in.Counters().BadFrameCount, 1) << digits << " " << place << " " << c;
                }
            }
        }
    }
}

TEST(Splitting, RejectedFramesCountAsFramesToo)
{
    // A rejected frame is a frame received: the data quality, bad frames
    // over frames, stays within 0..100 %.
    const QByteArray good = "*8D4840D6202CC371C32CE0576098;\r\n";
    const QByteArray bad56 = "*8D4840D62G2CC3;\r\n";
    const QByteArray bad112 = "*8D4840D6202CG371C32CE0576098;\r\n";
    const QByteArray badTagged = "@00000A0000B08D4840D6202CC371C32CE05760Q8;\r\n";
    // Source 0 splits from the decoder port buffer; source 1 from a separate buffer standing for
    // network input.
    for (int source : {0, 1}) {
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        box.AgcAutoOn = true;
        RxBuffer net;
        RxBuffer& rx = source == 0 ? in.PortRx : net;
        // Two good 112-bit lines around three bad ones, then 64 dashes so the last good line is
        // split too.
        rx.Data = good + bad56 + bad112 + badTagged + good + QByteArray(64, '-');
        rx.Latest = 46000.0;
        while (rx.Size() > 42 && in.Buffer2Frames(rx, source)) {
        }
        EXPECT_EQ(RingFrames(in).size(), 2u) << source;
        EXPECT_EQ(in.Counters().BadFrameCount, 3) << source;
        EXPECT_EQ(in.Counters().FrameCount, 5) << source;
        // Only source 0 adds to LocalFrameCount, and with AgcAutoOn set only source 0 adds to
        // AgcFrameCount.
        EXPECT_EQ(in.Counters().LocalFrameCount, source == 0 ? 5 : 0) << source;
        EXPECT_EQ(in.AgcFrameCount, source == 0 ? 5 : 0) << source;
        EXPECT_LE(in.Counters().BadFrameCount, in.Counters().FrameCount) << source;
    }
}

// rec3 carries a 112-bit frame with $1A bytes to double and rec2 a 56-bit one with none; both use
// counter 5.
TEST(Splitting, BinaryCases)
{
    const Frame f = MakeFrame(0, true);     // holds $1A bytes
    const QByteArray rec3 = BinaryFrame(f, true, 5);
    const Frame g = MakeFrame(1, false);
    const QByteArray rec2 = BinaryFrame(g, false, 5);

    {   // A complete record is taken at once, even with nothing behind it.
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        in.PortRx.Data = rec3;
        EXPECT_TRUE(in.BinBuffer2Frames(in.PortRx, 0));
        EXPECT_EQ(RingFrames(in), std::vector<Frame>{f});
        EXPECT_EQ(in.PortRx.Size(), 0);
    }
    {   // A record with one or two bytes of the next behind it is not lost.
        for (int extra = 1; extra <= 2; ++extra) {
            testsupport::RecordingInfoSink info;
            AttachedBox box;
            Intake in{info, box};
            // The one or two leading bytes of rec2, its $1A and then its type, must stay pending
            // and not be dropped as noise.
            in.PortRx.Data = rec3 + rec2.left(extra);
            EXPECT_TRUE(in.BinBuffer2Frames(in.PortRx, 0));
            EXPECT_EQ(RingFrames(in), std::vector<Frame>{f});
            EXPECT_EQ(in.PortRx.Pending(), rec2.left(extra));
        }
    }
    {   // An incomplete record waits untouched.
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        in.PortRx.Data = rec3.left(rec3.size() - 1);
        // False means nothing was split, and the partial record stays as it was.
        EXPECT_FALSE(in.BinBuffer2Frames(in.PortRx, 0));
        EXPECT_EQ(in.PortRx.Pending(), rec3.left(rec3.size() - 1));
    }
    {   // Other record types are skipped; so is noise without any $1A.
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        box.DetectedDecoder = 3;
        box.BeastBinaryFormat = true;
        sim::FakeSerialPort port;
        port.open = true;
        // An 11-byte record of type '1', then 30 noise bytes, then rec2: only g reaches the ring.
        port.Receive(QByteArray("\x1A" "1\x01\x02\x03\x04\x05\x06\x07\x08\x09", 11) + QByteArray(30, 'n') + rec2);
        in.ReadDecoderPort(port);
        EXPECT_EQ(RingFrames(in), std::vector<Frame>{g});
    }
    {
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        // Noise without $1A is dropped except its last byte, which stays pending.
        in.PortRx.Data = QByteArray(30, 'n') + "z";
        in.BinBuffer2Frames(in.PortRx, 0);
        EXPECT_EQ(in.PortRx.Pending(), QByteArray("z"));
    }
    {   // A record cut short by the start of the next one is dropped.
        testsupport::RecordingInfoSink info;
        AttachedBox box;
        Intake in{info, box};
        // The first ten bytes of rec3 run straight into rec2: the cut record is lost and g still
        // comes through.
        in.PortRx.Data = rec3.left(10) + rec2;
        while (in.BinBuffer2Frames(in.PortRx, 0)) {
        }
        EXPECT_EQ(RingFrames(in), std::vector<Frame>{g});
    }
}

// Without MlatClock a binary frame's Time is the buffer's Latest and no tag is counted; with the
// clock set, the counter is mapped through TagZeroTime.
TEST(Splitting, BinaryTimesComeFromTheCounterOnlyWithAClock)
{
    const QByteArray rec = BinaryFrame(MakeFrame(1, false), false, 12000000);
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    in.PortRx.Data = rec;
    in.PortRx.Latest = 46000.5;
    in.BinBuffer2Frames(in.PortRx, 0);
    EXPECT_EQ(in.Ring().Peek(in.Ring().Count() - 1).Time, 46000.5);
    EXPECT_EQ(in.Counters().TimeTagSeen, 0);

    box.MlatClock = 12000000;
    for (int i = 0; i < 5; ++i) {
        in.PortRx.Data = rec;
        // Pos is reset so BinBuffer2Frames reads the refilled Data from its start.
        in.PortRx.Pos = 0;
        in.BinBuffer2Frames(in.PortRx, 0);
    }
    EXPECT_EQ(in.Counters().TimeTagSeen, 3);
    EXPECT_NEAR(in.Ring().Peek(in.Ring().Count() - 1).Time, 46000.5, 1e-9);
    // At 12000000 counts per second the counter 12000000 is one second, so the zero time lies
    // 1/86400 of a day before Latest.
    EXPECT_NEAR(in.TagZeroTime, 46000.5 - 1.0 / 86400.0, 1e-9);
}

// 1100 text frames in one read: ReadDecoderPort returns true once the ring fills, and splitting
// stops without an overflow report.
TEST(FrameRing, FullRingStopsSplittingInsteadOfDiscarding)
{
    const Sample s = MakeStream(Stream::Text, 1100);
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    sim::FakeSerialPort port;
    port.open = true;
    port.Receive(s.bytes + kFlush);
    EXPECT_TRUE(in.ReadDecoderPort(port));
    // 1023 frames fit; the rest waits in the receive buffer.
    EXPECT_EQ(in.Ring().Count(), 1023);
    EXPECT_FALSE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
    std::vector<Frame> got = RingFrames(in);
    // The second read splits the bytes left in PortRx after the ring was drained.
    in.ReadDecoderPort(port);
    for (const Frame& f : RingFrames(in))
        got.push_back(f);
    EXPECT_EQ(got, s.frames);
}

// 3000 binary records fill the ring more than twice, so fills, counted before each SplitWaiting,
// must reach at least 2.
TEST(FrameRing, AFullRingIsTakenBetweenBatches)
{
    const Sample s = MakeStream(Stream::Binary, 3000);
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    // Decoder 1 with BinaryDataFormat also makes the port stream binary.
    box.DetectedDecoder = 1;
    box.BinaryDataFormat = true;
    std::vector<Frame> got;
    int fills = 0;
    sim::FakeSerialPort port;
    port.open = true;
    port.Receive(s.bytes);
    TakeAll(in, in.ReadDecoderPort(port), got, &fills);
    EXPECT_EQ(got, s.frames);
    EXPECT_GE(fills, 2);
}

TEST(FrameRing, UndecodedFramesAreNeverOverwritten)
{
    // The ring is full of frames nobody has decoded (a pass ended early):
    // splitting stops, the ring keeps its frames and both receive buffers
    // keep every byte for a later tick.
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    std::vector<Frame> stored;
    // kFrameRingSize - 1 frames fill the ring; each carries its index in its first two bytes so
    // their order can be checked.
    for (int i = 0; i < kFrameRingSize - 1; ++i) {
        RawFrame r{};
        r.Data[0] = static_cast<uint8_t>(i);
        r.Data[1] = static_cast<uint8_t>(i >> 8);
        in.StoreFrame(r);
        Frame f{};
        std::copy(r.Data, r.Data + 14, f.begin());
        stored.push_back(f);
    }
    ASSERT_TRUE(in.Ring().Full());
    RawFrame extra{};
    // Storing into the full ring fails and reports the overflow text, which is then cleared so
    // later checks see only new lines.
    EXPECT_FALSE(in.StoreFrame(extra));
    EXPECT_TRUE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
    info.lines.clear();

    const Sample text = MakeStream(Stream::Text, 5);
    sim::FakeSerialPort port;
    port.open = true;
    port.Receive(text.bytes + kFlush);
    EXPECT_TRUE(in.ReadDecoderPort(port));
    EXPECT_EQ(in.PortRx.Pending(), text.bytes + kFlush);

    const Sample binary = MakeStream(Stream::Binary, 4);
    in.Held().BinaryFormat = true;
    in.Held().Bytes = binary.bytes;
    EXPECT_TRUE(in.ReadNetworkInput());
    EXPECT_EQ(in.NetBuffer().Pending(), binary.bytes);
    // Nothing taken: splitting again makes no progress.
    EXPECT_FALSE(in.SplitWaiting());

    EXPECT_EQ(in.Ring().Count(), kFrameRingSize - 1);
    EXPECT_FALSE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
    const int framesBefore = in.Counters().FrameCount;
    EXPECT_EQ(framesBefore, kFrameRingSize - 1);

    // Once decoded, the ring gives back exactly what was stored, and the
    // kept bytes become frames at the next reads.
    EXPECT_EQ(RingFrames(in), stored);
    in.ReadDecoderPort(port);
    EXPECT_EQ(RingFrames(in), text.frames);
    in.ReadNetworkInput();
    EXPECT_EQ(RingFrames(in), binary.frames);
    // 9 is the 5 text frames plus the 4 binary ones; kept bytes are counted as frames only when
    // finally split.
    EXPECT_EQ(in.Counters().FrameCount, framesBefore + 9);
    EXPECT_FALSE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
}

TEST(FrameRing, NetworkInputPastTheBoundWaitsInsteadOfBeingDropped)
{
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    // 100 bytes over kRxLimit: the net buffer takes at most kRxLimit and the rest stays held.
    in.Held().Bytes = QByteArray(Intake::kRxLimit + 100, 'x');
    in.ReadNetworkInput();
    EXPECT_FALSE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
    EXPECT_LE(in.NetBuffer().Size(), Intake::kRxLimit);
    // Nothing is lost: what the buffer could not take is still waiting.
    EXPECT_EQ(in.Held().Bytes.size(), 100);
}

TEST(FrameRing, PortBytesPastTheBoundWaitInThePort)
{
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    sim::FakeSerialPort port;
    port.open = true;
    port.Receive(QByteArray(Intake::kRxLimit + 100, 'x'));
    in.ReadDecoderPort(port);
    EXPECT_FALSE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
    EXPECT_LE(in.PortRx.Size(), Intake::kRxLimit);
    // Nothing is lost: what the buffer could not take is still in the port.
    EXPECT_EQ(port.BytesWaiting(), 100);
}

// A port that had to drop bytes while nobody read it.
class OverflowingPort : public sim::FakeSerialPort {
public:
    // Hands over the dropped count and resets it to zero, so one drop is reported by one read
    // only.
    qint64 TakeOverflow() override { return std::exchange(dropped, 0); }
    qint64 dropped = 0;
};

// 4000 dropped bytes give one overflow line at the next read; a following read with no drops adds
// none.
TEST(FrameRing, BytesThePortDroppedAreReportedAsAnOverflowOnce)
{
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    OverflowingPort port;
    port.open = true;
    port.dropped = 4000;
    port.Receive("*8D48;");
    in.ReadDecoderPort(port);
    EXPECT_EQ(info.lines.count(QString::fromLatin1(kRingOverflowText)), 1);
    EXPECT_EQ(port.dropped, 0);
    info.lines.clear();
    port.Receive("*8D48;");
    in.ReadDecoderPort(port);
    EXPECT_FALSE(info.lines.contains(QString::fromLatin1(kRingOverflowText)));
}

// ListAllFrames lists each stored frame as a line; three stores give three lines until FullScreen
// suppresses the fourth. Only source 0 counts as local, and AgcFrameCount counts only stores made
// after AgcAutoOn is set.
TEST(FrameRing, CountersAndListing)
{
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    in.Listing().ListAllFrames = true;
    RawFrame f{};
    f.Data[0] = 0x8D;
    f.Data[6] = 0xAB;
    f.Source = 0;
    in.StoreFrame(f);
    f.Source = 1;
    in.StoreFrame(f);
    box.AgcAutoOn = true;
    f.Source = 0;
    in.StoreFrame(f);
    EXPECT_EQ(in.Counters().FrameCount, 3);
    EXPECT_EQ(in.Counters().LocalFrameCount, 2);
    EXPECT_EQ(in.AgcFrameCount, 1);
    ASSERT_EQ(info.lines.size(), 3);
    // All 14 bytes are listed: 8D, five zero bytes, AB, then seven zero bytes.
    EXPECT_EQ(info.lines[0], QStringLiteral("*8D0000000000AB00000000000000;"));
    in.Listing().FullScreen = true;
    in.StoreFrame(f);
    EXPECT_EQ(info.lines.size(), 3);
}

// The full constructor plugs in a recording log; each chunk read from the port is logged between
// >> and <<.
TEST(Splitting, ReceiveLogGetsEveryChunk)
{
    testsupport::RecordingLogs log;
    log.receiveOpen = true;
    testsupport::RecordingInfoSink info;
    HeldNetworkInput network;
    HeaderDateFormat headerDates;
    ListingState listing;
    AttachedBox box;
    Intake in{info, box, network, log, headerDates, listing};
    sim::FakeSerialPort port;
    port.open = true;
    port.Receive("*8D48;");
    in.ReadDecoderPort(port);
    in.ReadDecoderPort(port);   // nothing waiting: nothing logged
    EXPECT_EQ(log.received, QList<QByteArray>{">>*8D48;<<"});
}

// Three tagged frames and one untagged; the tags are 1, 12000000 and 16777216 counts, all within
// 1.4 s at 12000000 counts per second.
TEST(FrameRing, ThePeriodStartsAnewAndTheTimeTagMarkFadesToOne)
{
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    box.MlatClock = 12000000;
    sim::FakeSerialPort port;
    port.open = true;
    const QByteArray f = "8D4840D6202CC371C32CE0576098";
    port.Receive("@000000000001" + f + ";\r\n@000000B71B00" + f + ";\r\n@000001000000" + f + ";\r\n*" + f +
                 ";\r\n" + QByteArray(50, ' '));
    in.ReadDecoderPort(port);
    EXPECT_EQ(in.Counters().TimeTagSeen, 3);
    EXPECT_EQ(in.Counters().FrameCount, 4);
    for (int i = 0; i < 5; ++i)
        in.FadeTimeTagMark();
    EXPECT_EQ(in.Counters().TimeTagSeen, 1);
    // A status frame is taken back out; the port's count goes to the box's status.
    in.UncountStatusFrame();
    // Four local frames less the status frame leave 3, which TakeLocalFrames hands over and
    // clears.
    EXPECT_EQ(in.TakeLocalFrames(), 3);
    EXPECT_EQ(in.Counters().LocalFrameCount, 0);
    in.CountBadFrame();
    // StartRatePeriod zeroes FrameCount and BadFrameCount, the bad frame just counted included,
    // but keeps BytesTaken.
    in.StartRatePeriod();
    EXPECT_EQ(in.Counters().FrameCount, 0);
    EXPECT_EQ(in.Counters().BadFrameCount, 0);
    EXPECT_GT(in.Counters().BytesTaken, 0);
}

} // namespace
