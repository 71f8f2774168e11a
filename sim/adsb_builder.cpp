/*
 * Packs the 56-bit ADS-B message field into a 7-byte array for tests. PutMeBits and GetMeBits
 * address 1-based bits from the top of byte 0. Each builder starts from an all-zero array, so any
 * bit it does not write stays zero. Position builders pass through CprEncode, which takes its
 * longitude zone count from CprZones.
 */
#include "sim/adsb_builder.h"

#include <cmath>
#include <numbers>

#include "sim/frame_builder.h"

namespace korvantis::sim {

namespace {

constexpr double kTwo17 = 131072.0;

// Unlike std::fmod, the result is never negative for positive y: PositiveMod(-1, 6) is 5, so
// southern and western positions land inside their zone.
double PositiveMod(double x, double y) { return x - y * std::floor(x / y); }

// For -1000 ft/min, down is 1 and 1000/64 = 15.625 rounds to 16, giving 17. A rate of 0 gives 1,
// not the no-information value 0.
int VertRateRaw(int fpm, int& down)
{
    down = fpm < 0 ? 1 : 0;
    const int mag = std::abs(fpm);
    const int raw = static_cast<int>(std::lround(mag / 64.0)) + 1;
    return raw > 511 ? 511 : raw;
}

}  // namespace

// The low bit of value goes into bit last, working back toward first, so bits above the field
// width are dropped. Bit 9, for instance, is byte 1, shift 7.
void PutMeBits(Me& me, int first, int last, uint32_t value)
{
    for (int b = last; b >= first; --b) {
        const int idx = (b - 1) / 8;
        const int shift = 7 - (b - 1) % 8;
        const uint8_t mask = static_cast<uint8_t>(1u << shift);
        if (value & 1u)
            me[idx] = static_cast<uint8_t>(me[idx] | mask);
        else
            me[idx] = static_cast<uint8_t>(me[idx] & ~mask);
        value >>= 1;
    }
}

// Bit first becomes the highest bit of the result, so GetMeBits(me, 1, 5) returns the type code
// PutMeBits wrote there.
uint32_t GetMeBits(const Me& me, int first, int last)
{
    uint32_t v = 0;
    for (int b = first; b <= last; ++b) {
        const int idx = (b - 1) / 8;
        const int shift = 7 - (b - 1) % 8;
        v = (v << 1) | ((me[idx] >> shift) & 1u);
    }
    return v;
}

int CprZones(double lat)
{
    const double a = std::fabs(lat);
    if (a == 0) return 59;
    if (a == 87) return 2;
    if (a > 87) return 1;
    const double c = std::cos(std::numbers::pi / 180.0 * a);
    const double t = 1.0 - (1.0 - std::cos(std::numbers::pi / 30.0)) / (c * c);
    // Below -1 acos has no result. Exactly -1 also gives 2, as 2π/acos(-1) would.
    if (t <= -1.0) return 2;
    return static_cast<int>(std::floor(2 * std::numbers::pi / std::acos(t)));
}

Cpr17 CprEncode(double lat, double lon, int f, bool surface)
{
    const double span = surface ? 90.0 : 360.0;
    // Airborne f 0 gives 6-degree zones. Surface f 0 gives 1.5.
    const double dLat = span / (60 - f);
    // For airborne f 0 at latitude 52: dLat is 6 and the remainder 4, so yz = floor(131072 * 4/6 +
    // 0.5) = 87381.
    const double yz = std::floor(kTwo17 * PositiveMod(lat, dLat) / dLat + 0.5);
    const double rlat = dLat * (yz / kTwo17 + std::floor(lat / dLat));
    int zones = CprZones(rlat) - f;
    // Near the poles CprZones returns 1, which with f 1 would leave zero zones and a division by
    // zero.
    if (zones < 1) zones = 1;
    const double dLon = span / zones;
    const double xz = std::floor(kTwo17 * PositiveMod(lon, dLon) / dLon + 0.5);
    // A remainder that rounds up to the full zone gives 131072, which the 17-bit mask wraps to 0.
    return {static_cast<uint32_t>(static_cast<int64_t>(yz) & 0x1FFFF),
            static_cast<uint32_t>(static_cast<int64_t>(xz) & 0x1FFFF)};
}

Me IdentificationRaw(const std::array<uint8_t, 8>& codes, int tc, int category)
{
    Me me{};
    PutMeBits(me, 1, 5, static_cast<uint32_t>(tc));
    PutMeBits(me, 6, 8, static_cast<uint32_t>(category));
    // Character k fills bits 9+6k..14+6k, so the eighth ends at bit 56.
    for (int k = 0; k < 8; ++k) PutMeBits(me, 9 + 6 * k, 14 + 6 * k, codes[k]);
    return me;
}

Me Identification(std::string_view ident, int tc, int category)
{
    std::array<uint8_t, 8> codes{};
    for (int k = 0; k < 8; ++k) {
        // Letters map to 1..26, digits keep their character code ('0' is 48), blank is 32, and
        // anything else (lowercase included) is 0.
        const char c = k < static_cast<int>(ident.size()) ? ident[k] : ' ';
        if (c >= 'A' && c <= 'Z')
            codes[k] = static_cast<uint8_t>(c - 'A' + 1);
        else if (c >= '0' && c <= '9')
            codes[k] = static_cast<uint8_t>(c);
        else if (c == ' ')
            codes[k] = 32;
        else
            codes[k] = 0;
    }
    return IdentificationRaw(codes, tc, category);
}

Me AirbornePositionRaw(int tc, uint16_t alt12, int f, Cpr17 cpr, int surveillanceStatus, int nicB, int timeBit)
{
    Me me{};
    PutMeBits(me, 1, 5, static_cast<uint32_t>(tc));
    PutMeBits(me, 6, 7, static_cast<uint32_t>(surveillanceStatus));
    PutMeBits(me, 8, 8, static_cast<uint32_t>(nicB));
    PutMeBits(me, 9, 20, alt12);
    PutMeBits(me, 21, 21, static_cast<uint32_t>(timeBit));
    PutMeBits(me, 22, 22, static_cast<uint32_t>(f));
    PutMeBits(me, 23, 39, cpr.Lat);
    PutMeBits(me, 40, 56, cpr.Lon);
    return me;
}

Me AirbornePosition(int tc, int32_t altitudeFeet, double lat, double lon, int f)
{
    // Status, NIC-B and time bits stay 0; the CPR uses the 360-degree span.
    return AirbornePositionRaw(tc, EncodeAlt12(altitudeFeet), f, CprEncode(lat, lon, f, false));
}

Me SurfacePositionRaw(int tc, int f, Cpr17 cpr, int movement, int trackStatus, int track, int timeBit)
{
    Me me{};
    PutMeBits(me, 1, 5, static_cast<uint32_t>(tc));
    PutMeBits(me, 6, 12, static_cast<uint32_t>(movement));
    PutMeBits(me, 13, 13, static_cast<uint32_t>(trackStatus));
    PutMeBits(me, 14, 20, static_cast<uint32_t>(track));
    PutMeBits(me, 21, 21, static_cast<uint32_t>(timeBit));
    PutMeBits(me, 22, 22, static_cast<uint32_t>(f));
    PutMeBits(me, 23, 39, cpr.Lat);
    PutMeBits(me, 40, 56, cpr.Lon);
    return me;
}

Me SurfacePosition(int tc, double lat, double lon, int f)
{
    return SurfacePositionRaw(tc, f, CprEncode(lat, lon, f, true));
}

Me GroundVelocityRaw(int subtype, int ewWest, int ewRaw, int nsSouth, int nsRaw, int vrDown, int vrRaw,
                     int vrSource)
{
    Me me{};
    PutMeBits(me, 1, 5, 19);
    PutMeBits(me, 6, 8, static_cast<uint32_t>(subtype));
    PutMeBits(me, 14, 14, static_cast<uint32_t>(ewWest));
    PutMeBits(me, 15, 24, static_cast<uint32_t>(ewRaw));
    PutMeBits(me, 25, 25, static_cast<uint32_t>(nsSouth));
    PutMeBits(me, 26, 35, static_cast<uint32_t>(nsRaw));
    PutMeBits(me, 36, 36, static_cast<uint32_t>(vrSource));
    PutMeBits(me, 37, 37, static_cast<uint32_t>(vrDown));
    PutMeBits(me, 38, 46, static_cast<uint32_t>(vrRaw));
    return me;
}

Me GroundVelocity(double eastKt, double northKt, int vertRateFpm, int subtype)
{
    // In subtype 2, 800 kt east gives 800/4 + 1 = 201, with the sign carried in ewWest. Magnitudes
    // cap at 1023.
    const double unit = subtype == 2 ? 4.0 : 1.0;
    auto raw = [unit](double v) {
        const int r = static_cast<int>(std::lround(std::fabs(v) / unit)) + 1;
        return r > 1023 ? 1023 : r;
    };
    int down = 0;
    const int vr = VertRateRaw(vertRateFpm, down);
    return GroundVelocityRaw(subtype, eastKt < 0 ? 1 : 0, raw(eastKt), northKt < 0 ? 1 : 0, raw(northKt), down, vr);
}

Me AirspeedRaw(int subtype, int headingStatus, int headingRaw, int airspeedType, int airspeedRaw, int vrDown,
               int vrRaw)
{
    Me me{};
    PutMeBits(me, 1, 5, 19);
    PutMeBits(me, 6, 8, static_cast<uint32_t>(subtype));
    PutMeBits(me, 14, 14, static_cast<uint32_t>(headingStatus));
    PutMeBits(me, 15, 24, static_cast<uint32_t>(headingRaw));
    PutMeBits(me, 25, 25, static_cast<uint32_t>(airspeedType));
    PutMeBits(me, 26, 35, static_cast<uint32_t>(airspeedRaw));
    PutMeBits(me, 37, 37, static_cast<uint32_t>(vrDown));
    PutMeBits(me, 38, 46, static_cast<uint32_t>(vrRaw));
    return me;
}

Me AltitudeOnly(uint16_t alt12)
{
    Me me{};
    PutMeBits(me, 1, 5, 0);
    PutMeBits(me, 9, 20, alt12);
    return me;
}

Me TypeOnly(int tc, int subtype)
{
    Me me{};
    PutMeBits(me, 1, 5, static_cast<uint32_t>(tc));
    PutMeBits(me, 6, 8, static_cast<uint32_t>(subtype));
    return me;
}

}  // namespace korvantis::sim
