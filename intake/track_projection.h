#pragma once
// Puts a new track point on the map: its X, Y and Visible from its position
// in the map's current view.  Answered by the owner of the map's view.
#include "platform/geo_point.h"
#include "intake/layer.h"

namespace korvantis::intake {

class TrackProjection {
public:
    virtual void Project(GeoPoint& point) = 0;

protected:
    ~TrackProjection() = default;
};

}  // namespace korvantis::intake
