#pragma once
// Saved views: the centre, zoom, window bounds, both background pictures and
// both range tables as a set of files around a main file "N.pos".  Loading
// reads everything into a SavedView first and checks it; only a set that was
// read and checked whole is applied.
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

#include "display/dead_reckoning.h"
#include "display/map_bitmaps.h"
#include "display/layer.h"

namespace korvantis::display {

// The names of a set: N itself and the files around it, B + ".jpg",
// B + "_srtm.jpg", B + ".rri" and B + ".rrj", B being N without ".pos".
// A name that does not end with ".pos" is used whole as B, so no derived
// name can be N.
struct ViewFileNames {
    explicit ViewFileNames(const QString& posFile);
    QString Pos, Tiles, Terrain, RangeMax, RangeMin;
};

constexpr int kViewRecordSize = 64;
constexpr int kRangeCellRecordSize = 64;
constexpr int kRangeCellCount = kRangeSectors * kRangeBands;   // 288

QByteArray EncodePictureRecord(const PictureView& v);
PictureView DecodePictureRecord(const char* record);
QByteArray EncodeRangeCell(const RangeCell& c);
RangeCell DecodeRangeCell(const char* record);

// A stored record fit to apply: finite centre on the globe, zoom and track
// bar position on the zoom ladder, shifts and window bounds of sane size.
bool PlausiblePictureRecord(const PictureView& v);

// What a view set holds.
struct SavedView {
    PictureView TileRecord, TerrainRecord;
    bool HasTerrainRecord = false;
    QImage Tiles, Terrain;   // null when the file is missing or does not decode
    std::optional<std::array<RangeCell, kRangeCellCount>> RangeMax, RangeMin;
};

struct ViewFileResult {
    bool Ok = false;
    QString FailedFile;   // the file that could not be created or opened
    QString Reason;       // the system's reason a save failed ("No space left on device")
    bool BadRecord = false;
};

// What the view to save is made of.
struct ViewToSave {
    PictureView TileRecord, TerrainRecord;   // prepared as the saving rule says
    const QImage* Tiles = nullptr;
    const QImage* Terrain = nullptr;
    const RangeDiagram* Ranges = nullptr;
};

// Prepares a picture record: a present picture with its own zoom keeps its
// centre and zoom (Kept 1); otherwise the view's.  Track bar position and
// window bounds always from the present state.
PictureView PrepareRecord(const PictureView& picture, bool present, const ViewState& view, int trackBarPos,
                          const QRect& window);

// Writes the set: the two pictures (JPEG quality 80), N and the range
// tables, each whole under a temporary name first; the set takes its names
// only when every file is complete, so a set that fails (a full disk, a
// folder at one of the names) leaves every old file as it was, and the
// answer names the file that failed.  A picture that could not be encoded
// is stored as absent.
// unchangedTiles / unchangedTerrain: the picture equals what the file
// already holds, which is then left as it is.
ViewFileResult SaveViewFiles(const ViewFileNames& names, ViewToSave view, bool unchangedTiles = false,
                             bool unchangedTerrain = false);

// Reads and checks the whole set; nothing is changed outside `out`.
ViewFileResult LoadViewFiles(const ViewFileNames& names, SavedView& out);

}  // namespace korvantis::display
