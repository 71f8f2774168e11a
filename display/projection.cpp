#include "display/projection.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

void RefreshCenterSinCos(ViewState& view)
{
    view.SinCenterLat = std::sin(view.CenterLat);
    view.CosCenterLat = std::cos(view.CenterLat);
}

void ProjectPoint(GeoPoint& point, const ViewState& view)
{
    const double dl = point.Lon - view.CenterLon;
    const double cosdl = std::cos(dl);
    const double k = std::clamp(point.SinLat * view.SinCenterLat + point.CosLat * view.CosCenterLat * cosdl,
                                -1.0, 1.0);
    const double c = std::acos(k);
    constexpr double kPi = 3.14159265358979323846;
    if (c <= kPi / 2 && c <= 6 * kPi * view.ScaleFactor / view.Zoom) {
        const double scale = 60.0 * view.Zoom;
        point.Visible = true;
        point.X = static_cast<int>(RoundHalfEven(std::sin(dl) * point.CosLat * scale));
        point.Y = -static_cast<int>(RoundHalfEven(
            (point.SinLat * view.CosCenterLat - point.CosLat * view.SinCenterLat * cosdl) * scale));
    } else {
        point.Visible = false;
    }
}
