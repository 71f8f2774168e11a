/*
 * Decodes the 56-bit ME field of an extended squitter into the aircraft record at Slot.
 * DecodeExtendedSquitter loads the field once, reads the type code and subtype, names the message
 * from a compile-time table and hands the field to one type-specific decoder. Each decoder updates
 * the record, may set MsgType and appends to esText_. Es.Rc is set from the table before any
 * position decoder runs, so DecodePosition sees this frame's radius. The text is emitted once at
 * the end, and only position types may repaint the map.
 */
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "intake/codes.h"
#include "intake/cpr.h"
#include "intake/decoder.h"
#include "platform/rounding.h"

namespace korvantis::intake {

namespace {

// Type codes not listed, such as 8, 18, 22 or any non-position code, give 0.
constexpr double ContainmentRadius(int tc)
{
    switch (tc) {
    case 5: case 9: case 20: return 7.5;
    case 6: case 10: case 21: return 25.0;
    case 7: case 11: return 185.2;
    case 12: return 370.4;
    case 13: return 1111.2;
    case 14: return 1852.0;
    case 15: return 3704.0;
    case 16: return 14816.0;
    case 17: return 37040.0;
    default: return 0.0;
    }
}

// Names are padded to 16 characters. The subtype matters only for 19, 23, 28 and 31, so tc 19 with
// st 0 or 5..7 gives nullptr.
constexpr const char* MessageName(int tc, int st)
{
    if (tc == 0) return "Position        ";
    if (tc >= 1 && tc <= 4) return "Identification  ";
    if (tc >= 5 && tc <= 8) return "Surf. Position  ";
    if ((tc >= 9 && tc <= 18) || (tc >= 20 && tc <= 22)) return "Airb. Position  ";
    if (tc == 19 && st >= 1 && st <= 4) return "Airb. Velocity  ";
    if (tc == 23 && st == 0) return "Test            ";
    if (tc == 28 && st == 1) return "ES Airc. Status ";
    if (tc == 31 && (st == 0 || st == 1)) return "Airc. Status    ";
    return nullptr;
}

// Both for every type code (5 bits) and subtype (3 bits): one look-up per
// message.
struct EsTypeTable {
    // Indexed [tc][st]. A 5-bit tc and a 3-bit st are always in range, so look-ups need no bounds
    // check.
    const char* name[32][8];
    double radius[32];
    constexpr EsTypeTable() : name(), radius()
    {
        for (int tc = 0; tc < 32; ++tc) {
            radius[tc] = ContainmentRadius(tc);
            for (int st = 0; st < 8; ++st) name[tc][st] = MessageName(tc, st);
        }
    }
};
constexpr EsTypeTable kEsTypes;

// ME bits first..last of the message bits me, 1-based from the top of the
// 56.
inline unsigned MeBits(uint64_t me, int first, int last)
{
    // Shifts bit `last` down to bit 0 and masks the width. For example, first 1 and last 5 shift
    // by 51 and mask 0x1F, giving the top five bits.
    return static_cast<unsigned>((me >> (56 - last)) & ((uint64_t{1} << (last - first + 1)) - 1));
}

}  // namespace

double EsContainmentRadius(int tc) { return ContainmentRadius(tc); }

const char* EsMessageName(int tc, int st) { return MessageName(tc, st); }

void Decoder::DecodeExtendedSquitter(int kind)
{
    // Only kinds 0 and 3 are decoded; any other kind returns without touching state.
    if (kind != 0 && kind != 3) return;
    // The slot is checked before taking the reference, since Planes is indexed directly.
    if (Slot < 0 || Slot > Planes.MaxPlaneIndex) return;
    AircraftRecord& a = Planes[Slot];

    // Bytes 4..10, the first in the top byte of 56 bits: read as the low
    // seven of the eight bytes from byte 3 on, in one load.
    static_assert(std::endian::native == std::endian::little);
    uint64_t me;
    // Reads Frame.Data[3..10], which lies inside the 14 bytes. After the swap, byte 3 is in the
    // top byte and the mask drops it, leaving byte 4 in bits 55..48.
    std::memcpy(&me, Frame.Data + 3, sizeof me);
    me = __builtin_bswap64(me) & ((uint64_t{1} << 56) - 1);
    const int tc = static_cast<int>(MeBits(me, 1, 5));
    const int st = static_cast<int>(MeBits(me, 6, 8));

    const char* name = kEsTypes.name[tc][st];
    if (!name) {
        std::snprintf(unnamedName_, sizeof unnamedName_, "??%d-%d", tc, st);
        name = unnamedName_;
    }
    SetMessageName(name);

    const bool wantText = WantText() || WantLog();
    // The frame's texts in the order of its fields, when they are wanted
    // (the decoder's own strings, kept from frame to frame: a frame that
    // wants no text makes none, and one that does reuses their room).
    if (wantText) esText_.truncate(0);

    const bool surfacePos = tc >= 5 && tc <= 8;
    const bool airbornePos = (tc >= 9 && tc <= 18) || (tc >= 20 && tc <= 22);

    // A separate test, since no branch of the chain below matches tc 1..4.
    if (tc >= 1 && tc <= 4) DecodeEsIdentification(a, me, wantText);
    // Set on every frame, to 0 for non-position types, so a radius never carries over to another
    // frame.
    Es.Rc = kEsTypes.radius[tc];
    if (tc == 0)
        DecodeEsAltitude(a, me, wantText);   // a position message without a position
    else if (airbornePos)
        DecodeEsAirbornePosition(a, me, wantText);
    else if (surfacePos)
        DecodeEsSurfacePosition(a, me, wantText);
    else if (tc == 19)
        DecodeEsVelocity(a, me, st, wantText);

    if (wantText) {
        AddText(esText_);
        LogText(QLatin1String(name) + QLatin1Char(' ') + esText_);
    }

    // Repaints after any position type, whether or not the position was accepted.
    if (surfacePos || airbornePos) RepaintMapIfDue();
}

void Decoder::DecodeEsIdentification(AircraftRecord& a, uint64_t me, bool wantText)
{
    char id[8];
    bool outsideTable = false;
    // Character k comes from ME bits 9+6k..14+6k: bits 9..14 first, bits 51..56 last.
    for (int k = 0; k < 8; ++k) id[k] = AisChar(static_cast<int>(MeBits(me, 9 + 6 * k, 14 + 6 * k)), outsideTable);
    // Stored in any case, a character outside the table as "?" (unlike a
    // Comm-B identification, which is then not taken): the squitter is the
    // aircraft's own identification, and decoded-data clients wait for its
    // "MSG" line.
    const bool changed = !a.Ident.Equals(id, 8);
    a.Ident.Set(id, 8);
    // Listeners are told only when the stored identification actually changed.
    if (changed) listeners_.Tell(&ServerEvents::ServerSendId, Slot);
    MsgType = 1;
    if (wantText) esText_ += QStringLiteral("Id:") + QLatin1String(id, 8) + QStringLiteral("  ");
}

void Decoder::DecodeEsAltitude(AircraftRecord& a, uint64_t me, bool wantText)
{
    QString& marker = acMarker_;
    // ME bits 9..20 hold the 12-bit altitude field. The marker text is shared with DecodeAC. An
    // invalid altitude leaves the previous one in place.
    const int32_t feet = DecodeAlt12(static_cast<uint16_t>(MeBits(me, 9, 20)), marker);
    if (feet == kAltitudeInvalid) {
        if (wantText) esText_ += QStringLiteral("invalid ft  ") + marker;
    } else {
        a.Altitude = feet;
        if (wantText) esText_ += QString::number(feet) + QStringLiteral("ft  ") + marker;
    }
}

bool Decoder::DecodeEsPositionFields(int cprKind, uint64_t me, bool wantText)
{
    // Bit 22 is passed as f, and bits 23..39 and 40..56 as the 17-bit latitude and longitude.
    const int f = static_cast<int>(MeBits(me, 22, 22));
    const int lat17 = static_cast<int>(MeBits(me, 23, 39));
    const int lon17 = static_cast<int>(MeBits(me, 40, 56));
    QString& posText = esPositionText_;
    const bool accepted = DecodePosition(cprKind, f, lat17, lon17, Es.Rc, wantText ? &posText : nullptr);
    // The position text is appended even when the position is rejected. Both callers ignore the
    // returned result.
    if (wantText) esText_ += posText + QStringLiteral("  ");
    if (accepted) MsgType = 3;
    return accepted;
}

void Decoder::DecodeEsAirbornePosition(AircraftRecord& a, uint64_t me, bool wantText)
{
    // The altitude before the position, so that the track point has it.
    DecodeEsAltitude(a, me, wantText);
    DecodeEsPositionFields(kCprAirborne, me, wantText);
    // Set whether or not the position was accepted.
    a.Airborne = 1;
}

void Decoder::DecodeEsSurfacePosition(AircraftRecord& a, uint64_t me, bool wantText)
{
    DecodeEsPositionFields(kCprSurface, me, wantText);
    a.Airborne = 0;
}

void Decoder::DecodeEsVelocity(AircraftRecord& a, uint64_t me, int st, bool wantText)
{
    auto bits = [me](int first, int last) { return MeBits(me, first, last); };
    bool groundValid = false, airValid = false;
    unsigned ewWest = 0, ve = 0, nsSouth = 0, vn = 0;
    unsigned headingRaw = 0, airspeed = 0;
    if (st == 1 || st == 2) {
        ewWest = bits(14, 14);
        ve = bits(15, 24);
        nsSouth = bits(25, 25);
        vn = bits(26, 35);
        if (st == 2) {
            // Subtype 2 scales speeds by 4 around the offset. For example, raw 3 becomes 9, which
            // gives 8 after the 1 is subtracted below.
            if (ve > 0) ve = (ve - 1) * 4 + 1;
            if (vn > 0) vn = (vn - 1) * 4 + 1;
        }
        // A raw 0 component means no value, so at least one component must be set.
        groundValid = ve + vn >= 1;
    } else if (st == 3 || st == 4) {
        const unsigned headingStatus = bits(14, 14);
        headingRaw = bits(15, 24);
        airspeed = bits(26, 35);
        if (st == 4 && airspeed > 0) airspeed = (airspeed - 1) * 4 + 1;
        // Airspeed counts only when the heading-status bit is 1.
        airValid = headingStatus == 1;
    }
    const unsigned vrDown = bits(37, 37);
    const unsigned vr = bits(38, 46);
    if ((groundValid || airValid) && vr != 0) {
        // A raw 0 means no rate. For example, raw 11 gives (11-1)*64 = 640, negated when the down
        // bit is set.
        const int32_t rate = static_cast<int32_t>(vr - 1) * 64;
        a.VertRate = vrDown ? -rate : rate;
        MsgType = 4;
    }
    if (groundValid) {
        double ew = static_cast<double>(ve) - 1.0;
        if (ewWest) ew = -ew;
        double ns = static_cast<double>(vn) - 1.0;
        if (nsSouth) ns = -ns;
        a.Speed = std::sqrt(ew * ew + ns * ns);
        // Never 0: ve + vn >= 1.
        const uint32_t key = ve | vn << 12 | ewWest << 24 | nsSouth << 25;
        if (a.GroundVelocityKey != key) {
            a.GroundVelocityKey = key;
            // atan2(east, north) measures the angle from north, positive toward east, in radians
            // within -pi..pi.
            a.GroundVelocityHeading = std::atan2(ew, ns);
        }
        a.Heading = a.GroundVelocityHeading;
    }
    if (airValid) {
        // A raw airspeed of 0 keeps the previous speed.
        if (airspeed > 0) a.Speed = static_cast<double>(airspeed) - 1.0;
        // The 10-bit heading times 360/1024 degrees. It is wrapped to -pi..pi to match atan2. For
        // example, raw 600 is 210.9°, which gives -2.60 rad.
        double h = headingRaw * 0.3515625 * std::numbers::pi / 180.0;
        if (h > std::numbers::pi) h -= 2 * std::numbers::pi;
        a.Heading = h;
    }
    if (groundValid || airValid) {
        MsgType = 4;
        // Speed and heading in degrees are rounded half-to-even for the text.
        if (wantText)
            esText_ += QStringLiteral("V=") + QString::number(RoundHalfEven(a.Speed)) + QStringLiteral(" HD=") +
                       QString::number(RoundHalfEven(a.Heading * 180.0 / std::numbers::pi)) + QStringLiteral(" Var=") +
                       QString::number(a.VertRate) + QStringLiteral("  ");
    }
}

}  // namespace korvantis::intake
