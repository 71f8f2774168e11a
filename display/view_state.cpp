/*
 * Sets the display centre, keeping SinCenterLat and CosCenterLat equal to the sine and cosine of
 * CenterLat.
 */
#include "display/view_state.h"

#include <cmath>

namespace korvantis::display {

void ViewState::SetCenterLat(double latRad)
{
    CenterLat = latRad;
    SinCenterLat = std::sin(latRad);
    CosCenterLat = std::cos(latRad);
}

void ViewState::SetCenter(double latRad, double lonRad)
{
    SetCenterLat(latRad);
    CenterLon = lonRad;
}

}  // namespace korvantis::display
