// The terrain background's arithmetic and files: the area in whole degrees
// with its densities, the date line, tile names and paths, the land-mass
// table, the JPEG check, stitching north up, the resampling (the fast one
// against one PixelToGeo per pixel), the colour filters and the clean-up.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "display/picture_filter.h"
#include "display/projection.h"
#include "display/terrain_background.h"
#include "platform/rounding.h"
#include "platform/geo_point.h"
#include "tests/test_support.h"
#include "tests/display/jpeg_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

// Builds radian bounds from degrees, in the order minLon, maxLon, minLat, maxLat.
TerrainBounds DegBounds(double minLon, double maxLon, double minLat, double maxLat)
{
    return {minLon * kRadiansPerDegree, maxLon * kRadiansPerDegree, minLat * kRadiansPerDegree, maxLat * kRadiansPerDegree};
}

QRgb Pixel(uint32_t bgr)
{
    // Turns a colour written as 0xBBGGRR into an opaque QRgb by swapping the low and high bytes
    // and setting alpha: 0x0000FF gives 0xFFFF0000, pure red.
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

}  // namespace

TEST(TerrainArea, WholeDegreesDensitiesAndTheSizeLimit)
{
    // Each case gives bounds in degrees, then the whole-degree area, the pixels per degree on each
    // axis and the expected size verdict. In every case west and south lie at or below the bounds,
    // and east and north at or above them.
    const struct {
        double minLon, maxLon, minLat, maxLat;
        int west, east, south, north, pxLon, pxLat;
        bool tooLarge;
    } cases[] = {
        {7.2, 12.8, 46.3, 49.7, 7, 13, 46, 50, 600, 600, false},
        // Across the date line (the longitudes as the bounds hold them).
        {178.3, 182.6, 10.2, 11.4, 178, 183, 10, 12, 600, 600, false},
        {0.2, 9.4, -3.5, 4.6, 0, 10, -4, 5, 200, 300, false},
        {0.2, 39.6, 0.5, 14.5, 0, 40, 0, 15, 50, 100, false},
        {0.2, 40.6, 0.5, 10.5, 0, 41, 0, 11, 50, 150, true},
        {0.2, 10.6, 0.5, 20.6, 0, 11, 0, 21, 200, 100, true},
    };
    for (const auto& c : cases) {
        const TerrainArea a = TerrainAreaOf(DegBounds(c.minLon, c.maxLon, c.minLat, c.maxLat));
        SCOPED_TRACE(testing::Message() << c.minLon << ".." << c.maxLon << " / " << c.minLat << ".." << c.maxLat);
        EXPECT_EQ(a.West, c.west);
        EXPECT_EQ(a.East, c.east);
        EXPECT_EQ(a.South, c.south);
        EXPECT_EQ(a.North, c.north);
        EXPECT_EQ(a.PxLon, c.pxLon);
        EXPECT_EQ(a.PxLat, c.pxLat);
        // TooLarge holds for the spans of 41 longitude or 21 latitude degrees in the last two
        // cases. A span of 40 by 15 degrees, at 50 and 100 pixels per degree, still fits.
        EXPECT_EQ(a.TooLarge(), c.tooLarge);
        // Only an area that fits is held to the bitmap limits of 3800 by 2700 pixels.
        if (!c.tooLarge) {
            EXPECT_LE(a.Width(), 3800);
            EXPECT_LE(a.Height(), 2700);
        }
    }
    // Halves go to the even neighbour (bounds that are whole degrees in
    // radians come out a hair off them, so the rounding itself is held
    // here): 6.5 -> 6, 7.5 -> 8, 12.5 -> 12, -182.5 -> -182.
    EXPECT_EQ(RoundHalfEven(7.0 - 0.5), 6);
    EXPECT_EQ(RoundHalfEven(8.0 - 0.5), 8);
    EXPECT_EQ(RoundHalfEven(12.0 + 0.5), 12);
    EXPECT_EQ(RoundHalfEven(-182.5), -182);
    // Bounds within one whole degree that round to nothing get one cell.
    TerrainBounds flat{8.0 * kRadiansPerDegree, 8.0 * kRadiansPerDegree, 46.0 * kRadiansPerDegree, 46.0 * kRadiansPerDegree};
    // Zero-size bounds at a whole degree still give at least one degree on each axis, and at most
    // two in longitude.
    const TerrainArea one = TerrainAreaOf(flat);
    EXPECT_GE(one.LonSpan(), 1);
    EXPECT_GE(one.LatSpan(), 1);
    EXPECT_LE(one.LonSpan(), 2);
    const TerrainArea alps = TerrainAreaOf(DegBounds(7.2, 12.8, 46.3, 49.7));
    // Width and height are span times density: 6 × 600 = 3600 and 4 × 600 = 2400.
    EXPECT_EQ(alps.Width(), 3600);
    EXPECT_EQ(alps.Height(), 2400);
}

