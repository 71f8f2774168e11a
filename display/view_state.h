#pragma once
// The view state of the map that other parts read: the display centre and
// the zoom.
#include "platform/geo_point.h"

struct ViewState {
    double CenterLat = 0.8901179185171081;    // radians (51 N)
    double CenterLon = 0.10471975511965978;   // radians (6 E)
    double Zoom = 100.0;                      // 60 x Zoom pixels per radian of arc
    int ScaleFactor = 1;                      // map bitmap width / mapArea width
    double SinCenterLat = 0.7771459614569709;  // sin(CenterLat)
    double CosCenterLat = 0.6293203910498375;  // cos(CenterLat)
};
