#pragma once
// Test-side builder of Mode S downlink frames.
//
// Everything here is written from the public Mode S / ADS-B definitions
// (ICAO Annex 10 field layouts, the Mode S parity polynomial, the Gillham
// Mode C code), independently of the program's own decoders, so that tests
// can check the decoders against it.
//
// Frames are 14-byte arrays, first transmitted byte first.  A 56-bit frame
// fills bytes 0..6 and leaves bytes 7..13 zero.  Formats DF0..DF15 are 56
// bits, DF16 and above 112 bits.
//
// Parity: DF11/17/18/19 carry the aircraft address in clear and the CRC in
// the parity field (DF11 optionally XORed with an interrogator code); the
// other formats overlay the address on the parity (parity = CRC XOR address).
// Out-of-range field values are masked to their field width.
#include <QByteArray>
#include <array>
#include <cstdint>
#include <string_view>

#include "sim/layer.h"

namespace korvantis::sim {

using Frame = std::array<uint8_t, 14>;

// ---- CRC and parity ----------------------------------------------------

// Remainder of the first dataBits bits of data, followed by 24 zero bits,
// divided by the Mode S generator x^24 + ... ($1FFF409).  dataBits is a
// multiple of 8.
uint32_t ParityCrc(const uint8_t* data, int dataBits);
// True when DF (top five bits of byte 0) is 16 or more.
bool IsLong(const Frame& f);
// The downlink format: top five bits of byte 0 (24..31 for the DF24 family).
int DfOf(const Frame& f);
// Writes parity := CRC(data part) XOR overlay into the last 24 bits
// (bytes 4..6 of a 56-bit frame, 11..13 of a 112-bit frame).
void SetParity(Frame& f, bool is112, uint32_t overlay);
// The frame's parity field and the CRC of its data part.
uint32_t ParityField(const Frame& f, bool is112);
uint32_t DataCrc(const Frame& f, bool is112);

// ---- field encoders ----------------------------------------------------

// 13-bit AC field (C1 A1 C2 A2 C4 A4 M B1 Q B2 D2 B4 D4, C1 the top bit).
// 25-ft form (Q = 1, M = 0): feet = 25 N - 1000, feet in -1000..50175 and a
// multiple of 25.
uint16_t EncodeAC13Q(int32_t feet);
// 100-ft Gillham form (Q = 0, M = 0): feet in -1200..126700, multiple of 100.
uint16_t EncodeAC13Gillham(int32_t feet);
// Metric form (M = 1 and Q = 1 as this program's decoder reads it):
// metres = 10 N - 300, metres in -300..20170 and a multiple of 10.
uint16_t EncodeAC13Metres(int32_t metres);
// Convenience: metric false -> the 25-ft form when feet fits it, else the
// Gillham form; metric true -> the metric form of feet converted to metres
// (0.3048 m per foot) rounded to the nearest 10 m step.
uint16_t EncodeAC13(int32_t feet, bool metric = false);

// 12-bit ES altitude field (C1 A1 C2 A2 C4 A4 B1 Q B2 D2 B4 D4).
uint16_t EncodeAlt12Q(int32_t feet);        // Q = 1, 25-ft steps
uint16_t EncodeAlt12Gillham(int32_t feet);  // Q = 0, Gillham 100-ft steps
// The 25-ft form when feet fits it, else the Gillham form.
uint16_t EncodeAlt12(int32_t feet);

// The 11-bit Gillham (Mode C) word D2 D4 A1 A2 A4 B1 B2 B4 C1 C2 C4 (D2 bit
// 10) of an altitude in -1200..126700 ft, multiple of 100.
uint16_t GillhamWord(int32_t feet);

// 13-bit ID field (C1 A1 C2 A2 C4 A4 X B1 D1 B2 D2 B4 D4) of a Mode A code.
// squawkOctal is the 12-bit code written as an octal number, for example
// 07700 (digits A B C D); x sets the X bit.
uint16_t EncodeId13(uint16_t squawkOctal, bool x = false);

// Any value outside the ranges above throws std::invalid_argument.

// ---- frames --------------------------------------------------------------

// DF0 short air-air surveillance: VS, SL, RI, AC; address overlaid.
Frame Df0(uint32_t address, int32_t altitudeFeet, int vs = 0, int sl = 0, int ri = 0);
Frame Df0Ac(uint32_t address, uint16_t ac13, int vs = 0, int sl = 0, int ri = 0);
// DF4 surveillance altitude reply: FS, DR, UM, AC; address overlaid.
Frame Df4(uint32_t address, int fs, int32_t altitudeFeet, int dr = 0, int um = 0);
Frame Df4Ac(uint32_t address, int fs, uint16_t ac13, int dr = 0, int um = 0);
// DF5 surveillance identity reply: FS, DR, UM, ID; address overlaid.
Frame Df5(uint32_t address, int fs, uint16_t squawkOctal, int dr = 0, int um = 0);
Frame Df5Id(uint32_t address, int fs, uint16_t id13, int dr = 0, int um = 0);
// DF11 all-call reply: CA, AA in clear, parity = CRC XOR iiCode (0..15 an
// II code, 16 + n the SI code n; 0 plain).
Frame Df11(uint32_t address, int ca, int iiCode = 0);
// DF16 long air-air surveillance: VS, SL, RI, AC, MV (7 bytes); overlaid.
Frame Df16(uint32_t address, int32_t altitudeFeet, const uint8_t mv[7], int vs = 0, int sl = 0,
           int ri = 0);
Frame Df16Ac(uint32_t address, uint16_t ac13, const uint8_t mv[7], int vs = 0, int sl = 0,
             int ri = 0);
// DF17 extended squitter: CA, AA, ME (7 bytes), PI = CRC.
Frame Df17(uint32_t address, int ca, const uint8_t me[7]);
// DF18 extended squitter / non-transponder: CF, AA, ME, PI = CRC.
Frame Df18(uint32_t address, int cf, const uint8_t me[7]);
// DF19 military extended squitter: AF, AA, ME, PI = CRC.
Frame Df19(uint32_t address, int af, const uint8_t me[7]);
// DF20 Comm-B altitude reply: FS, DR, UM, AC, MB (7 bytes); overlaid.
Frame Df20(uint32_t address, int fs, int32_t altitudeFeet, const uint8_t mb[7], int dr = 0,
           int um = 0);
Frame Df20Ac(uint32_t address, int fs, uint16_t ac13, const uint8_t mb[7], int dr = 0, int um = 0);
// DF21 Comm-B identity reply: FS, DR, UM, ID, MB; overlaid.
Frame Df21(uint32_t address, int fs, uint16_t squawkOctal, const uint8_t mb[7], int dr = 0,
           int um = 0);
// DF24 Comm-D (ELM): bits 1-2 are "11"; body holds bits 1..88 (its top two
// bits are forced to 1); address overlaid.
Frame Df24(uint32_t address, const uint8_t body[11]);

// The maker's decoder status frame: DF23, 112 bits, no parity.  16-bit values
// low byte first: URef bytes 1-2, USignal 3-4, HeaderErrors 5-6, DataErrors
// 7-8, flag byte 9, Sent 10-11, Lost 12-13.
Frame StatusFrame(uint16_t uRef, uint16_t uSignal, uint16_t headerErrors, uint16_t dataErrors,
                  uint8_t flag, uint16_t sent, uint16_t lost);

// A frame from hexadecimal digits (14 or 28 of them, either case).
Frame FromHex(std::string_view hex);
// The frame's 14 or 28 upper-case hexadecimal digits.
QByteArray Hex(const Frame& f, bool is112);

// ---- stream output -------------------------------------------------------

// "*" + hex + ";" (no line end).
QByteArray TextLine(const Frame& f, bool is112);
// "@" + 12 hex digits of the 48-bit time tag + hex + ";" (no line end).
QByteArray TaggedLine(const Frame& f, bool is112, uint64_t tag);
// Beast-style binary record: $1A, "2" (56 bits) or "3" (112 bits), 6-byte
// big-endian counter, signal byte, frame bytes.  With escape (the default)
// every $1A byte after the leading one is doubled, as a Beast sends it.
QByteArray BinaryRecord(const Frame& f, bool is112, uint64_t counter, uint8_t signal,
                        bool escape = true);

}  // namespace korvantis::sim
