#pragma once
// The view state of the map that other parts read: the receiver's place and
// the options the position decoder asks.
#include "display/geo_point.h"

struct ViewState {
    double CenterLat = 0;     // radians
    double CenterLon = 0;     // radians
    double Zoom = 1;
    TGeoPoint ReceiverPoint{};
};
