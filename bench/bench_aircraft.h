#pragma once
// The aircraft the painting benchmarks draw: n airborne aircraft with full
// tracks round 51 N 6 E, each flying straight on its own heading and
// climbing to its own cruising level (or, in the worst case, climbing all
// along, so that nearly every track point has a colour of its own).  The
// same seed gives the same aircraft in every run.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "platform/tdatetime.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;

// Fills slots 0..n-1; times, the table's top index and the rest are the
// caller's.
inline void FillBenchAircraft(AircraftTable& planes, int n, bool worstCase = false)
{
    constexpr double kDegree = M_PI / 180.0;
    const TDateTime now = Now();
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < n; ++i) {
        AircraftRecord& a = planes.Planes[i];
        a.InUse = 1;
        a.Airborne = 1;
        a.Icao24 = 0x400000 + i;
        a.Colour = SlotColour(i);
        a.IffCode = -1;
        a.SymbolClass = i % 4;
        a.Speed = 250 + 200 * rnd();
        a.Heading = 2 * M_PI * rnd();
        a.VertRate = 0;
        a.LastPosTime = now;
        a.PosQuality = 3;
        double lat = 51.0 + (rnd() - 0.5) * 3.0, lon = 6.0 + (rnd() - 0.5) * 5.0;
        const double dlat = std::cos(a.Heading) * 0.004, dlon = std::sin(a.Heading) * 0.006;
        const int cruise = 10000 + static_cast<int>(28000 * rnd());
        for (int j = 0; j < kTrackPoints; ++j) {
            GeoPoint& p = a.Track[j];
            p = MakeGeoPoint(lat * kDegree, lon * kDegree);
            p.Altitude = worstCase ? 2000 + j * 70 : std::min(2000 + j * 20, cruise);
            lat += dlat;
            lon += dlon;
        }
        a.TrackLast = kTrackPoints - 1;
        a.Lat = lat;
        a.Lon = lon;
        a.Altitude = a.Track[kTrackPoints - 1].Altitude;
    }
}
