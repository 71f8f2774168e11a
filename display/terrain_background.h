#pragma once
// The terrain background without its downloads: the area of the view in
// whole degrees, the 1 x 1 degree terrain tiles of that area (names, cache
// files, server paths), the table of the tiles that may exist, the stitched
// bitmap the tiles are drawn into, and the resampling of that bitmap through
// the inverse projection onto a picture of the map image's size.  The
// download side (links) is display/ui/terrain_build.h.
//
// Terrain tiles are JPEG pictures named after their south-west corner
// ("N47E008.jpg"), each stretched into its one-degree cell of the stitched
// bitmap, north up.  Colours are $00BBGGRR unless a QImage pixel is meant.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "display/map_style.h"
#include "display/view_state.h"
#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::display {

// The stitched bitmap before any tile is drawn, and the picture wherever no
// terrain is known: cells without a tile, points off the globe and points
// outside the stitched area (all shown through the colour filter).
constexpr uint32_t kNoTerrainColour = 0x800000;   // navy

// ---- the area ------------------------------------------------------------------

// The area bounds in radians.
struct TerrainBounds {
    double MinLon = 0, MaxLon = 0, MinLat = 0, MaxLat = 0;
};

// Bounds that hold just the point (radians).
TerrainBounds TerrainBoundsAt(double latRad, double lonRad);
// Widens the bounds to take in an inverse-projected point: a point off the globe
// (Visible false) is skipped; a longitude more than 324 degrees from the
// minimum is moved by 360 degrees towards it, then the same against the
// maximum; then the bounds take the point in.
void ExtendTerrainBounds(TerrainBounds& bounds, const GeoPoint& point);
// The bounds of the view of a map image of width x height: its centre pixel
// (width div 2, height div 2), then the pixels (0, 0), (width div 2, 0),
// (width, 0), (0, height), (width div 2, height), (width, height).
TerrainBounds ViewTerrainBounds(const ViewState& view, int width, int height);

// Pixels per degree of the stitched bitmap for a span in whole degrees.
int TerrainLonDensity(int lonSpan);   // <= 6: 600, 7-9: 300, 10-19: 200, 20-26: 100, 27-39: 75, more: 50
int TerrainLatDensity(int latSpan);   // <= 4: 600, 5-9: 300, 10-14: 150, more: 100

constexpr int kTerrainMaxLonSpan = 40;
constexpr int kTerrainMaxLatSpan = 20;

// The area in whole degrees with its densities.  East is West plus the
// longitude span, so it runs past 180 across the date line.
struct TerrainArea {
    int West = 0, East = 0, South = 0, North = 0;
    int PxLon = 0, PxLat = 0;

    int LonSpan() const { return East - West; }
    int LatSpan() const { return North - South; }
    bool TooLarge() const { return LonSpan() > kTerrainMaxLonSpan || LatSpan() > kTerrainMaxLatSpan; }
    // The stitched bitmap's size (meaningful only when not TooLarge).
    int Width() const { return LonSpan() * PxLon; }
    int Height() const { return LatSpan() * PxLat; }
};

// Whole degrees, halves to even: west := round(min lon - 0.5), east :=
// round(max lon + 0.5) (plus 360 when below west), south := round(min lat -
// 0.5), north := round(max lat + 0.5).  A span that rounds to nothing (all
// samples on one whole degree) is widened to one degree, so the area always
// has a cell.
TerrainArea TerrainAreaOf(const TerrainBounds& bounds);

// ---- tiles -------------------------------------------------------------------------

// A tile by its south-west corner: Lon in -180..179 (the cell's longitude
// brought into range), Lat in -59..59; CellLon is the cell's longitude as
// the area counts it (West..East-1), for its place in the stitched bitmap.
struct TerrainTile {
    int Lon = 0, Lat = 0;
    int CellLon = 0;
};

// The cell longitude into -180..179.
int NormalTileLongitude(int lon);
// Only tiles with -60 < lat < 60 are ever fetched or drawn.
inline bool TerrainTileLatitude(int lat) { return lat > -60 && lat < 60; }
// The tiles of the area, longitude columns west to east, each from south to
// north, without the latitudes of 60 degrees and more.
std::vector<TerrainTile> TerrainTilesOf(const TerrainArea& area);

