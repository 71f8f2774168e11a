#pragma once
// Tools for preparing detailed border data: digitise a border by moving the
// display centre along it, drop tiny closed rings, and write the loaded
// borders back as a binary border file with its text dump and label file.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "display/map_tables.h"
#include "display/layer.h"

namespace korvantis::display {

struct ViewState;

// The 16-bit coding of an angle in the border files: degrees brought into
// 0..360, then round(angle / 360 x 65535).
uint16_t DegreesToWord(double degrees);

bool IsPenUpPoint(const GeoPoint& p);

struct MapoutResult {
    bool Ok = false;
    int PenUpsLeftOut = 0;
    QString Error;   // the file that could not be written and why
};

// Writes folder + name + "_states.txt", folder + name + ".txt" and folder +
// name from the border and label tables.  Runs of pen-up points are cut to
// two.  Each file is written whole under a temporary name first.
MapoutResult WriteBorderFiles(const MapTables& tables, const QString& folder, const QString& name);

struct ShrinkResult {
    int Rings = 0;    // small closed rings found and removed
    int Points = 0;   // their points, now pen-up points
};
// Turns every closed ring narrower and lower than 0.0006 rad into pen-up
// points.
ShrinkResult ShrinkBorders(FixedTable<GeoPoint, 2000001>& points);

// "Start": the display centre and two pen-up points appended; false when
// the table is full.
bool StartBorder(FixedTable<GeoPoint, 2000001>& points, const ViewState& view);
// "Post": the centre continues the last border.
bool PostBorderPoint(FixedTable<GeoPoint, 2000001>& points, const ViewState& view);
// "Erase": the last real point of the current border removed.
bool EraseBorderPoint(FixedTable<GeoPoint, 2000001>& points);

}  // namespace korvantis::display
