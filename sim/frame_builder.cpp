/*
 * Builds Mode S downlink frames bit by bit for tests. Most builders start with Start, which puts
 * the downlink format in the top five bits, fill fixed fields with PutBits at 1-based bit
 * positions, copy 7-byte payloads with PutBytes, and finish with SetParity. SetParity takes the
 * 24-bit CRC of the data part and XORs it with the address or an interrogator code. The altitude
 * and identity encoders pack feet, metres or octal codes into the AC, altitude and ID fields, and
 * reject bad values through Require. The output helpers render a finished frame as plain hex text,
 * tagged text or a binary record.
 */
#include "sim/frame_builder.h"

#include <stdexcept>
#include <string>

namespace korvantis::sim {

namespace {

// These are the low 24 bits of the generator. ParityCrc XORs them into the remainder whenever a 1
// leaves the top of the 24-bit register, which is how the implied x^24 term is applied.
constexpr uint32_t kGenerator = 0xFFF409;  // x^24 term implied

// Writes value into the frame at 1-based bit position first (bit 1 is the top
// bit of byte 0), width bits, most significant bit first.
void PutBits(Frame& f, int first, int width, uint32_t value)
{
    // Example: first 6, width 3, value 5 (binary 101) touches 0-based bits 5, 6 and 7 of byte 0
    // with masks 0x04, 0x02 and 0x01. It sets 0x04 and 0x01 and clears 0x02. Bits are cleared as
    // well as set, so a field can be rewritten.
    for (int i = 0; i < width; ++i) {
        const int bit = first - 1 + i;  // 0-based from the top of byte 0
        const bool on = (value >> (width - 1 - i)) & 1u;
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        if (on)
            f[bit / 8] |= mask;
        else
            f[bit / 8] &= static_cast<uint8_t>(~mask);
    }
}

// Keeps only the low width bits, so negative or oversized values wrap inside their field instead
// of spilling into the next one; -1 with width 3 gives 7. width must stay below 32 for the shift
// to be defined.
uint32_t Mask(int value, int width)
{
    return static_cast<uint32_t>(value) & ((1u << width) - 1u);
}

// Nothing checks the bounds here; the callers pass firstByte 4 with 7 bytes (bytes 4..10) or
// firstByte 0 with 11 bytes, both inside the 14-byte frame.
void PutBytes(Frame& f, int firstByte, const uint8_t* src, int n)
{
    for (int i = 0; i < n; ++i)
        f[firstByte + i] = src[i];
}

// The encoders' range checks go through here, so a failed check surfaces as std::invalid_argument
// carrying what.
void Require(bool ok, const char* what)
{
    if (!ok)
        throw std::invalid_argument(what);
}

// Bit placement helper: sets bit pos of out when cond.
inline void Set(uint16_t& out, int pos, bool cond)
{
    if (cond)
        out = static_cast<uint16_t>(out | (1u << pos));
}

// The Mode C pulses of a Gillham altitude.
struct Pulses {
    bool A1, A2, A4, B1, B2, B4, C1, C2, C4, D2, D4;
};

// Splits the altitude into 500-ft bands, Gray coded over the D, A and B pulses, and 100-ft steps
// within a band on C. Example: 0 ft gives steps 12, band 2 and sub 2, so only C2 is on, and gray
// 2^1 = 3 sets B2 and B4. Example: 300 ft gives band 3, which is odd, so sub 0 becomes 4, only C1
// is on, and gray 2 sets B2.
Pulses GillhamPulses(int32_t feet)
{
    Require(feet >= -1200 && feet <= 126700 && feet % 100 == 0, "Gillham altitude out of range");
    const int steps = (feet + 1200) / 100;  // 100-ft steps above -1200 ft
    const int band = steps / 5;             // 500-ft band, Gray coded
    int sub = steps % 5;                    // 100-ft step in the band
    if (band & 1)
        sub = 4 - sub;  // the 100-ft code runs backwards in odd bands
    // 100-ft pulses C1 C2 C4 for steps 0..4: 001 011 010 110 100.
    static const uint8_t kC[5] = {0b001, 0b011, 0b010, 0b110, 0b100};
    // The band is at most 255 (126700 ft gives steps 1279, band 255), so the Gray code fits the
    // eight bits tested below.
    const int gray = band ^ (band >> 1);  // D2 D4 A1 A2 A4 B1 B2 B4
    Pulses p{};
    p.D2 = gray & 0x80;
    p.D4 = gray & 0x40;
    p.A1 = gray & 0x20;
    p.A2 = gray & 0x10;
    p.A4 = gray & 0x08;
    p.B1 = gray & 0x04;
    p.B2 = gray & 0x02;
    p.B4 = gray & 0x01;
    p.C1 = kC[sub] & 4;
    p.C2 = kC[sub] & 2;
    p.C4 = kC[sub] & 1;
    return p;
}

// Lays an 11-bit 25-ft count N over the AC/ES bit layout around the Q bit:
// bits 10..4 of N go above Q, bits 3..0 below it.
uint16_t QForm(int32_t feet, int qPos)
{
    Require(feet >= -1000 && feet <= 50175 && (feet + 1000) % 25 == 0, "25-ft altitude out of range");
    const uint32_t n = static_cast<uint32_t>((feet + 1000) / 25);
    // Example: 1000 ft gives N = 80 (0x50). Shifting 0x50 up by one gives 0xA0, the Q bit at qPos
    // 4 adds 0x10 and the low nibble is 0, so the result is 0xB0. The upper bits move up by one to
    // leave room for Q.
    return static_cast<uint16_t>(((n & 0x7F0) << 1) | (1u << qPos) | (n & 0xF));
}

// Returns a zeroed frame with only the downlink format written, so every field a builder does not
// write, and bytes 7..13 of a 56-bit frame, stay zero.
Frame Start(int df)
{
    Frame f{};
    PutBits(f, 1, 5, Mask(df, 5));
    return f;
}

// This is the layout shared by DF4, DF5, DF20 and DF21: FS in bits 6-8, DR in 9-13, UM in 14-19,
// and the 13-bit AC or ID in 20-32. Writing the parity is left to the caller.
Frame ShortSurveillance(int df, int fs, uint16_t field13, int dr, int um)
{
    Frame f = Start(df);
    PutBits(f, 6, 3, Mask(fs, 3));
    PutBits(f, 9, 5, Mask(dr, 5));
    PutBits(f, 14, 6, Mask(um, 6));
    PutBits(f, 20, 13, field13 & 0x1FFFu);
    return f;
}

// This is the layout of DF0 and DF16: VS at bit 6, SL in 9-11, RI in 14-17 and AC in 20-32. Bits
// 7-8, 12-13 and 18-19 stay zero.
Frame AirAir(int df, uint16_t ac13, int vs, int sl, int ri)
{
    Frame f = Start(df);
    PutBits(f, 6, 1, Mask(vs, 1));
    PutBits(f, 9, 3, Mask(sl, 3));
    PutBits(f, 14, 4, Mask(ri, 4));
    PutBits(f, 20, 13, ac13 & 0x1FFFu);
    return f;
}

// The extended squitters put a 3-bit field after the DF, the address in clear in bits 9-32 and ME
// in bytes 4..10. Their parity is the bare CRC (overlay 0).
Frame Squitter(int df, int sub3, uint32_t address, const uint8_t me[7])
{
    Frame f = Start(df);
    PutBits(f, 6, 3, Mask(sub3, 3));
    PutBits(f, 9, 24, address & 0xFFFFFFu);
    PutBytes(f, 4, me, 7);
    SetParity(f, true, 0);
    return f;
}

// Accepts both cases; any other character throws, so FromHex rejects a malformed string instead of
// producing a partial frame.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::invalid_argument("not a hexadecimal digit");
}

}  // namespace