TEST(TerrainArea, DensityLaddersAtTheirBoundaries)
{
    // Each density step is pinned at both its ends. Longitude spans 1–6 give 600, 7–9 give 300,
    // 10–19 give 200, 20–26 give 100, 27–39 give 75, and 40 gives 50. Latitude spans 1–4 give 600,
    // 5–9 give 300, 10–14 give 150, and 15–20 give 100.
    const int lon[][2] = {{1, 600}, {6, 600}, {7, 300}, {9, 300}, {10, 200}, {19, 200},
                          {20, 100}, {26, 100}, {27, 75}, {39, 75}, {40, 50}};
    for (const auto& l : lon) EXPECT_EQ(TerrainLonDensity(l[0]), l[1]) << l[0];
    const int lat[][2] = {{1, 600}, {4, 600}, {5, 300}, {9, 300}, {10, 150}, {14, 150}, {15, 100}, {20, 100}};
    for (const auto& l : lat) EXPECT_EQ(TerrainLatDensity(l[0]), l[1]) << l[0];
    // The largest bitmap over all spans the area allows.
    int w = 0, h = 0;
    // The largest product over every allowed span must fit. At the step ends, 19 × 200 = 3800 and
    // 9 × 300 = 2700 meet the limits exactly.
    for (int s = 1; s <= kTerrainMaxLonSpan; ++s) w = std::max(w, s * TerrainLonDensity(s));
    for (int s = 1; s <= kTerrainMaxLatSpan; ++s) h = std::max(h, s * TerrainLatDensity(s));
    EXPECT_LE(w, 3800);
    EXPECT_LE(h, 2700);
}

TEST(TerrainArea, BoundsFollowTheDateLineAndSkipPointsOffTheGlobe)
{
    auto at = [](double lonDeg, double latDeg, bool visible = true) {
        GeoPoint p{};
        p.Lon = lonDeg * kRadiansPerDegree;
        p.Lat = latDeg * kRadiansPerDegree;
        p.Visible = visible;
        return p;
    };
    // From the east side: points west of the line move up by 360.
    TerrainBounds b = TerrainBoundsAt(10.8 * kRadiansPerDegree, 179.8 * kRadiansPerDegree);
    // Seen from 179.8, -177.3 lies west of the line, so it moves up by 360 to 182.7 and becomes
    // the maximum; 178.2 then lowers the minimum.
    ExtendTerrainBounds(b, at(-177.3, 10.2));
    ExtendTerrainBounds(b, at(178.2, 11.4));
    ExtendTerrainBounds(b, at(0, 0, false));   // off the globe: reported as (0, 0), skipped
    EXPECT_NEAR(b.MaxLon / kRadiansPerDegree, 182.7, 1e-9);
    EXPECT_NEAR(b.MinLon / kRadiansPerDegree, 178.2, 1e-9);
    EXPECT_NEAR(b.MinLat / kRadiansPerDegree, 10.2, 1e-9);
    EXPECT_NEAR(b.MaxLat / kRadiansPerDegree, 11.4, 1e-9);
    // West 178 and east 183 give five one-degree columns across the line.
    TerrainArea a = TerrainAreaOf(b);
    EXPECT_EQ(a.West, 178);
    EXPECT_EQ(a.East, 183);

    // From the west side: points east of the line move down by 360; the
    // same tiles come out.
    b = TerrainBoundsAt(10.8 * kRadiansPerDegree, -179.5 * kRadiansPerDegree);
    // Seen from -179.5, 178.2 becomes -181.8, and the area runs from -182 to -177.
    ExtendTerrainBounds(b, at(178.2, 10.2));
    ExtendTerrainBounds(b, at(-177.3, 11.4));
    a = TerrainAreaOf(b);
    EXPECT_EQ(a.West, -182);
    EXPECT_EQ(a.East, -177);
    QStringList names;
    // Longitudes beyond -180 are folded back when named: -182 and -181 name the E178 and E179
    // tiles, the same ones the east-side bounds gave.
    for (const TerrainTile& t : TerrainTilesOf(a))
        if (t.Lat == 10) names << TerrainTileName(t.Lon, t.Lat);
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("N10E178.jpg N10E179.jpg N10W180.jpg N10W179.jpg N10W178.jpg"));
}

