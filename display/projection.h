#pragma once
// Forward projection of single points onto the map: orthographic about the
// display centre.
#include "platform/geo_point.h"
#include "display/view_state.h"

// Refreshes SinCenterLat and CosCenterLat from CenterLat.
void RefreshCenterSinCos(ViewState& view);

// Projects one point with the current view: X, Y and Visible.  A point on
// the far side of the globe, or too far from the centre for the zoom, gets
// Visible = false and keeps its X and Y.
void ProjectPoint(GeoPoint& point, const ViewState& view);
