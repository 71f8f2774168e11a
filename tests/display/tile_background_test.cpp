// The tile background's arithmetic, walk, names, decoding, filters and the
// drawing of a tile, without the network.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

#include "display/picture_filter.h"
#include "display/projection.h"
#include "display/tile_background.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

ViewState ViewAt(double latDeg, double lonDeg, double zoom)
{
    ViewState v;
    v.CenterLat = latDeg * kRadiansPerDegree;
    v.CenterLon = lonDeg * kRadiansPerDegree;
    v.Zoom = zoom;
    RefreshCenterSinCos(v);
    return v;
}

QByteArray Encode(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format, quality);
    return bytes;
}

QImage Solid(int size, QRgb colour)
{
    QImage i(size, size, QImage::Format_RGB32);
    i.fill(colour);
    return i;
}

// A tile of noise, whose PNG is well over 1 KB.
QImage NoiseTile()
{
    QImage t(kTileSize, kTileSize, QImage::Format_RGB32);
    uint32_t seed = 7;
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            seed = seed * 1103515245u + 12345u;
            t.setPixel(x, y, qRgb((seed >> 8) & 0xFF, (seed >> 16) & 0xFF, 90));
        }
    return t;
}

// A tile whose pixel (k, 255 - i) tells its cell: red k, green i.
QImage CellTile()
{
    QImage t(kTileSize, kTileSize, QImage::Format_RGB32);
    for (int row = 0; row < kTileSize; ++row)
        for (int k = 0; k < kTileSize; ++k) t.setPixel(k, row, qRgb(k, 255 - row, 0x80));
    return t;
}

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(TileArithmetic, ZoomLadder)
{
    const struct {
        double zoom;
        int z;
    } cases[] = {{21, 5}, {50, 5}, {50.1, 6}, {100, 6}, {150, 7}, {207.97, 8}, {102400, 16}, {102400.5, 17},
                 {200000, 17}, {1e9, 17}};
    for (const auto& c : cases) EXPECT_EQ(TileZoom(c.zoom), c.z) << c.zoom;
}

TEST(TileArithmetic, TileOfTheCentreAt51North6East)
{
    for (int z = 5; z <= 17; ++z)
        EXPECT_EQ(TileColumn(z, 6 * kRadiansPerDegree), static_cast<int>(186.0 / 360.0 * std::ldexp(1.0, z))) << z;
    EXPECT_EQ(TileColumn(5, 6 * kRadiansPerDegree), 16);
    EXPECT_EQ(TileRow(5, 51 * kRadiansPerDegree), 10);
    EXPECT_EQ(TileColumn(8, 6 * kRadiansPerDegree), 132);
    EXPECT_EQ(TileRow(8, 51 * kRadiansPerDegree), 85);
    EXPECT_EQ(TileColumn(12, 6 * kRadiansPerDegree), 2116);
    EXPECT_EQ(TileRow(12, 51 * kRadiansPerDegree), 1371);

    const TileEdges e = EdgesOfTile({5, 16, 10});
    EXPECT_NEAR(e.North / kRadiansPerDegree, 55.7766, 1e-4);
    EXPECT_NEAR(e.South / kRadiansPerDegree, 48.9225, 1e-4);
    EXPECT_NEAR(e.West / kRadiansPerDegree, 0.0, 1e-12);
    EXPECT_NEAR(e.East / kRadiansPerDegree, 11.25, 1e-12);
}

TEST(TileArithmetic, NumbersStayOnTilesThatExist)
{
    // Longitudes far outside -180..180 are wrapped, never turned into a
    // column that cannot exist.
    for (double lon : {-1000.0, -540.0, -180.0, 179.999, 180.0, 359.0, 725.0, 1e6}) {
        const int x = TileColumn(8, lon * kRadiansPerDegree);
        EXPECT_TRUE(TileExists({8, x, 0})) << lon;
    }
    EXPECT_EQ(TileColumn(8, 190 * kRadiansPerDegree), TileColumn(8, -170 * kRadiansPerDegree));
    EXPECT_EQ(TileColumn(8, M_PI), 0);   // 180 E is 180 W
    EXPECT_EQ(TileRow(8, 86 * kRadiansPerDegree), -1);
    EXPECT_EQ(TileRow(8, -86 * kRadiansPerDegree), 256);
    EXPECT_EQ(TileRow(8, std::nan("")), -1);
    EXPECT_FALSE(TileExists({8, -300, 85}));
    EXPECT_FALSE(TileExists({8, 256, 0}));
    EXPECT_EQ(WrapTileColumn(5, -1), 31);
    EXPECT_EQ(WrapTileColumn(5, 32), 0);
}

