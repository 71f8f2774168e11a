#include "intake/cpr.h"

#include <cmath>
#include <numbers>

#include "intake/decoder.h"
#include "intake/airport_grid.h"
#include "platform/numtext.h"
#include "platform/rounding.h"

namespace korvantis::intake {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

// Latitudes at which the number of longitude zones drops by one, from 59
// zones below the first to 3 zones below the last.
constexpr double kNLTransitions[57] = {
    10.47047130, 14.82817437, 18.18626357, 21.02939493, 23.54504487, 25.82924707,
    27.93898710, 29.91135686, 31.77209708, 33.53993436, 35.22899598, 36.85025108,
    38.41241892, 39.92256684, 41.38651832, 42.80914012, 44.19454951, 45.54626723,
    46.86733252, 48.16039128, 49.42776439, 50.67150166, 51.89342469, 53.09516153,
    54.27817472, 55.44378444, 56.59318756, 57.72747354, 58.84763776, 59.95459277,
    61.04917774, 62.13216659, 63.20427479, 64.26616523, 65.31845310, 66.36171008,
    67.39646774, 68.42322022, 69.44242631, 70.45451075, 71.45986473, 72.45884545,
    73.45177442, 74.43893416, 75.42056257, 76.39684391, 77.36789461, 78.33374083,
    79.29428225, 80.24923213, 81.19801349, 82.13956981, 83.07199445, 83.99173563,
    84.89166191, 85.75541621, 86.53536998,
};

// floor(x) as an integer, for the zone indices of the global decodes (|x|
// far below 2^63): the truncation, one less where it lies above x.  The
// same number as std::floor gives, without the library call std::floor is
// where the processor has no rounding instruction.
inline int64_t FloorToInt(double x)
{
    const int64_t t = static_cast<int64_t>(x);
    return static_cast<double>(t) > x ? t - 1 : t;
}

// Difference a - b of two longitudes taken the short way round (-180..180).
double LonDiff(double a, double b) { return WrapLongitude(a - b); }

// Quadrant 0..3 named by a NearbyAirports answer with exactly one cleared bit in
// the northern (southern = false) or southern half; -1 otherwise.
int QuadrantOf(uint8_t c, bool southern)
{
    for (int q = 0; q < 4; ++q) {
        const uint8_t m = static_cast<uint8_t>(~(1u << (southern ? q + 4 : q)));
        if (c == m) return q;
    }
    return -1;
}

struct SurfaceCandidate {
    bool Valid = false;   // both halves fall into the same zone count
    double Lat = 0;       // true latitude of this hemisphere
    double LonFolded = 0; // longitude within its quadrant, 0..90
    int Quadrant = -1;    // quadrant named by the airport grid
    int LonCell = 0;      // grid column of the folded position
};

SurfaceCandidate SurfaceHemisphere(double latE, double latO, double offset, int f, int lonEven, int lonOdd)
{
    SurfaceCandidate c;
    const double le = latE + offset;
    const double lo = latO + offset;
    const int nl = CprNL(le);
    if (nl != CprNL(lo)) return c;
    c.Valid = true;
    c.Lat = f ? lo : le;
    int ni = nl - f;
    if (ni < 1) ni = 1;
    const double dLon = 90.0 / ni;
    const int64_t m =
        FloorToInt((static_cast<double>(lonEven) * (nl - 1) - static_cast<double>(lonOdd) * nl) / kCprScale + 0.5);
    c.LonFolded = dLon * (static_cast<double>(ModPositive(m, ni)) + (f ? lonOdd : lonEven) / kCprScale);
    return c;
}

}  // namespace

namespace {

constexpr int CprNLByScan(double a)
{
    for (int i = 0; i < 57; ++i)
        if (a < kNLTransitions[i]) return 59 - i;
    if (a < 87.0) return 2;
    return 1;
}

// The zone count by quarter degree of latitude: the count at the quarter's
// start, and the latitude within the quarter where it drops by one (the
// transitions lie more than a quarter degree apart, so there is at most
// one), or more than 90 when it does not.
struct NLQuarters {
    static constexpr int kCount = 360;
    uint8_t nl[kCount];
    double drop[kCount];
    constexpr NLQuarters() : nl(), drop()
    {
        for (int q = 0; q < kCount; ++q) {
            const double lo = q * 0.25, hi = (q + 1) * 0.25;
            nl[q] = static_cast<uint8_t>(CprNLByScan(lo));
            drop[q] = 1000.0;
            for (int i = 0; i < 57; ++i)
                if (kNLTransitions[i] > lo && kNLTransitions[i] < hi) drop[q] = kNLTransitions[i];
            if (87.0 > lo && 87.0 < hi) drop[q] = 87.0;
        }
    }
};
constexpr NLQuarters kNLQuarters;

}  // namespace

