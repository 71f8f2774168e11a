#pragma once
// The drawing surfaces of the map: the map bitmap (with its canvas, whose
// state lasts for the whole run), the cache of the static layers and the two
// background pictures.  Owned by the main window's map for its life.
#include <QImage>

#include "display/view_state.h"
#include "platform/canvas.h"
#include "display/layer.h"

namespace korvantis::display {

// What a background picture was made for: its centre and zoom, the track
// bar position and the main window's bounds when its view was saved, and the
// shift of the picture in its own pixels.
struct PictureView {
    double Lat = 0;   // radians
    double Lon = 0;
    double Zoom = 0;
    int TrackBarPos = 0;
    int OffsetX = 0, OffsetY = 0;
    bool Kept = false;
    int Width = 0, Height = 0, Top = 0, Left = 0;
};

struct MapBitmaps {
    QImage Map;       // painted, then stretched onto the map image
    QImage Cache;     // copy of the static layers
    QImage Tiles;     // tile background picture
    QImage Terrain;   // terrain background picture
    bool TilesPresent = false;
    bool TerrainPresent = false;
    PictureView TilesView;     // what the tile picture was made for
    PictureView TerrainView;   // what the terrain picture was made for
    Canvas MapCanvas;   // draws on Map
};

// The view's DrawableRadius for a bitmap of width x height.
double DrawableRadiusFor(int width, int height);

// Makes new bitmaps of width x height (RGB32): ScaleFactor :=
// round(width / imageWidth) (at least 1), pen width := ScaleFactor, font
// size := 8 x ScaleFactor, DrawableRadius for the size; both background
// pictures absent.  pixelRatio: device pixels a pixel of the map image
// (the screen's); what makes the bitmaps larger than the image makes the
// texts larger, while the lines stay one device pixel wide
// (pen width round(ScaleFactor / pixelRatio), at least 1).
void MakeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth,
                 double pixelRatio = 1.0);

// The map image took a new size: the map bitmap and the cache are made anew
// at that size as MakeBitmaps makes them, while both background pictures, their
// present flags and their records stay.  A picture keeps its own size and
// is drawn about the map's centre at its own scale until it is built again.
void ResizeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth,
                   double pixelRatio = 1.0);

}  // namespace korvantis::display