TEST(TileArithmetic, AddressesAndCacheNamesPerSource)
{
    const TileIndex t{8, 132, 85};
    EXPECT_EQ(TileUrl(PictureSource::OpenStreetMap, "http://h:1/", t), QStringLiteral("http://h:1/8/132/85.png"));
    EXPECT_EQ(TileUrl(PictureSource::MapQuestOsm, "http://h:1", t),
              QStringLiteral("http://h:1/tiles/1.0.0/osm/8/132/85.png"));
    EXPECT_EQ(TileUrl(PictureSource::MapQuestAerial, "http://h:1", t), QStringLiteral("http://h:1/naip/8/132/85.jpg"));
    EXPECT_EQ(TileCacheName(PictureSource::OpenStreetMap, t), QStringLiteral("osm/8_132_85.png"));
    EXPECT_EQ(TileCacheName(PictureSource::MapQuestOsm, t), QStringLiteral("mpq/8_132_85.jpg"));
    EXPECT_EQ(TileCacheName(PictureSource::MapQuestAerial, t), QStringLiteral("aer/8_132_85.jpg"));
    EXPECT_EQ(TileFormatOf(PictureSource::OpenStreetMap), TileFormat::Png);
    EXPECT_EQ(TileFormatOf(PictureSource::MapQuestOsm), TileFormat::Jpeg);
    EXPECT_EQ(TileFormatOf(PictureSource::MapQuestAerial), TileFormat::Jpeg);
}

TEST(TileColourFilter, FilterTable)
{
    const struct {
        PictureFilter f;
        uint32_t in, out;
    } cases[] = {
        {PictureFilter::Gray, 0x0000FF, 0xBEBEBE},      {PictureFilter::LessColour, 0x000000, 0x808080},
        {PictureFilter::Pale, 0xFFFFFF, 0xFFFFFF},      {PictureFilter::Pale, 0x0000FF, 0xC0C0FF},
        {PictureFilter::FullColour, 0x123456, 0x123456}, {PictureFilter::LessColour, 0xFFFFFF, 0xFFFFFF},
        {PictureFilter::Gray, 0x000000, 0x9F9F9F},      {PictureFilter::Gray, 0xFFFFFF, 0xFEFEFE},
        {PictureFilter::Pale, 0x000000, 0xC0C0C0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilterColour(c.in, c.f), c.out) << std::hex << c.in << " filter " << static_cast<int>(c.f);
    // The red square through "pale" is light red.
    EXPECT_EQ(FallbackTile(PictureFilter::Pale).pixel(10, 200), qRgb(0xFF, 0xC0, 0xC0));
    EXPECT_EQ(FallbackTile(PictureFilter::FullColour).pixel(0, 0), qRgb(0xFF, 0, 0));
    // A picture filtered in place: channel order does not matter.
    QImage p = Solid(4, qRgb(0xFF, 0, 0));
    FilterPicture(p, PictureFilter::Gray);
    EXPECT_EQ(p.pixel(3, 3), qRgb(0xBE, 0xBE, 0xBE));
}

TEST(TileDecoding, OnlyWholeTilesOf256Pixels)
{
    const QImage tile = Solid(256, qRgb(10, 200, 30));
    const QByteArray png = Encode(tile, "PNG"), jpg = Encode(tile, "JPG", 90);
    EXPECT_EQ(DecodeTileBytes(png, TileFormat::Png).pixel(5, 5), qRgb(10, 200, 30));
    EXPECT_FALSE(DecodeTileBytes(jpg, TileFormat::Jpeg).isNull());
    EXPECT_EQ(DecodeTileBytes(jpg, TileFormat::Jpeg).size(), QSize(256, 256));
    // Read strictly in the source's format.
    EXPECT_TRUE(DecodeTileBytes(jpg, TileFormat::Png).isNull());
    EXPECT_TRUE(DecodeTileBytes(png, TileFormat::Jpeg).isNull());
    // Other sizes, damaged and cut files, an error page.
    EXPECT_TRUE(DecodeTileBytes(Encode(Solid(512, qRgb(1, 2, 3)), "PNG"), TileFormat::Png).isNull());
    EXPECT_TRUE(DecodeTileBytes(Encode(Solid(255, qRgb(1, 2, 3)), "JPG"), TileFormat::Jpeg).isNull());
    EXPECT_TRUE(DecodeTileBytes(png.left(png.size() - 20), TileFormat::Png).isNull());
    EXPECT_TRUE(DecodeTileBytes(jpg.left(jpg.size() / 2), TileFormat::Jpeg).isNull());
    EXPECT_TRUE(DecodeTileBytes("<html>Service unavailable</html>", TileFormat::Png).isNull());
    EXPECT_TRUE(DecodeTileBytes(QByteArray(), TileFormat::Jpeg).isNull());
    QByteArray damaged = png;
    for (int i = 60; i < damaged.size() - 20; i += 7) damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    EXPECT_TRUE(DecodeTileBytes(damaged, TileFormat::Png).isNull());
    // A header that claims a giant picture is refused before decoding.
    QByteArray giant = Encode(Solid(256, qRgb(0, 0, 0)), "PNG");
    giant[16] = 0x00, giant[17] = 0x01, giant[18] = 0x00, giant[19] = 0x00;   // width 65536
    EXPECT_TRUE(DecodeTileBytes(giant, TileFormat::Png).isNull());
}

TEST(TileDecoding, ManyFilesSideBySide)
{
    QTemporaryDir tmp;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names << tmp.path() + QStringLiteral("/%1.png").arg(i);
        WriteFile(names.back(), i % 7 == 3 ? QByteArray("junk") : Encode(Solid(256, qRgb(i, 0, 0)), "PNG"));
    }
    names << tmp.path() + "/none.png";
    const std::vector<QImage> images = DecodeTileFiles(names, TileFormat::Png);
    ASSERT_EQ(images.size(), 41u);
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3) {
            EXPECT_TRUE(images[i].isNull()) << i;
        } else {
            EXPECT_EQ(images[i].pixel(0, 0), qRgb(i, 0, 0)) << i;
        }
    }
    EXPECT_TRUE(images[40].isNull());
    EXPECT_TRUE(DecodeTileFiles({}, TileFormat::Jpeg).empty());
}