TEST(TerrainArea, ViewBoundsHoldTheBorderPointsAndNeverTheOriginOfPointsOffTheGlobe)
{
    ViewState v;
    v.SetCenter(47.5 * kRadiansPerDegree, 9.5 * kRadiansPerDegree);
    v.Zoom = 200;
    const int w = 300, h = 200;
    // The bounds must enclose the place of each corner and edge midpoint of a 300 by 200 picture,
    // within 1e-12 radians.
    const TerrainBounds b = ViewTerrainBounds(v, w, h);
    for (const auto& px : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}, {w / 2, 0}, {w / 2, h}}) {
        GeoPoint p{};
        PixelToGeo(px.first, px.second, w, h, v, p);
        ASSERT_TRUE(p.Visible);
        EXPECT_GE(p.Lon, b.MinLon - 1e-12);
        EXPECT_LE(p.Lon, b.MaxLon + 1e-12);
        EXPECT_GE(p.Lat, b.MinLat - 1e-12);
        EXPECT_LE(p.Lat, b.MaxLat + 1e-12);
    }
    // At zoom 200 around 9.5 E the picture spans more than the cell from 9 to 10 degrees.
    EXPECT_LT(b.MinLon, 9.0 * kRadiansPerDegree);
    EXPECT_GT(b.MaxLon, 10.0 * kRadiansPerDegree);

    // The whole globe inside the picture: every border point lies off it.
    v.SetCenter(50.3 * kRadiansPerDegree, 100.4 * kRadiansPerDegree);
    v.Zoom = 1;
    // At zoom 1 the border points fall off the globe. The bounds stay within half a degree of the
    // centre instead of being pulled to 0, 0 by the origin such points report.
    const TerrainBounds g = ViewTerrainBounds(v, w, h);
    EXPECT_NEAR(g.MinLat / kRadiansPerDegree, 50.3, 0.5);
    EXPECT_NEAR(g.MaxLat / kRadiansPerDegree, 50.3, 0.5);
    EXPECT_NEAR(g.MinLon / kRadiansPerDegree, 100.4, 0.5);
    EXPECT_NEAR(g.MaxLon / kRadiansPerDegree, 100.4, 0.5);
}

