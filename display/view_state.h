#pragma once
// The view state of the map that other parts read: the display centre, the
// zoom, the receiver's place and the options the position decoder asks.
#include "platform/geo_point.h"

// A point at (lat, lon) in radians with its sine and cosine filled in.
TGeoPoint MakeGeoPoint(double latRad, double lonRad);

struct ViewState {
    double CenterLat = 0.8901179185171081;    // radians (51 N)
    double CenterLon = 0.10471975511965978;   // radians (6 E)
    double Zoom = 100.0;                      // 60 x Zoom pixels per radian of arc
    int ScaleFactor = 1;                      // map bitmap width / Image1 width
    double SinCenterLat = 0.7771459614569709;  // sin(CenterLat)
    double CosCenterLat = 0.6293203910498375;  // cos(CenterLat)
    TGeoPoint ReceiverPoint = MakeGeoPoint(0.8901179185171081, 0.10471975511965978);

    // Check marks of the Options menu that allow single-frame position
    // decoding before an aircraft has a position of its own.
    bool allairtargetswithin180NM1 = false;      // "all air targets are within 180 NM"
    bool allsurfacetargetswithin45NM1 = false;   // "all surface targets are within 45 NM"
};
