/*
 * Moves each aircraft forward from its last reported position along its heading at its speed,
 * measures its flat-earth distance and bearing from the receiver, and records per sector and
 * altitude band the farthest and nearest position seen. GuessPositions walks the slots and, for
 * each, either predicts or clears the prediction, then measures, then updates the range cells.
 * NewReceiverPosition resets both range tables to the receiver's point, and the diagram's
 * constructor does the same for a default receiver. Aircraft positions are read in degrees, while
 * every GeoPoint filled here is in radians and projected for the view passed in.
 */
#include "display/dead_reckoning.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

constexpr double kKmPerDegree = 111.0;
constexpr double kNmPerDegree = 60.0;

// Into (-180, 180].
double WrapDegrees(double d)
{
    if (d > 180.0 || d <= -180.0) {
        // fmod keeps the sign of d, so one correction is enough: 270 stays 270 and then becomes
        // -90, and -540 gives -180, which becomes 180.
        d = std::fmod(d, 360.0);
        if (d > 180.0) d -= 360.0;
        if (d <= -180.0) d += 360.0;
    }
    return d;
}

// Into (-pi, pi].
double WrapRadians(double r)
{
    if (r > std::numbers::pi || r <= -std::numbers::pi) {
        r = std::fmod(r, 2 * std::numbers::pi);
        if (r > std::numbers::pi) r -= 2 * std::numbers::pi;
        if (r <= -std::numbers::pi) r += 2 * std::numbers::pi;
    }
    return r;
}

void ClearPrediction(GeoPoint& p)
{
    p.Lat = 0;
    p.Lon = 0;
    RefreshSinCos(p);
    p.Altitude = 0;
    p.Visible = false;
    p.Time = 0;
}

void Predict(AircraftRecord& a, const ViewState& view, TDateTime now)
{
    // TDateTime counts days, so multiplying by 24 gives hours. A position time in the future gives
    // zero hours, which leaves the prediction on the last position.
    const double hours = std::max(0.0, (now - a.LastPosTime) * 24.0);
    // Speed times hours gives nautical miles. A position 30 s old (1/120 h) at 480 gives a 4 nm
    // step; at heading 0 that is 4/60 = 0.067 degree north.
    const double nm = hours * a.Speed;
    const double north = std::cos(a.Heading) * nm;
    const double east = std::sin(a.Heading) * nm;
    const double cosLat = std::cos(a.Lat * kRadiansPerDegree);
    const double dLatDeg = north / kNmPerDegree;
    // At a pole there is no east; the step would divide by zero.
    const double dLonDeg = std::fabs(cosLat) > 1e-9 ? east / kNmPerDegree / cosLat : 0.0;
    // VertRate is taken per minute, times the elapsed minutes: 1200 at 30 s gives a 600 ft climb.
    // The sum is then kept between 0 and INT32_MAX.
    const int64_t climb = RoundHalfEven(a.VertRate * hours * 60.0);

    GeoPoint& p = a.Predicted;
    // a.Lat and a.Lon are in degrees, so the predicted point is converted to radians here.
    p.Lat = (a.Lat + dLatDeg) * kRadiansPerDegree;
    p.Lon = WrapRadians((a.Lon + dLonDeg) * kRadiansPerDegree);
    RefreshSinCos(p);
    const int64_t alt = a.Altitude + climb;
    p.Altitude = static_cast<int>(std::clamp<int64_t>(alt, 0, INT32_MAX));
    ProjectPoint(p, view);
    p.Time = now;
}

void SetCell(RangeCell& cell, double km, const AircraftRecord& a, const ViewState& view)
{
    // The cell keeps the range together with the aircraft's position and altitude, projected for
    // the current view.
    cell.RangeKm = km;
    cell.Point.Lat = a.Lat * kRadiansPerDegree;
    cell.Point.Lon = a.Lon * kRadiansPerDegree;
    cell.Point.Altitude = a.Altitude;
    RefreshSinCos(cell.Point);
    ProjectPoint(cell.Point, view);
}

}  // namespace

RangeDiagram::RangeDiagram()
{
    // A default ReceiverLocation supplies the starting point, and both tables are filled from it
    // exactly as after a receiver move.
    ReceiverLocation start;
    NewReceiverPosition(start, *this, start.Point().Lat, start.Point().Lon);
}

