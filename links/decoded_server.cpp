#include "links/decoded_server.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "intake/aircraft_table.h"
#include "intake/text_helpers.h"
#include "platform/rounding.h"
#include "platform/numtext.h"

namespace korvantis::links {

namespace {

// Two decimal digits of 0..99.
struct DigitPairs {
    char d[200];
    constexpr DigitPairs() : d()
    {
        for (int i = 0; i < 100; ++i) {
            d[2 * i] = static_cast<char>('0' + i / 10);
            d[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;

// The writers of a line's texts.  Each writes at p without a check and
// answers where its text ends: the longest text each field can take is
// known (see kServerLineRoom), and the line is cut to kServerLineMax once
// it is complete.  Each field writes its whole text, so the cut line is the
// same as one written with a check at every character.  The position is
// handed from field to field rather than kept in an object: a character
// stored through a pointer might, for all the compiler knows, be a
// position kept in memory, which would then be read again after every
// character; handed on, it stays in a register for the whole line.
inline char* PutChar(char* p, char c)
{
    *p = c;
    return p + 1;
}

// Inlined at every field, where the length is often known or nearly so:
// the compiler would otherwise call it for all of them.
[[gnu::always_inline]] inline char* PutText(char* p, const char* s, size_t n)
{
    if (n >= 8 && n <= 64) {
        // Two overlapping pieces of 8, 16 or 32 bytes cover every length.
        if (n >= 32) {
            std::memcpy(p, s, 32);
            std::memcpy(p + n - 32, s + n - 32, 32);
        } else if (n >= 16) {
            std::memcpy(p, s, 16);
            std::memcpy(p + n - 16, s + n - 16, 16);
        } else {
            std::memcpy(p, s, 8);
            std::memcpy(p + n - 8, s + n - 8, 8);
        }
    } else if (n > 64) {
        std::memcpy(p, s, n);
    } else {
        for (size_t i = 0; i < n; ++i)
            p[i] = s[i];
    }
    return p + n;
}

// A kept text, whose buffer holds at least 16 characters: a short one goes
// in one copy of 16 bytes, the line's room taking the bytes beyond it
// (they are written over by what follows, or lie past the line's end).
inline char* PutKept(char* p, std::string_view text)
{
    if (text.size() > 16)
        return PutText(p, text.data(), text.size());
    std::memcpy(p, text.data(), 16);
    return p + text.size();
}

// A string literal, without its closing NUL.
template <size_t N>
inline char* PutLiteral(char* p, const char (&s)[N])
{
    std::memcpy(p, s, N - 1);
    return p + N - 1;
}

// The decimal digits of u < 10^8.
inline char* PutDigits8(char* p, uint32_t u)
{
    const int n = u < 10 ? 1 : u < 100 ? 2 : u < 1000 ? 3 : u < 10000 ? 4 : u < 100000 ? 5 : u < 1000000 ? 6 : u < 10000000 ? 7 : 8;
    char* q = p + n;
    while (u >= 100) {
        const unsigned k = u % 100;
        u /= 100;
        q -= 2;
        std::memcpy(q, &kDigitPairs.d[2 * k], 2);
    }
    if (u >= 10) {
        q -= 2;
        std::memcpy(q, &kDigitPairs.d[2 * u], 2);
    } else {
        *--q = static_cast<char>('0' + u);
    }
    return p + n;
}

// Any integer, at most 20 characters.
char* PutLongInt(char* p, long long v)
{
    char buf[24];
    char* q = buf + sizeof buf;
    unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    while (u >= 100) {
        const unsigned k = static_cast<unsigned>(u % 100);
        u /= 100;
        q -= 2;
        q[0] = kDigitPairs.d[2 * k];
        q[1] = kDigitPairs.d[2 * k + 1];
    }
    if (u >= 10) {
        q -= 2;
        q[0] = kDigitPairs.d[2 * u];
        q[1] = kDigitPairs.d[2 * u + 1];
    } else {
        *--q = static_cast<char>('0' + u);
    }
    if (v < 0)
        *--q = '-';
    return PutText(p, q, static_cast<size_t>(buf + sizeof buf - q));
}

inline char* PutInt(char* p, long long v)
{
    if (v >= 0 && v < 100000000)
        return PutDigits8(p, static_cast<uint32_t>(v));
    if (v < 0 && v > -100000000)
        return PutDigits8(PutChar(p, '-'), static_cast<uint32_t>(-v));
    return PutLongInt(p, v);
}

// Six hexadecimal digits, upper case.
inline char* PutHex6(char* p, uint32_t v)
{
    for (int i = 5; i >= 0; --i) {
        p[i] = kHexDigits[v & 15];
        v >>= 4;
    }
    return p + 6;
}

// The exact conversion of PutFixed4, apart from it: its few callers are
// rare, and the common case below then needs no room of its own.
[[gnu::noinline]] char* PutFixed4Exact(char* p, double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    // The text is at most sizeof buf long, so one copy of its length does;
    // the longer copies of PutText would read past buf as far as the
    // compiler can tell.
    if (r.ec == std::errc()) {
        const size_t n = static_cast<size_t>(r.ptr - buf);
        std::memcpy(p, buf, n);
        p += n;
    }
    return p;
}

// Fixed point, "." as the decimal point, whatever the locale: the decimal
// text of v rounded to four places, as std::to_chars makes it.
char* PutFixed4(char* p, double v)
{
    const double a = std::fabs(v);
    if (a < 1.0e5) {
        // v * 10^4 rounded; only a product within a hair of a half may
        // round otherwise than the exact decimal value, and is left to the
        // exact conversion.  The product is neither negative nor above
        // 10^9, so its whole part is its floor, and fits 32 bits.
        const double scaled = a * 10000.0;
        const uint32_t whole = static_cast<uint32_t>(scaled);
        const double frac = scaled - static_cast<double>(whole);
        if (std::fabs(frac - 0.5) > 1.0e-6) {
            const uint32_t n = whole + (frac > 0.5 ? 1 : 0);
            if (std::signbit(v))
                p = PutChar(p, '-');
            p = PutDigits8(p, n / 10000);
            p = PutChar(p, '.');
            const uint32_t f = n % 10000;
            std::memcpy(p, &kDigitPairs.d[2 * (f / 100)], 2);
            std::memcpy(p + 2, &kDigitPairs.d[2 * (f % 100)], 2);
            return p + 4;
        }
    }
    return PutFixed4Exact(p, v);
}

// v in width digits, leading zeros (0 <= v < 10^width).
char* PutDigits(char* p, int v, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

// Calendar date of a day number counted from 1970-01-01.
void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

char* PutDateTime(char* p, TDateTime t)
{
    // Same reading of a time as everywhere else in the program: whole
    // milliseconds, rounded.
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6)
        t = 0;
    long long days = static_cast<long long>(std::floor(t));
    long long ms = std::llround((t - std::floor(t)) * kSecondsPerDay * 1000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        ++days;
    }
    int y, mo, d;
    CivilFromDays(days - 25569, y, mo, d);   // 1899-12-30 is day -25569
    p = y >= 0 && y <= 9999 ? PutDigits(p, y, 4) : PutInt(p, y);
    p = PutChar(p, '/');
    p = PutDigits(p, mo, 2);
    p = PutChar(p, '/');
    p = PutDigits(p, d, 2);
    p = PutChar(p, ',');
    const int msec = static_cast<int>(ms % 1000);
    const int s = static_cast<int>(ms / 1000);
    p = PutDigits(p, s / 3600, 2);
    p = PutChar(p, ':');
    p = PutDigits(p, s / 60 % 60, 2);
    p = PutChar(p, ':');
    p = PutDigits(p, s % 60, 2);
    p = PutChar(p, '.');
    return PutDigits(p, msec, 3);
}

inline char* PutTime(char* p, TDateTime t, ServerDateTimeText* times)
{
    if (!times)
        return PutDateTime(p, t);
    const std::string_view text = times->Text(t);
    return PutText(p, text.data(), text.size());
}

// "<slot>,<address>,<slot>" of an aircraft, at most 46 characters.
char* PutSlotPart(char* p, int slot, const AircraftRecord& a)
{
    char* const slotText = p;
    p = PutInt(p, slot);
    const size_t slotLength = static_cast<size_t>(p - slotText);
    p = PutChar(p, ',');
    p = PutHex6(p, static_cast<uint32_t>(a.Icao24) & 0xFFFFFF);
    p = PutChar(p, ',');
    // The slot once more, as written above.
    return PutText(p, slotText, slotLength);
}

// Fields 1 to 10, the same in all three kinds of line; inlined into each
// (its own call and its arguments cost more than a good part of it).
template <size_t N>
[[gnu::always_inline]] inline char* PutHead(char* p, const char (&kind)[N], int type, std::string_view slotPart,
                                            TDateTime t1, TDateTime t2, ServerDateTimeText* times)
{
    p = PutLiteral(p, kind);
    p = PutChar(p, ',');
    p = PutInt(p, type);
    p = PutLiteral(p, ",0,");
    p = PutText(p, slotPart.data(), slotPart.size());
    p = PutChar(p, ',');
    if (times && t1 == t2) {
        const std::string_view text = times->Twice(t1);
        return PutText(p, text.data(), text.size());
    }
    p = PutTime(p, t1, times);
    p = PutChar(p, ',');
    return PutTime(p, t2, times);
}

// Fields 13 and 14: the ground speed, and the track of an aircraft with a
// heading.
char* PutSpeedTrack(char* p, double speed, double heading, bool heading180)
{
    p = PutInt(p, std::isfinite(speed) ? RoundHalfEven(std::clamp(speed, -1e15, 1e15)) : 0);
    p = PutChar(p, ',');
    // An aircraft without a heading yet gets an empty track field.
    if (heading != kHeadingUnknown)
        p = PutInt(p, Rad2Degrees(heading, heading180));
    return p;
}

int WriteAirLine(char* out, std::string_view slotPart, TDateTime t1, TDateTime t2, ServerDateTimeText* times)
{
    return static_cast<int>(PutHead(out, "AIR", 0, slotPart, t1, t2, times) - out);
}

int WriteIdLine(char* out, std::string_view slotPart, const AircraftRecord& a, TDateTime t1, TDateTime t2,
                ServerDateTimeText* times)
{
    char* p = PutHead(out, "ID", 0, slotPart, t1, t2, times);
    p = PutChar(p, ',');
    p = PutText(p, a.Ident.s, static_cast<size_t>(a.Ident.Length()));
    return static_cast<int>(p - out);
}

int WriteMsgLine(char* out, std::string_view slotPart, int type, const AircraftRecord& a, TDateTime t1, TDateTime t2,
                 bool heading180, ServerDateTimeText* times, SpeedTrackText* speedTrack, AltitudeFieldText* altitude)
{
    char* p = PutHead(out, "MSG", type, slotPart, t1, t2, times);
    // 11 callsign
    p = PutChar(p, ',');
    if (type == 1)
        p = PutText(p, a.Ident.s, static_cast<size_t>(a.Ident.Length()));
    // 12 altitude
    p = PutChar(p, ',');
    if (type == 2 || type == 3 || type == 5 || type == 6)
        p = altitude ? PutKept(p, altitude->Text(a.Altitude)) : PutInt(p, a.Altitude);
    // 13 ground speed, 14 track
    p = PutChar(p, ',');
    if (type == 2 || type == 4) {
        if (speedTrack) {
            p = PutKept(p, speedTrack->Text(a.Speed, a.Heading, heading180));
        } else {
            p = PutSpeedTrack(p, a.Speed, a.Heading, heading180);
        }
    } else {
        p = PutChar(p, ',');
    }
    // 15 latitude, 16 longitude
    p = PutChar(p, ',');
    if (type == 2 || type == 3)
        p = PutFixed4(p, a.Lat);
    p = PutChar(p, ',');
    if (type == 2 || type == 3)
        p = PutFixed4(p, a.Lon);
    // 17 vertical rate
    p = PutChar(p, ',');
    if (type == 4)
        p = PutInt(p, a.VertRate);
    // 18 squawk
    p = PutChar(p, ',');
    if (type == 6)
        p = PutText(p, a.ModeAText.s, static_cast<size_t>(a.ModeAText.Length()));
    // 19-22
    p = PutLiteral(p, ",0,0,0,0");
    return static_cast<int>(p - out);
}

// The length of a line written in full, as it is sent.
size_t CutLength(int written)
{
    return static_cast<size_t>(std::min(written, kServerLineMax));
}

// A line written in full into room of its own, then cut into out.
template <typename Write>
int CutInto(char* out, int slot, const AircraftRecord& a, Write write)
{
    char part[kSlotPartRoom];
    const char* const partEnd = PutSlotPart(part, slot, a);
    char room[kServerLineRoom];
    const size_t n = CutLength(write(room, std::string_view(part, static_cast<size_t>(partEnd - part))));
    std::memcpy(out, room, n);
    return static_cast<int>(n);
}

}  // namespace

int ServerDateTime(TDateTime t, char* out)
{
    return static_cast<int>(PutDateTime(out, t) - out);
}

int ServerDateTimeTwice(TDateTime t, char* out)
{
    const int n = ServerDateTime(t, out);
    out[n] = ',';
    std::memcpy(out + n + 1, out, static_cast<size_t>(n));
    return 2 * n + 1;
}

QString ServerDateTime(TDateTime t)
{
    char buf[kServerLineRoom];
    return QString::fromLatin1(buf, ServerDateTime(t, buf));
}

int BuildAirLine(char* out, int slot, const AircraftRecord& a, TDateTime t1, TDateTime t2, ServerDateTimeText* times)
{
    return CutInto(out, slot, a, [&](char* room, std::string_view part) { return WriteAirLine(room, part, t1, t2, times); });
}

int BuildIdLine(char* out, int slot, const AircraftRecord& a, TDateTime t1, TDateTime t2, ServerDateTimeText* times)
{
    return CutInto(out, slot, a,
                   [&](char* room, std::string_view part) { return WriteIdLine(room, part, a, t1, t2, times); });
}

int BuildMsgLine(char* out, int slot, int type, const AircraftRecord& a, TDateTime t1, TDateTime t2, bool heading180,
                 ServerDateTimeText* times, SpeedTrackText* speedTrack, AltitudeFieldText* altitude)
{
    return CutInto(out, slot, a, [&](char* room, std::string_view part) {
        return WriteMsgLine(room, part, type, a, t1, t2, heading180, times, speedTrack, altitude);
    });
}

std::string_view AltitudeFieldText::Text(int32_t feet)
{
    if (length_ == 0 || feet != feet_) {
        length_ = static_cast<uint8_t>(PutInt(text_, feet) - text_);
        feet_ = feet;
    }
    return std::string_view(text_, length_);
}

std::string_view SpeedTrackText::Text(double speed, double heading, bool heading180)
{
    const uint64_t s = std::bit_cast<uint64_t>(speed), h = std::bit_cast<uint64_t>(heading);
    if (length_ == 0 || s != speed_ || h != heading_ || heading180 != heading180_) {
        length_ = static_cast<uint8_t>(PutSpeedTrack(text_, speed, heading, heading180) - text_);
        speed_ = s;
        heading_ = h;
        heading180_ = heading180;
    }
    return std::string_view(text_, length_);
}

DecodedServer::DecodedServer(const AircraftTable& planes, const TextOptions& texts, InfoSink& info, QObject* parent)
    : LineServer(QStringLiteral("Server"), QByteArray("Server: Welcome to the adsb-server\n\r"), kDefaultPort, info,
                 parent),
      planes_(planes),
      texts_(texts)
{
}

inline const AircraftRecord* DecodedServer::PlaneOf(int slot) const
{
    if (slot < 0 || slot >= planes_.Capacity())
        return nullptr;
    return &planes_[slot];
}

inline DecodedServer::SlotTexts& DecodedServer::KeptTexts(int slot, const AircraftRecord& a)
{
    const size_t i = static_cast<size_t>(slot);
    if (i >= slotTexts_.size() || slotTexts_[i].Address != a.Icao24 || slotTexts_[i].Length == 0)
        MakeSlotPart(slot, a);
    return slotTexts_[i];
}

void DecodedServer::MakeSlotPart(int slot, const AircraftRecord& a)
{
    if (static_cast<size_t>(slot) >= slotTexts_.size())
        slotTexts_.resize(static_cast<size_t>(std::max(slot + 1, planes_.Capacity())));
    SlotTexts& kept = slotTexts_[static_cast<size_t>(slot)];
    kept.Length = static_cast<uint8_t>(PutSlotPart(kept.Part, slot, a) - kept.Part);
    kept.Address = a.Icao24;
}

template <typename Build>
void DecodedServer::SendLine(int slot, Build build)
{
    const AircraftRecord* a = PlaneOf(slot);
    if (!a)
        return;
    // Room for the line written in full; it is cut in place.  Nothing
    // while the server is off or has no client.
    char* out = BeginLine(kServerLineRoom);
    if (!out)
        return;
    const TDateTime t1 = Now();
    const TDateTime t2 = Now();
    EndLine(CutLength(build(out, KeptTexts(slot, *a), *a, t1, t2)));
}

void DecodedServer::ServerSendAir(int slot)
{
    SendLine(slot, [&](char* out, SlotTexts& kept, const AircraftRecord&, TDateTime t1, TDateTime t2) {
        return WriteAirLine(out, kept.SlotPart(), t1, t2, &times_);
    });
}

void DecodedServer::ServerSendId(int slot)
{
    SendLine(slot, [&](char* out, SlotTexts& kept, const AircraftRecord& a, TDateTime t1, TDateTime t2) {
        return WriteIdLine(out, kept.SlotPart(), a, t1, t2, &times_);
    });
}

void DecodedServer::ServerSendMsg(int slot, int type)
{
    const bool heading180 = texts_.Heading180;
    SendLine(slot, [&](char* out, SlotTexts& kept, const AircraftRecord& a, TDateTime t1, TDateTime t2) {
        return WriteMsgLine(out, kept.SlotPart(), type, a, t1, t2, heading180, &times_, &kept.SpeedTrack,
                            &kept.Altitude);
    });
}

}  // namespace korvantis::links
