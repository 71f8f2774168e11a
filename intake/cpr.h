#pragma once
// Compact position reports (CPR) of ADS-B position messages: global decoding
// from an even/odd pair, local decoding against a reference, the jump filter
// and the aircraft's track.
#include <QString>
#include <cstdint>

class Decoder;
class RunLogs;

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
void CompressTrack(Decoder& dec, int slot);

// Decodes the position half of the reply being decoded (dec.Slot,
// dec.Frame) for kind 1 (airborne) or 2 (surface), F 0 even / 1 odd, rc the
// containment radius in metres (0 none).  Answers whether a position was
// accepted.  When text is given it receives "*" or "B:lat  L:lon[ Rc<..m]".
bool DecodeCprPosition(Decoder& dec, int kind, int f, int lat17, int lon17, double rc, QString* text);
