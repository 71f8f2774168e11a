/*
 * Checks the altitude and identity decoders against the encoders of the frame builder, mostly by
 * round trips over every legal value. It covers Gray to binary, Gillham words to feet, and the
 * reordering of identity field bits into Mode A bits. It also covers the 12-bit altitude field
 * with 25 ft steps when the Q bit is set or a Gillham word otherwise, and the 13-bit field, which
 * adds an M bit for metric values. Gillham-coded results set the "(old)  " marker, while 25 ft and
 * metric results empty it.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <set>

#include "intake/codes.h"
#include "sim/frame_builder.h"

using namespace korvantis::intake;
namespace sim = korvantis::sim;

namespace {

// Marker text expected whenever the altitude came from a Gillham word, valid or not.
const QString kOld = QStringLiteral("(old)  ");

// Splits a 13-bit AC/ID field into the reply bytes 2 and 3 it sits in.
uint8_t Byte2(uint16_t field13) { return static_cast<uint8_t>(field13 >> 8); }
uint8_t Byte3(uint16_t field13) { return static_cast<uint8_t>(field13 & 0xFF); }

// Splits a 13-bit field into the two reply bytes and decodes it as a received reply would.
int32_t Ac13(uint16_t field13, QString& marker)
{
    return DecodeAC13(Byte2(field13), Byte3(field13), marker);
}

TEST(CodesGray, InvertsReflectedBinaryForAllEightBitValues)
{
    for (unsigned b = 0; b < 256; ++b) {
        // b ^ (b >> 1) is the reflected binary code; for example, b = 5 (101) gives 111 = 7, which
        // must decode back to 5.
        const uint16_t gray = static_cast<uint16_t>(b ^ (b >> 1));
        EXPECT_EQ(GrayToBinary(gray), b);
        // Bits above bit 7 are ignored and never appear in the result.
        EXPECT_EQ(GrayToBinary(static_cast<uint16_t>(gray | 0xAB00)), b);
    }
}

TEST(CodesGillham, KnownWords)
{
    struct Case {
        uint16_t word;
        int32_t feet;
    } cases[] = {
        {0, kAltitudeInvalid},
        {1, -1200},   // C4 only
        {2, -1000},   // C2 only
        {0x200 | 0x100 | 0x040 | 0x020 | 0x002, 35000},  // D4 A1 A4 B1 C2
    };
    for (const auto& c : cases)
        EXPECT_EQ(GillhamToFeet(c.word), c.feet) << c.word;
}

TEST(CodesGillham, IllegalHundredsBitsAreInvalidInEveryBand)
{
    for (uint16_t word = 0; word < 2048; ++word) {
        // The low three bits are the hundreds group; the values 0, 5 and 7 are never legal, in any
        // band.
        const int c = word & 7;
        if (c == 0 || c == 5 || c == 7)
            EXPECT_EQ(GillhamToFeet(word), kAltitudeInvalid) << word;
        else
            EXPECT_NE(GillhamToFeet(word), kAltitudeInvalid) << word;
    }
}

TEST(CodesGillham, LegalWordsCoverEvery100FtStepOnce)
{
    std::set<int32_t> seen;
    for (uint16_t word = 0; word < 2048; ++word) {
        const int32_t feet = GillhamToFeet(word);
        if (feet == kAltitudeInvalid)
            continue;
        EXPECT_TRUE(seen.insert(feet).second) << "duplicate " << feet;
        // Every legal word gives -1200 plus a multiple of 100 ft, with no value twice; from -1200
        // to 126700 that is 127900 / 100 + 1 = 1280 values.
        EXPECT_EQ((feet + 1200) % 100, 0);
    }
    ASSERT_EQ(seen.size(), 1280u);
    EXPECT_EQ(*seen.begin(), -1200);
    EXPECT_EQ(*seen.rbegin(), 126700);
}

TEST(CodesGillham, RoundTripsEveryAltitudeThroughTheModeCCode)
{
    for (int32_t feet = -1200; feet <= 126700; feet += 100)
        ASSERT_EQ(GillhamToFeet(sim::GillhamWord(feet)), feet) << feet;
    // 35000 ft encodes as 0x200 | 0x100 | 0x040 | 0x020 | 0x002 = 0x362, the same word as in the
    // known-words case.
    EXPECT_EQ(sim::GillhamWord(35000), 0x362);
}

TEST(CodesIdentity, SingleBitsMoveToTheirModeABits)
{
    // ID field bit (C1 bit 12 .. D4 bit 0) -> Mode A bit (A4 bit 11 .. D1 bit 0).
    struct Case {
        // The expected values are octal, one digit for each Mode A group A, B, C and D.
        int fieldBit;
        uint16_t modeA;
    } cases[] = {
        {12, 00010},  // C1
        {11, 01000},  // A1
        {10, 00020},  // C2
        {9, 02000},   // A2
        {8, 00040},   // C4
        {7, 04000},   // A4
        {6, 0},       // X
        {5, 00100},   // B1
        {4, 00001},   // D1
        {3, 00200},   // B2
        {2, 00002},   // D2
        {1, 00400},   // B4
        {0, 00004},   // D4
    };
    for (const auto& c : cases)
        EXPECT_EQ(IdentityBits(static_cast<uint16_t>(1u << c.fieldBit)), c.modeA) << c.fieldBit;
}

TEST(CodesIdentity, RoundTripsEveryModeACodeWithAndWithoutX)
{
    // All 4096 codes survive the round trip, and setting the X bit never changes the result.
    for (uint16_t code = 0; code <= 07777; ++code) {
        ASSERT_EQ(IdentityBits(sim::EncodeId13(code)), code) << std::oct << code;
        ASSERT_EQ(IdentityBits(sim::EncodeId13(code, true)), code) << std::oct << code;
    }
    EXPECT_EQ(IdentityBits(sim::EncodeId13(07700)), 07700);
}

TEST(CodesAlt12, QFormExamplesAndRange)
{
    struct Case {
        uint32_t n;
        int32_t feet;
    } cases[] = {{0, -1000}, {1560, 38000}, {2047, 50175}, {40, 0}};
    for (const auto& c : cases) {
        // Frees bit 4 for Q by shifting the upper seven bits of n up by one; feet = 25n - 1000, so
        // n = 1560 gives 38000 and n = 40 gives 0.
        const uint16_t field = static_cast<uint16_t>(((c.n & 0x7F0) << 1) | 0x10 | (c.n & 0xF));
        // Starts non-empty to show that a Q-form decode clears the marker.
        QString marker = QStringLiteral("stale");
        EXPECT_EQ(DecodeAlt12(field, marker), c.feet) << c.n;
        EXPECT_TRUE(marker.isEmpty());
    }
}

TEST(CodesAlt12, RoundTripsEvery25FtAltitude)
{
    QString marker;
    for (int32_t feet = -1000; feet <= 50175; feet += 25) {
        ASSERT_EQ(DecodeAlt12(sim::EncodeAlt12Q(feet), marker), feet);
        ASSERT_TRUE(marker.isEmpty());
    }
}

TEST(CodesAlt12, RoundTripsEveryGillhamAltitudeWithOldMarker)
{
    QString marker;
    for (int32_t feet = -1200; feet <= 126700; feet += 100) {
        const uint16_t field = sim::EncodeAlt12Gillham(feet);
        ASSERT_EQ(Alt12ToGillham(field), sim::GillhamWord(feet));
        ASSERT_EQ(DecodeAlt12(field, marker), feet);
        ASSERT_EQ(marker, kOld);
    }
}

TEST(CodesAlt12, QBitIsDroppedFromTheGillhamWord)
{
    // Removing the Q bit leaves an 11-bit Gillham word, so 0xFFF gives 0x7FF.
    EXPECT_EQ(Alt12ToGillham(0x010), 0);
    EXPECT_EQ(Alt12ToGillham(0xFFF), 0x7FF);
}

TEST(CodesAlt12, InvalidGillhamStillSetsTheMarker)
{
    QString marker;
    // With Q clear the field is Gillham even when it is zero, so the marker is set although the
    // altitude is invalid.
    EXPECT_EQ(DecodeAlt12(0, marker), kAltitudeInvalid);
    EXPECT_EQ(marker, kOld);
    // C1 C2 C4 = 1 1 1 (bits 11, 9, 7) with some band bits.
    EXPECT_EQ(DecodeAlt12(0xA80 | 0x004, marker), kAltitudeInvalid);
    EXPECT_EQ(marker, kOld);
}

TEST(CodesAC13, RoundTripsEvery25FtAltitude)
{
    QString marker;
    for (int32_t feet = -1000; feet <= 50175; feet += 25) {
        const uint16_t ac = sim::EncodeAC13Q(feet);
        ASSERT_EQ(Ac13(ac, marker), feet);
        ASSERT_TRUE(marker.isEmpty());
        // The top three bits of byte 2 belong to other fields.
        ASSERT_EQ(DecodeAC13(static_cast<uint8_t>(Byte2(ac) | 0xE0), Byte3(ac), marker), feet);
    }
}

TEST(CodesAC13, RoundTripsEveryGillhamAltitudeAndIgnoresM)
{
    QString marker;
    for (int32_t feet = -1200; feet <= 126700; feet += 100) {
        const uint16_t ac = sim::EncodeAC13Gillham(feet);
        ASSERT_EQ(Ac13(ac, marker), feet);
        ASSERT_EQ(marker, kOld);
        // 0x40 is the M bit; setting it on a Gillham field changes neither the altitude nor the
        // marker.
        ASSERT_EQ(Ac13(static_cast<uint16_t>(ac | 0x40), marker), feet);
        ASSERT_EQ(marker, kOld);
    }
}

TEST(CodesAC13, MetricRoundsHalvesToEven)
{
    struct Case {
        int32_t metres;
        int32_t feet;
    } cases[] = {
        {-300, -984},   // round(-300 * 3.281)
        {-290, -951},
        {0, 0},
        {500, 1640},    // 1640.5
        {1500, 4922},   // 4921.5
        {1000, 3281},
        {20170, 66178},
    };
    QString marker;
    for (const auto& c : cases) {
        EXPECT_EQ(Ac13(sim::EncodeAC13Metres(c.metres), marker), c.feet) << c.metres;
        EXPECT_TRUE(marker.isEmpty());
    }
    // Q and M set, everything else clear.
    EXPECT_EQ(Ac13(0x50, marker), -984);
}

TEST(CodesAC13, InvalidGillhamGivesMarkerAndInvalidAltitude)
{
    QString marker;
    EXPECT_EQ(Ac13(0, marker), kAltitudeInvalid);
    EXPECT_EQ(marker, kOld);
    EXPECT_EQ(Ac13(0x40, marker), kAltitudeInvalid);  // M only
    EXPECT_EQ(marker, kOld);
    // C1 C4 set (101) with band bits A1 and D4.
    EXPECT_EQ(Ac13(0x1000 | 0x0100 | 0x0800 | 0x0001, marker), kAltitudeInvalid);
}

}  // namespace
