#include "platform/geo_point.h"

#include <cmath>

TGeoPoint MakeGeoPoint(double latRad, double lonRad)
{
    TGeoPoint p{};
    p.Lat = latRad;
    p.Lon = lonRad;
    sincos(p);
    return p;
}

void sincos(TGeoPoint& point)
{
    point.CosLat = std::cos(point.Lat);
    point.SinLat = std::sin(point.Lat);
}
