#pragma once
// The latitude/longitude grid as polylines over the whole globe.
#include <memory>

#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::display {

struct LatLongGrid {
    static constexpr int kCapacity = 200001;   // indices 0..200000
    LatLongGrid();
    // Points 1..Count are the grid; index 0 is not used.
    std::unique_ptr<GeoPoint[]> Points;
    int Count = 0;
};

// Rebuilds the grid for the zoom: above 30 a line every degree (131,766
// points), else every 10 degrees (14,640 points); a vertex every degree in
// both cases, each line between two pen-up points, every point with its
// sine and cosine.
void MakeLatLong(LatLongGrid& grid, double zoom);

}  // namespace korvantis::display
