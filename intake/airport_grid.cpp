#include "intake/airport_grid.h"

#include <cmath>
#include <cstring>

#include "platform/rounding.h"

namespace korvantis::intake {

AirportGrid::AirportGrid() : grid_(new uint8_t[static_cast<size_t>(kSide) * kSide]) { Clear(); }

void AirportGrid::Clear()
{
    std::memset(grid_.get(), 255, static_cast<size_t>(kSide) * kSide);
    Scale = 30.0;
}

uint8_t AirportGrid::CellOf(double lat, double lon)
{
    Refused = !(std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0 && lon >= -180.0 &&
                lon <= 360.0);
    if (Refused) {
        LatCell = -1;
        LonCell = -1;
        Mask = 255;
        return 255;
    }
    if (lon < 0) lon += 360.0;
    if (lon >= 360.0) lon -= 360.0;
    int lonCell = static_cast<int>(RoundHalfEven(lon * Scale));   // 0..10800
    if (lat < -90.0) lat += 180.0;
    if (lat >= 90.0) lat -= 180.0;
    int latCell = static_cast<int>(RoundHalfEven(lat * Scale));   // -2700..2700

    int quadrant = lonCell / kCells;
    if (quadrant >= 4) quadrant = 0;   // a longitude that rounds to 360
    uint8_t mask = static_cast<uint8_t>(~(1u << quadrant));
    if (latCell < 0) mask = static_cast<uint8_t>(((mask & 0x0F) << 4) | 0x0F);
    Mask = mask;

    LonCell = lonCell % kCells;
    LatCell = (latCell + kCells) % kCells;
    return grid_[Index(LonCell, LatCell)];
}

uint8_t AirportGrid::NearbyAirports(double lat, double lon)
{
    const uint8_t c = CellOf(lat, lon);
    if (Refused) return 255;
    return static_cast<uint8_t>(c & At(LonCell + 1, LatCell) & At(LonCell - 1, LatCell) &
                                At(LonCell, LatCell + 1) & At(LonCell, LatCell - 1));
}

bool AirportGrid::MarkAirport(double lat, double lon)
{
    const uint8_t c = NearbyAirports(lat, lon);
    if (Refused) return false;
    const bool result = c == 255 || c == Mask;
    grid_[Index(LonCell, LatCell)] &= Mask;
    return result;
}

}  // namespace korvantis::intake