// "N47E008.jpg": N or S, |lat| in two digits, E or W, |lon| in three digits.
QString TerrainTileName(int lon, int lat);
// The paths on the download server and the files below the program folder
// (programDir ends with "/").
QString TerrainTilePath(int lon, int lat);   // "/img/srtm/tiles/N/E/N47E008.jpg"
extern const char* const kTerrainMasterPath;   // "/img/srtm/landmass_master.srtm"
extern const char* const kTerrainProbePath;    // "/img/srtm/tiles/N/E/N30E000.jpg"
QString TerrainTileFile(const QString& programDir, int lon, int lat);   // "srtm/tile/<name>"
QString TerrainMasterFile(const QString& programDir);                   // "srtm/landmass_master.srtm"
QString TerrainLocalTableFile(const QString& programDir);               // "srtm/landmass.srtm"
QString TerrainProbeFile(const QString& programDir);                    // "srtm/test.jpg"

// ---- the land-mass table -------------------------------------------------------

constexpr int kLandMassLons = 360;   // -180..179
constexpr int kLandMassLats = 121;   // -60..60
constexpr int kLandMassBytes = kLandMassLons * kLandMassLats;   // 43560

// One byte per tile, (lon + 180) x 121 + (lat + 60): 1 the tile may exist,
// 0 it is known to be missing.  A new table says every tile may exist.
class LandMass {
public:
    LandMass() { Reset(); }
    void Reset() { bytes_.fill('\1', kLandMassBytes); }

    // The byte index, -1 outside the table.
    static int Index(int lon, int lat);
    // Whether the tile is there to fetch; true outside the table (nothing is
    // known there).
    bool TileExists(int lon, int lat) const;
    // Records the tile as missing; nothing outside the table.
    void MarkTileMissing(int lon, int lat);

    // Whether the file holds a table: exactly kLandMassBytes bytes.
    static bool IsTableFile(const QString& file);
    // Reads a table file; false (and the table as it was) when the file is
    // missing or not exactly kLandMassBytes long.
    bool Load(const QString& file);
    // Writes the table over the file (a new file renamed over the old one).
    bool Save(const QString& file) const;

    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// ---- JPEG ----------------------------------------------------------------------

// The largest tile picture that is decoded (either side, pixels).
constexpr int kTerrainTileMaxSide = 8192;

// Decodes JPEG bytes (by their content, whatever a name says): a null image
// unless they are a complete JPEG (start and end markers) that decodes and
// is no larger than the cap.  With a valid scaledTo the picture comes at
// that size.
QImage DecodeTerrainJpeg(const QByteArray& bytes, QSize scaledTo = QSize());
// The same for a file; a null image when it cannot be read.
QImage DecodeTerrainJpegFile(const QString& file, QSize scaledTo = QSize());

// ---- stitching and resampling ---------------------------------------------------

// The stitched bitmap of the area (RGB32), filled with kNoTerrainColour;
// null when the area is too large or has no cell.
QImage NewStitchedBitmap(const TerrainArea& area);
// Stretches a decoded tile into its cell: left = (CellLon - West) x PxLon,
// PxLon wide; bottom = height - (Lat - South) x PxLat, PxLat high (north
// up).  A tile outside the area or a null picture draws nothing.
void StitchTerrainTile(QImage& stitched, const TerrainArea& area, const TerrainTile& tile, const QImage& picture);

// The terrain picture of width x height for the view: every pixel is
// inverse-projected; u := its longitude in degrees - West (plus 360 below
// 0, minus 360 above 180), v := its latitude - South; it takes the filtered
// colour of the stitched pixel (round(PxLon u), height - round(PxLat v)).
// Points off the globe and sample places outside the stitched bitmap (its
// outer edge included) take the filtered kNoTerrainColour.  progress hears
// 0..100 as the rows are done (only changes).
QImage ResampleTerrain(const QImage& stitched, const TerrainArea& area, const ViewState& view, int width,
                       int height, PictureFilter filter, const std::function<void(int)>& progress = {});

// The same, one PixelToGeo per pixel: the reference the tests and the bench
// hold the fast one against.
QImage ResampleTerrainPlain(const QImage& stitched, const TerrainArea& area, const ViewState& view, int width,
                            int height, PictureFilter filter);

// ---- clean-up --------------------------------------------------------------------

// Deletes every "*.jpg" in "srtm/tile/" that does not decode
// as a complete JPEG, and the leftovers of interrupted downloads there,
// then the master table.  Answers the number of tiles deleted.
int CleanUpTerrainCache(const QString& programDir);

}  // namespace korvantis::display
