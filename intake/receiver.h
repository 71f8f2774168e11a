#pragma once
// The receiver's place and the options of position decoding that rest on
// it.  The main window owns one; the position decoder reads it, the map and
// the settings write it.
#include "platform/geo_point.h"
#include "intake/layer.h"

namespace korvantis::intake {

// Check marks of the Options menu that allow single-frame position decoding
// before an aircraft has a position of its own: the receiver is then the
// reference.
struct PositionOptions {
    bool allAirTargetsWithin180NM = false;      // "all air targets are within 180 NM"
    bool allSurfaceTargetsWithin45NM = false;   // "all surface targets are within 45 NM"
};

struct ReceiverLocation {
    // The receiver's place in radians, with the sine and cosine of its
    // latitude.
    const GeoPoint& Point() const { return point_; }
    void SetPoint(double latRad, double lonRad) { point_ = MakeGeoPoint(latRad, lonRad); }
    // The same point for the map's projection, which writes its X, Y and
    // Visible only.
    GeoPoint& ProjectedPoint() { return point_; }

    PositionOptions Options;

private:
    GeoPoint point_ = MakeGeoPoint(0.8901179185171081, 0.10471975511965978);   // 51 N 6 E
};

}  // namespace korvantis::intake
