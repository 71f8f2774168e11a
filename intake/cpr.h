#pragma once
// Compact position reports (CPR) of ADS-B position messages: global decoding
// from an even/odd pair, local decoding against a reference, the jump filter
// and the aircraft's track.
#include <QString>
#include <cstdint>
#include <optional>

#include "intake/layer.h"

namespace korvantis::intake {

class AirportGrid;
class RunLogs;
struct AircraftRecord;

constexpr double kCprScale = 131072.0;   // 2^17
constexpr int kCprAirborne = 1;
constexpr int kCprSurface = 2;

// Number of longitude zones, 1..59, at a latitude in degrees.
int CprNL(double lat);
// a modulo b in 0..b-1 (b > 0).
int64_t ModPositive(int64_t a, int64_t b);
// x - 360 above 90, x + 360 below -90.  A result still outside -90..90 puts
// "### CPR-decoding-error" into the decoded-data list (logs may be null).
double NormLatitude(double x, RunLogs* logs = nullptr);
// x - d floor(x / d), a negative x first raised by 360.
double FloatMod(double d, double x);
// The longitude lon + 90 k nearest the receiver's longitude (radians).
double SurfaceLonNearReceiver(double lon, double receiverLonRad);
// A longitude in degrees brought into -180..180 (180 itself becomes -180).
double WrapLongitude(double lon);

struct CprLatLon {
    double Lat;
    double Lon;
};
// Local decode of one half against a reference position (degrees); span 360
// airborne, 90 surface.
CprLatLon CprLocalDecode(int lat17, int lon17, int f, double span, double refLat, double refLon);

// Halves a full track in place, keeping points 0, 2, 4, ...
void CompressTrack(AircraftRecord& a);

// ---- position decoding ----------------------------------------------------
// A position, degrees, longitude in -180..180.
struct CprPosition {
    double Lat;
    double Lon;
};
// One half of a position report as received.
struct CprHalf {
    int Lat17;
    int Lon17;
};

// Global decode of an airborne even/odd pair: the position of half f (0
// even, 1 odd), the one received last.  Nothing when the two halves fall in
// different numbers of longitude zones (the aircraft crossed a zone
// boundary between them) or a latitude lies beyond a pole.
std::optional<CprPosition> CprGlobalAirborne(CprHalf even, CprHalf odd, int f, RunLogs* logs = nullptr);
// Global decode of a surface pair.  The pair gives the latitude within
// 0..90 and the longitude within a quadrant; the hemisphere and quadrant
// are those with an airport of the grid nearby when exactly one candidate
// has one, else those nearest the receiver.  Nothing when the halves fall
// in different zone counts.  The grid may be null.
std::optional<CprPosition> CprGlobalSurface(CprHalf even, CprHalf odd, int f, AirportGrid* airports,
                                            double receiverLatDeg, double receiverLonRad);
// Local decode of one half against a reference position: nothing when the
// result lies 180 NM (surface 45 NM) or more from the reference, or is
// 0 N 0 E.
std::optional<CprPosition> CprLocalNear(CprHalf half, int f, bool surface, CprPosition reference);

// The reference rule.  A half that does not decode as a pair is decoded
// locally against the aircraft's reference: its predicted position when it
// has one, else its last position.  An aircraft without a position yet
// takes the receiver's place instead, where the options allow it.
CprPosition CprReference(const AircraftRecord& a);
// The jump filter: a new position replaces the last one when it lies within
// one degree (latitude plus longitude difference) of the reference, when
// the aircraft has no position yet, or when it comes from an airborne pair
// while the position quality is negative (so a wrong track recovers).
bool CprJumpAccepted(const AircraftRecord& a, CprPosition p, bool airbornePair);

}  // namespace korvantis::intake