// ---- CRC and parity --------------------------------------------------------

uint32_t ParityCrc(const uint8_t* data, int dataBits)
{
    uint32_t rem = 0;  // 24-bit remainder
    // This is bit-serial long division, with the top bit of each byte taken first. Each data bit
    // is XORed in at the top of the register instead of shifted in at the bottom. That yields the
    // remainder of data times x^24 without running 24 trailing zero bits through the loop.
    for (int i = 0; i < dataBits; ++i) {
        const uint32_t in = (data[i / 8] >> (7 - i % 8)) & 1u;
        const uint32_t top = ((rem >> 23) & 1u) ^ in;
        rem = (rem << 1) & 0xFFFFFFu;
        if (top)
            rem ^= kGenerator;
    }
    return rem;
}

int DfOf(const Frame& f) { return f[0] >> 3; }

// Only the DF decides, so DF24 frames (24..31) and the DF23 status frame also count as long.
bool IsLong(const Frame& f) { return DfOf(f) >= 16; }

uint32_t ParityField(const Frame& f, bool is112)
{
    const int p = is112 ? 11 : 4;
    return (uint32_t(f[p]) << 16) | (uint32_t(f[p + 1]) << 8) | f[p + 2];
}

// Covers the frame minus its last 24 bits: 32 data bits for a short frame and 88 for a long one.
// The parity bytes never feed their own CRC, so SetParity can be called again after a field
// changes.
uint32_t DataCrc(const Frame& f, bool is112) { return ParityCrc(f.data(), is112 ? 88 : 32); }