int CprNL(double lat)
{
    const double a = std::fabs(lat);
    if (a < 90.0) {
        const int q = static_cast<int>(a * 4.0);
        return a < kNLQuarters.drop[q] ? kNLQuarters.nl[q] : kNLQuarters.nl[q] - 1;
    }
    return CprNLByScan(a);
}

int64_t ModPositive(int64_t a, int64_t b)
{
    int64_t r = a % b;
    if (r < 0) r += b;
    return r;
}

namespace {
[[gnu::noinline, gnu::cold]] void ShowCprError(RunLogs& logs)
{
    logs.ShowDecoded(QStringLiteral("### CPR-decoding-error"));
}
}  // namespace

double NormLatitude(double x, RunLogs* logs)
{
    if (x > 90.0)
        x -= 360.0;
    else if (x < -90.0)
        x += 360.0;
    if ((x < -90.0 || x > 90.0) && logs) ShowCprError(*logs);
    return x;
}

double FloatMod(double d, double x)
{
    if (x < 0) x += 360.0;
    return x - d * std::floor(x / d);
}

double SurfaceLonNearReceiver(double lon, double receiverLonRad)
{
    return lon + 90.0 * static_cast<double>(RoundHalfEven((receiverLonRad * kDegPerRad - lon) / 90.0));
}

double WrapLongitude(double lon)
{
    if (lon >= -180.0 && lon < 180.0) return lon;
    if (!std::isfinite(lon)) return lon;
    return lon - 360.0 * std::floor((lon + 180.0) / 360.0);
}

CprLatLon CprLocalDecode(int lat17, int lon17, int f, double span, double refLat, double refLon)
{
    const double dLat = span / (60 - f);
    const double j = std::floor(refLat / dLat) + std::floor(FloatMod(dLat, refLat) / dLat + 0.5 - lat17 / kCprScale);
    const double rlat = dLat * (j + lat17 / kCprScale);
    const int nl = CprNL(rlat);
    const double dLon = nl == 1 ? span : span / (nl - f);
    const double m = std::floor(refLon / dLon) + std::floor(FloatMod(dLon, refLon) / dLon + 0.5 - lon17 / kCprScale);
    const double rlon = dLon * (m + lon17 / kCprScale);
    return {rlat, rlon};
}

void CompressTrack(AircraftRecord& a)
{
    const int n = a.TrackLast / 2;
    for (int k = 1; k <= n; ++k) a.Track[k] = a.Track[2 * k];
    a.TrackLast = n + 1;
}

void Decoder::CompressTrack(int slot)
{
    intake::CompressTrack(Planes[slot]);
    info_.AddInfoLine(QStringLiteral("Compress Track ") + QString::number(slot));
}

// The helpers it calls (zone count, latitude range, longitude wrap) are
// inlined into it: it decodes nearly every position.
[[gnu::flatten]] std::optional<CprPosition> CprGlobalAirborne(CprHalf even, CprHalf odd, int f, RunLogs* logs)
{
    const double dLat0 = 360.0 / 60.0;
    const double dLat1 = 360.0 / 59.0;
    const int64_t j = FloorToInt((59.0 * even.Lat17 - 60.0 * odd.Lat17) / kCprScale + 0.5);
    const double latE = NormLatitude(dLat0 * (static_cast<double>(j % 60) + even.Lat17 / kCprScale), logs);
    const double latO = NormLatitude(dLat1 * (static_cast<double>(j % 59) + odd.Lat17 / kCprScale), logs);
    if (!(std::fabs(latE) <= 90.0 && std::fabs(latO) <= 90.0)) return std::nullopt;
    const int nl = CprNL(latE);
    if (nl != CprNL(latO)) return std::nullopt;
    int ni = nl - f;
    if (ni < 1) ni = 1;
    const double dLon = 360.0 / ni;
    const int64_t m = FloorToInt(
        (static_cast<double>(even.Lon17) * (nl - 1) - static_cast<double>(odd.Lon17) * nl) / kCprScale + 0.5);
    const double lon = dLon * (static_cast<double>(ModPositive(m, ni)) + (f ? odd.Lon17 : even.Lon17) / kCprScale);
    return CprPosition{f ? latO : latE, WrapLongitude(lon)};
}

