#include "intake/modes_crc.h"

#include <array>

namespace korvantis::intake {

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

// The division is linear: the remainder of a frame is the exclusive or of
// the remainders of each of its bytes alone in its place.  One table per
// place answers those, so the bytes are looked up independently of each
// other instead of one after the other.
template <int Bytes>
struct PlaceTables {
    uint32_t t[Bytes][256];
    constexpr PlaceTables() : t()
    {
        for (int place = 0; place < Bytes; ++place) {
            for (uint32_t b = 0; b < 256; ++b) {
                uint32_t crc = 0;
                for (int i = 0; i < Bytes; ++i) {
                    const uint32_t byte = i == place ? b : 0;
                    crc = ((crc << 8) & 0xFFFFFFu) ^ kTable[((crc >> 16) ^ byte) & 0xFFu];
                }
                t[place][b] = crc;
            }
        }
    }
};

constexpr PlaceTables<11> kLongPlaces;
constexpr PlaceTables<4> kShortPlaces;

}  // namespace

uint32_t CrcLong(const uint8_t* frame)
{
    const auto& t = kLongPlaces.t;
    return (t[0][frame[0]] ^ t[1][frame[1]] ^ t[2][frame[2]] ^ t[3][frame[3]]) ^
           (t[4][frame[4]] ^ t[5][frame[5]] ^ t[6][frame[6]] ^ t[7][frame[7]]) ^
           (t[8][frame[8]] ^ t[9][frame[9]] ^ t[10][frame[10]]);
}

uint32_t CrcShort(const uint8_t* frame)
{
    const auto& t = kShortPlaces.t;
    return t[0][frame[0]] ^ t[1][frame[1]] ^ t[2][frame[2]] ^ t[3][frame[3]];
}

uint32_t ModeSCrc(const uint8_t* frame, int df) { return df >= 16 ? CrcLong(frame) : CrcShort(frame); }

}  // namespace korvantis::intake
