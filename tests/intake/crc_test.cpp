/*
 * Checks the Mode S parity functions CrcLong, CrcShort and ModeSCrc against a bit-serial register
 * model, against the parity bytes of public long frames, and against every single-bit error. A
 * further test confirms that the data format picks the frame length.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <random>

#include "intake/modes_crc.h"
#include "sim/frame_builder.h"

using namespace korvantis::intake;
namespace sim = korvantis::sim;

namespace {

// The bit-serial register form: load bytes 0..3, then per round XOR the
// shifted generator when the top bit is set and shift in the next data bit
// (bytes 4..10 for a long frame, zeros after them).
uint32_t BitSerial(const uint8_t* frame, bool longFrame)
{
    // The first four bytes fill the register at once. The loop then only has to feed in the
    // remaining data bits, followed by 32 zero rounds.
    uint32_t reg = (uint32_t(frame[0]) << 24) | (uint32_t(frame[1]) << 16) | (uint32_t(frame[2]) << 8)
                   | frame[3];
    // A long frame takes 56 data bits plus 32 flush rounds, so 88 in all. A short frame only
    // flushes its preloaded 32 bits.
    const int rounds = longFrame ? 88 : 32;
    for (int i = 0; i < rounds; ++i) {
        if (reg & 0x80000000u)
            reg ^= 0xFFFA0480u;
        uint32_t in = 0;
        if (longFrame && i < 56)
            in = (frame[4 + i / 8] >> (7 - i % 8)) & 1u;
        reg = (reg << 1) | in;
    }
    // The 24-bit remainder sits in the top three bytes of the register.
    return reg >> 8;
}

uint32_t Parity(const uint8_t* f, bool longFrame)
{
    // Parity is the last three bytes of a frame: bytes 11..13 of 14, or bytes 4..6 of 7.
    const int p = longFrame ? 11 : 4;
    return (uint32_t(f[p]) << 16) | (uint32_t(f[p + 1]) << 8) | f[p + 2];
}

const char* const kPublicLongFrames[] = {
    "8D4840D6202CC371C32CE0576098", "8D40621D58C382D690C8AC2863A7", "8D40621D58C386435CC412692AD6",
    "8D485020994409940838175B284F", "8DA05F219B06B6AF189400CBC33F",
};

TEST(ModeSCrc, PublicExtendedSquittersPass)
{
    for (const char* hex : kPublicLongFrames) {
        const sim::Frame f = sim::FromHex(hex);
        EXPECT_EQ(CrcLong(f.data()), Parity(f.data(), true)) << hex;
        EXPECT_EQ(ModeSCrc(f.data(), 17), Parity(f.data(), true)) << hex;
        EXPECT_EQ(BitSerial(f.data(), true), Parity(f.data(), true)) << hex;
    }
}

// The parity field is the CRC XORed with a small nonzero value. This test pins that remainder.
TEST(ModeSCrc, AllCallWithInterrogatorCode)
{
    const sim::Frame f = sim::FromHex("5D484FDEA248F5");
    EXPECT_EQ(CrcShort(f.data()), 0xA248E3u);
    EXPECT_EQ(CrcShort(f.data()) ^ Parity(f.data(), false), 22u);
}

TEST(ModeSCrc, EverySingleBitErrorIsCaught)
{
    std::vector<std::pair<sim::Frame, bool>> frames;
    for (const char* hex : kPublicLongFrames)
        frames.push_back({sim::FromHex(hex), true});
    frames.push_back({sim::Df11(0x4840D6, 5), false});
    frames.push_back({sim::Df11(0xFFFFFF, 0), false});
    for (const auto& [good, isLong] : frames) {
        ASSERT_EQ(ModeSCrc(good.data(), isLong ? 17 : 11), Parity(good.data(), isLong));
        for (int bit = 0; bit < (isLong ? 112 : 56); ++bit) {
            sim::Frame bad = good;
            // Bits count from the top bit of byte 0. For example, bit 10 flips mask 0x20 in byte
            // 1.
            bad[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
            // The flipped bit may be in the data or in the parity, and either way the mismatch
            // must show.
            EXPECT_NE(ModeSCrc(bad.data(), isLong ? 17 : 11), Parity(bad.data(), isLong))
                << "bit " << bit;
        }
    }
}

TEST(ModeSCrc, TableFormEqualsBitSerialOnRandomFrames)
{
    std::mt19937 rng(20240511);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 200000; ++n) {
        uint8_t f[14];
        for (auto& b : f)
            b = static_cast<uint8_t>(byte(rng));
        ASSERT_EQ(CrcLong(f), BitSerial(f, true));
        ASSERT_EQ(CrcShort(f), BitSerial(f, false));
    }
    const uint8_t zeros[14] = {};
    const uint8_t ones[14] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(CrcLong(zeros), 0u);
    EXPECT_EQ(CrcShort(zeros), 0u);
    EXPECT_EQ(CrcLong(ones), BitSerial(ones, true));
    EXPECT_EQ(CrcShort(ones), BitSerial(ones, false));
}

TEST(ModeSCrc, CoversOnlyTheDataPart)
{
    uint8_t f[14] = {0x8D, 0x48, 0x40, 0xD6, 0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0, 0, 0, 0};
    const uint32_t longCrc = CrcLong(f);
    const uint32_t shortCrc = CrcShort(f);
    // Changing the parity bytes must leave the long CRC unchanged.
    f[11] = f[12] = f[13] = 0xA5;
    EXPECT_EQ(CrcLong(f), longCrc);
    // The short CRC reads only bytes 0..3, so changing bytes 4..13 must leave it unchanged.
    for (int i = 4; i < 14; ++i)
        f[i] ^= 0x5A;
    EXPECT_EQ(CrcShort(f), shortCrc);
}

TEST(ModeSCrc, FormatChoosesTheLength)
{
    std::mt19937 rng(7);
    uint8_t f[14];
    for (auto& b : f)
        b = static_cast<uint8_t>(rng());
    for (int df = 0; df < 32; ++df)
        EXPECT_EQ(ModeSCrc(f, df), df >= 16 ? CrcLong(f) : CrcShort(f)) << df;
}

}  // namespace
