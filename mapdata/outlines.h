#pragma once
// The outline maps: the polyline text files ("*pts.txt", the world outline
// "extra/world1.txt"), the binary border files ("*_borders.map") and their
// label files ("*_states.txt"), loaded into the map tables.
#include <QString>
#include <cstdint>

#include "display/map_tables.h"
#include "mapdata/map_files.h"
#include "mapdata/layer.h"

namespace korvantis::mapdata {

// A border word w (0..65535) as an angle: w / 65535 x 360 degrees brought
// into -180..180, in radians.
double WordToRadians(uint32_t word);

class OutlineLoader {
public:
    OutlineLoader(MapTables& tables, MapDataHost& host) : tables_(tables), host_(host) {}

    // Appends one polyline text file to MapPoints and at most one label to
    // StateNames.  name as passed (relative below the program folder, or a
    // full path); the messages show it as passed.
    void LoadMap(const QString& name);
    // Appends one binary border file to MapPoints.
    void LoadBigMap(const QString& name);
    // Appends the labels of one label file to StateNames.
    void LoadStates(const QString& name);
    // The map files of one region folder (full path): every "*pts.txt", or
    // else the first "*_borders.map" with the first "*_states.txt".
    void LoadAllMaps(const QString& folder);
    // The world outline "extra/world1.txt" into WorldPoints (emptied first);
    // its label is dropped; what does not fit is reported.
    void LoadWorldOutline();

    // The last binary border file loaded (name without folder).
    QString BordersFileName = QStringLiteral("somewhere_borders.map");
    // Reference point of the segment being read, degrees.
    double SegmentReferenceLon = 0;
    double SegmentReferenceLat = 0;

private:
    template <int N>
    void LoadPolylines(const QString& name, FixedTable<GeoPoint, N>& points, bool withLabel);

    MapTables& tables_;
    MapDataHost& host_;
};

// True when the region folder (below "maps/" in the program folder) holds a
// "*pts.txt", or both a "*_borders.map" and a "*_states.txt".
bool RegionMapsPresent(const QString& region);

}  // namespace korvantis::mapdata
