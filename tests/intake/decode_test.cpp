// Reply checking and dispatch: the pass over the frame ring, the parity
// checks, the dispatch by downlink format, the status frame, the RAW
// forwarding and the per-frame steps after the decoders.
#include "tests/qt_printers.h"
#include "tests/intake/decode_fixture.h"

#include <atomic>
#include <cstring>

using namespace decode_test;

namespace {

constexpr uint32_t kAddr = 0x3C4A5B;
const uint8_t kMb[7] = {0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
const uint8_t kMv[7] = {0x58, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
// Aircraft operational status (TC 31, ST 0): the extended squitter decodes
// nothing but its name.
const uint8_t kMeStatus[7] = {0xF8, 0, 0, 0, 0, 0, 0};

// Inverts one bit of a copy of the frame, counting bits from the most significant bit of byte 0,
// so the caller's frame is left as it was.
sim::Frame Flip(sim::Frame f, int bit)
{
    // Bit 60 lands in byte 7 with mask 0x80 >> 4 = 0x08. Bit 47 lands in byte 5 with mask 0x80 >>
    // 7 = 0x01, which is worth $100 when bytes 4..6 are read as one 24-bit value.
    f[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
    return f;
}

// Pads to six upper-case hex digits so it matches the decoder's address and CRC texts; for example
// 0xABCD gives "00ABCD".
QString Hex6(uint32_t v) { return QStringLiteral("%1").arg(v, 6, 16, QLatin1Char('0')).toUpper(); }

// TEST_F needs a named fixture class, so this empty subclass gives the shared set-up the name
// Decode.
class Decode : public DecodeFixture {};

// ---- dispatch ---------------------------------------------------------------

TEST_F(Decode, EachFormatGetsItsNameCheckAndMessageType)
{
    // Formats that check parity against the address pass only for a known aircraft, as
    // AddressParityRepliesNeedAKnownAircraft shows, so the aircraft is entered before any row is
    // fed.
    const int slot = Enter(kAddr);
    const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Row {
        sim::Frame frame;
        const char* name;
        int msgType;
    };
    // Each reply name is padded to 16 characters. A msgType of 0 means the format is expected to
    // send no MSG event.
    const Row rows[] = {
        {sim::Df0(kAddr, 1000), "Short-air-sourv.", 0},
        {sim::Df4(kAddr, 0, 1000), "Sourv.-alt-reply", 5},
        {sim::Df5(kAddr, 0, 01234), "Sourv-ident-repl", 6},
        {sim::Df11(kAddr, 5), "All-call-reply  ", 8},
        {sim::Df16(kAddr, 1000, kMv), "Long-air-sourv. ", 0},
        {sim::Df20(kAddr, 0, 1000, kMb), "ComB-alt-reply  ", 5},
        {sim::Df21(kAddr, 0, 01234, kMb), "ComB-ident-reply", 6},
        {sim::Df24(kAddr, body), "ComD-ELM        ", 0},
        {sim::Df18(kAddr, 3, kMeStatus), "Extended-squitt.", 0},
    };
    for (const Row& r : rows) {
        // Each row expects exactly one decoded text and one run-log line, so the recorders are
        // cleared before every row.
        Reset();
        // Reset does not clear BadFrameCount, as the running totals in AllCallInterrogatorCodes
        // show, so each row compares against its own starting value.
        const int bad = in.Counters().BadFrameCount;
        Feed(r.frame);
        // The decoded text is the six-digit address, a space, the 16-character reply name, a space
        // and the country.
        const QString prefix = "3C4A5B " + QString::fromLatin1(r.name) + " Germany  ";
        ASSERT_EQ(logs.decoded.size(), 1) << r.name;
        EXPECT_TRUE(logs.decoded[0].startsWith(prefix)) << logs.decoded[0].toStdString();
        EXPECT_EQ(in.Counters().BadFrameCount, bad) << r.name;
        // A zero msgType expects an empty list, so a stray MSG from DF0, DF16, DF24 or DF18 would
        // also fail the row.
        EXPECT_EQ(ev.Starting("MSG"),
                  r.msgType ? QStringList{QStringLiteral("MSG %1 %2").arg(slot).arg(r.msgType)} : QStringList())
            << r.name;
        // The run log carries address and country, never the name.
        ASSERT_EQ(logs.lines.size(), 1);
        // Two spaces take the place of the reply name between the address and the country.
        EXPECT_TRUE(logs.lines[0].contains("3C4A5B  Germany  ")) << logs.lines[0].toStdString();
    }
}

TEST_F(Decode, WholeDecodedTextsOfTheSurveillanceAndCommBReplies)
{
    // The frames below carry the aircraft's address. The slot is kept so the record's fields can
    // be read after the last row.
    const int slot = Enter(kAddr);
    const uint8_t ident[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};   // "KLM1023 "
    struct Row {
        sim::Frame frame;
        const char* text;
    };
    const Row rows[] = {
        {sim::Df0(kAddr, 38000, 1, 0, 10), "3C4A5B Short-air-sourv. Germany  AC:38000ft  on-ground  Vmax:75..150kts  "},
        {sim::Df4(kAddr, 2, 37000, 1, 5), "3C4A5B Sourv.-alt-reply Germany  AC:37000ft  FS:alert/airborne  DR:CommB  "
                                          "UM:Int=1/Comm-B  "},
        {sim::Df5(kAddr, 1, 07700), "3C4A5B Sourv-ident-repl Germany  ID:7700  FS:ground  "},
        {sim::Df20(kAddr, 0, 36000, ident, 4, 0), "3C4A5B ComB-alt-reply   Germany  AC:36000ft  FS:airborne  "
                                                  "DR:CommB-bc1  MB:202CC371C32CE0 KLM1023   "},
        {sim::Df21(kAddr, 5, 01200, kMb), "3C4A5B ComB-ident-reply Germany  ID:1200  FS:SPI  MB:10223344556677 "},
    };
    // Each row expects its whole decoded text as the only entry, so the recorders are cleared per
    // row while the aircraft record keeps what earlier rows wrote.
    for (const Row& r : rows) {
        Reset();
        Feed(r.frame);
        EXPECT_EQ(logs.decoded, QStringList{QString::fromLatin1(r.text)});
    }
    // The record ends with what the rows wrote: altitude 36000 from the DF20 row, which is the
    // last row that carries an altitude, Mode A 1200 from the DF21 row, and the ident from the
    // DF20 Comm-B field.
    const AircraftRecord& a = table[slot];
    EXPECT_EQ(a.Altitude, 36000);
    EXPECT_EQ(a.ModeAText.Str(), "1200");
    EXPECT_EQ(a.Ident.Str(), "KLM1023 ");
    EXPECT_EQ(a.Airborne, 1);
    EXPECT_EQ(a.SymbolClass, 2);
}

TEST_F(Decode, RunLogLineOfAFrame)
{
    Enter(kAddr);
    // This is a DF4 reply to an aircraft already entered, so it passes its check and the line
    // carries the decoded fields.
    const sim::Frame f = sim::Df4(kAddr, 1, 2500);
    Feed(f);
    ASSERT_EQ(logs.lines.size(), 1);
    // The run-log line is "*", the frame's hex, ";", the time, the decoder label "DF4: " and then
    // the text with no reply name.
    EXPECT_EQ(logs.lines[0], "*" + HexOf(f) + "; 12:34:56 (789) DF4: 3C4A5B  Germany  AC:2500ft  FS:ground  ");

    Reset();
    const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // A DF24 frame decodes nothing past the country, so its run-log line ends right after it.
    const sim::Frame elm = sim::Df24(kAddr, body);
    Feed(elm);
    ASSERT_EQ(logs.lines.size(), 1);
    // The label is "DF" plus the number and a colon, padded to five characters. Here "DF24:" has
    // no space, while "DF4: " above has one.
    EXPECT_EQ(logs.lines[0], "*" + HexOf(elm) + "; 12:34:56 (789) DF24:3C4A5B  Germany  ");
}

TEST_F(Decode, FormatsAboveTwentyFourAreCommD)
{
    Enter(kAddr);
    const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};   // byte 0 $D0: DF 26
    const sim::Frame f = sim::Df24(kAddr, body);
    // The top five bits of byte 0 are the format, so 0xD0 >> 3 = 26 here.
    ASSERT_EQ(f[0] >> 3, 26);
    Feed(f);
    // Format 26 is decoded and named as DF24 Comm-D.
    EXPECT_EQ(logs.decoded, QStringList{"3C4A5B ComD-ELM         Germany  "});
    ASSERT_EQ(logs.lines.size(), 1);
    EXPECT_TRUE(logs.lines[0].contains(" DF24:")) << logs.lines[0].toStdString();
}

TEST_F(Decode, FormatsWithoutDecoderOnlyLogAndForward)
{
    Enter(kAddr);
    // With forwarding on, the RAW call shows that each frame still reaches the forwarder. The
    // only-RAW check then shows that no other event fires.
    rawForward.ServerActive = true;
    // These formats have no decoder. The list leaves out the decoded ones (0, 4, 5, 11, 16 to 21,
    // 23 and 24 or above).
    for (int df : {1, 2, 3, 6, 7, 8, 9, 10, 12, 13, 14, 15, 22}) {
        Reset();
        sim::Frame f{};
        f[0] = static_cast<uint8_t>(df << 3);
        f[1] = 0x3C;
        // These formats are not checked, so the bad-frame count must not move.
        const int bad = in.Counters().BadFrameCount;
        Feed(f);
        EXPECT_EQ(in.Counters().BadFrameCount, bad) << df;
        EXPECT_TRUE(logs.decoded.isEmpty()) << df;
        EXPECT_EQ(ev.calls, QStringList{"RAW"}) << df;
        ASSERT_EQ(logs.lines.size(), 1);
        // Single-digit formats get a trailing pad space: DF9 ends " DF9: " and DF22 ends " DF22:".
        EXPECT_TRUE(logs.lines[0].endsWith(QStringLiteral(" DF%1:").arg(df) + (df < 10 ? " " : ""))) << df;
    }
}

// ---- extended squitters ---------------------------------------------------------

TEST_F(Decode, CorrectSquitterCreatesTheAircraftAndNamesTheMessage)
{
    // This frame is intact, and no aircraft is entered first. The squitter passes its own check
    // and creates the aircraft.
    const sim::Frame f = sim::FromHex("8D4840D6202CC371C32CE0576098");
    Feed(f);
    // FindAircraft returns Capacity() when the address is absent, hence the ASSERT_LT.
    const int slot = table.FindAircraft(0x4840D6);
    ASSERT_LT(slot, table.Capacity());
    EXPECT_EQ(in.Counters().BadFrameCount, 0);
    ASSERT_EQ(logs.decoded.size(), 1);
    // The message name stands where the reply's name was; the capability follows the squitter's texts.
    EXPECT_TRUE(logs.decoded[0].startsWith("4840D6 Identification   Germany  ")) << logs.decoded[0].toStdString();
    EXPECT_TRUE(logs.decoded[0].endsWith("CA:L2-air  ")) << logs.decoded[0].toStdString();
    ASSERT_EQ(logs.lines.size(), 1);
    // The run-log line carries the message name after the country, in the same place as in the
    // decoded text.
    EXPECT_TRUE(logs.lines[0].startsWith("*8D4840D6202CC371C32CE0576098; 12:34:56 (789) DF17:4840D6  Germany  "
                                         "Identification  "))
        << logs.lines[0].toStdString();
    EXPECT_FALSE(logs.lines[0].contains("Extended-squitt."));
    EXPECT_TRUE(logs.lines[0].endsWith("CA:L2-air  "));
}

TEST_F(Decode, DamagedSquitterIsCountedAndLogged)
{
    const sim::Frame good = sim::FromHex("8D4840D6202CC371C32CE0576098");
    // Flipping bit 60 changes byte 7 with mask 0x08, so the received parity no longer matches the
    // data.
    const sim::Frame bad = Flip(good, 60);
    Feed(bad);
    EXPECT_EQ(in.Counters().BadFrameCount, 1);
    EXPECT_EQ(AircraftCount(), 0);
    EXPECT_TRUE(logs.decoded.isEmpty());
    EXPECT_TRUE(ev.Starting("MSG").isEmpty());
    ASSERT_EQ(logs.lines.size(), 1);
    // A failed squitter marks its address with "?" and logs the CRC computed from the damaged
    // frame against the parity it carried.
    EXPECT_EQ(logs.lines[0], "*" + HexOf(bad) + "; 12:34:56 (789) DF17:?4840D6  Germany  ### CRC fail:" +
                                 Hex6(sim::DataCrc(bad, true)) + " <> 576098");
}

TEST_F(Decode, SquitterControlAndApplicationFields)
{
    struct Row {
        // low is the three bits under the format in byte 0. For DF18 the checked values are 0, 2,
        // 3 and 6; for DF19 only 0 is checked.
        int df, low;
        bool checked;   // the parity check runs and creates the aircraft
    };
    const Row rows[] = {{18, 0, true},  {18, 1, false}, {18, 2, true},  {18, 3, true}, {18, 4, false},
                        {18, 5, false}, {18, 6, true},  {18, 7, false}, {19, 0, true}, {19, 1, false},
                        {19, 7, false}};
    uint32_t address = 0xA00001;
    for (const Row& r : rows) {
        Reset();
        // Each row gets a fresh address, so an aircraft entered by an earlier row cannot make a
        // later, unchecked row look entered.
        ++address;
        const sim::Frame f = r.df == 18 ? sim::Df18(address, r.low, kMeStatus) : sim::Df19(address, r.low, kMeStatus);
        Feed(f);
        // A row counts as entered only if its address is found, because a miss returns Capacity().
        const bool entered = table.FindAircraft(static_cast<int>(address)) < table.Capacity();
        EXPECT_EQ(entered, r.checked) << r.df << "/" << r.low;
        EXPECT_EQ(logs.decoded.isEmpty(), !r.checked) << r.df << "/" << r.low;
        EXPECT_EQ(in.Counters().BadFrameCount, 0);
    }
    // Coarse TIS-B (CF 3) keeps the reply's name and adds nothing.
    Reset();
    // With low value 3 the decoded text stops after the country; no message name or capability is
    // added.
    Feed(sim::Df18(0xB00001, 3, kMeStatus));
    EXPECT_EQ(logs.decoded, QStringList{"B00001 Extended-squitt. Germany  "});
}

// ---- parity checks -----------------------------------------------------------

TEST_F(Decode, AddressParityRepliesNeedAKnownAircraft)
{
    const sim::Frame df4 = sim::Df4(kAddr, 0, 5000);
    const sim::Frame df20 = sim::Df20(kAddr, 0, 5000, kMb);
    Feed({df4, df20});
    // Both frames are counted as bad. Their address can only be checked against a known aircraft,
    // and none is entered yet.
    EXPECT_EQ(in.Counters().BadFrameCount, 2);
    EXPECT_EQ(AircraftCount(), 0);
    EXPECT_TRUE(logs.decoded.isEmpty());
    EXPECT_TRUE(ev.Starting("MSG").isEmpty());
    ASSERT_EQ(logs.lines.size(), 2);
    // The label's pad space stays: "DF4: " but "DF20:".
    EXPECT_TRUE(logs.lines[0].endsWith(" DF4: CRC-fail or unknown    ")) << logs.lines[0].toStdString();
    EXPECT_TRUE(logs.lines[1].endsWith(" DF20:CRC-fail or unknown    ")) << logs.lines[1].toStdString();

    const int slot = Enter(kAddr);
    Feed({df4, df20});
    // The same frames now pass, so the count stays at 2 and each one sends MSG type 5.
    EXPECT_EQ(in.Counters().BadFrameCount, 2);
    EXPECT_EQ(ev.Starting("MSG"), (QStringList{QStringLiteral("MSG %1 5").arg(slot), QStringLiteral("MSG %1 5").arg(slot)}));
    EXPECT_EQ(table[slot].Altitude, 5000);
}

TEST_F(Decode, EverySingleBitErrorIsRejected)
{
    // The record gets known values first, so any write by a decoder during a damaged frame would
    // show up below.
    const int slot = Enter(kAddr);
    AircraftRecord& a = table[slot];
    a.Altitude = 1234;
    a.ModeA = 0;
    a.Airborne = 1;
    a.SymbolClass = 1;
    const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const uint8_t ident[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};
    const sim::Frame frames[] = {
        sim::Df0(kAddr, 38000, 1, 0, 10), sim::Df4(kAddr, 1, 38000, 1, 5), sim::Df5(kAddr, 1, 07700),
        sim::Df11(kAddr, 5),              sim::Df16(kAddr, 38000, kMv, 1, 0, 10),
        sim::Df17(kAddr, 5, ident),       sim::Df18(kAddr, 0, ident), sim::Df19(kAddr, 0, ident),
        sim::Df20(kAddr, 1, 38000, ident), sim::Df21(kAddr, 1, 07700, ident), sim::Df24(kAddr, body),
    };
    for (const sim::Frame& good : frames) {
        // Long frames have 112 bits and short frames 56, so every bit of every frame is flipped
        // once.
        const int bits = sim::IsLong(good) ? 112 : 56;
        for (int bit = 0; bit < bits; ++bit) {
            Reset();
            // The interrogator counts are cleared for each flip. Otherwise a code repeated across
            // flips could build up to the count at which an all-call reply passes, which is the
            // fourth frame in AllCallInterrogatorCodes.
            std::memset(interrogators.Count, 0, sizeof interrogators.Count);
            const sim::Frame f = Flip(good, bit);
            Feed(f);
            // A flip in the top five bits changes the format, so the expected check uses the
            // damaged frame's format, with 24 and above folded to 24 as the decoder does.
            const int df = std::min(f[0] >> 3, 24);
            SCOPED_TRACE(HexOf(f).toStdString());
            EXPECT_TRUE(ev.Starting("MSG").isEmpty());
            EXPECT_TRUE(ev.Starting("ID").isEmpty());
            EXPECT_TRUE(logs.decoded.isEmpty());
            // The table must still hold exactly one aircraft, so a flip in the address must not
            // enter a new one.
            EXPECT_EQ(AircraftCount(), 1);
            EXPECT_EQ(a.Altitude, 1234);
            EXPECT_EQ(a.ModeA, 0);
            EXPECT_TRUE(a.Ident.IsEmpty());
            EXPECT_EQ(a.Airborne, 1);
            EXPECT_EQ(a.SymbolClass, 1);
            // Every format with a check counts the frame as bad.
            const bool hasCheck = df == 0 || df == 4 || df == 5 || df == 11 || df == 16 || df == 17 ||
                                  (df == 18 && (f[0] & 7) != 1 && (f[0] & 7) != 4 && (f[0] & 7) != 5 &&
                                   (f[0] & 7) != 7) ||
                                  (df == 19 && (f[0] & 7) == 0) || df == 20 || df == 21 || df == 24;
            // hasCheck follows the table in SquitterControlAndApplicationFields. For unchecked
            // formats, such as a flip to DF1 or DF18 with low value 1, no bad count is required.
            if (hasCheck) {
                EXPECT_EQ(in.Counters().BadFrameCount, 1);
            }
            // Each flip expects a bad count of exactly 1, so the count is brought back to zero
            // here before the next flip.
            in.StartRatePeriod();
        }
    }
    // The intact frames still pass.
    Reset();
    // This is the control case: the same kind of frame without a flip still sends its MSG.
    Feed(sim::Df4(kAddr, 1, 38000));
    EXPECT_EQ(ev.Starting("MSG").size(), 1);
}

TEST_F(Decode, AllCallInterrogatorCodes)
{
    // CRC A248E3 against parity A248F5: interrogator code 22 (SI 6).
    const sim::Frame f = sim::FromHex("5D484FDEA248F5");
    // Each of the first three copies counts code 22 once and is still counted as a bad frame.
    for (int i = 1; i <= 3; ++i) {
        Reset();
        Feed(f);
        EXPECT_EQ(interrogators.Count[22], i);
        EXPECT_EQ(in.Counters().BadFrameCount, i);
        ASSERT_EQ(logs.lines.size(), 1);
        // The failed all-call reply logs its address with "?" and the computed CRC against the
        // received parity.
        EXPECT_EQ(logs.lines[0], "*" + HexOf(f) + "; 12:34:56 (789) DF11:?484FDE  Germany  ### CRC fail:A248E3 <> A248F5");
    }
    EXPECT_EQ(AircraftCount(), 0);

    // The ground-radar view is needed for the code to be stored on the aircraft from the next
    // frame on.
    groundRadarShown = true;
    Reset();
    // This fourth copy passes. The bad count stays at 3, and the text gains "Inter:SI-6".
    Feed(f);   // the fourth passes and creates the aircraft
    const int slot = table.FindAircraft(0x484FDE);
    ASSERT_LT(slot, table.Capacity());
    EXPECT_EQ(in.Counters().BadFrameCount, 3);
    EXPECT_EQ(logs.decoded, QStringList{"484FDE All-call-reply   Germany  Inter:SI-6  CA:L2-air  "});
    EXPECT_EQ(logs.lines, QStringList{"*" + HexOf(f) + "; 12:34:56 (789) DF11:484FDE  Germany  Inter:SI-6  CA:L2-air  "});
    EXPECT_EQ(ev.Starting("MSG"), QStringList{QStringLiteral("MSG %1 8").arg(slot)});
    EXPECT_TRUE(ev.Starting("Iff").isEmpty());   // no slot yet when the code was counted
    EXPECT_EQ(table[slot].IffCode, -1);

    // The aircraft now exists, so the code is stored on it and an Iff event is sent with the slot
    // and the aircraft's colour.
    Reset();
    Feed(f);
    EXPECT_EQ(table[slot].IffCode, 22);
    // The colour in the event is six lower-case hex digits.
    EXPECT_EQ(ev.Starting("Iff"), QStringList{QStringLiteral("Iff 22 %1 %2").arg(slot).arg(Hex6(table[slot].Colour).toLower())});

    // Without the ground-radar view the code is not stored.
    groundRadarShown = false;
    // Clearing the stored code shows that the next frame does not write it again while the view is
    // hidden.
    table[slot].IffCode = -1;
    Feed(f);
    EXPECT_EQ(table[slot].IffCode, -1);
}

TEST_F(Decode, PlainAllCallPassesAndCodeZeroShowsNoInterrogator)
{
    // No aircraft is entered first. The first reply passes and creates it, and the others then
    // decode it.
    for (int i = 0; i < 5; ++i) Feed(sim::Df11(kAddr, 0));
    EXPECT_EQ(in.Counters().BadFrameCount, 0);
    // Code 0 is still counted, under index 0, even though the text shows no "Inter:" field.
    EXPECT_EQ(interrogators.Count[0], 5);
    ASSERT_EQ(logs.decoded.size(), 5);
    for (const QString& t : logs.decoded) EXPECT_EQ(t, "3C4A5B All-call-reply   Germany  CA:L1  ");
}

TEST_F(Decode, InterrogatorCodesAboveEightyAreErrors)
{
    const int slot = Enter(kAddr);
    // Flipping bit 47 adds $100 to the parity, so the CRC difference reads as code 256.
    const sim::Frame f = Flip(sim::Df11(kAddr, 5), 47);   // parity bit of value $100
    Feed(f);
    // A code above 80 is reported as an error text carrying the number, and the frame is counted
    // as bad.
    EXPECT_EQ(logs.errors, QStringList{"interogatorID : 256"});
    EXPECT_EQ(in.Counters().BadFrameCount, 1);
    ASSERT_EQ(logs.lines.size(), 1);
    EXPECT_TRUE(logs.lines[0].contains("  ### CRC fail:")) << logs.lines[0].toStdString();
    EXPECT_TRUE(ev.Starting("MSG").isEmpty());
    (void)slot;

    // The count of a code stops at 1000000000.
    interrogators.Count[5] = 1000000000;
    // The count is held at 1000000000, so it cannot grow past that value or overflow.
    Feed(sim::Df11(kAddr, 5, 5));
    EXPECT_EQ(interrogators.Count[5], 1000000000);
}

TEST_F(Decode, FullTableDropsTheNewAircraft)
{
    // Every slot is filled with a distinct address, so no room is left for kAddr.
    for (int i = 0; i < table.Capacity(); ++i) table.NewAircraft(0x100000 + i);
    Reset();
    Feed(sim::Df11(kAddr, 5));
    EXPECT_EQ(logs.decoded, QStringList{"###### to many planes "});
    // A full table writes the "to many planes" text and then an empty second run-log line, and the
    // aircraft is not entered.
    ASSERT_EQ(logs.lines.size(), 2);
    EXPECT_TRUE(logs.lines[0].endsWith(" DF11:###### to many planes ")) << logs.lines[0].toStdString();
    EXPECT_EQ(logs.lines[1], "");
    EXPECT_TRUE(ev.Starting("MSG").isEmpty());
    EXPECT_EQ(table.FindAircraft(kAddr), table.Capacity());
}

// ---- decoder status frame --------------------------------------------------------

TEST_F(Decode, StatusFrameBecomesASample)
{
    // Three frames from the port before the status frame.
    for (int i = 0; i < 3; ++i) in.StoreFrame(Raw(sim::Df4(0x111111, 0, 1000), 0, frameTime));
    // The status frame comes from port source 0, which marks it as the decoder's own and lets it
    // make a sample.
    in.StoreFrame(Raw(sim::StatusFrame(1024, 512, 7, 9, 1, 300, 12), 0, frameTime));
    // Before decoding, the status frame is counted with the three replies.
    EXPECT_EQ(in.Counters().FrameCount, 4);
    dec.Decode();
    ASSERT_EQ(ev.samples.size(), 1u);
    const HeartBeatSample& s = ev.samples[0];
    // The sample takes the raw values; the millivolt conversion below changes only the voltage
    // texts.
    EXPECT_EQ(s.URef, 1024);
    EXPECT_EQ(s.USignal, 512);
    EXPECT_EQ(s.HeaderErrors, 7);
    EXPECT_EQ(s.DataErrors, 9);
    EXPECT_EQ(s.Flag, 1);
    EXPECT_EQ(s.Sent, 300);
    EXPECT_EQ(s.Lost, 12);
    EXPECT_EQ(s.Frames, 3);
    // Decoding takes the status frame back out of FrameCount, so 4 becomes 3.
    EXPECT_EQ(in.Counters().FrameCount, 3);
    EXPECT_EQ(in.Counters().LocalFrameCount, 0);
    EXPECT_EQ(dec.HeartBeatSeen, 1);
    // 1024 gives 1000mV and 512 gives 500mV, which fits a scale of 1000/1024.
    EXPECT_EQ(in.Voltages.Reference, "U-ref = 1000mV");
    EXPECT_EQ(in.Voltages.Signal, "U-signal = 500mV");
    // The status window is hidden, so nothing is drawn and the log line ends at the bare label.
    EXPECT_TRUE(ev.Starting("DrawHeartData").isEmpty());
    EXPECT_TRUE(logs.lines.last().endsWith(" DF23:")) << logs.lines.last().toStdString();

    // Halves of the millivolt value go to the even neighbour; the status
    // window draws and the log line gets the values.
    statusOptions.Shown = true;
    Reset();
    // No port frames are stored between these three status frames, so the last sample counts 0
    // frames.
    Feed({sim::StatusFrame(64, 192, 3, 4, 0, 0, 0), sim::StatusFrame(64, 192, 3, 4, 0, 0, 0),
          sim::StatusFrame(64, 192, 3, 4, 0, 0, 0)});
    // On that scale, 64 gives 62.5, which becomes 62, and 192 gives 187.5, which becomes 188.
    EXPECT_EQ(in.Voltages.Reference, "U-ref = 62mV");
    EXPECT_EQ(in.Voltages.Signal, "U-signal = 188mV");
    EXPECT_EQ(dec.HeartBeatSeen, 3);
    EXPECT_EQ(ev.Starting("DrawHeartData").size(), 3);
    ASSERT_EQ(logs.lines.size(), 3);
    EXPECT_TRUE(logs.lines[0].endsWith(" DF23:U-ref = 62mV  U-signal = 188mV  EHd: 3  EDa: 4"))
        << logs.lines[0].toStdString();
    EXPECT_EQ(ev.samples.back().Frames, 0);
}

TEST_F(Decode, LargeLocalFrameCountIsHeldAtTheTop)
{
    // The decoder port's frames since the last status frame.
    const auto portFrames = [this](int count) {
        // Each frame is stored and then taken straight back out, so only the local count grows and
        // the ring stays empty.
        for (int i = 0; i < count; ++i) {
            in.StoreFrame(RawFrame{});
            in.Ring().Take();
        }
    };
    // Every count from 4095 upward reports 4095. That includes 5000 and 100000, which would
    // otherwise overflow the sample field.
    for (int count : {4095, 5000, 100000}) {
        portFrames(count);
        Feed(sim::StatusFrame(1, 1, 0, 0, 0, 0, 0));
        ASSERT_FALSE(ev.samples.empty());
        EXPECT_EQ(ev.samples.back().Frames, 4095) << count;
        // The status frame sets the local count back to zero, so the next loop starts from
        // nothing.
        EXPECT_EQ(in.Counters().LocalFrameCount, 0);
    }
    // One below the top is reported as it is.
    portFrames(4094);
    Feed(sim::StatusFrame(1, 1, 0, 0, 0, 0, 0));
    EXPECT_EQ(ev.samples.back().Frames, 4094);
}

TEST_F(Decode, StatusFlagAboveOneEndsThePassWithItsOwnLogLine)
{
    Enter(kAddr);
    const sim::Frame status = sim::StatusFrame(1024, 512, 0, 0, 2, 0, 0);
    // In ring order there is a DF11, then a status frame with flag 2, then a DF11 and a DF4.
    Feed({sim::Df11(kAddr, 5), status, sim::Df11(kAddr, 5), sim::Df4(kAddr, 0, 1000)});
    // The pass stops after the status frame, leaving the last two frames in the ring.
    EXPECT_EQ(in.Ring().Count(), 2);
    EXPECT_EQ(ev.Starting("MSG").size(), 1);
    EXPECT_TRUE(ev.samples.empty());
    ASSERT_EQ(logs.lines.size(), 2);
    // A status frame that ends the pass logs only its bare label and makes no sample.
    EXPECT_EQ(logs.lines[1], "*" + HexOf(status) + "; 12:34:56 (789) DF23:");
    EXPECT_TRUE(logs.pending.isEmpty());

    // The next call starts where the early end left off.
    dec.Decode();   // the next tick takes the rest
    EXPECT_EQ(in.Ring().Count(), 0);
    // There are three MSG events in all: one from each DF11 and one from the DF4.
    EXPECT_EQ(ev.Starting("MSG").size(), 3);
    ASSERT_EQ(logs.lines.size(), 4);
    EXPECT_TRUE(logs.lines[2].startsWith("*5D3C4A5B")) << logs.lines[2].toStdString();
}

TEST_F(Decode, StatusFrameFromTheNetworkIsNotOurs)
{
    const sim::Frame status = sim::StatusFrame(1024, 512, 0, 0, 2, 0, 0);
    // Source 1 marks both frames as coming from the network, so the status frame is not taken as
    // the decoder's own.
    Feed({status, sim::Df11(kAddr, 5)}, 1);
    EXPECT_EQ(in.Ring().Count(), 0);   // no early end either
    EXPECT_TRUE(ev.samples.empty());
    // Both frames are still counted.
    EXPECT_EQ(in.Counters().FrameCount, 2);
    // Network frames do not add to the local count that the status sample reports.
    EXPECT_EQ(in.Counters().LocalFrameCount, 0);
    EXPECT_EQ(dec.HeartBeatSeen, 0);
    EXPECT_EQ(in.Voltages.Reference, "U-ref =");   // unchanged
    ASSERT_EQ(logs.lines.size(), 2);
    EXPECT_EQ(logs.lines[0], "*" + HexOf(status) + "; 12:34:56 (789) DF23:");
}

// ---- RAW forwarding --------------------------------------------------------------

TEST_F(Decode, RawForwardingOfEveryFrame)
{
    const sim::Frame shortFrame = sim::Df4(kAddr, 0, 1000);   // unknown aircraft: fails its check
    // Flipping bit 70 changes byte 8 with mask 0x02, so this squitter fails its check and is still
    // forwarded.
    const sim::Frame longFrame = Flip(sim::FromHex("8D4840D6202CC371C32CE0576098"), 70);
    const sim::Frame status = sim::StatusFrame(1, 2, 3, 4, 0, 5, 6);
    // A forwarded line is "*", the hex and ";\n\r". A short frame has 14 hex digits and a long one
    // 28.
    const QByteArray shortLine = "*" + sim::Hex(shortFrame, false) + ";\n\r";
    const QByteArray longLine = "*" + sim::Hex(longFrame, true) + ";\n\r";
    const QByteArray statusLine = "*" + sim::Hex(status, true) + ";\n\r";
    struct Row {
        bool active, localOnly;
        int source;
        bool forwarded;
    };
    // Frames are forwarded only when the server is active and either LocalOnly is off or the frame
    // came from source 0.
    const Row rows[] = {{true, false, 0, true},  {true, true, 0, true},  {true, false, 1, true},
                        {true, true, 1, false},  {false, false, 0, false}, {false, false, 1, false}};
    for (const Row& r : rows) {
        Reset();
        rawForward.ServerActive = r.active;
        rawForward.LocalOnly = r.localOnly;
        Feed({shortFrame, longFrame, status}, r.source);
        const QList<QByteArray> expected =
            r.forwarded ? QList<QByteArray>{shortLine, longLine, statusLine} : QList<QByteArray>{};
        // When a row forwards, every frame is sent: the failed reply, the damaged squitter and the
        // status frame, which goes out as a long line.
        EXPECT_EQ(ev.rawLines, expected) << r.active << r.localOnly << r.source;
    }
    // The sizes are 1 + 14 + 3 = 18 and 1 + 28 + 3 = 32 bytes.
    EXPECT_EQ(shortLine.size(), 1 + 14 + 3);
    EXPECT_EQ(longLine.size(), 1 + 28 + 3);
}

// ---- filter window and decoded listing ------------------------------------------------

TEST_F(Decode, FilterWindowGetsTheFilteredAircraftOnly)
{
    // A second known aircraft gives a passing frame that the filter must leave out.
    const int slot = Enter(kAddr);
    Enter(0x400001);
    filterOptions.On = true;
    filterOptions.Address = static_cast<int>(kAddr);
    in.Listing().DecodedListVisible = false;   // the filter alone makes the text
    // The third frame is kAddr with bit 30 flipped (byte 3, mask 0x02), so it fails its check and
    // sends nothing to the filter.
    Feed({sim::Df4(kAddr, 0, 1000), sim::Df4(0x400001, 0, 1000), Flip(sim::Df4(kAddr, 0, 1000), 30)});
    EXPECT_EQ(ev.Starting("Filtered"),
              QStringList{QStringLiteral("Filtered %1 3C4A5B Sourv.-alt-reply Germany  AC:1000ft  FS:airborne  ").arg(slot)});

    // The text of another aircraft's frame is not made for the filter.
    Feed(sim::Df4(0x400001, 0, 1000));
    // Neither the listing nor the filter wants this aircraft's text, so none is built.
    EXPECT_TRUE(dec.CurrentText().isEmpty());

    Reset();
    // With the filter off, even kAddr's frame sends no Filtered event.
    filterOptions.On = false;
    Feed(sim::Df4(kAddr, 0, 1000));
    EXPECT_TRUE(ev.Starting("Filtered").isEmpty());
}

TEST_F(Decode, DecodedListingConditions)
{
    const int slot = Enter(kAddr);
    const sim::Frame f = sim::Df4(kAddr, 0, 1000);
    struct Row {
        bool listing, visible, fullScreen;
        int highlightCount, highlightPlane;
        bool shown;
    };
    // Text shows only when the listing is on, visible and not full screen. When a highlight count
    // is set, it also needs the highlighted plane to be this slot, as the last two rows show.
    const Row rows[] = {
        {true, true, false, 0, -1, true},    {false, true, false, 0, -1, false}, {true, false, false, 0, -1, false},
        {true, true, true, 0, -1, false},    {true, true, false, 1, slot + 1, false},
        {true, true, false, 2, slot, true},
    };
    for (const Row& r : rows) {
        Reset();
        in.Listing().DecodedListing = r.listing;
        in.Listing().DecodedListVisible = r.visible;
        in.Listing().FullScreen = r.fullScreen;
        paintCounters.HighlightCount = r.highlightCount;
        paintCounters.HighlightPlane = r.highlightPlane;
        Feed(f);
        EXPECT_EQ(logs.decoded.size(), r.shown ? 1 : 0);
        // A text nothing takes is not made (the run log makes its own).
        EXPECT_EQ(dec.CurrentText().isEmpty(), !r.shown);
        // The run log does not depend on the listing.
        ASSERT_EQ(logs.lines.size(), 1);
        EXPECT_TRUE(logs.lines[0].endsWith("3C4A5B  Germany  AC:1000ft  FS:airborne  "));
    }
    // Neither list nor filter: no text is built at all.
    in.Listing().DecodedListing = false;
    // With the log closed and the listing off, nothing takes the text, so none is made.
    logs.open = false;
    Feed(f);
    EXPECT_TRUE(dec.CurrentText().isEmpty());
}

// ---- guarded groups ------------------------------------------------------------------

TEST_F(Decode, FailureInAGroupIsLoggedAndTheFrameGoesOn)
{
    const int slot = Enter(kAddr);
    const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    struct Row {
        sim::Frame frame;
        const char* group;
    };
    const Row rows[] = {
        {sim::Df0(kAddr, 1000), "Decode DF0..DF4"},          {sim::Df4(kAddr, 0, 1000), "Decode DF0..DF4"},
        {sim::Df5(kAddr, 0, 01234), "Decode DF5..DF11"},     {sim::Df11(kAddr, 5), "Decode DF5..DF11"},
        {sim::Df16(kAddr, 1000, kMv), "Decode DF16..DF17"},  {sim::Df17(kAddr, 5, kMeStatus), "Decode DF16..DF17"},
        {sim::Df18(kAddr, 0, kMeStatus), "Decode DF18..DF20"}, {sim::Df19(kAddr, 0, kMeStatus), "Decode DF18..DF20"},
        {sim::Df20(kAddr, 0, 1000, kMb), "Decode DF18..DF20"}, {sim::Df21(kAddr, 0, 01234, kMb), "Decode DF16..DF24"},
        {sim::Df24(kAddr, body), "Decode DF16..DF24"},
    };
    for (const Row& r : rows) {
        Reset();
        // This makes the country lookup throw while the frame is decoded. The error text names the
        // guarded group for the format.
        ev.throwInCountry = true;
        Feed(r.frame);   // fails: logged with the group's text
        // The flag is cleared before the checks so that later code in the row does not throw.
        ev.throwInCountry = false;
        // After the failure the frame still writes its run-log line but sends no MSG.
        EXPECT_EQ(logs.errors, QStringList{QString::fromLatin1(r.group)});
        ASSERT_EQ(logs.lines.size(), 1);
        EXPECT_TRUE(ev.Starting("MSG").isEmpty());
    }
    (void)slot;
}

TEST_F(Decode, PassContinuesAfterAFailure)
{
    const int slot = Enter(kAddr);
    // The country lookup fails for the first frame only.
    ev.Clear();
    // Only the first lookup fails, so the second frame must decode fully in the same pass.
    ev.countryFailures = 1;
    Feed({sim::Df4(kAddr, 0, 1000), sim::Df4(kAddr, 0, 2000)});
    EXPECT_EQ(logs.errors, QStringList{"Decode DF0..DF4"});
    EXPECT_EQ(ev.Starting("MSG"), QStringList{QStringLiteral("MSG %1 5").arg(slot)});
    // The altitude comes from the second frame, which shows the pass went on after the failure.
    EXPECT_EQ(table[slot].Altitude, 2000);
    EXPECT_EQ(logs.lines.size(), 2);
}

// ---- repaint after positions --------------------------------------------------------

TEST_F(Decode, AirplotRepaintsOnlyAfterFourteenTicks)
{
    // At 13 ticks nothing repaints and the counter stays as it is.
    paintCounters.PaintTicks = 13;
    dec.RepaintMapIfDue();
    EXPECT_TRUE(ev.calls.isEmpty());
    EXPECT_EQ(paintCounters.PaintTicks, 13);
    // At 14 ticks the map repaints once and the counter goes back to zero.
    paintCounters.PaintTicks = 14;
    dec.RepaintMapIfDue();
    EXPECT_EQ(ev.calls, QStringList{"repaintPPI 0 0"});
    EXPECT_EQ(paintCounters.PaintTicks, 0);
}

TEST_F(Decode, MessageNameReplacesTheReplyNameOfAnyLength)
{
    Enter(kAddr);
    // StartFrame alone does not build the text; CheckParity below is needed first, and it returns
    // the slot.
    dec.StartFrame(Raw(sim::Df17(kAddr, 5, kMeStatus)));
    ASSERT_EQ(dec.CheckParity("Extended-squitt."), table.FindAircraft(kAddr));
    EXPECT_EQ(dec.CurrentText(), "3C4A5B Extended-squitt. Germany  ");
    dec.SetMessageName("??19-0");
    // A 6-character name replaces the whole 16-character field and is followed by one space.
    EXPECT_EQ(dec.CurrentText(), "3C4A5B ??19-0 Germany  ");
    dec.SetMessageName("Airb. Velocity  ");
    // A 16-character name ending in two spaces, plus the separator, leaves three spaces before the
    // country.
    EXPECT_EQ(dec.CurrentText(), "3C4A5B Airb. Velocity   Germany  ");
    EXPECT_STREQ(dec.MessageName(), "Airb. Velocity  ");
}

// ---- no allocation on the quiet path ---------------------------------------------

TEST_F(Decode, QuietPassAllocatesNothing)
{
    // Allocations can be counted only in the AddressSanitizer build, so elsewhere the test is
    // skipped.
    if (!testsupport::AllocationCounter::Available())
        GTEST_SKIP() << "allocation counting needs the AddressSanitizer build";
    testsupport::AllocationCounter allocations;
    const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const uint8_t ident[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};
    const uint8_t velocity[7] = {0x99, 0x44, 0x09, 0x94, 0x08, 0x38, 0x17};
    std::vector<sim::Frame> frames;
    // The twenty addresses are 77 apart. Since 77k + 1 is never a multiple of 77, each a + 1 below
    // stays unknown.
    for (uint32_t k = 0; k < 20; ++k) {
        const uint32_t a = 0x400000 + k * 77;
        frames.push_back(sim::Df11(a, 5));
        frames.push_back(sim::Df0(a, 38000, 1, 0, 10));
        frames.push_back(sim::Df4(a, 1, 37000, 1, 5));
        frames.push_back(sim::Df5(a, 1, 07700, 4, 7));
        frames.push_back(sim::Df16(a, 1000, kMv));
        frames.push_back(sim::Df17(a, 5, ident));
        frames.push_back(sim::Df17(a, 5, velocity));
        frames.push_back(sim::Df18(a, 2, kMeStatus));
        frames.push_back(sim::Df19(a, 0, kMeStatus));
        frames.push_back(sim::Df20(a, 0, 36000, ident, 4, 0));
        frames.push_back(sim::Df21(a, 0, 01200, kMb));
        frames.push_back(sim::Df24(a, body));
        frames.push_back(sim::Df4(a + 1, 1, 37000));   // unknown aircraft
        frames.push_back(sim::StatusFrame(1024, 512, 0, 0, 0, 0, 0));
    }
    logs.open = false;
    in.Listing().DecodedListing = false;
    rawForward.ServerActive = true;
    ev.muted = true;        // the program's sinks are not part of the pass
    Feed(frames);           // first pass: aircraft enter the table
    // The frames are stored straight into the ring, so the measured pass decodes the aircraft that
    // are now known.
    for (auto& f : frames) in.StoreFrame(Raw(f));
    // Counting covers only the Decode call, not the set-up or storing the frames.
    allocations.Start();
    dec.Decode();
    // The whole second pass, with the log, listing and sinks off, must make no allocation, and it
    // must empty the ring.
    EXPECT_EQ(allocations.Stop(), 0);
    EXPECT_EQ(in.Ring().Count(), 0);
}

}  // namespace
