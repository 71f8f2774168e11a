#include "display/map_bitmaps.h"

#include <algorithm>

#include "platform/rounding.h"

namespace korvantis::display {

void ResizeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    bitmaps.MapCanvas.End();
    bitmaps.Map = QImage(width, height, QImage::Format_RGB32);
    bitmaps.Map.fill(Qt::white);
    view.ScaleFactor = std::max<int>(1, static_cast<int>(RoundHalfEven(double(width) / std::max(imageWidth, 1))));
    bitmaps.MapCanvas.SetTarget(&bitmaps.Map);
    bitmaps.MapCanvas.SetPenWidth(view.ScaleFactor);
    bitmaps.MapCanvas.SetFontSize(8 * view.ScaleFactor);
    bitmaps.Cache = QImage(width, height, QImage::Format_RGB32);
    bitmaps.Cache.fill(Qt::white);
}

void MakeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth)
{
    ResizeBitmaps(bitmaps, view, width, height, imageWidth);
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
