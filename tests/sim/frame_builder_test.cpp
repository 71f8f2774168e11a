/*
 * Checks the simulator's frame builder against the program's own intake code. Its separate parity
 * CRC must match CrcLong and CrcShort, and each downlink format must carry its address either in
 * clear or overlaid on the parity field. Altitude and identity fields must decode back through
 * DecodeAC13 and IdentityBits. The text, tagged and binary output forms must produce exact byte
 * strings. Frames are indexed over 14 bytes, and short replies leave bytes 7 to 13 zero. Random
 * cases use fixed mt19937 seeds, so every run checks the same inputs.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <random>
#include <stdexcept>

#include "intake/codes.h"
#include "intake/modes_crc.h"
#include "sim/frame_builder.h"

using namespace korvantis::intake;
namespace sim = korvantis::sim;

namespace {

const uint8_t kMe[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};

// Joins the low 5 bits of byte 2 with byte 3 into a 13-bit field: f[2] = 0x25 and f[3] = 0x10 give
// 0x0510.
uint16_t Field13(const sim::Frame& f) { return static_cast<uint16_t>(((f[2] & 0x1F) << 8) | f[3]); }

// The address a reply's parity field yields under the program's CRC.
uint32_t OverlaidAddress(const sim::Frame& f)
{
    // Whether to read the parity from the long or the short position depends on the frame's own
    // length bit, so one helper serves both sizes.
    const bool isLong = sim::IsLong(f);
    // For a reply whose parity is the CRC XORed with the address, XORing the CRC back out leaves
    // the address itself.
    return ModeSCrc(f.data(), sim::DfOf(f)) ^ sim::ParityField(f, isLong);
}

TEST(FrameBuilderCrc, IndependentCrcAgreesWithTheProgramsCrc)
{
    std::mt19937 rng(99);
    // A frame of 14 bytes has 88 data bits before its 24 parity bits; a short frame of 7 bytes has
    // 32. The same random buffer therefore tests both lengths.
    for (int n = 0; n < 20000; ++n) {
        uint8_t f[14];
        for (auto& b : f)
            b = static_cast<uint8_t>(rng());
        ASSERT_EQ(sim::ParityCrc(f, 88), CrcLong(f));
        ASSERT_EQ(sim::ParityCrc(f, 32), CrcShort(f));
    }
}

TEST(FrameBuilderCrc, ReproducesPublicFrames)
{
    // Builds each frame from its fields and compares it with a known hex reply, so the CRC and
    // field packing are checked against outside data as well as against themselves.
    EXPECT_EQ(sim::Df17(0x4840D6, 5, kMe), sim::FromHex("8D4840D6202CC371C32CE0576098"));
    EXPECT_EQ(sim::Df11(0x484FDE, 5, 22), sim::FromHex("5D484FDEA248F5"));
}

TEST(FrameBuilderCrc, EveryFormatCarriesItsAddress)
{
    std::mt19937 rng(3);
    uint8_t body[11];
    for (int n = 0; n < 500; ++n) {
        // Keeps 24 bits, the width of an address, so the check at 85 can compare it with three
        // frame bytes.
        const uint32_t a = rng() & 0xFFFFFF;
        for (auto& b : body)
            b = static_cast<uint8_t>(rng());
        struct Case {
            sim::Frame f;
            int df;
            bool inClear;
        } cases[] = {
            {sim::Df0(a, 37000, 1, 5, 3), 0, false},
            {sim::Df4(a, 2, 1200, 4, 9), 4, false},
            {sim::Df5(a, 1, 07700), 5, false},
            {sim::Df11(a, 5), 11, true},
            {sim::Df16(a, 24000, body), 16, false},
            {sim::Df17(a, 5, body), 17, true},
            {sim::Df18(a, 2, body), 18, true},
            {sim::Df19(a, 0, body), 19, true},
            {sim::Df20(a, 0, 35000, body), 20, false},
            {sim::Df21(a, 0, 01234, body), 21, false},
            {sim::Df24(a, body), 24, false},
        };
        for (const auto& c : cases) {
            const bool isLong = c.df >= 16;
            ASSERT_EQ(sim::IsLong(c.f), isLong) << c.df;
            // DF24 is checked by its two top bits alone rather than through DfOf.
            if (c.df == 24)
                ASSERT_EQ(c.f[0] >> 6, 3);
            else
                ASSERT_EQ(sim::DfOf(c.f), c.df);
            // Short frames must leave the tail of the 14-byte array zero, because the long CRC or
            // output code would otherwise pick up stray bytes.
            if (!isLong) {
                for (int i = 7; i < 14; ++i)
                    ASSERT_EQ(c.f[i], 0) << c.df;
            }
            if (c.inClear) {
                // Formats with the address in clear have parity equal to the plain CRC, and the
                // address sits in bytes 1 to 3.
                ASSERT_EQ(ModeSCrc(c.f.data(), c.df), sim::ParityField(c.f, isLong)) << c.df;
                ASSERT_EQ((uint32_t(c.f[1]) << 16) | (uint32_t(c.f[2]) << 8) | c.f[3], a);
            } else {
                ASSERT_EQ(OverlaidAddress(c.f), a) << c.df;
            }
        }
    }
}

TEST(FrameBuilderCrc, AllCallInterrogatorCodeIsXoredIntoParity)
{
    for (int code : {0, 1, 15, 16, 22, 79}) {
        const sim::Frame f = sim::Df11(0xABCDEF, 5, code);
        // The DF11 parity is the CRC XORed with the interrogator code, so XORing the CRC back out
        // gives the code. Code 0 leaves plain CRC parity.
        EXPECT_EQ(CrcShort(f.data()) ^ sim::ParityField(f, false), uint32_t(code));
        // The first byte is (11 << 3) | 5 = 0x5D for every code, which shows that the code reaches
        // only the parity field.
        EXPECT_EQ(f[0], 0x5D);
    }
}

TEST(FrameBuilderFields, SurveillanceFieldsDecode)
{
    QString marker;
    // Values within the 25-ft form decode exactly and leave the marker empty; the Gillham case
    // below sets it.
    for (int32_t feet : {-1000, 0, 25, 38000, 50175}) {
        const sim::Frame f = sim::Df4(0x123456, 3, feet);
        EXPECT_EQ(f[0], (4 << 3) | 3);
        EXPECT_EQ(DecodeAC13(f[2], f[3], marker), feet);
        EXPECT_TRUE(marker.isEmpty());
    }
    // Beyond the 25-ft range the Gillham form is used.
    const sim::Frame high = sim::Df20(0x123456, 0, 60000, kMe);
    EXPECT_EQ(DecodeAC13(high[2], high[3], marker), 60000);
    // The marker has to be checked, because the altitude alone would look the same in either form.
    EXPECT_EQ(marker, QStringLiteral("(old)  "));
    const sim::Frame id = sim::Df5(0x123456, 0, 07612);
    // The identity literals are octal, one digit per 3-bit group, so 07612 fills all 12 identity
    // bits.
    EXPECT_EQ(IdentityBits(Field13(id)), 07612);
    const sim::Frame id21 = sim::Df21(0x123456, 0, 01200, kMe);
    EXPECT_EQ(IdentityBits(Field13(id21)), 01200);
    // DF21 also carries the 7-byte message from byte 4 on, unchanged.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(id21[4 + i], kMe[i]);
}

TEST(FrameBuilderFields, AltitudeEncodersAndRanges)
{
    QString marker;
    // Metric convenience: 1640 ft is 499.9 m, the 500 m step.
    const uint16_t metric = sim::EncodeAC13(1640, true);
    EXPECT_EQ(metric, sim::EncodeAC13Metres(500));
    EXPECT_EQ(DecodeAC13(uint8_t(metric >> 8), uint8_t(metric), marker), 1640);
    EXPECT_EQ(sim::EncodeAC13(100), sim::EncodeAC13Q(100));
    EXPECT_EQ(sim::EncodeAC13(50200), sim::EncodeAC13Gillham(50200));
    EXPECT_EQ(sim::EncodeAlt12(38000), sim::EncodeAlt12Q(38000));
    EXPECT_EQ(sim::EncodeAlt12(-1200), sim::EncodeAlt12Gillham(-1200));

    // Every encoder throws invalid_argument on a value it cannot represent, rather than clamping
    // it.
    EXPECT_THROW(sim::EncodeAC13Q(50200), std::invalid_argument);
    EXPECT_THROW(sim::EncodeAC13Q(10), std::invalid_argument);
    EXPECT_THROW(sim::EncodeAC13Gillham(126800), std::invalid_argument);
    EXPECT_THROW(sim::EncodeAC13Gillham(150), std::invalid_argument);
    EXPECT_THROW(sim::EncodeAC13(126725), std::invalid_argument);
    // Octal 010000 is 4096, one past the largest four-octal-digit code 07777.
    EXPECT_THROW(sim::EncodeId13(010000), std::invalid_argument);
    // "8D48" is only 2 bytes, which is not a frame length. The next string has a valid length of
    // 14 digits, but "G" is not a hex digit.
    EXPECT_THROW(sim::FromHex("8D48"), std::invalid_argument);
    EXPECT_THROW(sim::FromHex("8D4840D6202CCG"), std::invalid_argument);
}

TEST(FrameBuilderStatus, BytesAreLowFirst)
{
    const sim::Frame f = sim::StatusFrame(0x0400, 0x1234, 0xBEEF, 0x00FF, 2, 0xA1B2, 0x0C0D);
    // Each 16-bit value is written low byte first: 0x0400 becomes 00 04 and 0xBEEF becomes EF BE,
    // while the single-byte 2 becomes 02. The lead byte 0xB8 is 23 << 3.
    const sim::Frame want = sim::FromHex("B800043412EFBEFF0002B2A10D0C");
    EXPECT_EQ(f, want);
    EXPECT_EQ(sim::DfOf(f), 23);
}

TEST(FrameBuilderOutput, TextAndTaggedLines)
{
    const sim::Frame l = sim::FromHex("8d4840d6202cc371c32ce0576098");
    const sim::Frame s = sim::FromHex("5D484FDEA248F5");
    // Lowercase input comes out uppercase between '*' and ';'.
    EXPECT_EQ(sim::TextLine(l, true), QByteArray("*8D4840D6202CC371C32CE0576098;"));
    EXPECT_EQ(sim::TextLine(s, false), QByteArray("*5D484FDEA248F5;"));
    // The tag is printed as 12 hex digits after '@', so 0xB71B00 is zero-padded to 000000B71B00.
    EXPECT_EQ(sim::TaggedLine(s, false, 0xB71B00), QByteArray("@000000B71B005D484FDEA248F5;"));
    EXPECT_EQ(sim::TaggedLine(l, true, 0x1234567890ABull),
              QByteArray("@1234567890AB8D4840D6202CC371C32CE0576098;"));
    // Only 48 bits of tag exist.
    EXPECT_EQ(sim::TaggedLine(s, false, 0xFF0000000000001ull).mid(1, 12), QByteArray("000000000001"));
}

TEST(FrameBuilderOutput, BinaryRecordLayoutAndDoubling)
{
    const sim::Frame s = sim::FromHex("5D484FDEA248F5");
    const QByteArray plain = sim::BinaryRecord(s, false, 0x010203040506ull, 0x80);
    // The record is 0x1A, a type byte (0x32 for this short frame), a 6-byte big-endian counter,
    // the signal byte, and then the frame.
    EXPECT_EQ(plain.toHex().toUpper(), QByteArray("1A32010203040506805D484FDEA248F5"));
    const sim::Frame l = sim::FromHex("8D4840D6202CC371C32CE0576098");
    // A long record is 23 bytes, against 16 for a short one; the traffic test relies on these
    // sizes to spot doubled bytes.
    EXPECT_EQ(sim::BinaryRecord(l, true, 0, 0).size(), 1 + 1 + 6 + 1 + 14);

    // $1A in the counter, the signal byte and the frame is doubled; the
    // leading $1A is not.
    sim::Frame withEsc = s;
    withEsc[2] = 0x1A;
    withEsc[6] = 0x1A;
    const QByteArray rec = sim::BinaryRecord(withEsc, false, 0x00001A00001Aull, 0x1A);
    EXPECT_EQ(rec.toHex().toUpper(),
              QByteArray("1A3200001A1A00001A1A1A1A5D481A1ADEA2481A1A"));
    // The final false turns doubling off, giving the same fields without the extra 0x1A bytes.
    const QByteArray raw = sim::BinaryRecord(withEsc, false, 0x00001A00001Aull, 0x1A, false);
    EXPECT_EQ(raw.toHex().toUpper(), QByteArray("1A3200001A00001A1A5D481ADEA2481A"));

    // Undoing the doubling gives the plain record back.
    QByteArray undone;
    undone.append(rec[0]);
    // Starting after the lead byte, every 0x1A is kept once and the byte after it is skipped,
    // which reverses the doubling.
    for (int i = 1; i < rec.size(); ++i) {
        undone.append(rec[i]);
        if (rec[i] == '\x1A')
            ++i;
    }
    EXPECT_EQ(undone, raw);
}

}  // namespace
