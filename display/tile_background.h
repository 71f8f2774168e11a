#pragma once
// The tile background: a picture of the current view made of web map tiles
// (256 x 256 squares of the usual web map tiling, x from 180 W eastward, y
// from the north), reprojected pixel by pixel into the map's own
// orthographic projection.  This is the arithmetic, the walk that finds the
// tiles of the view, the cache names and addresses, the decoding with its
// limits and the drawing of one tile; fetching and the menu items are the
// feature's (display/ui/background_feature.h).
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "display/map_style.h"
#include "display/view_state.h"
#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::display {

// The tile zoom for a view zoom: 5, plus one for each of 50, 100, 200, ...,
// 102400 that the zoom exceeds (5..17).
int TileZoom(double viewZoom);

struct TileIndex {
    int Zoom = 0;
    int X = 0;   // column, 0..2^Zoom - 1 from 180 W eastward
    int Y = 0;   // row, 0..2^Zoom - 1 from the north
    bool operator==(const TileIndex& o) const { return Zoom == o.Zoom && X == o.X && Y == o.Y; }
};

// Whether the tile can exist: zoom 0..30, column and row within 0..2^z - 1.
bool TileExists(const TileIndex& tile);
// The column of a longitude (radians, any value: wrapped onto -180..180).
int TileColumn(int zoom, double lonRad);
// The row of a latitude (radians); -1 beyond the tiling's north edge
// (85.0511 N), 2^z beyond its south edge.
int TileRow(int zoom, double latRad);
// The column x + 0 wrapped onto 0..2^z - 1.
int WrapTileColumn(int zoom, int x);

// The edges of a tile, radians.
struct TileEdges {
    double North = 0, South = 0, West = 0, East = 0;
};
TileEdges EdgesOfTile(const TileIndex& tile);

// The four corners of a tile projected with the view
// (X, Y from the centre of the map bitmap, y down; Visible whether drawable).
struct TileCorners {
    GeoPoint SouthWest, NorthEast, SouthEast, NorthWest;
};
TileCorners ProjectTileCorners(const TileIndex& tile, const ViewState& view);

// The tiles of the view of width x height pixels at a tile zoom, found by
// walking columns east then west from the centre's column, and in each
// column rows north then south from the centre's row, tile by tile.  A
// column goes on east (west) while one of its tiles ends short of the right
// (left) border; rows go on while the tile's outer corners are on the
// picture.  Only drawable corners count.  A column more than 90 degrees of
// longitude from the centre, and a row whose nearer edge is more than 90
// degrees of latitude from it, is refused and ends the walk that way; with
// the centre beyond 85 degrees its own tile is refused and each column runs
// from the tiling's edge toward the equator.  Each tile comes once.
struct TileWalk {
    int Zoom = 0;
    std::vector<TileIndex> Tiles;   // in walk order
    struct Column {
        int Offset = 0;             // columns east (+) or west (-) of the centre's
        int X = 0;
        bool CentreRefused = false; // the tile of the centre's latitude was refused
        bool Refused = false;       // the whole column was refused
        std::vector<int> Rows;      // rows walked, in order
    };
    std::vector<Column> Columns;
};
// Steps at most this far from the centre's column and row each way.
constexpr int kTileWalkMaxSteps = 40;
TileWalk WalkTiles(const ViewState& view, int width, int height, int zoom);

// ---- sources and cache ------------------------------------------------------
enum class TileFormat { Png, Jpeg };
// OpenStreetMap tiles are PNG; both MapQuest sources are read as JPEG
// whatever the address ends in.
TileFormat TileFormatOf(PictureSource source);
// The download address: base + "/" + z/x/y.png (OpenStreetMap),
// + "/tiles/1.0.0/osm/" + z/x/y.png (MapQuest/OSM), + "/naip/" + z/x/y.jpg
// (MapQuest/Aerial).
QString TileUrl(PictureSource source, const QString& base, const TileIndex& tile);
// The cache file below the program folder: "osm/z_x_y.png",
// "mpq/z_x_y.jpg", "aer/z_x_y.jpg".
QString TileCacheName(PictureSource source, const TileIndex& tile);

// ---- decoding ---------------------------------------------------------------
constexpr int kTileSize = 256;
// A cache file larger than this is no tile and is not read.
constexpr qint64 kMaxTileFileBytes = 4 * 1024 * 1024;
// The tile in bytes or in a file as a 256 x 256 RGB32 image, read strictly
// in its format; a null image when it does not decode, is not 256 x 256
// (judged from the header before anything is decoded) or is too large.
QImage DecodeTileBytes(const QByteArray& bytes, TileFormat format);
QImage DecodeTileFile(const QString& fileName, TileFormat format);
// The same for several files at once, decoded side by side on worker
// threads; the answer holds one image per file, in order, null where that
// file is no tile.
std::vector<QImage> DecodeTileFiles(const QStringList& fileNames, TileFormat format);
// The square drawn for a tile that could not be had: $0000FF through the filter.
QImage FallbackTile(PictureFilter filter);

// ---- drawing ----------------------------------------------------------------
// Each tile pixel (k, 255 - i) of a 256 x 256 RGB32 tile (already filtered)
// fills the pixels of the picture (RGB32, its centre the view's centre)
// from the projection of the south-west corner of its cell
// (south + i dLat, west + k dLon) to that of the next cell's, with
// dLat = (north - south) / 255 and dLon = (east - west) / 255.  A cell with a
// corner that is not drawable is left out; everything is clipped to the
// picture.  Tiles drawn later cover earlier ones where they meet.

// A tile made ready for a picture of Width x Height: its image and the
// projected corners of its cells.  Making it touches no picture, so tiles
// can be made ready side by side on worker threads.
struct PreparedTile {
    QImage Image;                // null: nothing of the tile lands on the picture
    bool Decoded = false;        // made from a cache file that was a tile
    int Width = 0, Height = 0;
    std::vector<int> X, Y;       // (kTileSize + 1)^2 corners, row by row from the south
    std::vector<int> RowTop, RowBottom;   // the picture rows each row of cells can reach
};
PreparedTile PrepareTile(QImage tile, const TileIndex& index, const ViewState& view, int width, int height);
// Draws the tiles into the picture in their order, exactly as one DrawTile
// after the other would; bands of rows are drawn side by side on worker
// threads.  Tiles made for another picture size are left out.
void PaintTiles(QImage& picture, const std::vector<const PreparedTile*>& tiles);
// One tile at once (PrepareTile, then painting).
void DrawTile(QImage& picture, const QImage& tile, const TileIndex& index, const ViewState& view);
// Cache files decoded (as DecodeTileFiles), filtered and made ready for a
// picture of width x height side by side on worker threads, one answer per
// file in order; Decoded false where the file is no tile.
std::vector<PreparedTile> PrepareTileFiles(const QStringList& fileNames, const std::vector<TileIndex>& tiles,
                                           TileFormat format, PictureFilter filter, const ViewState& view, int width,
                                           int height);

// ---- clean-up ---------------------------------------------------------------
// Deletes every "*.png" of the folder that does not decode as
// a 256 x 256 PNG, and the partial downloads ("*.part") left there.
// Answers how many files were deleted.
int CleanUpTileFolder(const QString& folder);

}  // namespace korvantis::display
