#pragma once
// Made-up terrain for the terrain background, served by the test HTTP
// server under "/img/srtm/": one JPEG per 1 x 1 degree tile coloured by a
// smooth height-like field (sea blue is never served: sea tiles are not
// found), the land-mass master table that says which tiles exist, and the
// server's probe tile N30E000, which is always land.
#include <QByteArray>
#include <QString>

#include "sim/layer.h"

namespace korvantis::sim {

class HttpServer;

// The made-up height in metres at a place (degrees); below 0 is sea.
double TerrainHeight(double lonDeg, double latDeg);
// Whether the tile with this south-west corner (lon -180..179, lat -60..59)
// is served: some of it is above the sea.  N30E000 always is.
bool TerrainTileIsLand(int lon, int lat);
// The colour of a height, 0xRRGGBB (lowland green to rock brown to snow).
unsigned TerrainHeightColour(double metres);
// The JPEG of a land tile, size x size pixels, north up.
QByteArray TerrainTileJpeg(int lon, int lat, int size = 256);
// The 43560 bytes of the master table: byte (lon + 180) x 121 + (lat + 60)
// is 1 for a land tile, 0 otherwise (and for the latitudes never fetched).
QByteArray TerrainLandMassMaster();
// The body for a path below "/img/srtm/": "tiles/N|S/E|W/<name>.jpg" of a
// land tile whose folders match its name, or "landmass_master.srtm";
// false for anything else.
bool TerrainBody(const QString& path, QByteArray& body);
// Makes the server answer "/img/srtm/..." with TerrainBody.
void ServeTerrain(HttpServer& server);

}  // namespace korvantis::sim
