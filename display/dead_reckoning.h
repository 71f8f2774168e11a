#pragma once
// Dead reckoning of every aircraft to the present moment, its distance and
// bearing from the receiver, and the range diagram: per 5-degree sector and
// 10,000-ft band the farthest and the nearest position seen.
#include "display/map_style.h"
#include "display/view_state.h"
#include "platform/geo_point.h"
#include "platform/tdatetime.h"
#include "display/layer.h"

namespace korvantis::intake {
class AircraftTable;
struct AircraftRecord;
struct ReceiverLocation;
}  // namespace korvantis::intake

namespace korvantis::display {

constexpr int kRangeSectors = 72;   // 5 degrees each, clockwise from north
constexpr int kRangeBands = 4;      // 0..3 x 10,000 ft
constexpr double kRangeMinStartKm = 200.0;

// A prediction is made only from a position at most this old, and never for
// an aircraft marked stale: a silent aircraft stays where it was last seen.
constexpr double kPredictionLimitSeconds = 60.0;

struct RangeCell {
    double RangeKm;
    GeoPoint Point;   // where the aircraft was, Altitude its altitude; projected
};

struct RangeDiagram {
    RangeDiagram();   // every cell at 51 N 6 E, 0 km / 200 km
    RangeCell RangeMax[kRangeSectors][kRangeBands];
    RangeCell RangeMin[kRangeSectors][kRangeBands];
    // Counts the cells the dead reckoning has set; the painter compares it
    // with the count its cached drawing of the diagram showed.
    unsigned Changes = 0;
};

// guesposition, at every paint: for every slot in use the predicted point
// (projected; cleared without speed, heading or position time, when stale
// or too old), the distance (km) and bearing (radians) from the receiver
// when the aircraft has a position, and, with "maximum Range" shown
// (layers.MaximumRange) and PosQuality >= 2, the range cells.
void GuessPositions(AircraftTable& planes, const ReceiverLocation& receiver, RangeDiagram& ranges,
                    const ViewState& view, const MapLayers& layers, TDateTime now);

// Distance (111 km per degree, east scaled by cos lat) and bearing (atan2
// of east over north, radians in (-pi, pi]) of (latDeg, lonDeg) from the
// receiver at (rxLatDeg, rxLonDeg); the longitude difference goes the short
// way round.
struct DistanceBearing {
    double DistanceKm;
    double Bearing;
};
DistanceBearing DistanceAndBearing(double latDeg, double lonDeg, double rxLatDeg, double rxLonDeg);

// Sector 0..71 of a bearing in radians (round half even to whole degrees,
// negative + 360, div 5); band 0..3 of an altitude in feet.
int RangeSector(double bearingRad);
int RangeBand(int altitudeFt);

// NewReceiverPosition: the receiver moves to (lat, lon) in radians, and both
// range tables start again from it (0 km / 200 km).  Nothing is projected.
void NewReceiverPosition(ReceiverLocation& receiver, RangeDiagram& ranges, double latRad, double lonRad);

}  // namespace korvantis::display