TEST(TileCleanUp, JudgesByDecodingNotBySize)
{
    QTemporaryDir tmp;
    const QString osm = tmp.path() + "/osm/";
    QDir().mkpath(osm);
    QDir().mkpath(tmp.path() + "/mpq");
    const QByteArray small = Encode(Solid(256, qRgb(170, 211, 223)), "PNG");   // open sea: tiny
    ASSERT_LT(small.size(), 1024);
    WriteFile(osm + "8_1_1.png", small);
    WriteFile(osm + "8_1_2.png", QByteArray(1023, 'x'));
    QByteArray big = Encode(NoiseTile(), "PNG");
    ASSERT_GT(big.size(), 1024);
    WriteFile(osm + "8_1_3.png", big.left(big.size() - 100));   // cut short, over 1 KB
    WriteFile(osm + "8_1_4.png", big);
    WriteFile(osm + "8_1_5.png", Encode(Solid(512, qRgb(1, 1, 1)), "PNG"));
    WriteFile(osm + "8_1_6.png.part", "half");
    WriteFile(tmp.path() + "/mpq/8_1_1.jpg", "junk");

    EXPECT_EQ(CleanUpTileFolder(tmp.path() + "/osm"), 4);
    EXPECT_TRUE(QFile::exists(osm + "8_1_1.png"));
    EXPECT_FALSE(QFile::exists(osm + "8_1_2.png"));
    EXPECT_FALSE(QFile::exists(osm + "8_1_3.png"));
    EXPECT_TRUE(QFile::exists(osm + "8_1_4.png"));
    EXPECT_FALSE(QFile::exists(osm + "8_1_5.png"));
    EXPECT_FALSE(QFile::exists(osm + "8_1_6.png.part"));
    EXPECT_TRUE(QFile::exists(tmp.path() + "/mpq/8_1_1.jpg"));
    EXPECT_EQ(CleanUpTileFolder(tmp.path() + "/none"), 0);
}

TEST(TileWalk, CentreBeyond85NorthRefusesTheFirstTileOfEveryColumn)
{
    const ViewState v = ViewAt(86, 6, 207.97);
    const TileWalk w = WalkTiles(v, 633, 663, TileZoom(v.Zoom));
    ASSERT_FALSE(w.Columns.empty());
    ASSERT_FALSE(w.Tiles.empty());
    for (const auto& c : w.Columns) {
        EXPECT_TRUE(c.CentreRefused) << c.Offset;
        // Only rows southward, from the tiling's edge, one after the other.
        if (c.Refused) continue;
        ASSERT_FALSE(c.Rows.empty()) << c.Offset;
        EXPECT_EQ(c.Rows.front(), 0);
        for (size_t i = 1; i < c.Rows.size(); ++i) EXPECT_EQ(c.Rows[i], c.Rows[i - 1] + 1);
    }
    for (const TileIndex& t : w.Tiles) EXPECT_TRUE(TileExists(t)) << t.X << "/" << t.Y;
}

