// The reply field decoders: their texts, their effect on the aircraft, and
// that the same text goes to the decoded text and the run log.
#include "tests/qt_printers.h"
#include "tests/intake/decode_fixture.h"

#include "intake/field_decoders.h"

using namespace korvantis::intake;

using namespace decode_test;

namespace {

using DecodeFn = void (Decoder::*)();

// Each test works on one aircraft entered at a fixed address. Run feeds a single field decoder and
// returns its text.
class FieldDecoders : public DecodeFixture {
protected:
    void SetUp() override
    {
        DecodeFixture::SetUp();
        slot = Enter(0x3C4A5B);
    }

    // Runs one decoder on the frame; answers the decoded text and checks
    // that the run log got the same.
    QString Run(const sim::Frame& f, DecodeFn fn)
    {
        // pending is cleared after StartFrame, so it holds only what this one decoder wrote to the
        // run log.
        dec.StartFrame(Raw(f), slot);
        logs.pending.clear();
        (dec.*fn)();
        EXPECT_EQ(logs.pending, dec.CurrentText());
        return dec.CurrentText();
    }

    AircraftRecord& plane() { return table[slot]; }
};

// The listed values fill the leading bytes in order; every later byte of the frame stays 0.
sim::Frame Bytes(std::initializer_list<int> b)
{
    sim::Frame f{};
    int i = 0;
    for (int v : b) f[i++] = static_cast<uint8_t>(v);
    return f;
}

// Byte 0 with the downlink format and the low three bits.
int B0(int df, int low) { return (df << 3) | low; }

TEST_F(FieldDecoders, CapabilityTexts)
{
    // Capability values 1 to 3 produce no text at all.
    const char* expected[8] = {"CA:L1  ", "", "", "", "CA:L2-ground  ", "CA:L2-air  ", "CA:L2  ", "CA:7  "};
    for (int ca = 0; ca < 8; ++ca)
        EXPECT_EQ(Run(Bytes({B0(11, ca)}), &Decoder::DecodeCA), QString::fromLatin1(expected[ca])) << ca;
}

TEST_F(FieldDecoders, FlightStatusTextsAndAirborneFlag)
{
    struct Row {
        const char* text;
        int airborne;   // -1 unchanged
    };
    // Values 0 to 3 set Airborne to 1 or 0. Values 4 and 5 leave it alone, and 6 and 7 give no
    // text. Each value is run with Airborne both 0 and 1 to tell "unchanged" from "set".
    const Row rows[8] = {{"FS:airborne  ", 1},       {"FS:ground  ", 0},     {"FS:alert/airborne  ", 1},
                         {"FS:alert/ground  ", 0},   {"FS:alert/SPI  ", -1}, {"FS:SPI  ", -1},
                         {"", -1},                   {"", -1}};
    for (int fs = 0; fs < 8; ++fs) {
        for (int before = 0; before <= 1; ++before) {
            plane().Airborne = static_cast<uint8_t>(before);
            EXPECT_EQ(Run(Bytes({B0(4, fs)}), &Decoder::DecodeFS), QString::fromLatin1(rows[fs].text)) << fs;
            EXPECT_EQ(plane().Airborne, rows[fs].airborne < 0 ? before : rows[fs].airborne) << fs;
        }
    }
}

TEST_F(FieldDecoders, DownlinkRequestTexts)
{
    // DR sits in the top five bits of byte 1. Values 8 and above, like 0, give no text.
    const std::pair<int, const char*> rows[] = {{0, ""},           {1, "DR:CommB  "},     {2, "DR:2  "},
                                                {3, "DR:3  "},     {4, "DR:CommB-bc1  "}, {5, "DR:CommB-bc2  "},
                                                {6, "DR:6  "},     {7, "DR:7  "},         {8, ""},
                                                {16, ""},          {31, ""}};
    for (auto [dr, text] : rows)
        EXPECT_EQ(Run(Bytes({B0(4, 0), dr << 3}), &Decoder::DecodeDR), QString::fromLatin1(text)) << dr;
}

TEST_F(FieldDecoders, UtilityMessageTexts)
{
    const std::pair<int, const char*> rows[] = {{0, ""},
                                                {1, "UM:Int=0/Comm-B  "},
                                                {4, "UM:Int=1  "},
                                                {5, "UM:Int=1/Comm-B  "},
                                                {6, "UM:Int=1/Comm-C  "},
                                                {7, "UM:Int=1/Comm-D  "},
                                                {0x3F, "UM:Int=15/Comm-D  "},
                                                {0x28, "UM:Int=10  "}};
    // In the expected texts, Int is the value shifted right by two, and the low two bits choose
    // none, Comm-B, Comm-C or Comm-D. For example 0x28 gives Int=10 with nothing after it.
    for (auto [um, text] : rows) {
        // UM: low 3 bits of byte 1, top 3 bits of byte 2; the DR bits around it must not leak in.
        const sim::Frame f = Bytes({B0(4, 0), (5 << 3) | (um >> 3), ((um & 7) << 5) | 0x1F});
        EXPECT_EQ(Run(f, &Decoder::DecodeUM), QString::fromLatin1(text)) << um;
    }
}

TEST_F(FieldDecoders, ReplyInformationTextsAndSymbolClass)
{
    struct Row {
        const char* text;
        int symbolClass;   // -1 unchanged
    };
    const Row rows[16] = {{"no-ACAS  ", -1},          {"", -1},         {"", -1},
                          {"", -1},                   {"", -1},         {"", -1},
                          {"", -1},                   {"", -1},         {"no-Vmax  ", -1},
                          {"Vmax<75kts  ", 2},        {"Vmax:75..150kts  ", 2}, {"Vmax:150..300kts  ", 2},
                          {"Vmax:300..600kts  ", -1}, {"Vmax:600..1200kts  ", 3}, {"Vmax>1200kts  ", 3},
                          {"", -1}};
    for (int ri = 0; ri < 16; ++ri) {
        for (int before : {0, 1}) {
            plane().SymbolClass = before;
            // RI's four bits are split: the top three in the low bits of byte 1 and the lowest at
            // the top of byte 2.
            const sim::Frame f = Bytes({B0(0, 0), ri >> 1, (ri & 1) << 7});
            EXPECT_EQ(Run(f, &Decoder::DecodeRI), QString::fromLatin1(rows[ri].text)) << ri;
            // SymbolClass becomes 2 for values 9 to 11 and 3 for 13 and 14. Every other value, 12
            // included, leaves whatever was there before.
            EXPECT_EQ(plane().SymbolClass, rows[ri].symbolClass < 0 ? before : rows[ri].symbolClass) << ri;
        }
    }
}

TEST_F(FieldDecoders, VerticalStatusAndCrossLink)
{
    plane().Airborne = 1;
    // Low bits 100 set the vertical status bit: the text says on-ground and Airborne is cleared.
    // Low bits 011 leave it clear, giving no text and Airborne 1.
    EXPECT_EQ(Run(Bytes({B0(0, 4)}), &Decoder::DecodeVS), "on-ground  ");
    EXPECT_EQ(plane().Airborne, 0);
    EXPECT_EQ(Run(Bytes({B0(0, 3)}), &Decoder::DecodeVS), "");
    EXPECT_EQ(plane().Airborne, 1);

    // The crosslink bit is the middle one of the low three. 010 sets it, while 101 has it clear
    // and gives no text.
    EXPECT_EQ(Run(Bytes({B0(0, 2)}), &Decoder::DecodeCC), "crosslink  ");
    EXPECT_EQ(Run(Bytes({B0(0, 5)}), &Decoder::DecodeCC), "");
}

TEST_F(FieldDecoders, AltitudeCodeTextsAndStorage)
{
    // The 13-bit code goes into the low five bits of byte 2 and all of byte 3. The bits above it
    // are set with 0xE0 to check that they are masked off.
    auto acFrame = [](uint16_t ac13) { return Bytes({B0(4, 0), 0, 0xE0 | (ac13 >> 8), ac13 & 0xFF}); };
    EXPECT_EQ(Run(acFrame(sim::EncodeAC13Q(38000)), &Decoder::DecodeAC), "AC:38000ft  ");
    EXPECT_EQ(plane().Altitude, 38000);
    EXPECT_EQ(Run(acFrame(sim::EncodeAC13Q(-1000)), &Decoder::DecodeAC), "AC:-1000ft  ");
    EXPECT_EQ(plane().Altitude, -1000);
    EXPECT_EQ(Run(acFrame(sim::EncodeAC13Gillham(62700)), &Decoder::DecodeAC), "AC:62700ft  (old)  ");
    EXPECT_EQ(plane().Altitude, 62700);
    // Q and M set, nothing else: round(-300 * 3.281).
    EXPECT_EQ(Run(acFrame(0x0050), &Decoder::DecodeAC), "AC:-984ft  ");

    // An illegal Gillham code (no bit set) keeps the altitude.
    plane().Altitude = 12300;
    // A code with no bits set is an illegal Gillham value: the text says invalid with the "(old)"
    // marker and the altitude is kept.
    EXPECT_EQ(Run(acFrame(0), &Decoder::DecodeAC), "AC: invalid ft  (old)  ");
    EXPECT_EQ(plane().Altitude, 12300);
}

TEST_F(FieldDecoders, IdentityTextAndModeA)
{
    struct Row {
        uint16_t squawk;   // octal digits
        const char* text;
        const char* modeA;
    };
    const Row rows[] = {{07700, "ID:7700  ", "7700"}, {01200, "ID:1200  ", "1200"},
                        {00000, "ID:0000  ", "0000"}, {04567, "ID:4567  ", "4567"},
                        {07777, "ID:7777  ", "7777"}, {00017, "ID:0017  ", "0017"}};
    for (const Row& r : rows) {
        for (bool x : {false, true}) {
            // Each code is tried with the X bit clear and set; neither may change the decoded
            // squawk.
            const uint16_t id = sim::EncodeId13(r.squawk, x);
            // The FS/DR/UM bits above the field must not change the code.
            const sim::Frame f = Bytes({B0(5, 7), 0xFF, 0xE0 | (id >> 8), id & 0xFF});
            EXPECT_EQ(Run(f, &Decoder::DecodeID), QString::fromLatin1(r.text));
            // ModeA holds the code as an octal number and ModeAText its four octal digits.
            EXPECT_EQ(plane().ModeA, r.squawk);
            EXPECT_EQ(plane().ModeAText.Str(), QString::fromLatin1(r.modeA));
        }
    }
}

// Packs an 8-character identification (6-bit codes) after byte 4 = $20.
sim::Frame CommBIdent(const int codes[8])
{
    sim::Frame f = Bytes({B0(20, 0), 0, 0, 0, 0x20});
    uint64_t bits = 0;
    // Eight 6-bit codes make 48 bits. They are written big-endian into bytes 5 to 10, the first
    // byte taking bits 47 to 40.
    for (int k = 0; k < 8; ++k) bits = (bits << 6) | static_cast<uint64_t>(codes[k] & 0x3F);
    for (int i = 0; i < 6; ++i) f[5 + i] = static_cast<uint8_t>(bits >> (40 - 8 * i));
    return f;
}

// "KLM1023 " in the 6-bit set.
const int kKlm[8] = {11, 12, 13, 49, 48, 50, 51, 32};
const int kDlh[8] = {4, 12, 8, 52, 49, 32, 32, 32};

TEST_F(FieldDecoders, CommBIdentificationIsTakenOnce)
{
    const sim::Frame klm = CommBIdent(kKlm);
    // The text shows the seven MB bytes as 14 hex digits, followed by the identification read from
    // them.
    EXPECT_EQ(Run(klm, &Decoder::DecodeMB), "MB:202CC371C32CE0 KLM1023   ");
    EXPECT_EQ(plane().Ident.Str(), "KLM1023 ");
    // ev.Starting answers the events whose text starts with the given prefix, here one ID event
    // for this slot.
    EXPECT_EQ(ev.Starting("ID"), QStringList{QStringLiteral("ID %1").arg(slot)});

    // A later identification does not replace it: hexadecimal digits only.
    const sim::Frame dlh = CommBIdent(kDlh);
    // Hex gives two characters per byte, so characters 8 to 21 are bytes 4 to 10, the MB field.
    const QString hex = QString::fromLatin1(sim::Hex(dlh, true).mid(8, 14));
    EXPECT_EQ(Run(dlh, &Decoder::DecodeMB), "MB:" + hex + " ");
    EXPECT_EQ(plane().Ident.Str(), "KLM1023 ");
    EXPECT_EQ(ev.Starting("ID").size(), 1);
}

TEST_F(FieldDecoders, CommBIdentificationWithInvalidCharacterIsNotTaken)
{
    for (int bad : {0, 27, 33, 47, 58, 63}) {
        int codes[8];
        std::copy(kKlm, kKlm + 8, codes);
        // Each bad code replaces the character at position bad % 8, for example 27 at index 3 and
        // 63 at index 7. A single invalid character rejects the whole identification.
        codes[bad % 8] = bad;
        const sim::Frame f = CommBIdent(codes);
        const QString hex = QString::fromLatin1(sim::Hex(f, true).mid(8, 14));
        EXPECT_EQ(Run(f, &Decoder::DecodeMB), "MB:" + hex + " ") << bad;
        EXPECT_TRUE(plane().Ident.IsEmpty()) << bad;
    }
    EXPECT_TRUE(ev.Starting("ID").isEmpty());
    // Another register is never read as an identification.
    sim::Frame other = CommBIdent(kKlm);
    // With register 0x21 the text starts with "21" and then continues with the hex of bytes 5
    // onward, taken from character 10.
    other[4] = 0x21;
    EXPECT_EQ(Run(other, &Decoder::DecodeMB), "MB:21" + QString::fromLatin1(sim::Hex(other, true).mid(10, 12)) + " ");
    EXPECT_TRUE(plane().Ident.IsEmpty());
}

TEST_F(FieldDecoders, AcasResolutionAdvisory)
{
    // ARA 14 bits from byte 5 and the top 6 bits of byte 6; RAC 4 bits; RAT, MTE.
    auto ra = [](int ara, int rac, int rat, int mte) {
        // Byte 4 = 0x30 is shown as VDS1=3/VDS2=0. ARA is 14 bits: its top 8 in byte 5 and its low
        // 6 at the top of byte 6, followed by RAC's 4 bits, RAT and MTE.
        return Bytes({B0(16, 0), 0, 0, 0, 0x30, ara >> 6, ((ara & 0x3F) << 2) | (rac >> 2),
                      ((rac & 3) << 6) | (rat << 5) | (mte << 4), 0, 0, 0});
    };
    EXPECT_EQ(Run(ra(0x1234, 0, 0, 0), &Decoder::DecodeMV), "MV:VDS1=3/VDS2=0/ARA=1234/RAC=0/RAT=0/MTE=0  ");
    EXPECT_EQ(Run(ra(5, 9, 1, 0), &Decoder::DecodeMV), "MV:VDS1=3/VDS2=0/ARA=05/RAC=9/RAT=1/MTE=0  ");
    EXPECT_EQ(Run(ra(0x3FFF, 15, 0, 1), &Decoder::DecodeMV), "MV:VDS1=3/VDS2=0/ARA=3FFF/RAC=15/RAT=0/MTE=1  ");
    // Any other register is shown only as raw hex of bytes 4 to 10.
    EXPECT_EQ(Run(Bytes({B0(16, 0), 0, 0, 0, 0x31, 0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45}), &Decoder::DecodeMV),
              "MV:31ABCDEF012345  ");
}

TEST_F(FieldDecoders, AisCharacterSet)
{
    for (int v = 0; v < 64; ++v) {
        bool invalid = false;
        const char c = AisChar(v, invalid);
        // Codes 1 to 26 are letters, 32 is a space and 48 to 57 are digits. Any other code answers
        // '?' and sets the invalid flag; valid codes leave it false.
        if (v >= 1 && v <= 26) {
            EXPECT_EQ(c, 'A' + v - 1);
        } else if (v == 32) {
            EXPECT_EQ(c, ' ');
        } else if (v >= 48 && v <= 57) {
            EXPECT_EQ(c, '0' + v - 48);
        } else {
            EXPECT_EQ(c, '?') << v;
            EXPECT_TRUE(invalid) << v;
            continue;
        }
        EXPECT_FALSE(invalid) << v;
    }
    // The member form marks the identification being decoded.
    dec.StartFrame(RawFrame{});
    EXPECT_EQ(dec.AisChar(1), 'A');
    EXPECT_FALSE(dec.CurrentIdentInvalid());
    EXPECT_EQ(dec.AisChar(0), '?');
    EXPECT_TRUE(dec.CurrentIdentInvalid());
}

TEST_F(FieldDecoders, WithoutListingOrLogTheRecordIsStillUpdated)
{
    logs.open = false;
    in.Listing().DecodedListing = false;
    const int klm[8] = {11, 12, 13, 49, 48, 50, 51, 32};
    sim::Frame f = CommBIdent(klm);
    // The frame becomes DF21 with FS 1 in byte 0 and squawk 7700 in the ID field, while the
    // identification stays in MB.
    f[0] = static_cast<uint8_t>(B0(21, 1));
    const uint16_t id = sim::EncodeId13(07700);
    f[2] = static_cast<uint8_t>(id >> 8);
    f[3] = static_cast<uint8_t>(id & 0xFF);
    dec.StartFrame(Raw(f), slot);
    // Airborne is set to 1 first, so its change to 0 shows that FS 1 was applied.
    plane().Airborne = 1;
    for (DecodeFn fn : {&Decoder::DecodeID, &Decoder::DecodeFS, &Decoder::DecodeDR, &Decoder::DecodeUM,
                        &Decoder::DecodeMB, &Decoder::DecodeMV, &Decoder::DecodeCA, &Decoder::DecodeRI})
        (dec.*fn)();
    // With the listing off and the log closed, no text is built. ModeA, Airborne and Ident are
    // still written to the record.
    EXPECT_TRUE(dec.CurrentText().isEmpty());
    EXPECT_TRUE(logs.pending.isEmpty());
    EXPECT_EQ(plane().ModeAText.Str(), "7700");
    EXPECT_EQ(plane().Airborne, 0);
    EXPECT_EQ(plane().Ident.Str(), "KLM1023 ");
}

}  // namespace
