/*
 * Builds the map's graticule as a single array of points: first the meridians from south to north,
 * then the parallels from west to east. Each run is framed by invisible points that break the
 * polyline. A shared table of per-degree sines and cosines fills each point's trigonometry without
 * computing it again.
 */
#include "display/lat_long_grid.h"

#include <cmath>

namespace korvantis::display {

namespace {

struct DegreeTable {
    // sin and cos of every whole degree of latitude -90..90.
    double sin[181], cos[181];
    DegreeTable()
    {
        for (int i = 0; i < 181; ++i) {
            sin[i] = std::sin((i - 90) * kRadiansPerDegree);
            cos[i] = std::cos((i - 90) * kRadiansPerDegree);
        }
    }
};

const DegreeTable& Degrees()
{
    static const DegreeTable t;
    return t;
}

}  // namespace

LatLongGrid::LatLongGrid() : Points(new GeoPoint[kCapacity]) {}

void MakeLatLong(LatLongGrid& grid, double zoom)
{
    const DegreeTable& d = Degrees();
    GeoPoint* pts = grid.Points.get();
    int n = 0;
    auto append = [&](int lonDeg, int latDeg) {
        // Pre-incrementing keeps index 0 unused. An append that would reach kCapacity is dropped.
        if (n + 1 >= LatLongGrid::kCapacity) return;
        GeoPoint& p = pts[++n];
        p.Lon = lonDeg * kRadiansPerDegree;
        p.Lat = latDeg * kRadiansPerDegree;
        p.SinLat = d.sin[latDeg + 90];
        p.CosLat = d.cos[latDeg + 90];
        p.X = 0;
        p.Y = 0;
        p.Visible = false;
        p.Altitude = 0;
        p.Time = 0;
    };
    auto separator = [&] { append(0, 0); };
    const bool everyDegree = zoom > 30;
    for (int lon = -180; lon <= 180; ++lon) {
        // Both separators are added even for a line that is skipped, which makes 1084 separators
        // in every grid.
        separator();
        if (everyDegree || lon % 10 == 0)
            for (int lat = -90; lat <= 90; ++lat) append(lon, lat);
        separator();
    }
    for (int lat = -90; lat <= 90; ++lat) {
        separator();
        if (everyDegree || lat % 10 == 0)
            for (int lon = -180; lon <= 180; ++lon) append(lon, lat);
        separator();
    }
    grid.Count = n;
}

}  // namespace korvantis::display
