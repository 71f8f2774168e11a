#pragma once
// One aircraft of the table.  The record is plain data: the table is one
// zero-filled block that is never moved, and slots are reused in place.
#include <cstdint>

#include "intake/airframe.h"
#include "platform/geo_point.h"
#include "platform/fixed_text.h"
#include "platform/tdatetime.h"
#include "intake/layer.h"

namespace korvantis::intake {

constexpr int kTrackPoints = 512;
constexpr double kDistanceUnknown = 100000.0;
constexpr double kHeadingUnknown = -10.0;

struct AircraftRecord {
    uint8_t InUse;
    uint8_t Stale;
    uint8_t Airborne;
    int32_t Icao24;
    TDateTime FirstSeen;
    TDateTime LastSeen;
    TDateTime LastPosTime;
    int32_t CprLatEven, CprLatOdd, CprLonEven, CprLonOdd;
    TDateTime CprTimeEven, CprTimeOdd;
    int32_t CprKindEven, CprKindOdd;   // 1 airborne, 2 surface
    int32_t PosQuality;                // -5..5
    double Lat, Lon;                   // degrees
    GeoPoint Predicted;
    int32_t Altitude;                  // feet; 0 until the first valid altitude
    uint32_t Colour;                   // $00BBGGRR
    int32_t TrackLast;                 // -1 none
    Airframe DbEntry;
    double Speed;                      // knots
    double Heading;                    // radians; -10.0 unknown
    // The last ground velocity a heading was worked out from (its two
    // components with their direction bits, as the velocity decoding keys
    // them; 0 none) and that heading.  An aircraft holding its course sends
    // the same pair again and again, and the arc tangent is the dearest step
    // of its message: the pair's heading is taken from here, the very same
    // value.  A function of the pair alone, so it holds for whichever
    // aircraft the slot has.
    uint32_t GroundVelocityKey;
    double GroundVelocityHeading;
    int32_t VertRate;                  // ft/min
    FixedText<8> Ident;
    uint16_t ModeA;                    // A4 A2 A1 B4 B2 B1 C4 C2 C1 D4 D2 D1
    FixedText<4> ModeAText;
    int32_t IffCode;                   // -1 none
    double Distance;                   // km; 100000.0 unknown
    double Bearing;                    // radians
    int32_t TableRow;
    int32_t SymbolClass;               // 0 heavy, 1 default, 2 slow, 3 fast
    // Last: the fields above, read and written by every frame, then lie
    // together in a few cache lines.
    GeoPoint Track[kTrackPoints];
};

}  // namespace korvantis::intake