TEST(TerrainTiles, NamesPathsAndFiles)
{
    // A name gives N or S with two latitude digits, then E or W with three longitude digits, zero
    // counting as N and E. Server paths add the N/S and E/W letters as folders under
    // /img/srtm/tiles.
    const struct {
        int lon, lat;
        const char* name;
        const char* path;
    } cases[] = {
        {8, 47, "N47E008.jpg", "/img/srtm/tiles/N/E/N47E008.jpg"},
        {-70, -5, "S05W070.jpg", "/img/srtm/tiles/S/W/S05W070.jpg"},
        {5, 9, "N09E005.jpg", "/img/srtm/tiles/N/E/N09E005.jpg"},
        {-100, -10, "S10W100.jpg", "/img/srtm/tiles/S/W/S10W100.jpg"},
        {0, 0, "N00E000.jpg", "/img/srtm/tiles/N/E/N00E000.jpg"},
        {-1, -1, "S01W001.jpg", "/img/srtm/tiles/S/W/S01W001.jpg"},
        {-180, 59, "N59W180.jpg", "/img/srtm/tiles/N/W/N59W180.jpg"},
        {179, -59, "S59E179.jpg", "/img/srtm/tiles/S/E/S59E179.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerrainTileName(c.lon, c.lat), QLatin1String(c.name));
        EXPECT_EQ(TerrainTilePath(c.lon, c.lat), QLatin1String(c.path));
    }
    // Local tiles go to srtm/tile under the given prefix, which the tests pass with its trailing
    // slash; the server path uses tiles instead.
    EXPECT_EQ(TerrainTileFile(QStringLiteral("/p/"), 8, 47), QStringLiteral("/p/srtm/tile/N47E008.jpg"));
    EXPECT_EQ(TerrainMasterFile(QStringLiteral("/p/")), QStringLiteral("/p/srtm/landmass_master.srtm"));
    EXPECT_EQ(TerrainLocalTableFile(QStringLiteral("/p/")), QStringLiteral("/p/srtm/landmass.srtm"));
    EXPECT_EQ(TerrainProbeFile(QStringLiteral("/p/")), QStringLiteral("/p/srtm/test.jpg"));
    EXPECT_STREQ(kTerrainMasterPath, "/img/srtm/landmass_master.srtm");
    EXPECT_STREQ(kTerrainProbePath, "/img/srtm/tiles/N/E/N30E000.jpg");

    // NormalTileLongitude folds any degree into -180..179: 180 and 540 give -180, 183 gives -177,
    // and -181 gives 179.
    for (const auto& n : {std::pair{180, -180}, {183, -177}, {-181, 179}, {-180, -180}, {179, 179}, {540, -180}})
        EXPECT_EQ(NormalTileLongitude(n.first), n.second) << n.first;
}

TEST(TerrainTiles, ColumnsWestToEastSouthToNorthWithoutTheHighLatitudes)
{
    TerrainArea a;
    // A 6 by 4 degree area gives 24 tiles, listed column by column from west to east and, within a
    // column, from south to north. So index 1 is 47 N and index 4 starts the 8 E column.
    a.West = 7, a.East = 13, a.South = 46, a.North = 50;
    const std::vector<TerrainTile> tiles = TerrainTilesOf(a);
    ASSERT_EQ(tiles.size(), 24u);
    EXPECT_EQ(TerrainTileName(tiles.front().Lon, tiles.front().Lat), QStringLiteral("N46E007.jpg"));
    EXPECT_EQ(TerrainTileName(tiles[1].Lon, tiles[1].Lat), QStringLiteral("N47E007.jpg"));
    EXPECT_EQ(TerrainTileName(tiles[4].Lon, tiles[4].Lat), QStringLiteral("N46E008.jpg"));
    EXPECT_EQ(TerrainTileName(tiles.back().Lon, tiles.back().Lat), QStringLiteral("N49E012.jpg"));

    // Rows at 60 N and beyond are left out: 57 to 62 N yields only 57, 58 and 59.
    a.South = 57, a.North = 63;
    a.West = 10, a.East = 11;
    QStringList names;
    for (const TerrainTile& t : TerrainTilesOf(a)) names << TerrainTileName(t.Lon, t.Lat);
    EXPECT_EQ(names, QStringList({"N57E010.jpg", "N58E010.jpg", "N59E010.jpg"}));
    // Southern rows at 60 S and beyond are left out too: -63 to -58 yields only -59 and -58, still
    // listed from south to north.
    a.South = -63, a.North = -57;
    names.clear();
    for (const TerrainTile& t : TerrainTilesOf(a)) names << TerrainTileName(t.Lon, t.Lat);
    EXPECT_EQ(names, QStringList({"S59E010.jpg", "S58E010.jpg"}));
}

TEST(TerrainLandMass, IndexFilesAndTheExactLength)
{
    // Index counts 121 latitudes, from -60 to 60, for each longitude from -180 to 179: (lon + 180)
    // × 121 + (lat + 60). For 8 E 47 N that is 188 × 121 + 107; for 179 E 60 N it is 359 × 121 +
    // 120 = 43559, the last byte. Places outside give -1.
    EXPECT_EQ(LandMass::Index(-180, -60), 0);
    EXPECT_EQ(LandMass::Index(-180, 60), 120);
    EXPECT_EQ(LandMass::Index(-179, -60), 121);
    EXPECT_EQ(LandMass::Index(179, 60), kLandMassBytes - 1);
    EXPECT_EQ(LandMass::Index(8, 47), 188 * 121 + 107);
    EXPECT_EQ(LandMass::Index(180, 0), -1);
    EXPECT_EQ(LandMass::Index(0, 61), -1);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("landmass.srtm"));
    // A fresh table holds every tile as present; MarkTileMissing clears only the byte of its own
    // place.
    LandMass t;
    EXPECT_TRUE(t.TileExists(8, 47));
    t.MarkTileMissing(8, 47);
    t.MarkTileMissing(500, 0);   // outside: nothing
    EXPECT_FALSE(t.TileExists(8, 47));
    EXPECT_TRUE(t.TileExists(9, 47));
    // Save writes one byte per place, 0 for missing and 1 for present, so this file has exactly
    // one zero byte.
    ASSERT_TRUE(t.Save(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_EQ(bytes.size(), kLandMassBytes);
    EXPECT_EQ(bytes[188 * 121 + 107], 0);
    EXPECT_EQ(bytes.count('\1'), kLandMassBytes - 1);
    f.close();

    LandMass u;
    // Loading the saved file restores the missing mark.
    ASSERT_TRUE(u.Load(file));
    EXPECT_FALSE(u.TileExists(8, 47));

    // One byte short or long: no table, the one held stays.
    for (int n : {kLandMassBytes - 1, kLandMassBytes + 1, 0}) {
        testsupport::Write(file, QByteArray(n, '\0'));
        LandMass w;
        // Any length other than kLandMassBytes is rejected, and a failed Load leaves the fresh
        // table with all tiles present.
        EXPECT_FALSE(LandMass::IsTableFile(file)) << n;
        EXPECT_FALSE(w.Load(file)) << n;
        EXPECT_TRUE(w.TileExists(8, 47)) << n;
    }
    // A path that does not exist also fails to load.
    EXPECT_FALSE(u.Load(dir.filePath(QStringLiteral("none"))));
}

TEST(TerrainJpeg, OnlyCompleteJpegsDecode)
{
    QImage gradient(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) gradient.setPixel(x, y, qRgb(x * 4, y * 5, 128));
    const QByteArray good = Jpeg(gradient);
    const QImage decoded = DecodeTerrainJpeg(good);
    ASSERT_FALSE(decoded.isNull());
    EXPECT_EQ(decoded.size(), QSize(64, 48));
    // When a size is given, the decoded picture is scaled to it, here 10 by 20.
    EXPECT_EQ(DecodeTerrainJpeg(good, QSize(10, 20)).size(), QSize(10, 20));

    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    gradient.save(&b, "PNG");
    // Empty data, a text reply, random bytes, a truncated file, a file without its end marker and
    // a valid PNG must all decode to a null image.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("<html>not found</html>"),
        QByteArray(3000, '\xAB'),
        good.left(good.size() / 2),   // cut short
        good.left(good.size() - 2),   // only the end marker missing
        png,
    };
    for (const QByteArray& c : cases) EXPECT_TRUE(DecodeTerrainJpeg(c).isNull()) << c.size();
    // A few bytes after the end marker are harmless.
    EXPECT_FALSE(DecodeTerrainJpeg(good + QByteArray(8, '\0')).isNull());
}

TEST(TerrainStitching, TilesGoIntoTheirCellsNorthUp)
{
    TerrainArea a;
    a.West = 7, a.East = 9, a.South = 46, a.North = 48, a.PxLon = 10, a.PxLat = 8;
    QImage s = NewStitchedBitmap(a);
    // The stitched bitmap is (East − West) × PxLon by (North − South) × PxLat: 2 × 10 by 2 × 8 =
    // 20 by 16. It is filled with kNoTerrainColour, compared here as Pixel converts it.
    ASSERT_EQ(s.size(), QSize(20, 16));
    EXPECT_EQ(s.pixel(0, 0), Pixel(kNoTerrainColour));
    // The tile at 8 E 46 N: the east column, the southern (lower) row.
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    // The 4 by 4 tile is scaled to the whole 10 by 8 cell of 8 E 46 N, which is columns 10 to 19
    // and rows 8 to 15, because the northern row comes first in the bitmap.
    StitchTerrainTile(s, a, {8, 46, 8}, red);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 10 && y >= 8;
            EXPECT_EQ(s.pixel(x, y), inside ? qRgb(255, 0, 0) : Pixel(kNoTerrainColour)) << x << "," << y;
        }
    // A picture that is not north up inside shows north up: its top row
    // goes to the cell's top.
    QImage split(2, 2, QImage::Format_RGB32);
    split.setPixel(0, 0, qRgb(0, 255, 0));
    split.setPixel(1, 0, qRgb(0, 255, 0));
    split.setPixel(0, 1, qRgb(0, 0, 255));
    split.setPixel(1, 1, qRgb(0, 0, 255));
    // The cell of 7 E 47 N covers columns 0 to 9 and rows 0 to 7. The green top row fills its
    // upper half and the blue bottom row its lower half.
    StitchTerrainTile(s, a, {7, 47, 7}, split);
    EXPECT_EQ(s.pixel(3, 0), qRgb(0, 255, 0));
    EXPECT_EQ(s.pixel(3, 7), qRgb(0, 0, 255));
    // Outside the area: nothing drawn, nothing written out of bounds.
    const QImage before = s;
    // East and North are exclusive, so 9 E and 48 N lie outside, as does 45 N, and the bitmap
    // stays as it was.
    StitchTerrainTile(s, a, {9, 46, 9}, red);
    StitchTerrainTile(s, a, {7, 48, 7}, red);
    StitchTerrainTile(s, a, {7, 45, 7}, red);
    EXPECT_EQ(s, before);

    // A span of 53 degrees is too large, so no bitmap is made.
    a.East = 60;
    EXPECT_TRUE(NewStitchedBitmap(a).isNull());
}

