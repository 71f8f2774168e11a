/*
 * Runs the simulated receiver boxes (Orvex/GNS5890 command box, rxControl and Beast) behind a
 * pseudo-terminal and talks to them through a QtSerialPort on its slave side. BoxTest builds the
 * box with fixed traffic, starts the PTY harness and opens the port, and it collects the aircraft
 * addresses that CrcOk needs. Exchange sends one "#HH-" command line and splits the reply line
 * from the stream bytes around it. The stream tests take the box's own recorded output from the
 * mark of its last format change. They parse it with ParseText or ParseBinary, which count stray
 * bytes as junk, and then check tags, CRCs, downlink formats and status frames against the chosen
 * mode.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QElapsedTimer>
#include <QThread>
#include <set>

#include "platform/qt_serial_port.h"
#include "sim/decoder_sim.h"
#include "tests/test_support.h"
#include "tests/sim/port_reading.h"

using namespace korvantis::platform;
namespace sim = korvantis::sim;

namespace {

using Bytes = std::vector<int>;

// Each int is narrowed to one char, so the result compares byte for byte with the box's command
// log.
QByteArray Raw(const Bytes& b)
{
    QByteArray out;
    for (int v : b)
        out += static_cast<char>(v);
    return out;
}

// The command line: "#" + "HH-" per byte + CR.
QByteArray CommandLine(const Bytes& b)
{
    // QByteArray::number gives lower-case hex without padding; the padding and toUpper make {0x5A,
    // 5} into "#5A-05-\r".
    QByteArray out = "#";
    for (int v : b)
        out += QByteArray::number(v, 16).rightJustified(2, '0').toUpper() + "-";
    return out + "\r";
}

// Reply bytes from a reply line "#HH-HH-...": the 2nd and 3rd character of
// every group of three.
Bytes DecodeReply(const QByteArray& text)
{
    Bytes out;
    // Each group starts with '#' or '-' and its two digits follow. For "#00-0C-05-\r" (11
    // characters) the loop reads 00, 0C and 05 at i = 0, 3 and 6, and stops at i = 9 because 11 <
    // 11 fails. A truncated "#00-00-0C-04" still yields four bytes.
    for (qsizetype i = 0; i + 2 < text.size(); i += 3)
        out.push_back(text.mid(i + 1, 2).toInt(nullptr, 16));
    return out;
}

// Reads until a CR has come (a whole reply line) or the time is up.
QByteArray ReadLine(SerialPort& port, int ms)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    // The result may hold bytes after the CR, or stream bytes before the reply.
    while (t.elapsed() < ms && !out.contains('\r'))
        out += port.ReadTimed(64, 5);
    return out;
}

using testsupport::WaitFor;

// Data has room for a long frame; a short frame fills the first 7 bytes and leaves the rest zero.
// Tag holds the 48-bit counter from 12 hex digits or 6 binary bytes.
struct StreamFrame {
    sim::Frame Data{};
    bool Long = false;
    bool Tagged = false;
    uint64_t Tag = 0;
};

struct Parsed {
    std::vector<StreamFrame> Frames;
    int Junk = 0;   // bytes that belong to no frame (line ends not counted)
};

int Hex(char c)
{
    // Gives -1 for any non-hex character; the reply-format test checks for that value.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Text stream: "*" hex ";" or "@" 12 tag digits, hex ";", each ended CR LF.
// Bytes before the first start character are skipped (a frame cut by the
// start of reading).
Parsed ParseText(const QByteArray& s)
{
    Parsed p;
    qsizetype i = 0;
    // A frame whose start character was lost is skipped here and not counted as junk.
    while (i < s.size() && s[i] != '*' && s[i] != '@')
        ++i;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        // Any other byte between frames counts as one junk byte.
        if (c != '*' && c != '@') {
            ++p.Junk;
            ++i;
            continue;
        }
        const qsizetype end = s.indexOf(';', i);
        // A record with no ';' is an unfinished last frame and adds nothing to junk.
        if (end < 0)
            break;   // cut off at the end of reading
        QByteArray digits = s.mid(i + 1, end - i - 1);
        StreamFrame f;
        if (c == '@') {
            f.Tagged = true;
            // The first 12 digits of an '@' record are the time tag; the frame digits follow.
            f.Tag = digits.left(12).toULongLong(nullptr, 16);
            digits = digits.mid(12);
        }
        // Only 14 or 28 digits (a 7- or 14-byte frame) are accepted. Otherwise the whole record,
        // start character and ';' included, counts as junk: "*ABC;" adds 5.
        if (digits.size() != 14 && digits.size() != 28) {
            p.Junk += static_cast<int>(end - i + 1);
            i = end + 1;
            continue;
        }
        f.Long = digits.size() == 28;
        for (int k = 0; k < digits.size() / 2; ++k)
            f.Data[k] = static_cast<uint8_t>(Hex(digits[2 * k]) * 16 + Hex(digits[2 * k + 1]));
        p.Frames.push_back(f);
        i = end + 1;
    }
    return p;
}

// Binary stream: $1A type counter(6) signal(1) frame(7/14), every $1A inside
// doubled.
Parsed ParseBinary(const QByteArray& s)
{
    Parsed p;
    qsizetype i = 0;
    while (i < s.size()) {
        // A byte that is not 0x1A, or a 0x1A that is the last byte, counts as one junk byte and
        // parsing moves on one byte.
        if (static_cast<uint8_t>(s[i]) != 0x1A || i + 1 >= s.size()) {
            ++p.Junk;
            ++i;
            continue;
        }
        const char type = s[i + 1];
        // Type '2' carries a 7-byte frame and '3' a 14-byte one. The body is always 6 counter
        // bytes and 1 signal byte ahead of the frame, 7 + len in all.
        const int len = type == '2' ? 7 : type == '3' ? 14 : -1;
        if (len < 0) {
            ++p.Junk;
            ++i;
            continue;
        }
        QByteArray body;
        qsizetype j = i + 2;
        bool broken = false;
        while (body.size() < 7 + len && j < s.size()) {
            // Inside a record a doubled 0x1A stands for one data byte. A single 0x1A means a new
            // record has begun, so the bytes from i up to it become junk and parsing resumes at
            // that 0x1A.
            if (static_cast<uint8_t>(s[j]) == 0x1A) {
                if (j + 1 >= s.size())
                    break;
                if (static_cast<uint8_t>(s[j + 1]) != 0x1A) {
                    broken = true;
                    break;
                }
                ++j;
            }
            body += s[j++];
        }
        if (broken) {
            p.Junk += static_cast<int>(j - i);
            i = j;
            continue;
        }
        // Reached when the data ran out, including a lone 0x1A at the very end; that record is
        // dropped without adding junk.
        if (body.size() < 7 + len)
            break;   // cut off at the end of reading
        StreamFrame f;
        f.Tagged = true;
        for (int k = 0; k < 6; ++k)
            f.Tag = f.Tag << 8 | static_cast<uint8_t>(body[k]);
        f.Long = len == 14;
        for (int k = 0; k < len; ++k)
            f.Data[k] = static_cast<uint8_t>(body[7 + k]);
        p.Frames.push_back(f);
        i = j;
    }
    return p;
}

bool CrcOk(const StreamFrame& f, const std::set<uint32_t>& addresses)
{
    // XORs the CRC of the data with the frame's own parity field. For DF 11 and 17 the result must
    // be zero. For other formats it must equal one of the fixture's aircraft addresses.
    const uint32_t overlay = sim::DataCrc(f.Data, f.Long) ^ sim::ParityField(f.Data, f.Long);
    const int df = sim::DfOf(f.Data);
    if (df == 11 || df == 17)
        return overlay == 0;
    return addresses.count(overlay) > 0;
}

// Box must take TrafficOptions and offer the calls used here (WithTraffic, Commands, OutputFrom
// and the like); each test gets a fresh box, harness and port.
template <class Box>
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::TrafficOptions o;
        o.Aircraft = 12;
        o.Seed = 21;
        box = std::make_unique<Box>(o);
        // The harness must be started with the box before SlavePath can name the port to open.
        ASSERT_TRUE(pty.Start(box.get())) << pty.ErrorString().toStdString();
        SerialSettings s;
        s.Port = pty.SlavePath();
        ASSERT_TRUE(port.Open(s)) << port.ErrorString().toStdString();
        // The addresses are read once here; CrcOk compares overlays against this set for formats
        // other than DF 11 and 17.
        addresses = box->WithTraffic([](sim::TrafficGenerator& g) {
            std::set<uint32_t> a;
            for (const sim::SimAircraft& x : g.Aircraft())
                a.insert(x.Address);
            return a;
        });
    }
    void TearDown() override
    {
        // The port is closed before the harness that owns its PTY.
        port.Close();
        pty.Close();
    }
    // Sends one command line; answers the reply line ("#" up to its CR)
    // read within ms.  Frames before the reply are skipped; what came after
    // it is kept in rest.
    QByteArray Exchange(const Bytes& cmd, int ms = 300)
    {
        // Purge drops stream bytes queued before the command, so the search below sees mostly
        // bytes sent after it.
        port.Purge();
        EXPECT_TRUE(port.Write(CommandLine(cmd), 500));
        QByteArray got;
        QElapsedTimer t;
        t.start();
        qsizetype hash = -1, cr = -1;
        while (t.elapsed() < ms) {
            got += port.ReadTimed(64, 5);
            hash = got.indexOf('#');
            cr = hash >= 0 ? got.indexOf('\r', hash) : -1;
            if (cr >= 0)
                break;
        }
        // With no '#' at all the answer is empty and everything read is kept in rest, e.g. for a
        // deaf or late box.
        if (hash < 0) {
            rest = got;
            return QByteArray();
        }
        // A '#' with no CR returns the partial line (a truncated reply) and leaves rest empty.
        if (cr < 0) {
            rest.clear();
            return got.mid(hash);
        }
        rest = got.mid(cr + 1);
        return got.mid(hash, cr - hash + 1);
    }
    QByteArray rest;
    std::unique_ptr<Box> box;
    sim::PtyHarness pty;
    QtSerialPort port;
    std::set<uint32_t> addresses;
};

// ---- own decoder / GNS5890 --------------------------------------------------

using OrvexSim = BoxTest<sim::OrvexBox>;

TEST_F(OrvexSim, AnswersEveryCommandInLineFormWithTheReliedOnBytes)
{
    box->SetFirmware(9);
    box->SetGain(1, 120);
    box->SetVoltage(1, 700);
    box->SetVoltage(0, 512);
    box->SetRs232(1, 1);
    box->SetI2cResult(2);
    struct Row {
        Bytes cmd;
        // Positions index the decoded reply bytes, where byte 0 is the echoed command byte.
        std::vector<std::pair<int, int>> expect;   // position, value
    };
    // The order of rows matters: each 0x37 03 reading depends on the 0x51 row before it. It
    // returns voltage 700 as 0xBC, 0x02, and 512 as 0x00, 0x02, low byte first.
    const std::vector<Row> rows = {
        {{0x00}, {{2, 9}, {3, 4}}},
        {{0x38}, {{2, 1}, {3, 120}}},
        {{0x51, 0x01, 0x00}, {}},
        {{0x37, 0x03}, {{2, 700 & 0xFF}, {3, 700 >> 8}}},
        {{0x51, 0x00, 0x00}, {}},
        {{0x37, 0x03}, {{2, 0x00}, {3, 0x02}}},
        {{0x5A, 0x05, 0x01, 0x03}, {{4, 1}, {5, 1}}},
        {{0x54, 0x03, 0xC2, 0x30, 0x8C}, {{0, 2}}},
        {{0x43, 0x00}, {{1, 0x00}}},
        {{0x3B, 0x01}, {}},   // not in the table: still answered
    };
    for (const Row& r : rows) {
        QElapsedTimer t;
        t.start();
        const QByteArray text = Exchange(r.cmd);
        // One line within the program's 100 ms, at most 50 characters.
        EXPECT_LT(t.elapsed(), 100) << CommandLine(r.cmd).constData();
        ASSERT_TRUE(text.startsWith('#') && text.endsWith('\r')) << text.constData();
        EXPECT_LE(text.size(), 50);
        // Walks the groups from index 1 in steps of three, checking that each group's first digit
        // is upper-case hex and that a '-' follows the group.
        for (qsizetype i = 1; i + 1 < text.size(); i += 3) {
            EXPECT_NE(Hex(text[i]), -1) << text.constData();
            EXPECT_TRUE(text[i] < 'a') << "upper case: " << text.constData();
            EXPECT_EQ(text[i + 2], i + 2 == text.size() - 1 ? '\r' : '-') << text.constData();
        }
        const Bytes got = DecodeReply(text);
        for (const auto& [pos, value] : r.expect) {
            ASSERT_LT(pos, static_cast<int>(got.size())) << text.constData();
            EXPECT_EQ(got[pos], value) << CommandLine(r.cmd).constData() << " -> " << text.constData();
        }
    }
    // The three bytes after 0x54 03 are stored as the I2C code.
    EXPECT_EQ(box->I2cCode(), Raw({0xC2, 0x30, 0x8C}));
    // Every command is in the log, in order, as bytes.
    const auto log = box->Commands();
    ASSERT_EQ(log.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(log[i], Raw(rows[i].cmd)) << i;
    // Lines keeps the command text as it arrived, without its CR.
    EXPECT_EQ(box->Lines().front(), "#00-");
}

TEST_F(OrvexSim, SettingsAreStoredAndReadBack)
{
    // Gain byte 5 and offset 0x78 = 120 mV; reading back with 0x38 reports 1 (gain control on) and
    // the offset.
    Exchange({0x39, 0x02, 0x05, 0x78});
    EXPECT_EQ(box->GainByte(), 5);
    EXPECT_EQ(box->OffsetMv(), 120);
    Bytes r = DecodeReply(Exchange({0x38}));
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[2], 1);
    EXPECT_EQ(r[3], 120);
    // Gain byte 0 switches the gain control off.
    Exchange({0x39, 0x02, 0x00, 0x00});
    r = DecodeReply(Exchange({0x38}));
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 0);

    // PWM is sent low byte first: 0xFF, 0x01 gives 0x01FF = 511.
    Exchange({0x58, 0x02, 0xFF, 0x01});
    EXPECT_EQ(box->Pwm(), 511);
    Exchange({0x5A, 0x02, 0x01, 0x02});
    Exchange({0x5A, 0x02, 0x02, 0x01});
    r = DecodeReply(Exchange({0x5A, 0x05, 0x01, 0x03}));
    ASSERT_GE(r.size(), 6u);
    EXPECT_EQ(r[4], 2);
    EXPECT_EQ(r[5], 1);
    // The mode reply echoes the whole mode byte.
    r = DecodeReply(Exchange({0x43, 0x50}));
    EXPECT_EQ(r[1], 0x50);
    EXPECT_EQ(box->ModeByte(), 0x50);
    EXPECT_EQ(box->ModeNumber(), 0);
}

TEST_F(OrvexSim, FirmwareVersionIsSettableForBothKinds)
{
    // Byte 2 of the 0x00 reply follows the set firmware for both kinds; byte 3 stays 4.
    for (int fw : {2, 7, 11, 12, 200}) {
        for (bool gns : {false, true}) {
            box->SetFirmware(fw);
            box->SetGns5890(gns);
            const Bytes r = DecodeReply(Exchange({0x00}));
            ASSERT_GE(r.size(), 4u);
            EXPECT_EQ(r[2], fw);
            EXPECT_EQ(r[3], 4);
        }
    }
}

struct ModeCase {
    const char* name;
    int mode;
    // Each flag states what the stream must show: binary records, time tags, only DF17, no bad
    // CRC, or DF23 status frames.
    bool binary, tagged, onlyDf17, crcOk, status;
};

// Lets gtest print a readable case description when a parameterised test fails.
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name << " (mode byte 0x" << std::hex << c.mode << std::dec << (c.binary ? ", binary" : ", text")
        << (c.tagged ? ", time tags" : "") << (c.onlyDf17 ? ", DF17 only" : "") << (c.crcOk ? ", good CRC only" : "")
        << (c.status ? ", heartbeat" : "") << ')';
}

class OrvexStream : public OrvexSim, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(OrvexStream, StreamsInTheFormatOfTheModeByte)
{
    const ModeCase c = GetParam();
    // One frame in seven is corrupted, so modes without CRC filtering must show bad frames. Status
    // frames every 0.25 s carry the first two set values.
    box->SetCorruptEvery(7);
    box->SetStatusInterval(0.25);
    box->SetStatusValues(2560, 1500, 0);
    box->SetRecordOutput(true);
    // The reply to a mode command echoes its two bytes exactly.
    ASSERT_EQ(Exchange({0x43, c.mode}), CommandLine({0x43, c.mode}));
    // The stream from the mode change on (the box marks where it starts),
    // for 1.2 s of the box's clock, read through the port meanwhile.
    QByteArray received = rest;
    sim::SimBox::StreamMark mark;
    // Reads the port while waiting until the box has marked a stream change and its clock is 1.2 s
    // past that mark; the wait gives up after 10000.
    ASSERT_TRUE(WaitFor(
        [&] {
            received += port.ReadTimed(1 << 16, 10);
            mark = box->LastStreamChange();
            return mark.Position >= 0 && pty.Now() >= mark.Time + 1.2;
        },
        10000));
    const QByteArray stream = box->OutputFrom(mark.Position);
    const double seconds = pty.Now() - mark.Time;   // the stream's time, at least
    // What came through the port after the reply is that stream, unchanged.
    EXPECT_TRUE(stream.startsWith(received)) << received.size() << " bytes received";
    const Parsed p = c.binary ? ParseBinary(stream) : ParseText(stream);
    EXPECT_EQ(p.Junk, 0);
    ASSERT_GT(p.Frames.size(), 20u) << stream.left(200).constData();
    int bad = 0, status = 0, df17 = 0;
    // Tags must not go down, starting from the counter reading at the mode change.
    uint64_t lastTag = mark.Tag;
    for (const StreamFrame& f : p.Frames) {
        EXPECT_EQ(f.Tagged, c.tagged || c.binary);
        if (f.Tagged) {
            EXPECT_GE(f.Tag, lastTag);
            lastTag = f.Tag;
        }
        // DF23 frames are the status frames. Byte 0 is 0xB8 (10111 in the top five bits), followed
        // by the two set values, low byte first.
        if (sim::DfOf(f.Data) == 23) {
            ++status;
            EXPECT_EQ(f.Data[0], 0xB8);
            EXPECT_EQ(f.Data[1] | f.Data[2] << 8, 2560);
            EXPECT_EQ(f.Data[3] | f.Data[4] << 8, 1500);
            continue;
        }
        df17 += sim::DfOf(f.Data) == 17;
        if (c.onlyDf17) {
            EXPECT_EQ(sim::DfOf(f.Data), 17);
        }
        // Status frames are left out of the CRC count.
        bad += !CrcOk(f, addresses);
    }
    if (c.crcOk)
        EXPECT_EQ(bad, 0);
    else
        EXPECT_GT(bad, 0);
    EXPECT_GT(df17, 0);
    // Status frames every 0.25 s from the mode change on.
    if (c.status) {
        EXPECT_GE(status, 3);
        // The bound allows one frame per 0.25 s of stream time plus two; at 1.3 s that is 7.2.
        EXPECT_LE(status, seconds / 0.25 + 2) << seconds << " s";
    } else {
        EXPECT_EQ(status, 0);
    }
    // Time tags count at 12 MHz from the counter's reading at the mode
    // change: the span of the tags is about the stream's time.
    if (c.tagged || c.binary) {
        // Tags count 12e6 per second from the mark. The first frame must come within 0.5 s, the
        // tags must span more than 0.6 s, and the last tag may not pass the stream's time by more
        // than 10 ms.
        const double first = (p.Frames.front().Tag - mark.Tag) / 12e6;
        const double last = (p.Frames.back().Tag - mark.Tag) / 12e6;
        EXPECT_LT(first, 0.5);
        EXPECT_GT(last - first, 0.6);
        EXPECT_LE(last, seconds + 0.01) << seconds << " s";
    }
}

// In these cases 0x10 goes with time tags, 0x40 with heartbeat and 0x80 with binary. The low
// nibble 2, 3 or 4 gives all frames, DF17 only, or good DF17 only. Binary records always carry
// tags.
INSTANTIATE_TEST_SUITE_P(Modes, OrvexStream,
                         ::testing::Values(ModeCase{"Text", 0x02, false, false, false, false, false},
                                           ModeCase{"OnlyDf17", 0x03, false, false, true, false, false},
                                           ModeCase{"OnlyGoodDf17", 0x04, false, false, true, true, false},
                                           ModeCase{"Tagged", 0x12, false, true, false, false, false},
                                           ModeCase{"HeartBeat", 0x42, false, false, false, false, true},
                                           ModeCase{"Binary", 0x82, true, false, false, false, false},
                                           ModeCase{"BinaryTagHeartBeat", 0xD2, true, true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OrvexSim, BinaryRecordsDoubleEveryInnerEscapeByte)
{
    Exchange({0x43, 0x82});
    const QByteArray stream = rest + ReadFor(port, 2500);
    const Parsed p = ParseBinary(stream);
    EXPECT_EQ(p.Junk, 0);
    ASSERT_GT(p.Frames.size(), 100u);
    // With this much traffic some records carry $1A bytes; each went out doubled.
    int withEscape = 0;
    for (const StreamFrame& f : p.Frames) {
        // Rebuilds each parsed record with BinaryRecord as plain and skips its leading escape
        // byte. Any 0x1A left inside must have arrived doubled, since the parser found no junk.
        const QByteArray plain = sim::BinaryRecord(f.Data, f.Long, f.Tag, 0, false);
        withEscape += plain.mid(1).contains('\x1A');
        EXPECT_TRUE(CrcOk(f, addresses));
    }
    EXPECT_GT(withEscape, 0);
}

TEST_F(OrvexSim, PauseStopsTheStreamBeforeTheReply)
{
    Exchange({0x43, 0x02});
    ASSERT_GT(ReadFor(port, 600).count('*'), 0);
    ASSERT_TRUE(port.Write(CommandLine({0x43, 0x00}), 500));
    const QByteArray got = ReadFor(port, 400);
    // "#43-00-\r" is 8 characters, so got.mid(at + 8) is whatever followed the reply.
    const qsizetype at = got.indexOf("#43-00-\r");
    ASSERT_GE(at, 0) << got.constData();
    // Nothing after the reply.
    EXPECT_EQ(got.mid(at + 8), QByteArray());
    EXPECT_EQ(box->ModeNumber(), 0);
}

TEST_F(OrvexSim, CanKeepStreamingWhilePausedOrStartStreaming)
{
    box->SetStreamWhilePaused(true);
    // Sets the mode directly, with no command, so the box streams before any exchange.
    box->SetModeByte(0x02);   // left streaming, as after a crash
    EXPECT_GT(ReadFor(port, 600).count('*'), 0);
    EXPECT_EQ(Exchange({0x43, 0x00}), "#43-00-\r");
    // With streaming while paused on, frames continue after the pause reply.
    EXPECT_GT((rest + ReadFor(port, 600)).count('*'), 0);
}

TEST_F(OrvexSim, LateDeafVanishedShortAndFixedReplies)
{
    // Late: nothing within the program's 100 ms, the reply comes after.
    box->SetReplyDelayMs(400);
    // With a 400 ms delay the 100 ms exchange sees nothing; the default 0x00 reply (00 00 0C 04,
    // firmware 12) then arrives as one line.
    EXPECT_EQ(Exchange({0x00}, 100), QByteArray());
    EXPECT_EQ(ReadLine(port, 800), CommandLine({0x00, 0x00, 12, 0x04}));
    box->SetReplyDelayMs(0);

    box->SetDeaf(true);
    EXPECT_EQ(Exchange({0x00}, 200), QByteArray());
    box->SetDeaf(false);

    box->SetVanished(true);
    box->ClearLog();
    // A vanished box neither logs the command nor changes mode.
    EXPECT_EQ(Exchange({0x43, 0x02}, 300), QByteArray());
    EXPECT_TRUE(box->Commands().empty());
    EXPECT_EQ(box->ModeNumber(), 0);
    box->SetVanished(false);

    box->SetReplyTruncate(2);
    // Truncating by 2 drops the final "-\r" of "#00-00-0C-04-\r".
    EXPECT_EQ(Exchange({0x00}, 150), "#00-00-0C-04");
    box->SetReplyTruncate(0);

    box->SetReply(0x00, Raw({0x00, 0x0C, 0x05}));
    EXPECT_EQ(Exchange({0x00}), "#00-0C-05-\r");
    box->SetReply(0x00, QByteArray());
    // An empty fixed reply still goes out as "#" and CR; ClearReply brings back the built reply.
    EXPECT_EQ(Exchange({0x00}), "#\r");
    box->ClearReply(0x00);
    EXPECT_EQ(Exchange({0x00}), CommandLine({0x00, 0x00, 12, 0x04}));
}

TEST_F(OrvexSim, ResetAndBootloader)
{
    Exchange({0x43, 0x12});
    const Parsed before = ParseText(rest + ReadFor(port, 700));
    ASSERT_FALSE(before.Frames.empty());
    const uint64_t lastTag = before.Frames.back().Tag;
    // After about 700 ms of tagged text the tags should exceed half a second of 12 MHz counts,
    // 6000000.
    EXPECT_GT(lastTag, 12000000u / 2);
    // 0xFF answers FF 00, counts a reset, clears the mode and stops the stream.
    EXPECT_EQ(Exchange({0xFF}), CommandLine({0xFF, 0x00}));
    EXPECT_EQ(box->Resets(), 1);
    EXPECT_EQ(box->ModeByte(), 0);
    EXPECT_EQ(ReadFor(port, 200), QByteArray());
    // The counter starts again from 0 after the reset.
    Exchange({0x43, 0x12});
    const Parsed p = ParseText(rest + ReadFor(port, 300));
    ASSERT_FALSE(p.Frames.empty());
    EXPECT_LT(p.Frames.front().Tag, lastTag);
    Exchange({0x43, 0x00});

    // The bootloader: $5A $02 $FE $FF, then $FF; silence from then on.
    Exchange({0x5A, 0x02, 0xFE, 0xFF});
    EXPECT_FALSE(box->Bootloader());
    EXPECT_EQ(Exchange({0xFF}, 200), QByteArray());
    EXPECT_TRUE(box->Bootloader());
    EXPECT_EQ(Exchange({0x00}, 200), QByteArray());
    EXPECT_EQ(Exchange({0x43, 0x02}, 300), QByteArray());
    EXPECT_EQ(box->Resets(), 1);
}

TEST_F(OrvexSim, NoiseBeforeTheCommandIsSkipped)
{
    // The bytes before '#' are dropped; only two commands reach the log.
    ASSERT_TRUE(port.Write("xx\n#00-\r", 500));
    EXPECT_EQ(ReadLine(port, 300), CommandLine({0x00, 0x00, 12, 0x04}));
    // Lower-case digits are read too.
    ASSERT_TRUE(port.Write("#5a-05-01-03-\r", 500));
    EXPECT_EQ(DecodeReply(ReadLine(port, 300)).size(), 6u);
    const auto log = box->Commands();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1], Raw({0x5A, 0x05, 0x01, 0x03}));
}

// ---- rxControl ---------------------------------------------------------------

using RxControlSim = BoxTest<sim::RxControlBox>;

TEST_F(RxControlSim, ProbeStartAndStop)
{
    // '?' is answered with the ident and CR LF without starting the stream; '3' then starts
    // untagged text frames.
    ASSERT_TRUE(port.Write("?", 500));
    EXPECT_EQ(ReadFor(port, 100), "=ADSB-SIM 1.0\r\n");
    EXPECT_FALSE(box->Streaming());
    ASSERT_TRUE(port.Write("3", 500));
    const Parsed p = ParseText(ReadFor(port, 800));
    EXPECT_EQ(p.Junk, 0);
    EXPECT_GT(p.Frames.size(), 10u);
    for (const StreamFrame& f : p.Frames) {
        EXPECT_FALSE(f.Tagged);
        EXPECT_TRUE(CrcOk(f, addresses));
    }
    // 0x13 stops the stream. ReadFor(port, 50) drains frames already in flight before silence is
    // checked.
    ASSERT_TRUE(port.Write("\x13", 500));
    ASSERT_TRUE(WaitFor([&] { return !box->Streaming(); }, 500));
    ReadFor(port, 50);
    EXPECT_EQ(ReadFor(port, 300), QByteArray());
    EXPECT_EQ(box->Received(), "?3\x13");
}

TEST_F(RxControlSim, VariantsOfTheProbeReply)
{
    box->SetIdent("=ADSB");
    ASSERT_TRUE(port.Write("?", 500));
    // The ident set here is sent as it stands, with no line end added.
    EXPECT_EQ(ReadFor(port, 100), "=ADSB");
    box->SetReplyDelayMs(400);
    ASSERT_TRUE(port.Write("?", 500));
    EXPECT_EQ(ReadFor(port, 100), QByteArray());
    EXPECT_EQ(ReadFor(port, 700), "=ADSB");
    box->SetReplyDelayMs(0);
    box->SetDeaf(true);
    // A deaf box neither answers "?" nor acts on "3".
    ASSERT_TRUE(port.Write("?3", 500));
    EXPECT_EQ(ReadFor(port, 200), QByteArray());
    EXPECT_FALSE(box->Streaming());
    box->SetDeaf(false);
    // Already streaming when the port opens: frames come before any probe.
    box->SetStreaming(true);
    EXPECT_GT(ReadFor(port, 600).count('*'), 0);
}

// ---- Beast -------------------------------------------------------------------

using BeastSim = BoxTest<sim::BeastBox>;

// Wraps each letter as 0x1A, '1', letter, three bytes per letter.
QByteArray Packets(const char* letters)
{
    QByteArray out;
    for (const char* p = letters; *p; ++p)
        out += QByteArray("\x1A" "1") + *p;
    return out;
}

TEST_F(BeastSim, LogsEveryLetterAndNeverAnswers)
{
    // Streams text from power-on, untagged.
    Parsed p = ParseText(ReadFor(port, 400));
    EXPECT_GT(p.Frames.size(), 5u);
    EXPECT_FALSE(p.Frames.back().Tagged);
    ASSERT_TRUE(port.Write(Packets("Hij") , 500));
    ASSERT_TRUE(port.Write(Packets("cdefg"), 500));
    ASSERT_TRUE(port.Write(Packets("e"), 500));
    ASSERT_TRUE(WaitFor([&] { return box->Letters().size() == 9; }, 1000));
    EXPECT_EQ(box->Letters(), "Hijcdefge");
    // Nine letters of three bytes each make 27 bytes received.
    EXPECT_EQ(box->Received().size(), 27);
    // Whatever comes is frames, no reply text.
    p = ParseText(ReadFor(port, 300));
    EXPECT_EQ(p.Junk, 0);
    // A packet split over two writes still counts.
    const qsizetype had = box->Received().size();
    ASSERT_TRUE(port.Write("\x1A", 500));
    // The lone 0x1A is received but is not yet a letter; "1C" completes the packet and 'C'
    // switches to binary.
    ASSERT_TRUE(WaitFor([&] { return box->Received().size() == had + 1; }, 1000));   // the first half alone
    ASSERT_TRUE(port.Write("1C", 500));
    ASSERT_TRUE(WaitFor([&] { return box->Binary(); }, 1000));
    EXPECT_EQ(box->Letters(), "HijcdefgeC");
}

struct BeastCase {
    const char* name;
    const char* letters;
    bool binary, tagged, only1117, no045, passBad;
};

void PrintTo(const BeastCase& c, std::ostream* os)
{
    *os << c.name << " (letters \"" << c.letters << "\"" << (c.binary ? ", binary" : ", text")
        << (c.tagged ? ", time tags" : "") << (c.only1117 ? ", DF11/17 only" : "") << (c.no045 ? ", no DF0/4/5" : "")
        << (c.passBad ? ", bad CRC passed" : "") << ')';
}

class BeastStream : public BeastSim, public ::testing::WithParamInterface<BeastCase> {};

TEST_P(BeastStream, SettingsShapeTheStream)
{
    const BeastCase c = GetParam();
    box->SetCorruptEvery(5);
    box->SetRecordOutput(true);
    ASSERT_TRUE(port.Write(Packets(c.letters), 500));
    // The letters log must equal the case's letters, which holds only if the box logs one letter
    // per packet in order.
    ASSERT_TRUE(WaitFor([&] { return box->Letters() == c.letters; }, 5000));
    // The stream from the last letter on (the box marks where it starts:
    // the frames queued before it are in the former format), for 1.2 s of
    // the box's clock; the port is read meanwhile.
    sim::SimBox::StreamMark mark;
    ASSERT_TRUE(WaitFor(
        [&] {
            // Drains the port while waiting for the mark and 1.2 s of box time after it.
            ReadFor(port, 10);
            mark = box->LastStreamChange();
            return mark.Position >= 0 && pty.Now() >= mark.Time + 1.2;
        },
        10000));
    const QByteArray stream = box->OutputFrom(mark.Position);
    const Parsed p = c.binary ? ParseBinary(stream) : ParseText(stream);
    EXPECT_EQ(p.Junk, 0);
    ASSERT_GT(p.Frames.size(), 10u);
    std::set<int> dfs;
    int bad = 0;
    for (const StreamFrame& f : p.Frames) {
        EXPECT_EQ(f.Tagged, c.tagged || c.binary);
        dfs.insert(sim::DfOf(f.Data));
        bad += !CrcOk(f, addresses);
    }
    if (c.only1117) {
        for (int df : dfs)
            EXPECT_TRUE(df == 11 || df == 17) << df;
    }
    if (c.no045) {
        EXPECT_EQ(dfs.count(4), 0u);
        EXPECT_EQ(dfs.count(5), 0u);
    }
    // With neither filter on, the stream must include DF4/5 and DF20/21 frames.
    if (!c.only1117 && !c.no045) {
        EXPECT_GT(dfs.count(4) + dfs.count(5), 0u);
        EXPECT_GT(dfs.count(20) + dfs.count(21), 0u);
    }
    if (c.passBad)
        EXPECT_GT(bad, 0);
    else
        EXPECT_EQ(bad, 0);
}

// In these cases lower-case "cdefg" gives plain text. 'C' gives binary, 'D' DF11/17 only, 'E' time
// tags, 'F' passes bad CRCs and 'G' drops DF0/4/5. "CDEFG" turns on all of them.
INSTANTIATE_TEST_SUITE_P(Letters, BeastStream,
                         ::testing::Values(BeastCase{"Text", "cdefg", false, false, false, false, false},
                                           BeastCase{"Binary", "C", true, false, false, false, false},
                                           BeastCase{"Tagged", "E", false, true, false, false, false},
                                           BeastCase{"OnlyDf11Df17", "D", false, false, true, false, false},
                                           BeastCase{"NoCrcCheck", "F", false, false, false, false, true},
                                           BeastCase{"NoDf045", "G", false, false, false, true, false},
                                           BeastCase{"BinaryAll", "CDEFG", true, true, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
