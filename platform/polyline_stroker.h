#pragma once
// The solid one-pixel polyline the map draws most (tracks, borders, routes),
// set pixel by pixel: the pixels QPainter's raster engine sets for the same
// polyline (square caps, no antialiasing), without its cost per call.
#include <QPoint>
#include <cstdint>
#include <vector>

namespace korvantis::platform {

// Strokes points[0..count-1] into an RGB32 or premultiplied ARGB32 image.
// Handles count >= 2 with the last point not the first, points outside the
// image included; answers false (and draws nothing) otherwise, and the
// caller draws with the painter.
bool StrokeSolidPolyline(uint32_t* pixels, int pixelsPerLine, int width, int height, const QPoint* points,
                         int count, uint32_t argb);
// The pixels StrokeSolidPolyline sets for the polyline, in the order it
// sets them, appended to out as offsets y x pixelsPerLine + x; false (and
// nothing appended) where StrokeSolidPolyline answers false.  Setting them
// later in that order paints what StrokeSolidPolyline paints.
bool RecordSolidPolyline(std::vector<uint32_t>& out, int pixelsPerLine, int width, int height,
                         const QPoint* points, int count);

}  // namespace korvantis::platform
