#pragma once
// The zoom ladder of the track bar: Zoom = 1.1 ^ position x ScaleFactor.
#include <QString>

#include "display/layer.h"

namespace korvantis::display {

constexpr int kZoomPositionMin = 16;
constexpr int kZoomPositionMax = 110;
constexpr int kZoomPositionAtStart = 56;

// 1.1 ^ position x scaleFactor (the position is taken as given).
double ZoomForPosition(int position, int scaleFactor);
// "E-W: n NM": the east-west span of a map bitmap of the given width.
QString EastWestText(int mapBitmapWidth, double zoom);
// "ZOOM n".
QString ZoomText(double zoom);
// Background pictures are offered above Zoom 20.
inline bool BackgroundPictureAllowed(double zoom) { return zoom > 20.0; }

}  // namespace korvantis::display