TEST(TileWalk, EveryTileComesOnceAndExists)
{
    for (double lon : {6.0, 179.5, -179.5}) {
        const ViewState v = ViewAt(51, lon, 207.97);
        const TileWalk w = WalkTiles(v, 1920, 1080, 8);
        for (size_t i = 0; i < w.Tiles.size(); ++i) {
            EXPECT_TRUE(TileExists(w.Tiles[i]));
            for (size_t j = 0; j < i; ++j) EXPECT_FALSE(w.Tiles[i] == w.Tiles[j]);
        }
    }
    // Across the date line the columns wrap.
    const TileWalk w = WalkTiles(ViewAt(51, 179.5, 207.97), 1920, 1080, 8);
    bool east = false, west = false;
    for (const TileIndex& t : w.Tiles) {
        east = east || t.X == 255;
        west = west || t.X == 0;
    }
    EXPECT_TRUE(east && west);
}

// With a solid tile everywhere the walk found, the whole picture is painted:
// no row or column of tiles is left out, also above 60 degrees.
TEST(TileWalk, NoStripesAtAnyLatitude)
{
    const QImage black = Solid(256, qRgb(0, 0, 0));
    const struct {
        double lat, zoom;
    } cases[] = {{0, 207.97}, {51, 3000}, {62, 207.97}, {70, 60}, {75, 207.97}, {80, 207.97}, {-72, 1500}};
    for (const auto& [lat, zoom] : cases) {
        {
            const ViewState v = ViewAt(lat, 6, zoom);
            const int W = 1920, H = 1080;
            const TileWalk w = WalkTiles(v, W, H, TileZoom(zoom));
            // Each column's rows: northward one by one from the centre's,
            // then southward one by one from the row below it.
            for (const auto& c : w.Columns) {
                if (c.Rows.empty()) continue;
                const int y0 = c.Rows.front();
                size_t i = 1;
                while (i < c.Rows.size() && c.Rows[i] == c.Rows[i - 1] - 1) ++i;
                if (i < c.Rows.size()) {
                    EXPECT_EQ(c.Rows[i], y0 + 1) << lat;
                }
                for (++i; i < c.Rows.size(); ++i) EXPECT_EQ(c.Rows[i], c.Rows[i - 1] + 1) << lat;
            }
            QImage picture(W, H, QImage::Format_RGB32);
            picture.fill(qRgb(255, 0, 255));
            for (const TileIndex& t : w.Tiles) DrawTile(picture, black, t, v);
            int unpainted = 0;
            for (int y = 0; y < H; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
                for (int x = 0; x < W; ++x)
                    if (line[x] != qRgb(0, 0, 0)) ++unpainted;
            }
            EXPECT_EQ(unpainted, 0) << "latitude " << lat << " zoom " << zoom;
        }
    }
}

// Each tile pixel lands where the map projects its cell's corner.
TEST(TileDrawing, PixelsLandAtProjectedPoints)
{
    const QImage tile = CellTile();
    for (double zoom : {207.97, 1500.0}) {
        const ViewState v = ViewAt(51, 6, zoom);
        const int W = 800, H = 600;
        const int z = TileZoom(zoom);
        const TileIndex t{z, TileColumn(z, v.CenterLon), TileRow(z, v.CenterLat)};
        QImage picture(W, H, QImage::Format_RGB32);
        picture.fill(qRgb(255, 255, 255));
        DrawTile(picture, tile, t, v);
        const TileEdges e = EdgesOfTile(t);
        const double dLat = (e.North - e.South) / 255, dLon = (e.East - e.West) / 255;
        int checked = 0;
        for (int i = 3; i < 253; i += 25)
            for (int k = 3; k < 253; k += 25) {
                GeoPoint p = MakeGeoPoint(e.South + i * dLat, e.West + k * dLon);
                ProjectPoint(p, v);
                ASSERT_TRUE(p.Visible);
                const int x = W / 2 + p.X, y = H / 2 + p.Y;
                if (x < 0 || x >= W || y < 0 || y >= H) continue;
                const QRgb c = picture.pixel(x, y);
                EXPECT_NEAR(qRed(c), k, 2) << "cell " << i << "," << k;
                EXPECT_NEAR(qGreen(c), i, 2) << "cell " << i << "," << k;
                ++checked;
            }
        EXPECT_GT(checked, 50);
    }
}