void SetParity(Frame& f, bool is112, uint32_t overlay)
{
    // The masking keeps an overlay with bits above 23 from spilling into the result. Afterwards
    // ParityField(f) XOR DataCrc(f) gives back the masked overlay, which is the address or the
    // interrogator code.
    const uint32_t parity = (DataCrc(f, is112) ^ overlay) & 0xFFFFFFu;
    const int p = is112 ? 11 : 4;
    f[p] = static_cast<uint8_t>(parity >> 16);
    f[p + 1] = static_cast<uint8_t>(parity >> 8);
    f[p + 2] = static_cast<uint8_t>(parity);
}

// ---- field encoders --------------------------------------------------------

uint16_t GillhamWord(int32_t feet)
{
    // Example: 0 ft sets B2 (bit 4), B4 (bit 3) and C2 (bit 1), giving 0x1A.
    const Pulses p = GillhamPulses(feet);
    uint16_t w = 0;
    Set(w, 10, p.D2);
    Set(w, 9, p.D4);
    Set(w, 8, p.A1);
    Set(w, 7, p.A2);
    Set(w, 6, p.A4);
    Set(w, 5, p.B1);
    Set(w, 4, p.B2);
    Set(w, 3, p.B4);
    Set(w, 2, p.C1);
    Set(w, 1, p.C2);
    Set(w, 0, p.C4);
    return w;
}

uint16_t EncodeAC13Q(int32_t feet)
{
    // C1 A1 C2 A2 C4 A4 M B1 Q B2 D2 B4 D4: N's bits 10..5 above M, bit 4 (B1)
    // between M and Q, bits 3..0 below Q.
    Require(feet >= -1000 && feet <= 50175 && (feet + 1000) % 25 == 0, "25-ft altitude out of range");
    const uint32_t n = static_cast<uint32_t>((feet + 1000) / 25);
    // Example: 1000 ft gives N = 80. Bits 10..5 of N (0x40) move up two to 0x100 and bit 4 (0x10)
    // moves up one to 0x20. Q adds 0x10 and the low nibble is 0, so the field is 0x130. M at bit 6
    // stays 0.
    return static_cast<uint16_t>(((n & 0x7E0) << 2) | ((n & 0x10) << 1) | 0x10u | (n & 0xF));
}

uint16_t EncodeAC13Metres(int32_t metres)
{
    Require(metres >= -300 && metres <= 20170 && metres % 10 == 0, "metric altitude out of range");
    const uint32_t n = static_cast<uint32_t>((metres + 300) / 10);
    // Uses the same packing as the 25-ft form and also sets M (0x40). Example: 300 m gives N = 60
    // (0x3C). 0x20 moves to 0x80 and 0x10 moves to 0x20; adding 0x40, 0x10 and 0xC gives 0xFC.
    return static_cast<uint16_t>(((n & 0x7E0) << 2) | 0x40u | ((n & 0x10) << 1) | 0x10u | (n & 0xF));
}

