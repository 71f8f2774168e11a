#pragma once
// The airport grid: settles in which 90-degree longitude quadrant and which
// hemisphere a surface position lies.  Every airport marks the cell its
// position falls into when folded into one 90 x 90 degree square, one bit per
// quadrant and hemisphere (a cleared bit marks an airport).
#include <cstdint>
#include <memory>

#include "intake/layer.h"

namespace korvantis::intake {

class AirportGrid {
public:
    static constexpr int kCells = 2700;            // cells per 90 degrees
    static constexpr int kSide = kCells + 2;       // with the border rows -1 and 2700

    AirportGrid();

    // Every byte, border included, := 255; Scale := 30.
    void Clear();
    // The grid byte of the position's cell (degrees); sets LatCell, LonCell
    // and Mask.  Latitudes outside -90..90, longitudes outside -180..360 and
    // values that are not finite are refused: the answer is 255, Refused is
    // set and the cells are left at -1.
    uint8_t CellOf(double lat, double lon);
    // The AND of the position's cell and its four neighbours; 255 when the
    // position is refused.
    uint8_t NearbyAirports(double lat, double lon);
    // Marks an airport; true when no airport of another quadrant or
    // hemisphere was near.  A refused position marks nothing and answers
    // false.
    bool MarkAirport(double lat, double lon);

    // Grid byte at longitude cell lonCell and latitude cell latCell, both
    // -1..2700.
    uint8_t At(int lonCell, int latCell) const { return grid_[Index(lonCell, latCell)]; }

    int32_t LatCell = -1;
    int32_t LonCell = -1;
    uint8_t Mask = 255;
    double Scale = 30.0;
    bool Refused = false;

private:
    static int Index(int lonCell, int latCell) { return (lonCell + 1) * kSide + (latCell + 1); }
    std::unique_ptr<uint8_t[]> grid_;
};

}  // namespace korvantis::intake