// Tiles partly or wholly off the picture, at the drawable limit and on the
// far side: nothing is written outside, points not drawable are left out.
TEST(TileDrawing, StaysInsideThePictureAndLeavesHiddenCellsOut)
{
    const QImage tile = CellTile();
    const ViewState v = ViewAt(51, 6, 207.97);
    QImage small(37, 23, QImage::Format_RGB32);
    small.fill(qRgb(255, 255, 255));
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) DrawTile(small, tile, {8, 132 + dx, 85 + dy}, v);
    EXPECT_NE(small.pixel(18, 11), qRgb(255, 255, 255));
    // The far side of the globe draws nothing.
    QImage big(600, 400, QImage::Format_RGB32);
    big.fill(qRgb(255, 255, 255));
    DrawTile(big, tile, {8, WrapTileColumn(8, 132 + 128), 170}, v);
    // A map larger than the drawable disc: its corners stay empty.
    QImage wide(3000, 2400, QImage::Format_RGB32);
    wide.fill(qRgb(255, 255, 255));
    for (const TileIndex& t : WalkTiles(v, 3000, 2400, 8).Tiles) DrawTile(wide, Solid(256, qRgb(0, 0, 0)), t, v);
    EXPECT_EQ(wide.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(wide.pixel(1500, 1200), qRgb(0, 0, 0));
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) ASSERT_EQ(big.pixel(x, y), qRgb(255, 255, 255));
}

namespace {

// A tile whose every pixel differs from its neighbours and from the other
// tiles' (blue from the tile's number).
QImage NumberedTile(const TileIndex& t)
{
    QImage img(kTileSize, kTileSize, QImage::Format_RGB32);
    for (int y = 0; y < kTileSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kTileSize; ++x) line[x] = qRgb(x, y, (t.X * 31 + t.Y * 17) & 0xFF);
    }
    return img;
}

