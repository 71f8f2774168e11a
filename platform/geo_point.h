#pragma once
#include <numbers>

#include "platform/tdatetime.h"
#include "platform/layer.h"

namespace korvantis::platform {

// Degrees into radians.
inline constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// A point on the globe with its place on the map bitmap.  Longitude and
// latitude in radians; x, y in pixels from the centre of the drawing bitmap,
// y downward.  Longitude = latitude = 0 lifts the pen in a polyline.
struct GeoPoint {
    double Lon;
    double Lat;
    double CosLat;
    double SinLat;
    int X;
    int Y;
    bool Visible;
    int Altitude;
    TDateTime Time;
};

// CosLat := cos(Lat), SinLat := sin(Lat).  Whoever writes Lat calls it
// before the point is projected.
void RefreshSinCos(GeoPoint& point);

// A point at (lat, lon) in radians with its sine and cosine filled in.
GeoPoint MakeGeoPoint(double latRad, double lonRad);

}  // namespace korvantis::platform
