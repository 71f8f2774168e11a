// The field decoders of the surveillance and Comm-B replies.  Each reads one
// field of the frame being decoded, updates the aircraft where the field
// carries lasting information, and adds its text to the decoded text and the
// run-log line.  No text is built while neither wants it.
#include "intake/codes.h"
#include "intake/decoder.h"

namespace korvantis::intake {

namespace {

// A fixed text of a table row; nullptr means the row has none.
using Row = const char*;
} // namespace

char AisChar(int v, bool& invalid)
{
    // Values 1..26 plus 64 give 'A'..'Z'; 48..57 are already the ASCII digits.
    if (v >= 1 && v <= 26) return static_cast<char>(v + 64);
    if (v == 32) return ' ';
    if (v >= 48 && v <= 57) return static_cast<char>(v);
    // invalid is only ever set, never cleared. The caller clears it before the eight characters
    // and reads it after them, as DecodeMB does.
    invalid = true;
    return '?';
}

void TextBuf::Dec(long long v)
{
    char tmp[24];
    int k = 0;
    const bool neg = v < 0;
    // Negating in unsigned arithmetic also handles the most negative value. Twenty digits fit in
    // tmp.
    unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        // Digits are collected least significant first, then emitted in reverse.
        tmp[k++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (neg) Char('-');
    while (k > 0) Char(tmp[--k]);
}

void TextBuf::Hex(uint32_t v, int digits)
{
    char tmp[8];
    int k = 0;
    do {
        tmp[k++] = kHexDigits[v & 15];
        v >>= 4;
    } while (v != 0);
    while (k < digits && k < 8) tmp[k++] = '0';
    while (k > 0) Char(tmp[--k]);
}

void TextBuf::HexBytes(const uint8_t* b, int count)
{
    for (int i = 0; i < count; ++i) {
        Char(kHexDigits[b[i] >> 4]);
        Char(kHexDigits[b[i] & 15]);
    }
}

void TextBuf::Oct(uint32_t v, int digits)
{
    char tmp[12];
    int k = 0;
    do {
        tmp[k++] = static_cast<char>('0' + (v & 7));
        v >>= 3;
    } while (v != 0);
    while (k < digits && k < 12) tmp[k++] = '0';
    while (k > 0) Char(tmp[--k]);
}

// Routes the flag into IdentInvalid, which DecodeMB clears and tests around its eight characters.
char Decoder::AisChar(int value) { return intake::AisChar(value, IdentInvalid); }

void Decoder::DecodeCA()
{
    static const Row texts[8] = {"CA:L1  ", nullptr, nullptr, nullptr,
                                 "CA:L2-ground  ", "CA:L2-air  ", "CA:L2  ", "CA:7  "};
    // CA is the low 3 bits of byte 0. Values 1..3 produce no text.
    if (const Row t = texts[Frame.Data[0] & 7]) EmitText(t);
}

void Decoder::DecodeFS()
{
    struct FsRow {
        Row text;
        int airborne;   // -1 unchanged
    };
    static const FsRow rows[8] = {{"FS:airborne  ", 1},       {"FS:ground  ", 0},
                                  {"FS:alert/airborne  ", 1}, {"FS:alert/ground  ", 0},
                                  {"FS:alert/SPI  ", -1},     {"FS:SPI  ", -1},
                                  {nullptr, -1},              {nullptr, -1}};
    // FS 4 and 5 leave Airborne unchanged; 6 and 7 do nothing at all.
    const FsRow& r = rows[Frame.Data[0] & 7];
    if (r.airborne >= 0) Planes[Slot].Airborne = static_cast<uint8_t>(r.airborne);
    if (r.text) EmitText(r.text);
}

void Decoder::DecodeDR()
{
    static const Row texts[8] = {nullptr,          "DR:CommB  ",     "DR:2  ", "DR:3  ",
                                 "DR:CommB-bc1  ", "DR:CommB-bc2  ", "DR:6  ", "DR:7  "};
    // DR is the top 5 bits of byte 1, so 0..31. Only 1..7 produce text.
    const int dr = Frame.Data[1] >> 3;
    if (dr < 8 && texts[dr]) EmitText(texts[dr]);
}

void Decoder::DecodeUM()
{
    // UM combines the low 3 bits of byte 1 and the top 3 bits of byte 2. For example, um 13 gives
    // "UM:Int=3/Comm-B" (13>>2 = 3, 13&3 = 1).
    const int um = (Frame.Data[1] & 7) * 8 + (Frame.Data[2] >> 5);
    // UM changes no record, so without wanted text nothing is done.
    if (um == 0 || !(wantText_ || wantLog_)) return;
    static const Row suffix[4] = {"", "/Comm-B", "/Comm-C", "/Comm-D"};
    TextBuf t;
    t.Add("UM:Int=");
    t.Dec(um >> 2);
    t.Add(suffix[um & 3]);
    t.Add("  ");
    EmitText(t.s, t.n);
}

void Decoder::DecodeRI()
{
    struct RiRow {
        Row text;
        int symbolClass;   // -1 unchanged
    };
    static const RiRow rows[16] = {
        {"no-ACAS  ", -1},          {nullptr, -1},         {nullptr, -1},
        {nullptr, -1},              {nullptr, -1},         {nullptr, -1},
        {nullptr, -1},              {nullptr, -1},         {"no-Vmax  ", -1},
        {"Vmax<75kts  ", 2},        {"Vmax:75..150kts  ", 2}, {"Vmax:150..300kts  ", 2},
        {"Vmax:300..600kts  ", -1}, {"Vmax:600..1200kts  ", 3}, {"Vmax>1200kts  ", 3},
        {nullptr, -1}};
    // RI combines the low 3 bits of byte 1 and the top bit of byte 2, giving 0..15. Rows 9..11 set
    // class 2, rows 13..14 set class 3, and row 12 leaves the class unchanged.
    const int ri = (Frame.Data[1] & 7) * 2 + (Frame.Data[2] >> 7);
    const RiRow& r = rows[ri];
    if (r.symbolClass >= 0) Planes[Slot].SymbolClass = r.symbolClass;
    if (r.text) EmitText(r.text);
}

void Decoder::DecodeVS()
{
    const bool ground = (Frame.Data[0] & 0x04) != 0;
    // Airborne is always written, unlike in DecodeFS.
    Planes[Slot].Airborne = ground ? 0 : 1;
    if (ground) EmitText("on-ground  ");
}

void Decoder::DecodeCC()
{
    if (Frame.Data[0] & 0x02) EmitText("crosslink  ");
}

void Decoder::DecodeAC()
{
    const int32_t feet = DecodeAC13(Frame.Data[2], Frame.Data[3], acMarker_);
    const bool valid = feet != kAltitudeInvalid;
    // An invalid altitude leaves the stored one, but text is still made.
    if (valid) Planes[Slot].Altitude = feet;
    if (!(wantText_ || wantLog_)) return;
    TextBuf t;
    if (valid) {
        t.Add("AC:");
        t.Dec(feet);
        t.Add("ft  ");
    } else {
        t.Add("AC: invalid ft  ");
    }
    for (const QChar c : acMarker_) t.Char(static_cast<char>(c.toLatin1()));
    EmitText(t.s, t.n);
}

void Decoder::DecodeID()
{
    // The 13-bit field is the low 5 bits of byte 2 and all of byte 3.
    const uint16_t field = static_cast<uint16_t>(((Frame.Data[2] & 0x1F) << 8) | Frame.Data[3]);
    const uint16_t code = IdentityBits(field);
    AircraftRecord& a = Planes[Slot];
    // The record is updated even when no text is wanted. Both texts show the code as 4 octal
    // digits.
    a.ModeA = code;
    TextBuf oct;
    oct.Oct(code, 4);
    a.ModeAText.Set(oct.s, oct.n);
    if (!(wantText_ || wantLog_)) return;
    TextBuf t;
    t.Add("ID:");
    for (int shift = 9; shift >= 0; shift -= 3) t.Char(static_cast<char>('0' + ((code >> shift) & 7)));
    t.Add("  ");
    EmitText(t.s, t.n);
}

void Decoder::DecodeMB()
{
    const uint8_t* d = Frame.Data;
    TextBuf t;
    const bool text = wantText_ || wantLog_;
    if (text) {
        t.Add("MB:");
        t.HexBytes(d + 4, 7);
        t.Char(' ');
    }
    AircraftRecord& a = Planes[Slot];
    // Taken only while the record has no identification and byte 4 is 0x20. Any character outside
    // the table rejects all eight.
    if (a.Ident.IsEmpty() && d[4] == 0x20) {
        IdentInvalid = false;
        // 48 bits of bytes 5..10, 6 bits per character, first from the top.
        uint64_t bits = 0;
        for (int i = 5; i <= 10; ++i) bits = (bits << 8) | d[i];
        char ident[8];
        // Character k takes bits 47-6k..42-6k of the 48, the first from the top.
        for (int k = 0; k < 8; ++k) ident[k] = AisChar(static_cast<int>((bits >> (42 - 6 * k)) & 0x3F));
        if (!IdentInvalid) {
            if (text) {
                t.Add(ident, 8);
                t.Add("  ");
            }
            a.Ident.Set(ident, 8);
            // Listeners are told on each accepted identification, which can only happen while
            // Ident is empty.
            listeners_.Tell(&ServerEvents::ServerSendId, Slot);
        }
    }
    if (text) EmitText(t.s, t.n);
}

void Decoder::DecodeMV()
{
    if (!(wantText_ || wantLog_)) return;
    const uint8_t* d = Frame.Data;
    TextBuf t;
    if (d[4] == 0x30) {
        // ARA is the whole of byte 5 plus the top 6 bits of byte 6, giving 14 bits. RAC is the low
        // 2 bits of byte 6 plus the top 2 bits of byte 7.
        const int ara = d[5] * 64 + (d[6] >> 2);
        const int rac = (d[6] & 3) * 4 + (d[7] >> 6);
        // RAT is bit 5 and MTE is bit 4 of byte 7.
        const int rat = (d[7] >> 5) & 1;
        const int mte = (d[7] >> 4) & 1;
        t.Add("MV:VDS1=3/VDS2=0/ARA=");
        t.Hex(static_cast<uint32_t>(ara), 2);
        t.Add("/RAC=");
        t.Dec(rac);
        t.Add("/RAT=");
        t.Dec(rat);
        t.Add("/MTE=");
        t.Dec(mte);
        t.Add("  ");
    } else {
        t.Add("MV:");
        t.HexBytes(d + 4, 7);
        t.Add("  ");
    }
    EmitText(t.s, t.n);
}

}  // namespace korvantis::intake