uint64_t PixelHash(const QImage& p)
{
    uint64_t h = 1469598103934665603ull;   // FNV-1a over the rows' bytes
    for (int y = 0; y < p.height(); ++y) {
        const uchar* line = p.constScanLine(y);
        for (int i = 0; i < p.width() * 4; ++i) {
            h ^= line[i];
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Views across the latitudes and zooms, the date line, a centre beyond
// 85 N, a view wider than the drawable disc and a deep zoom, with the
// pictures their tiles gave drawn one after the other when the drawing
// was first written.
struct RecordedPicture {
    double lat, lon, zoom;
    int w, h;
    uint64_t hash;
};
constexpr RecordedPicture kRecordedPictures[] = {
    {51, 6, 207.97, 640, 400, 0x333ce862af451b52ull},   {70, 6, 60, 640, 400, 0x00d6485a8f9ed0a0ull},
    {-72, 6, 1500, 500, 300, 0x4d0d01516f4babdcull},    {0, 179.5, 207.97, 400, 300, 0xd397f322317dc6acull},
    {80, 6, 207.97, 500, 300, 0x8ddc7e70e91369dbull},   {51, 6, 20, 900, 700, 0xc0e5760385958173ull},
    {51, 6, 3000, 333, 211, 0xa7b76436334b30f2ull},
};

}  // namespace

// Drawn one by one or made ready and painted in bands side by side, the
// tiles of a view give the very pixels recorded for it.
TEST(TileDrawing, PicturesStayAsRecorded)
{
    for (const RecordedPicture& c : kRecordedPictures) {
        const ViewState v = ViewAt(c.lat, c.lon, c.zoom);
        const std::vector<TileIndex> tiles = WalkTiles(v, c.w, c.h, TileZoom(c.zoom)).Tiles;
        QImage oneByOne(c.w, c.h, QImage::Format_RGB32);
        oneByOne.fill(qRgb(255, 0, 255));
        QImage inBands = oneByOne.copy();
        std::vector<PreparedTile> ready;
        for (const TileIndex& t : tiles) {
            DrawTile(oneByOne, NumberedTile(t), t, v);
            ready.push_back(PrepareTile(NumberedTile(t), t, v, c.w, c.h));
        }
        std::vector<const PreparedTile*> order;
        for (const PreparedTile& t : ready) order.push_back(&t);
        PaintTiles(inBands, order);
        EXPECT_EQ(PixelHash(oneByOne), c.hash) << "latitude " << c.lat << " zoom " << c.zoom;
        EXPECT_EQ(PixelHash(inBands), c.hash) << "latitude " << c.lat << " zoom " << c.zoom;
    }
}

// A full-window picture: painting the tiles in bands side by side, several
// batches one after the other, leaves every pixel as drawing them one by
// one does; tiles made for another size, or off the picture, draw nothing.
TEST(TileDrawing, PaintingInBandsMatchesDrawingOneByOne)
{
    for (double lat : {51.0, 70.0}) {
        const ViewState v = ViewAt(lat, 6, 207.97);
        const int W = 1920, H = 1080;
        const std::vector<TileIndex> tiles = WalkTiles(v, W, H, TileZoom(v.Zoom)).Tiles;
        QImage oneByOne(W, H, QImage::Format_RGB32);
        oneByOne.fill(qRgb(255, 0, 255));
        QImage inBands = oneByOne.copy();
        for (const TileIndex& t : tiles) DrawTile(oneByOne, NumberedTile(t), t, v);
        for (size_t first = 0; first < tiles.size(); first += 7) {
            std::vector<PreparedTile> ready;
            for (size_t i = first; i < std::min(tiles.size(), first + 7); ++i)
                ready.push_back(PrepareTile(NumberedTile(tiles[i]), tiles[i], v, W, H));
            const PreparedTile otherSize = PrepareTile(Solid(256, qRgb(0, 0, 0)), tiles[first], v, W / 2, H / 2);
            std::vector<const PreparedTile*> order{&otherSize, nullptr};
            for (const PreparedTile& t : ready) order.push_back(&t);
            PaintTiles(inBands, order);
        }
        ASSERT_TRUE(inBands == oneByOne) << "latitude " << lat;
    }
    // Off the picture: made ready without an image.
    const ViewState v = ViewAt(51, 6, 207.97);
    EXPECT_TRUE(PrepareTile(Solid(256, qRgb(0, 0, 0)), {8, 134, 85}, v, 640, 400).Image.isNull());
    EXPECT_FALSE(PrepareTile(Solid(256, qRgb(0, 0, 0)), {8, 132, 85}, v, 640, 400).Image.isNull());
    EXPECT_TRUE(PrepareTile(Solid(128, qRgb(0, 0, 0)), {8, 132, 85}, v, 640, 400).Image.isNull());
}

// Cache files made ready side by side: decoded, filtered and projected as
// one by one; a file that is no tile is told apart from a tile off the
// picture.
TEST(TileDecoding, FilesMadeReadySideBySide)
{
    QTemporaryDir tmp;
    const ViewState v = ViewAt(51, 6, 207.97);
    const int W = 640, H = 400;
    std::vector<TileIndex> tiles = WalkTiles(v, W, H, 8).Tiles;
    ASSERT_GE(tiles.size(), 6u);
    const TileIndex offPicture{8, 134, 85};
    tiles.push_back(offPicture);
    QStringList names;
    for (size_t i = 0; i < tiles.size(); ++i) {
        names << tmp.path() + QStringLiteral("/%1.png").arg(i);
        WriteFile(names.back(), i == 2 ? QByteArray("junk") : Encode(NumberedTile(tiles[i]), "PNG"));
    }
    const std::vector<PreparedTile> ready =
        PrepareTileFiles(names, tiles, TileFormat::Png, PictureFilter::Gray, v, W, H);
    ASSERT_EQ(ready.size(), tiles.size());
    QImage expected(W, H, QImage::Format_RGB32), painted(W, H, QImage::Format_RGB32);
    expected.fill(qRgb(255, 0, 255));
    painted.fill(qRgb(255, 0, 255));
    std::vector<const PreparedTile*> order;
    for (size_t i = 0; i < tiles.size(); ++i) {
        EXPECT_EQ(ready[i].Decoded, i != 2) << i;
        if (i == 2) {
            EXPECT_TRUE(ready[i].Image.isNull());
            continue;
        }
        QImage tile = DecodeTileFile(names[static_cast<int>(i)], TileFormat::Png);
        FilterPicture(tile, PictureFilter::Gray);
        DrawTile(expected, tile, tiles[i], v);
        order.push_back(&ready[i]);
    }
    EXPECT_TRUE(ready.back().Image.isNull());
    PaintTiles(painted, order);
    EXPECT_TRUE(painted == expected);
    EXPECT_NE(painted.pixel(W / 2, H / 2), qRgb(255, 0, 255));
}