TEST(TerrainFilter, TheFourRulesOnBothPixelOrders)
{
    // Every LessColour case fits half of each channel plus 0x80: 0xFE gives 0x7F + 0x80 = 0xFF.
    // Every Pale case fits a quarter plus 0xC0: 0x80 gives 0x20 + 0xC0 = 0xE0. Gray gives three
    // equal channels.
    const struct {
        PictureFilter f;
        uint32_t in, out;
    } cases[] = {
        {PictureFilter::FullColour, 0x123456, 0x123456},
        {PictureFilter::Gray, 0x0000FF, 0xBEBEBE},
        {PictureFilter::LessColour, 0x000000, 0x808080},
        {PictureFilter::LessColour, 0xFFFFFF, 0xFFFFFF},
        {PictureFilter::Pale, 0xFFFFFF, 0xFFFFFF},
        {PictureFilter::Pale, 0x0000FF, 0xC0C0FF},
        {PictureFilter::Pale, 0x800000, 0xE0C0C0},
        {PictureFilter::Gray, 0x800000, 0xAFAFAF},
        {PictureFilter::LessColour, 0x01FE03, 0x80FF81},
    };
    // Swaps the low and high bytes, turning 0xBBGGRR into QImage's 0xRRGGBB order and back.
    auto swap = [](uint32_t c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); };
    for (const auto& c : cases) {
        // The swapped check expects swap(out) without the 0xFF000000 alpha, so FilterColour
        // returns a clear top byte even when the input has it set.
        EXPECT_EQ(FilterColour(c.in, c.f), c.out) << std::hex << c.in;
        // A QImage pixel (R and B swapped, alpha set) gives the swapped result.
        EXPECT_EQ(FilterColour(0xFF000000u | swap(c.in), c.f), swap(c.out)) << std::hex << c.in;
    }
}

