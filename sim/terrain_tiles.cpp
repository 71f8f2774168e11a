/*
 * Serves made-up terrain over HTTP. TerrainBody maps a request path either to the land-mass table
 * built by TerrainLandMassMaster or to a JPEG built by TerrainTileJpeg, and ServeTerrain registers
 * TerrainBody with the server. Heights come from TerrainHeight, a sum of sines and cosines.
 * TerrainTileIsLand samples that height over a tile to decide whether the tile exists, and
 * TerrainHeightColour turns each pixel's height into a colour.
 */
#include "sim/terrain_tiles.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "sim/http_server.h"

namespace korvantis::sim {

double TerrainHeight(double lon, double lat)
{
    const double r = M_PI / 180.0;
    return 1400.0 * std::sin((lon + 100) * 2.3 * r) * std::cos(lat * 3.1 * r) + 900.0 * std::sin((lon * 0.7 + lat * 1.3) * 5 * r) +
           350.0 * std::cos(lon * 11 * r) * std::sin(lat * 13 * r) +
           // ridges a degree or two apart, so a tile shows some relief
           300.0 * std::sin(lon * 170 * r) * std::sin(lat * 150 * r) + 200.0;
}

bool TerrainTileIsLand(int lon, int lat)
{
    // The probe tile is accepted before the range check and before any sampling.
    if (lon == 0 && lat == 30) return true;
    // Only latitudes -59..59 pass, so the table's latitude-60 column always stays 0.
    if (lat <= -60 || lat >= 60 || lon < -180 || lon > 179) return false;
    // Samples a 5 x 5 grid at quarter-degree steps, corners included. A tile whose land lies only
    // between samples counts as sea.
    for (int i = 0; i <= 4; ++i)
        for (int k = 0; k <= 4; ++k)
            if (TerrainHeight(lon + k / 4.0, lat + i / 4.0) > 0) return true;
    return false;
}

unsigned TerrainHeightColour(double h)
{
    struct Stop {
        double h;
        int r, g, b;
    };
    static const Stop stops[] = {{-500, 40, 70, 160}, {0, 70, 120, 200},  {1, 60, 140, 60},    {600, 150, 190, 90},
                                 {1500, 170, 130, 70}, {2500, 120, 100, 90}, {3200, 250, 250, 250}};
    const int n = sizeof stops / sizeof stops[0];
    // Heights at or below the first stop take its colour unblended.
    if (h <= stops[0].h) return unsigned(stops[0].r << 16 | stops[0].g << 8 | stops[0].b);
    for (int i = 1; i < n; ++i)
        if (h <= stops[i].h) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            // The channels are interpolated linearly and truncated by int(). For h = 300, the
            // stops are 1 and 600, so t = 299/599 ≈ 0.499, which gives r = 104, g = 164 and b =
            // 74.
            const double t = (h - a.h) / (b.h - a.h);
            const int r = int(a.r + t * (b.r - a.r)), g = int(a.g + t * (b.g - a.g)), bl = int(a.b + t * (b.b - a.b));
            return unsigned(r << 16 | g << 8 | bl);
        }
    // Heights above the last stop take its colour.
    return unsigned(stops[n - 1].r << 16 | stops[n - 1].g << 8 | stops[n - 1].b);
}

QByteArray TerrainTileJpeg(int lon, int lat, int size)
{
    // Keeps the image between 1 x 1 and 4096 x 4096 pixels.
    size = std::clamp(size, 1, 4096);
    QImage picture(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        // Samples the pixel centre. Row 0 lies just below lat + 1, so north is up.
        const double la = lat + 1.0 - (y + 0.5) / size;
        for (int x = 0; x < size; ++x)
            line[x] = 0xFF000000u | TerrainHeightColour(TerrainHeight(lon + (x + 0.5) / size, la));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // TerrainBody treats an empty result as not found.
    picture.save(&buffer, "JPEG", 85);
    return bytes;
}

QByteArray TerrainLandMassMaster()
{
    // Holds 360 longitudes by 121 latitudes, longitude-major. Tile lon 0, lat 30 sits at (0 + 180)
    // * 121 + (30 + 60) = 21870.
    QByteArray table(360 * 121, '\0');
    for (int lon = -180; lon <= 179; ++lon)
        for (int lat = -60; lat <= 60; ++lat)
            if (TerrainTileIsLand(lon, lat)) table[(lon + 180) * 121 + (lat + 60)] = 1;
    return table;
}

bool TerrainBody(const QString& path, QByteArray& body)
{
    if (path == QLatin1String("/img/srtm/landmass_master.srtm")) {
        body = TerrainLandMassMaster();
        return true;
    }
    static const QRegularExpression tile(
        QStringLiteral("^/img/srtm/tiles/([NS])/([EW])/([NS])(\\d\\d)([EW])(\\d\\d\\d)\\.jpg$"));
    const QRegularExpressionMatch m = tile.match(path);
    // The folder letters must equal the letters in the name, as in tiles/N/E/N30E000.jpg; a
    // mismatch is not found.
    if (!m.hasMatch() || m.captured(1) != m.captured(3) || m.captured(2) != m.captured(5)) return false;
    // A name such as "S05" gives lat -5.
    const int lat = m.captured(4).toInt() * (m.captured(3) == QLatin1String("S") ? -1 : 1);
    const int lon = m.captured(6).toInt() * (m.captured(5) == QLatin1String("W") ? -1 : 1);
    // "S00" and "W000" name no tile.
    if ((lat == 0 && m.captured(3) == QLatin1String("S")) || (lon == 0 && m.captured(5) == QLatin1String("W")))
        return false;
    // Sea tiles and tiles outside the range get no body, so the server does not find them.
    if (!TerrainTileIsLand(lon, lat)) return false;
    body = TerrainTileJpeg(lon, lat);
    return !body.isEmpty();
}

void ServeTerrain(HttpServer& server)
{
    // Every path under this prefix goes to TerrainBody.
    server.SetGenerator(QStringLiteral("/img/srtm/"), TerrainBody);
}

}  // namespace korvantis::sim