std::optional<CprPosition> CprGlobalSurface(CprHalf even, CprHalf odd, int f, AirportGrid* airports,
                                            double receiverLatDeg, double receiverLonRad)
{
    // The pair fixes the latitude within 0..90 and the longitude within a
    // quadrant.  The hemisphere has to be known before the zone count, and
    // with it the longitude, can be worked out, so both hemispheres are
    // tried and the airport grid or the receiver picks one.
    const double dLat0 = 90.0 / 60.0;
    const double dLat1 = 90.0 / 59.0;
    const int64_t j = FloorToInt((59.0 * even.Lat17 - 60.0 * odd.Lat17) / kCprScale + 0.5);
    const double latE = dLat0 * (static_cast<double>(ModPositive(j, 60)) + even.Lat17 / kCprScale);
    const double latO = dLat1 * (static_cast<double>(ModPositive(j, 59)) + odd.Lat17 / kCprScale);
    const double latFolded = f ? latO : latE;
    SurfaceCandidate north = SurfaceHemisphere(latE, latO, 0.0, f, even.Lon17, odd.Lon17);
    SurfaceCandidate south = SurfaceHemisphere(latE, latO, -90.0, f, even.Lon17, odd.Lon17);
    if (airports) {
        if (north.Valid) {
            north.Quadrant = QuadrantOf(airports->NearbyAirports(latFolded, north.LonFolded), false);
            north.LonCell = airports->LonCell;
        }
        if (south.Valid) {
            south.Quadrant = QuadrantOf(airports->NearbyAirports(latFolded, south.LonFolded), true);
            south.LonCell = airports->LonCell;
        }
    }
    const bool receiverSaysSouth = latFolded - 45.0 > receiverLatDeg;
    const SurfaceCandidate* chosen;
    if (north.Quadrant >= 0 && south.Quadrant < 0)
        chosen = &north;
    else if (south.Quadrant >= 0 && north.Quadrant < 0)
        chosen = &south;
    else
        chosen = receiverSaysSouth ? &south : &north;
    if (!chosen->Valid) return std::nullopt;
    double lon;
    if (chosen->Quadrant >= 0) {
        // The quadrant of the airport near the folded position; a position
        // just short of a quadrant's edge reads the first column of the
        // next one, so take the candidate nearest the airport's cell.
        const double scale = airports->Scale;
        const int64_t k = chosen->Quadrant + RoundHalfEven((chosen->LonCell / scale - chosen->LonFolded) / 90.0);
        lon = chosen->LonFolded + 90.0 * static_cast<double>(k);
    } else {
        lon = SurfaceLonNearReceiver(chosen->LonFolded, receiverLonRad);
    }
    return CprPosition{chosen->Lat, WrapLongitude(lon)};
}

std::optional<CprPosition> CprLocalNear(CprHalf half, int f, bool surface, CprPosition reference)
{
    const double span = surface ? 90.0 : 360.0;
    const double rangeNm = surface ? 45.0 : 180.0;
    const double refLon = WrapLongitude(reference.Lon);
    const CprLatLon r = CprLocalDecode(half.Lat17, half.Lon17, f, span, reference.Lat, refLon);
    const double rlon = WrapLongitude(r.Lon);
    const double dLat = r.Lat - reference.Lat;
    const double dLon = std::cos(reference.Lat / kDegPerRad) * LonDiff(rlon, refLon);
    if (!(std::sqrt(dLat * dLat + dLon * dLon) * 60.0 < rangeNm)) return std::nullopt;
    // 0 N 0 E is what an empty reference decodes to: no position.
    if (r.Lat == 0 && rlon == 0) return std::nullopt;
    return CprPosition{r.Lat, rlon};
}