uint16_t EncodeAC13Gillham(int32_t feet)
{
    const Pulses p = GillhamPulses(feet);
    uint16_t v = 0;
    // Places the same pulses as GillhamWord in the AC interleave. M and Q stay zero here, unlike
    // the 25-ft and metric forms, which set Q.
    Set(v, 12, p.C1);
    Set(v, 11, p.A1);
    Set(v, 10, p.C2);
    Set(v, 9, p.A2);
    Set(v, 8, p.C4);
    Set(v, 7, p.A4);
    // bit 6 M = 0
    Set(v, 5, p.B1);
    // bit 4 Q = 0
    Set(v, 3, p.B2);
    Set(v, 2, p.D2);
    Set(v, 1, p.B4);
    Set(v, 0, p.D4);
    return v;
}

uint16_t EncodeAC13(int32_t feet, bool metric)
{
    if (metric) {
        // Nearest 10-m step, halves away from zero (only a test convenience).
        const double metres = feet * 0.3048;
        // Adding or subtracting 5 before truncating rounds to the nearest 10 m. Example: 1000 ft
        // is 304.8 m, and (304.8 + 5) / 10 truncates to 30, giving 300 m; -1000 ft gives -300 m. A
        // result outside -300..20170 m still throws in EncodeAC13Metres.
        const int32_t step = static_cast<int32_t>(metres >= 0 ? (metres + 5) / 10 : (metres - 5) / 10);
        return EncodeAC13Metres(step * 10);
    }
    // Altitudes on the 25-ft grid within its range take the Q form. The rest, such as 60000 ft, go
    // to the Gillham form, which throws unless the value is a multiple of 100 in -1200..126700.
    if (feet >= -1000 && feet <= 50175 && (feet + 1000) % 25 == 0)
        return EncodeAC13Q(feet);
    return EncodeAC13Gillham(feet);
}

// QForm with Q at bit 4 yields the 12-bit layout: bits 10..4 of N in bits 11..5, then Q, then bits
// 3..0.
uint16_t EncodeAlt12Q(int32_t feet) { return QForm(feet, 4); }

uint16_t EncodeAlt12Gillham(int32_t feet)
{
    const Pulses p = GillhamPulses(feet);
    uint16_t v = 0;
    // Compared with EncodeAC13Gillham, the six pulses C1 to A4 sit one bit lower because there is
    // no M bit; B1 and the bits below it keep their places.
    Set(v, 11, p.C1);
    Set(v, 10, p.A1);
    Set(v, 9, p.C2);
    Set(v, 8, p.A2);
    Set(v, 7, p.C4);
    Set(v, 6, p.A4);
    Set(v, 5, p.B1);
    // bit 4 Q = 0
    Set(v, 3, p.B2);
    Set(v, 2, p.D2);
    Set(v, 1, p.B4);
    Set(v, 0, p.D4);
    return v;
}

uint16_t EncodeAlt12(int32_t feet)
{
    if (feet >= -1000 && feet <= 50175 && (feet + 1000) % 25 == 0)
        return EncodeAlt12Q(feet);
    return EncodeAlt12Gillham(feet);
}

uint16_t EncodeId13(uint16_t squawkOctal, bool x)
{
    Require(squawkOctal <= 07777, "Mode A code out of range");
    // Each octal digit is one Mode A pulse group. Example: 07700 gives a = 7, b = 7, c = 0 and d =
    // 0, so A1 A2 A4 B1 B2 B4 are set and the field is 0xAAA.
    const int a = (squawkOctal >> 9) & 7, b = (squawkOctal >> 6) & 7;
    const int c = (squawkOctal >> 3) & 7, d = squawkOctal & 7;
    uint16_t v = 0;
    Set(v, 12, c & 1);  // C1
    Set(v, 11, a & 1);  // A1
    Set(v, 10, c & 2);  // C2
    Set(v, 9, a & 2);   // A2
    Set(v, 8, c & 4);   // C4
    Set(v, 7, a & 4);   // A4
    Set(v, 6, x);       // X
    Set(v, 5, b & 1);   // B1
    Set(v, 4, d & 1);   // D1
    Set(v, 3, b & 2);   // B2
    Set(v, 2, d & 2);   // D2
    Set(v, 1, b & 4);   // B4
    Set(v, 0, d & 4);   // D4
    return v;
}

