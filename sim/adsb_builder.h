#pragma once
// Test-side encoders of the ADS-B message field (ME, 56 bits = 7 bytes) of
// extended squitters, written from the public ADS-B definitions (DO-260 /
// ICAO Doc 9871 message layouts and CPR encoding).  ME bit 1 is the top bit
// of byte 0.  Field values are masked to their widths.
#include <array>
#include <cstdint>
#include <string_view>

#include "sim/layer.h"

namespace korvantis::sim {

using Me = std::array<uint8_t, 7>;

// Writes value into ME bits first..last (1-based, bit 1 the top of byte 0).
void PutMeBits(Me& me, int first, int last, uint32_t value);
// Reads ME bits first..last.
uint32_t GetMeBits(const Me& me, int first, int last);

// ---- CPR ---------------------------------------------------------------

// Number of longitude zones at a latitude (degrees), from the closed form
// of the definition.
int CprZones(double lat);

struct Cpr17 {
    uint32_t Lat;   // 17-bit encoded latitude
    uint32_t Lon;   // 17-bit encoded longitude
};
// CPR encoding of a position (degrees) for format f (0 even, 1 odd),
// airborne (zone span 360) or surface (span 90).
Cpr17 CprEncode(double lat, double lon, int f, bool surface);

// ---- messages ------------------------------------------------------------

// Identification, TC 1..4: category in ME bits 6-8, eight characters (A-Z,
// 0-9, blank; anything else is sent as code 0).  Shorter texts are padded
// with blanks.
Me Identification(std::string_view ident, int tc = 4, int category = 0);
// The same from eight raw 6-bit codes.
Me IdentificationRaw(const std::array<uint8_t, 8>& codes, int tc = 4, int category = 0);

// Airborne position, TC 9..18 or 20..22, with a raw 12-bit altitude field.
Me AirbornePositionRaw(int tc, uint16_t alt12, int f, Cpr17 cpr, int surveillanceStatus = 0, int nicB = 0,
                       int timeBit = 0);
// Airborne position of (lat, lon) at altitudeFeet (25-ft Q code when it fits,
// else Gillham) in format f.
Me AirbornePosition(int tc, int32_t altitudeFeet, double lat, double lon, int f);

// Surface position, TC 5..8: movement (ME 6-12), ground track status (13)
// and ground track (14-20).
Me SurfacePositionRaw(int tc, int f, Cpr17 cpr, int movement = 0, int trackStatus = 0, int track = 0,
                      int timeBit = 0);
Me SurfacePosition(int tc, double lat, double lon, int f);

// Velocity over ground, TC 19 subtype 1 (normal) or 2 (supersonic), raw
// fields: direction bits (1 = west / south), 10-bit speeds (0 = no
// information, else speed + 1, in 4-kt units for subtype 2), vertical rate
// sign (1 = down) and 9-bit rate (0 = none, else rate / 64 + 1).
Me GroundVelocityRaw(int subtype, int ewWest, int ewRaw, int nsSouth, int nsRaw, int vrDown, int vrRaw,
                     int vrSource = 0);
// Velocity over ground from east and north components in knots and a
// vertical rate in ft/min (subtype 1 or 2).
Me GroundVelocity(double eastKt, double northKt, int vertRateFpm, int subtype = 1);

// Airspeed and heading, TC 19 subtype 3 (normal) or 4 (supersonic): heading
// status, 10-bit heading (360/1024 degree units), airspeed type (0 IAS, 1
// TAS), 10-bit airspeed (0 = no information, else speed + 1, 4-kt units for
// subtype 4), vertical rate as above.
Me AirspeedRaw(int subtype, int headingStatus, int headingRaw, int airspeedType, int airspeedRaw, int vrDown,
               int vrRaw);

// Altitude only, TC 0, with a raw 12-bit altitude field.
Me AltitudeOnly(uint16_t alt12);

// Any message: type code and subtype only, the rest zero.
Me TypeOnly(int tc, int subtype);

}  // namespace korvantis::sim
