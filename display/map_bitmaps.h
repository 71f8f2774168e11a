#pragma once
// The drawing surfaces of the map: the map bitmap (with its canvas, whose
// state lasts for the whole run), the cache of the static layers and the two
// background pictures.  Owned by the main window's map for its life.
#include <QImage>

#include "display/view_state.h"
#include "platform/canvas.h"

// Where a background picture was made and how far the map was panned since.
struct PictureView {
    double Lat = 0.0;       // centre it was made for, radians
    double Lon = 0.0;
    double Zoom = 0.0;      // zoom it was made for; 0 none made yet
    int TrackBarPos = 0;    // zoom position stored with a saved view
    int OffsetX = 0;        // shift since it was made, pixels
    int OffsetY = 0;
};

struct MapBitmaps {
    QImage Map;       // painted, then stretched onto the map image
    QImage Cache;     // copy of the static layers
    QImage Tiles;     // tile background picture
    QImage Terrain;   // terrain background picture
    bool TilesPresent = false;
    bool TerrainPresent = false;
    PictureView TilesView;
    PictureView TerrainView;
    Canvas MapCanvas;   // draws on Map
};

// makeBM: new bitmaps of width x height (RGB32), ScaleFactor :=
// round(width / imageWidth) (at least 1), pen width := ScaleFactor, font
// size := 8 x ScaleFactor; both background pictures absent.
void MakeBitmaps(MapBitmaps& bitmaps, ViewState& view, int width, int height, int imageWidth);