TEST(TerrainResampling, FastPathAgreesWithThePlainInverseProjection)
{
    TerrainArea a;
    // A 6 by 4 degree area at 60 pixels per degree gives a 360 by 240 bitmap.
    a.West = 7, a.East = 13, a.South = 46, a.North = 50, a.PxLon = 60, a.PxLat = 60;
    QImage s = NewStitchedBitmap(a);
    ASSERT_FALSE(s.isNull());
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.setPixel(x, y, qRgb(x % 251, y % 241, (x * y) % 239));
    const struct {
        double lat, lon, zoom;
        int w, h;
    } views[] = {
        {48.0, 10.0, 220, 320, 240},   // inside the area
        {49.5, 12.5, 150, 301, 199},   // partly outside it, odd sizes
        {48.0, 10.0, 1.5, 200, 200},   // the whole globe: off-globe pixels
    };
    for (const auto& vw : views) {
        ViewState v;
        v.SetCenter(vw.lat * kRadiansPerDegree, vw.lon * kRadiansPerDegree);
        v.Zoom = vw.zoom;
        std::vector<int> seen;
        // ResampleTerrain reports progress through the callback. The reported values must never
        // decrease, and the last one must be 100.
        const QImage fast = ResampleTerrain(s, a, v, vw.w, vw.h, PictureFilter::Pale, [&](int p) { seen.push_back(p); });
        const QImage plain = ResampleTerrainPlain(s, a, v, vw.w, vw.h, PictureFilter::Pale);
        ASSERT_EQ(fast.size(), QSize(vw.w, vw.h));
        // At most one pixel in a thousand may differ, in integer arithmetic: 76 for a 320 by 240
        // picture.
        int differ = 0;
        for (int y = 0; y < vw.h; ++y)
            for (int x = 0; x < vw.w; ++x) differ += fast.pixel(x, y) != plain.pixel(x, y);
        // Only a sample place exactly on a rounding edge may land one pixel over.
        EXPECT_LE(differ, vw.w * vw.h / 1000) << vw.zoom;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 100);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
}