CprPosition CprReference(const AircraftRecord& a)
{
    if (a.Predicted.Time != 0) return {a.Predicted.Lat * kDegPerRad, a.Predicted.Lon * kDegPerRad};
    return {a.Lat, a.Lon};
}

bool CprJumpAccepted(const AircraftRecord& a, CprPosition p, bool airbornePair)
{
    if (a.LastPosTime == 0) return true;
    const CprPosition ref = CprReference(a);
    const double d = std::fabs(ref.Lat - p.Lat) + std::fabs(LonDiff(ref.Lon, p.Lon));
    return d < 1.0 || (a.PosQuality < 0 && airbornePair);
}

bool Decoder::DecodePosition(int kind, int f, int lat17, int lon17, double rc, QString* text)
{
    AircraftRecord& a = Planes[Slot];
    const TDateTime now = Now();
    if (f == 0) {
        a.CprLatEven = lat17;
        a.CprLonEven = lon17;
        a.CprTimeEven = now;
        a.CprKindEven = kind;
    } else {
        a.CprLatOdd = lat17;
        a.CprLonOdd = lon17;
        a.CprTimeOdd = now;
        a.CprKindOdd = kind;
    }
    if (text) *text = QStringLiteral("*");
    a.LastSeen = now;

    const bool surface = kind == kCprSurface;
    const ReceiverLocation* receiver = Receiver;
    const double rxLat = receiver ? receiver->Point().Lat * kDegPerRad : 0.0;
    const double rxLonRad = receiver ? receiver->Point().Lon : 0.0;

    // A pair of halves of the same kind, both set and received within the
    // pair's age limit, is decoded globally.
    int64_t age = 100;
    if (a.CprTimeEven != 0 && a.CprTimeOdd != 0)
        age = RoundHalfEven(std::fabs(a.CprTimeEven - a.CprTimeOdd) * kSecondsPerDay);
    std::optional<CprPosition> pos;
    bool global = false;
    if (a.CprKindEven == a.CprKindOdd && a.CprLatEven != 0 && a.CprLonEven != 0 && a.CprLatOdd != 0 &&
        a.CprLonOdd != 0 && age <= (surface ? 25 : 10)) {
        const CprHalf even{a.CprLatEven, a.CprLonEven}, odd{a.CprLatOdd, a.CprLonOdd};
        pos = surface ? CprGlobalSurface(even, odd, f, Airports, rxLat, rxLonRad)
                      : CprGlobalAirborne(even, odd, f, &logs());
        global = pos.has_value() && !surface;
    }

    // Otherwise this half alone, against the aircraft's reference, or the
    // receiver's place before its first position where the option allows.
    if (!pos) {
        const bool receiverAllowed =
            receiver && ((kind == kCprAirborne && receiver->Options.allAirTargetsWithin180NM) ||
                         (kind == kCprSurface && receiver->Options.allSurfaceTargetsWithin45NM));
        if (a.LastPosTime != 0)
            pos = CprLocalNear({lat17, lon17}, f, surface, CprReference(a));
        else if (receiverAllowed)
            pos = CprLocalNear({lat17, lon17}, f, surface, {rxLat, rxLonRad * kDegPerRad});
    }

    if (!pos) return false;
    if (!CprJumpAccepted(a, *pos, global)) {
        if (a.PosQuality > -5) --a.PosQuality;
        return false;
    }
    const double lat = pos->Lat, lon = pos->Lon;
    a.Lat = lat;
    a.Lon = lon;
    a.LastPosTime = now;
    if (global && a.PosQuality < 5) ++a.PosQuality;

    // Track.
    if (a.TrackLast < kTrackPoints - 1)
        ++a.TrackLast;
    else
        CompressTrack(Slot);
    GeoPoint& p = a.Track[a.TrackLast];
    p.Lon = lon / kDegPerRad;
    p.Lat = lat / kDegPerRad;
    RefreshSinCos(p);
    p.Time = Frame.Time;
    p.Altitude = a.Altitude;
    projection_.Project(p);

    if (text) {
        *text = QStringLiteral("B:") + FormatFixed(lat, 4) + QStringLiteral("  L:") + FormatFixed(lon, 4);
        if (rc != 0) *text += QStringLiteral(" Rc<") + QString::number(RoundHalfEven(rc)) + QStringLiteral("m");
    }
    return true;
}

}  // namespace korvantis::intake
