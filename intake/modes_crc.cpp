#include "intake/modes_crc.h"

#include <array>

namespace {

// Byte-at-a-time form of the bit-serial division: entry i is the remainder
// of i * x^24 divided by the generator.  Gives the same 24-bit results.
constexpr std::array<uint32_t, 256> MakeTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i << 16;
        for (int k = 0; k < 8; ++k)
            r = (r & 0x800000u) ? ((r << 1) ^ 0xFFF409u) & 0xFFFFFFu : (r << 1) & 0xFFFFFFu;
        t[i] = r;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

inline uint32_t Crc24(const uint8_t* data, int bytes)
{
    uint32_t crc = 0;
    for (int i = 0; i < bytes; ++i)
        crc = ((crc << 8) & 0xFFFFFFu) ^ kTable[((crc >> 16) ^ data[i]) & 0xFFu];
    return crc;
}

}  // namespace

uint32_t CrcLong(const uint8_t* frame) { return Crc24(frame, 11); }

uint32_t CrcShort(const uint8_t* frame) { return Crc24(frame, 4); }

uint32_t ModeSCrc(const uint8_t* frame, int df) { return df >= 16 ? CrcLong(frame) : CrcShort(frame); }