TEST(TerrainResampling, EachPixelShowsTheFilteredStitchedPixelOfItsPlaceOrTheFill)
{
    TerrainArea a;
    a.West = 7, a.East = 13, a.South = 46, a.North = 50, a.PxLon = 20, a.PxLat = 20;
    // At 20 pixels per degree, x / 20 and y / 20 name the cell, and row 0 is the northern row from
    // 49 to 50 N.
    QImage s = NewStitchedBitmap(a);
    // One colour per cell.
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) s.setPixel(x, y, qRgb(40 * (x / 20), 60 * (y / 20), 200));
    ViewState v;
    v.SetCenter(49.0 * kRadiansPerDegree, 12.0 * kRadiansPerDegree);
    v.Zoom = 120;
    const int w = 400, h = 300;
    const QImage pic = ResampleTerrain(s, a, v, w, h, PictureFilter::LessColour);
    // The fill is the filtered no-terrain colour with alpha set again.
    const QRgb fill = 0xFF000000u | FilterColour(Pixel(kNoTerrainColour), PictureFilter::LessColour);
    int inside = 0, outside = 0;
    // Samples every 20 pixels, starting at 7, 5, across the 400 by 300 picture.
    for (int y = 5; y < h; y += 20)
        for (int x = 7; x < w; x += 20) {
            GeoPoint p{};
            PixelToGeo(x, y, w, h, v, p);
            const double lon = p.Lon / kRadiansPerDegree, lat = p.Lat / kRadiansPerDegree;
            // Away from the cell edges the cell is certain.
            if (std::fabs(lon - std::round(lon)) < 0.05 || std::fabs(lat - std::round(lat)) < 0.05) continue;
            QRgb want = fill;
            if (lon > 7 && lon < 13 && lat > 46 && lat < 50) {
                // Example: 12.3 E 48.6 N gives cell column 12 − 7 = 5 and row 49 − 48 = 1, which
                // is colour 200, 60, 200 before filtering.
                const int cx = int(std::floor(lon)) - 7, cy = 49 - int(std::floor(lat));
                want = 0xFF000000u | FilterColour(qRgb(40 * cx, 60 * cy, 200), PictureFilter::LessColour);
                ++inside;
            } else {
                ++outside;
            }
            EXPECT_EQ(pic.pixel(x, y), want) << x << "," << y << " at " << lon << " " << lat;
        }
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 20);

    // No stitched bitmap at all: every pixel is the fill.
    const QImage none = ResampleTerrain(QImage(), a, v, 30, 20, PictureFilter::Gray);
    // A null stitched bitmap gives a picture of the requested size in the fill colour.
    const QRgb gray = 0xFF000000u | FilterColour(kNoTerrainColour, PictureFilter::Gray);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(none.pixel(x, y), gray);
    // A zero width gives a null picture.
    EXPECT_TRUE(ResampleTerrain(s, a, v, 0, 10, PictureFilter::Gray).isNull());
}

