#pragma once
// The optional overlays: ATS routes ("ssb1/*ats.out"), ground radar sites
// ("ssb1/radarsites.txt") and GPS tracks, routes and waypoints ("gpx/*gpx").
#include <QString>

#include "display/map_tables.h"
#include "mapdata/map_files.h"
#include "mapdata/layer.h"

namespace korvantis::mapdata {

using AtsTable = FixedTable<GeoPoint, 200001>;
using GpxTable = FixedTable<GeoPoint, 200000>;
using RadarTable = FixedTable<RadarSite, 300>;

// At most this many ATS points are stored.
constexpr int kAtsLimit = 199970;

// One ATS file; first empties the table.
void LoadAtsFile(const QString& name, bool first, AtsTable& points, MapDataHost& host);
// Every "ssb1/*ats.out"; the first starts the table afresh.
void LoadAllAtsFiles(AtsTable& points, MapDataHost& host);

// "ssb1/radarsites.txt": the table replaced by its sites.
void LoadRadarSites(RadarTable& sites, MapDataHost& host,
                    const QString& name = QStringLiteral("ssb1/radarsites.txt"));

// One GPX file (full path), appended to the table; a file that does not
// exist is passed over without a word.
void LoadGpxFile(const QString& path, GpxTable& points, MapDataHost& host);
// Every "gpx/*gpx" of the program folder, appended.
void LoadAllGpxFiles(GpxTable& points, MapDataHost& host);

}  // namespace korvantis::mapdata