// ---- frames ----------------------------------------------------------------

Frame Df0Ac(uint32_t address, uint16_t ac13, int vs, int sl, int ri)
{
    Frame f = AirAir(0, ac13, vs, sl, ri);
    // The address is overlaid on the parity, not sent in clear; Df4Ac, Df5Id, Df16Ac, Df20Ac, Df21
    // and Df24 do the same.
    SetParity(f, false, address & 0xFFFFFFu);
    return f;
}

Frame Df0(uint32_t address, int32_t altitudeFeet, int vs, int sl, int ri)
{
    // Df0, Df4, Df16 and Df20 always encode feet in the non-metric form. A metric AC goes through
    // the Ac variants with EncodeAC13(feet, true).
    return Df0Ac(address, EncodeAC13(altitudeFeet), vs, sl, ri);
}

Frame Df4Ac(uint32_t address, int fs, uint16_t ac13, int dr, int um)
{
    Frame f = ShortSurveillance(4, fs, ac13, dr, um);
    SetParity(f, false, address & 0xFFFFFFu);
    return f;
}

Frame Df4(uint32_t address, int fs, int32_t altitudeFeet, int dr, int um)
{
    return Df4Ac(address, fs, EncodeAC13(altitudeFeet), dr, um);
}

Frame Df5Id(uint32_t address, int fs, uint16_t id13, int dr, int um)
{
    Frame f = ShortSurveillance(5, fs, id13, dr, um);
    SetParity(f, false, address & 0xFFFFFFu);
    return f;
}

Frame Df5(uint32_t address, int fs, uint16_t squawkOctal, int dr, int um)
{
    return Df5Id(address, fs, EncodeId13(squawkOctal), dr, um);
}

Frame Df11(uint32_t address, int ca, int iiCode)
{
    Frame f = Start(11);
    PutBits(f, 6, 3, Mask(ca, 3));
    PutBits(f, 9, 24, address & 0xFFFFFFu);
    // The interrogator code is the overlay, masked to 7 bits; with 0 the parity is the plain CRC,
    // as in Squitter.
    SetParity(f, false, Mask(iiCode, 7));
    return f;
}

Frame Df16Ac(uint32_t address, uint16_t ac13, const uint8_t mv[7], int vs, int sl, int ri)
{
    Frame f = AirAir(16, ac13, vs, sl, ri);
    PutBytes(f, 4, mv, 7);
    SetParity(f, true, address & 0xFFFFFFu);
    return f;
}

Frame Df16(uint32_t address, int32_t altitudeFeet, const uint8_t mv[7], int vs, int sl, int ri)
{
    return Df16Ac(address, EncodeAC13(altitudeFeet), mv, vs, sl, ri);
}

Frame Df17(uint32_t address, int ca, const uint8_t me[7]) { return Squitter(17, ca, address, me); }
Frame Df18(uint32_t address, int cf, const uint8_t me[7]) { return Squitter(18, cf, address, me); }
Frame Df19(uint32_t address, int af, const uint8_t me[7]) { return Squitter(19, af, address, me); }

Frame Df20Ac(uint32_t address, int fs, uint16_t ac13, const uint8_t mb[7], int dr, int um)
{
    Frame f = ShortSurveillance(20, fs, ac13, dr, um);
    PutBytes(f, 4, mb, 7);
    SetParity(f, true, address & 0xFFFFFFu);
    return f;
}

Frame Df20(uint32_t address, int fs, int32_t altitudeFeet, const uint8_t mb[7], int dr, int um)
{
    return Df20Ac(address, fs, EncodeAC13(altitudeFeet), mb, dr, um);
}

