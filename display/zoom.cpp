/*
 * Turns a track-bar position into a zoom and formats the zoom and the map's east-west span as
 * status texts.
 */
#include "display/zoom.h"

#include <cmath>

#include "platform/rounding.h"

namespace korvantis::display {

double ZoomForPosition(int position, int scaleFactor)
{
    return std::pow(1.1, position) * scaleFactor;
}

QString EastWestText(int mapBitmapWidth, double zoom)
{
    // At 60 x Zoom pixels per radian, about 57 degrees per radian and 60 NM per degree, width /
    // Zoom x 57 gives NM; e.g. 1000 pixels at Zoom 100 give 570 NM.
    return QStringLiteral("E-W: ") + QString::number(RoundHalfEven(mapBitmapWidth / zoom * 57.0)) +
           QStringLiteral(" NM");
}

QString ZoomText(double zoom)
{
    return QStringLiteral("ZOOM ") + QString::number(RoundHalfEven(zoom));
}

}  // namespace korvantis::display