TEST(TerrainCleanUp, TilesAreJudgedByDecodingThenTheMasterGoes)
{
    QTemporaryDir dir;
    const QString p = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(QDir().mkpath(p + QStringLiteral("srtm/tile")));
    // A complete JPEG this small must survive, so tiles are kept or removed by whether they
    // decode, not by their size.
    const QByteArray small = SolidJpeg(qRgb(10, 200, 30), 8);
    ASSERT_LT(small.size(), 1024);   // a good tile below 1 KB stays
    QImage big(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) big.setPixel(x, y, qRgb(x, y, (x ^ y) & 0xFF));
    const QByteArray large = Jpeg(big);
    ASSERT_GT(large.size(), 2048);
    // The tiles at 8 and 9 E decode and stay. The 4096-byte non-picture and the truncated JPEG
    // fail and go, as do the .part and .new leftovers and the master table, while the local
    // land-mass table stays.
    testsupport::Write(TerrainTileFile(p, 8, 47), small);
    testsupport::Write(TerrainTileFile(p, 9, 47), large);
    testsupport::Write(TerrainTileFile(p, 10, 47), QByteArray(4096, 'x'));      // large, but no picture
    testsupport::Write(TerrainTileFile(p, 11, 47), large.left(large.size() - 900));   // cut short
    testsupport::Write(TerrainTileFile(p, 12, 47) + QStringLiteral(".part"), large.left(100));
    testsupport::Write(TerrainTileFile(p, 13, 47) + QStringLiteral(".new"), large);
    testsupport::Write(TerrainMasterFile(p), QByteArray(kLandMassBytes, '\1'));
    testsupport::Write(TerrainLocalTableFile(p), QByteArray(kLandMassBytes, '\1'));

    EXPECT_EQ(CleanUpTerrainCache(p), 2);
    EXPECT_TRUE(QFile::exists(TerrainTileFile(p, 8, 47)));
    EXPECT_TRUE(QFile::exists(TerrainTileFile(p, 9, 47)));
    EXPECT_FALSE(QFile::exists(TerrainTileFile(p, 10, 47)));
    EXPECT_FALSE(QFile::exists(TerrainTileFile(p, 11, 47)));
    EXPECT_FALSE(QFile::exists(TerrainTileFile(p, 12, 47) + QStringLiteral(".part")));
    EXPECT_FALSE(QFile::exists(TerrainTileFile(p, 13, 47) + QStringLiteral(".new")));
    EXPECT_FALSE(QFile::exists(TerrainMasterFile(p)));
    EXPECT_TRUE(QFile::exists(TerrainLocalTableFile(p)));
    // Nothing there: nothing to do.
    QTemporaryDir empty;
    // An empty folder, without even an srtm folder, gives 0.
    EXPECT_EQ(CleanUpTerrainCache(empty.path() + QLatin1Char('/')), 0);
}