Frame Df21(uint32_t address, int fs, uint16_t squawkOctal, const uint8_t mb[7], int dr, int um)
{
    Frame f = ShortSurveillance(21, fs, EncodeId13(squawkOctal), dr, um);
    PutBytes(f, 4, mb, 7);
    SetParity(f, true, address & 0xFFFFFFu);
    return f;
}

Frame Df24(uint32_t address, const uint8_t body[11])
{
    Frame f{};
    PutBytes(f, 0, body, 11);
    // Bits 1-2 are forced to 1 after the copy, whatever the body holds there. DfOf then reports
    // 24..31 depending on bits 3-5.
    f[0] |= 0xC0;
    SetParity(f, true, address & 0xFFFFFFu);
    return f;
}

Frame StatusFrame(uint16_t uRef, uint16_t uSignal, uint16_t headerErrors, uint16_t dataErrors,
                  uint8_t flag, uint16_t sent, uint16_t lost)
{
    // DF 23 leaves the low three bits of byte 0 zero. No parity is written, so bytes 11..13, where
    // other long frames keep their parity, hold the high byte of sent and the two bytes of lost.
    Frame f = Start(23);
    auto put16 = [&f](int at, uint16_t v) {
        f[at] = static_cast<uint8_t>(v & 0xFF);
        f[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(1, uRef);
    put16(3, uSignal);
    put16(5, headerErrors);
    put16(7, dataErrors);
    f[9] = flag;
    put16(10, sent);
    put16(12, lost);
    return f;
}

Frame FromHex(std::string_view hex)
{
    // 14 digits fill bytes 0..6 and leave bytes 7..13 zero, matching the 56-bit frames the
    // builders produce.
    Require(hex.size() == 14 || hex.size() == 28, "a frame has 14 or 28 hexadecimal digits");
    Frame f{};
    for (size_t i = 0; i < hex.size() / 2; ++i)
        f[i] = static_cast<uint8_t>(HexValue(hex[2 * i]) * 16 + HexValue(hex[2 * i + 1]));
    return f;
}

QByteArray Hex(const Frame& f, bool is112)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Only the first 7 or 14 bytes are printed, so is112 must match the frame; a long frame
    // printed as short loses its tail with no error.
    const int n = is112 ? 14 : 7;
    QByteArray out;
    out.reserve(2 * n);
    for (int i = 0; i < n; ++i) {
        out.append(kDigits[f[i] >> 4]);
        out.append(kDigits[f[i] & 15]);
    }
    return out;
}

QByteArray TextLine(const Frame& f, bool is112) { return "*" + Hex(f, is112) + ";"; }

QByteArray TaggedLine(const Frame& f, bool is112, uint64_t tag)
{
    // The tag is cut to 48 bits and zero-padded to 12 upper-case digits; for example, tag 0x1234
    // becomes 000000001234.
    QByteArray t = QByteArray::number(static_cast<qulonglong>(tag & 0xFFFFFFFFFFFFull), 16)
                       .toUpper()
                       .rightJustified(12, '0');
    return "@" + t + Hex(f, is112) + ";";
}

QByteArray BinaryRecord(const Frame& f, bool is112, uint64_t counter, uint8_t signal, bool escape)
{
    QByteArray body;
    body.append(is112 ? '3' : '2');
    // The counter goes out as 6 bytes, most significant first; bits above 48 are dropped.
    for (int i = 5; i >= 0; --i)
        body.append(static_cast<char>((counter >> (8 * i)) & 0xFF));
    body.append(static_cast<char>(signal));
    body.append(reinterpret_cast<const char*>(f.data()), is112 ? 14 : 7);

    QByteArray out;
    out.reserve(1 + 2 * body.size());
    out.append('\x1A');
    for (char c : body) {
        out.append(c);
        // Only body bytes are doubled, so the leading $1A still marks the record start. Example: a
        // signal byte of $1A goes out as $1A $1A with escape on, and once with escape off.
        if (escape && c == '\x1A')
            out.append(c);
    }
    return out;
}

}  // namespace korvantis::sim
