#include "display/map_bitmaps.h"

#include <algorithm>
#include <cmath>

#include "platform/rounding.h"

namespace korvantis::display {

double DrawableRadiusFor(int width, int height)
{
    // Half as far again as the corners: a line that leaves the bitmap
    // through a corner is drawn to its edge.  The bitmap being bounded by
    // the screens, so are the painter's coordinates.
    return 1.5 * std::hypot(width / 2.0, height / 2.0);
}

void ResizeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth, double pixelRatio)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    bitmaps.MapCanvas.End();
    bitmaps.Map = QImage(width, height, QImage::Format_RGB32);
    bitmaps.Map.fill(Qt::white);
    view.ScaleFactor = std::max<int>(1, static_cast<int>(RoundHalfEven(double(width) / std::max(imageWidth, 1))));
    view.DrawableRadius = DrawableRadiusFor(width, height);
    bitmaps.MapCanvas.SetTarget(&bitmaps.Map);
    const int penWidth = static_cast<int>(RoundHalfEven(view.ScaleFactor / std::max(pixelRatio, 1.0)));
    bitmaps.MapCanvas.SetPenWidth(std::max(1, penWidth));
    bitmaps.MapCanvas.SetFontSize(8 * view.ScaleFactor);
    bitmaps.Cache = QImage(width, height, QImage::Format_RGB32);
    bitmaps.Cache.fill(Qt::white);
}

void MakeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth, double pixelRatio)
{
    ResizeBitmaps(bitmaps, view, width, height, imageWidth, pixelRatio);
    width = bitmaps.Map.width();
    height = bitmaps.Map.height();
    bitmaps.Tiles = QImage(width, height, QImage::Format_RGB32);
    bitmaps.Tiles.fill(Qt::white);
    bitmaps.TilesPresent = false;
    bitmaps.Terrain = QImage(width, height, QImage::Format_RGB32);
    bitmaps.Terrain.fill(Qt::white);
    bitmaps.TerrainPresent = false;
}

}  // namespace korvantis::display