DistanceBearing DistanceAndBearing(double latDeg, double lonDeg, double rxLatDeg, double rxLonDeg)
{
    const double north = latDeg - rxLatDeg;
    // East is scaled by the cosine of the aircraft's latitude. One degree north is 111 km at
    // bearing 0; one degree of longitude east at 60 degrees latitude is about 55.5 km at bearing
    // pi/2.
    const double east = std::cos(latDeg * kRadiansPerDegree) * WrapDegrees(lonDeg - rxLonDeg);
    return {std::sqrt(north * north + east * east) * kKmPerDegree, std::atan2(east, north)};
}

int RangeSector(double bearingRad)
{
    // For example, -pi/2 is -90 degrees, which plus 360 gives 270 and sector 54. A bearing of -0.6
    // degrees rounds to -1 and falls in sector 71.
    int64_t k = RoundHalfEven(bearingRad / kRadiansPerDegree);
    if (k < 0) k += 360;
    return static_cast<int>(std::clamp<int64_t>(k / 5, 0, kRangeSectors - 1));
}

int RangeBand(int altitudeFt)
{
    // Integer division truncates toward zero: 25000 ft gives band 2, anything from 40000 ft up
    // gives band 3, and every negative altitude gives band 0.
    return std::clamp(altitudeFt / 10000, 0, kRangeBands - 1);
}

void GuessPositions(AircraftTable& planes, const ReceiverLocation& receiver, RangeDiagram& ranges,
                    const ViewState& view, const MapLayers& layers, TDateTime now)
{
    if (!planes.Planes) return;
    const double rxLatDeg = receiver.Point().Lat / kRadiansPerDegree;
    const double rxLonDeg = receiver.Point().Lon / kRadiansPerDegree;
    // A millisecond of slack for the rounding of date-times (days).
    const double limitSeconds = kPredictionLimitSeconds + 1e-3;
    const int last = std::min(planes.MaxPlaneIndex, planes.Capacity() - 1);
    for (int slot = 0; slot <= last; ++slot) {
        AircraftRecord& a = planes.Planes[slot];
        if (!a.InUse) continue;

        // A slot that fails any of these tests gets an invisible, zeroed prediction, so the map
        // and picking both fall back to the last position.
        if (a.Speed != 0 && a.Heading != kHeadingUnknown && a.LastPosTime != 0 && !a.Stale &&
            (now - a.LastPosTime) * kSecondsPerDay <= limitSeconds)
            Predict(a, view, now);
        else
            ClearPrediction(a.Predicted);

        // A latitude or longitude of exactly zero counts as no position: distance and bearing keep
        // their old values and no range cell is touched.
        if (a.Lat == 0 || a.Lon == 0) continue;
        const DistanceBearing db = DistanceAndBearing(a.Lat, a.Lon, rxLatDeg, rxLonDeg);
        a.Distance = db.DistanceKm;
        a.Bearing = db.Bearing;

        if (!layers.MaximumRange || a.PosQuality < 2) continue;
        const int sector = RangeSector(a.Bearing);
        const int band = RangeBand(a.Altitude);
        // Each changed cell bumps Changes. Because RangeMin starts at kRangeMinStartKm, only an
        // aircraft nearer than that can ever set a nearest cell.
        if (a.Distance > ranges.RangeMax[sector][band].RangeKm) {
            SetCell(ranges.RangeMax[sector][band], a.Distance, a, view);
            ++ranges.Changes;
        }
        if (a.Distance < ranges.RangeMin[sector][band].RangeKm) {
            SetCell(ranges.RangeMin[sector][band], a.Distance, a, view);
            ++ranges.Changes;
        }
    }
}

void NewReceiverPosition(ReceiverLocation& receiver, RangeDiagram& ranges, double latRad, double lonRad)
{
    receiver.SetPoint(latRad, lonRad);
    const GeoPoint& p = receiver.Point();
    for (int s = 0; s < kRangeSectors; ++s)
        for (int b = 0; b < kRangeBands; ++b) {
            // Farthest cells start at 0 km, so the first qualifying aircraft always sets one.
            ranges.RangeMax[s][b] = RangeCell{0.0, p};
            ranges.RangeMin[s][b] = RangeCell{kRangeMinStartKm, p};
        }
}

}  // namespace korvantis::display
