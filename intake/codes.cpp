#include "intake/codes.h"

namespace korvantis::intake {

namespace {

const QString kOldCoding = QStringLiteral("(old)  ");

inline uint16_t Bit(uint16_t v, int pos) { return (v >> pos) & 1u; }

// 25-ft count N of an AC field: the 13 bits with M (bit 6) and Q (bit 4)
// removed, C1 the high bit.
inline int32_t AcCount(uint16_t v)
{
    return static_cast<int32_t>(((v & 0x1F80u) >> 2) | ((v & 0x20u) >> 1) | (v & 0xFu));
}

// Rounds num / den to the nearest integer, halves to even (den > 0).
int32_t DivRoundHalfEven(int64_t num, int64_t den)
{
    int64_t q = num / den;
    int64_t r = num % den;
    if (r < 0) {
        q -= 1;
        r += den;
    }
    if (2 * r > den || (2 * r == den && (q & 1)))
        q += 1;
    return static_cast<int32_t>(q);
}

}  // namespace

uint16_t GrayToBinary(uint16_t code)
{
    uint16_t result = 0;
    unsigned parity = 0;
    for (int bit = 7; bit >= 0; --bit) {
        parity ^= (code >> bit) & 1u;
        if (parity)
            result = static_cast<uint16_t>(result | (1u << bit));
    }
    return result;
}

int32_t GillhamToFeet(uint16_t word)
{
    const int32_t n500 = GrayToBinary(static_cast<uint16_t>(word >> 3));
    int32_t m = 0;
    switch (word & 7) {
    case 1: m = 0; break;
    case 3: m = 1; break;
    case 2: m = 2; break;
    case 6: m = 3; break;
    case 4: m = 4; break;
    default: return kAltitudeInvalid;  // 0, 5, 7
    }
    if (n500 & 1)
        m = 4 - m;
    return 500 * n500 + 100 * m - 1200;
}

uint16_t IdentityBits(uint16_t field)
{
    // Field: C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4 (C1 bit 12).
    // Result: A4 A2 A1 B4 B2 B1 C4 C2 C1 D4 D2 D1 (A4 bit 11).
    const uint16_t f = field;
    return static_cast<uint16_t>((Bit(f, 7) << 11) | (Bit(f, 9) << 10) | (Bit(f, 11) << 9)
                                 | (Bit(f, 1) << 8) | (Bit(f, 3) << 7) | (Bit(f, 5) << 6)
                                 | (Bit(f, 8) << 5) | (Bit(f, 10) << 4) | (Bit(f, 12) << 3)
                                 | (Bit(f, 0) << 2) | (Bit(f, 2) << 1) | Bit(f, 4));
}

uint16_t Alt12ToGillham(uint16_t field)
{
    // Field: C1 A1 C2 A2 C4 A4 B1 Q B2 D2 B4 D4 (C1 bit 11).
    // Result: D2 D4 A1 A2 A4 B1 B2 B4 C1 C2 C4 (D2 bit 10).
    const uint16_t f = field;
    return static_cast<uint16_t>((Bit(f, 2) << 10) | (Bit(f, 0) << 9) | (Bit(f, 10) << 8)
                                 | (Bit(f, 8) << 7) | (Bit(f, 6) << 6) | (Bit(f, 5) << 5)
                                 | (Bit(f, 3) << 4) | (Bit(f, 1) << 3) | (Bit(f, 11) << 2)
                                 | (Bit(f, 9) << 1) | Bit(f, 7));
}

int32_t DecodeAlt12(uint16_t field, QString& marker)
{
    marker.clear();
    if (field & 0x10u) {
        const int32_t n = static_cast<int32_t>(((field & 0xFE0u) >> 1) | (field & 0xFu));
        return n * 25 - 1000;
    }
    marker = kOldCoding;
    return GillhamToFeet(Alt12ToGillham(field));
}

int32_t DecodeAC13(uint8_t byte2, uint8_t byte3, QString& marker)
{
    marker.clear();
    // C1 A1 C2 A2 C4 A4 M B1 Q B2 D2 B4 D4 (C1 bit 12).
    const uint16_t v = static_cast<uint16_t>(((byte2 & 0x1Fu) << 8) | byte3);
    const bool q = v & 0x10u;
    const bool m = v & 0x40u;
    if (q && !m)
        return AcCount(v) * 25 - 1000;
    if (q && m) {
        // round((10 N - 300) * 3.281), in exact integer arithmetic.
        return DivRoundHalfEven(static_cast<int64_t>(10 * AcCount(v) - 300) * 3281, 1000);
    }
    const uint16_t word = static_cast<uint16_t>(
        (Bit(v, 2) << 10) | (Bit(v, 0) << 9) | (Bit(v, 11) << 8) | (Bit(v, 9) << 7)
        | (Bit(v, 7) << 6) | (Bit(v, 5) << 5) | (Bit(v, 3) << 4) | (Bit(v, 1) << 3)
        | (Bit(v, 12) << 2) | (Bit(v, 10) << 1) | Bit(v, 8));
    marker = kOldCoding;
    return GillhamToFeet(word);
}

}  // namespace korvantis::intake
