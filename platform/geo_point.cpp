/*
 * Builds globe points from radian coordinates and fills in the latitude's cosine and sine, which
 * projection reads.
 */
#include "platform/geo_point.h"

#include <cmath>

namespace korvantis::platform {

GeoPoint MakeGeoPoint(double latRad, double lonRad)
{
    GeoPoint p{};
    p.Lat = latRad;
    p.Lon = lonRad;
    RefreshSinCos(p);
    return p;
}

void RefreshSinCos(GeoPoint& point)
{
    point.CosLat = std::cos(point.Lat);
    point.SinLat = std::sin(point.Lat);
}

}  // namespace korvantis::platform
