/*
 * Draws web-map tiles of the z/x/y scheme onto the globe view. TileZoom picks a tile zoom from the
 * view zoom, and WalkTiles steps out from the centre column by column and row by row, listing
 * tiles whose projected corners still reach the picture. TileUrl and TileCacheName give each
 * tile's download address and cache file, and the decoders accept only complete tiles exactly
 * kTileSize square. PrepareTile projects a tile's grid of cell corners with the orthographic rule,
 * and PaintCells fills each cell with its source pixel. PaintTiles runs that over bands of rows in
 * tile order, and only for tiles prepared at the picture's own size.
 */
#include "display/tile_background.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <thread>
#include <unordered_set>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "display/picture_filter.h"
#include "display/projection.h"
#include "platform/rounding.h"
#include "platform/side_by_side.h"

namespace korvantis::display {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// The tiling's edge: arctan(sinh(pi)).
const double kMaxTileLatitude = std::atan(std::sinh(std::numbers::pi));

// What projecting with the view needs, worked out once; the same rule as
// ProjectPoint (display/projection.h), so a tile pixel lands where the
// map's other layers put the same point.
struct ViewProjection {
    explicit ViewProjection(const ViewState& v)
        : centerLon(v.CenterLon), sinC(std::sin(v.CenterLat)), cosC(std::cos(v.CenterLat)), scale(60.0 * v.Zoom)
    {
        const double limit = DrawableAngle(v);
        minCos = std::cos(limit);
        // minCos is the lowest cosine of angular distance from the centre that still counts as
        // drawable. Past 90 degrees it is held at 0, so the far hemisphere stays hidden.
        if (limit >= std::numbers::pi / 2) minCos = 0.0;
    }
    double centerLon, sinC, cosC, scale, minCos;
};

// Projects one tile corner. Callers pass a view whose centre sines have been refreshed, as
// ProjectTileCorners does on its copy.
GeoPoint Corner(double lat, double lon, const ViewState& view)
{
    GeoPoint p = MakeGeoPoint(lat, lon);
    p.X = p.Y = 0;
    ProjectPoint(p, view);
    return p;
}

int64_t Key(int x, int y)
{
    // y goes in as unsigned, so a negative row cannot spread sign bits into x's half of the key.
    return (static_cast<int64_t>(x) << 32) | static_cast<uint32_t>(y);
}

QString Decimal(int v)
{
    return QString::number(v);
}

}  // namespace

int TileZoom(double viewZoom)
{
    // The thresholds double from 50 to 102400, twelve of them, so the answer runs from 5 to 17.
    // Example: view zoom 150 exceeds only 50 and 100, giving 7.
    int z = 5;
    for (double threshold = 50; threshold <= 102400; threshold *= 2)
        if (viewZoom > threshold) ++z;
    return z;
}

bool TileExists(const TileIndex& t)
{
    // A zoom above 30 is refused, keeping the shift well inside 64 bits. At zoom 3, columns and
    // rows run 0..7.
    if (t.Zoom < 0 || t.Zoom > 30) return false;
    const int64_t n = int64_t{1} << t.Zoom;
    return t.X >= 0 && t.X < n && t.Y >= 0 && t.Y < n;
}

int WrapTileColumn(int zoom, int x)
{
    // Example: at zoom 3, column -1 wraps to 7 and column 9 to 1.
    return static_cast<int>(FloorMod(x, int64_t{1} << zoom));
}

int TileColumn(int zoom, double lonRad)
{
    // remainder keeps the longitude in -180..180 for any number of turns. An infinite or NaN input
    // falls back to 0 degrees.
    double deg = std::remainder(lonRad / kDeg, 360.0);   // -180..180
    if (!std::isfinite(deg)) deg = 0;
    const double n = std::ldexp(1.0, zoom);
    const double x = std::floor((deg + 180.0) / 360.0 * n);
    // Exactly 180 degrees gives x = n, which the clamp keeps and the wrap turns into column 0.
    // Example: zoom 2 and longitude 100 degrees give floor(280 / 360 x 4) = 3.
    return WrapTileColumn(zoom, static_cast<int>(std::clamp(x, 0.0, n)));
}

int TileRow(int zoom, double latRad)
{
    const int n = 1 << zoom;
    // A latitude beyond the tiling's edge answers the first missing row on its side, -1 in the
    // north and n in the south. Both fail TileExists.
    if (std::isnan(latRad) || latRad > kMaxTileLatitude) return -1;   // NaN counts as north
    if (latRad < -kMaxTileLatitude) return n;
    // Example: latitude 0 makes the logarithm 0, so the row is floor(n / 2), which is row 1 at
    // zoom 1.
    const double y = std::floor((1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / std::numbers::pi) / 2.0 * n);
    return static_cast<int>(std::clamp(y, 0.0, n - 1.0));
}

TileEdges EdgesOfTile(const TileIndex& t)
{
    const double n = std::ldexp(1.0, t.Zoom);
    TileEdges e;
    // The inverse of TileColumn and TileRow. Example: zoom 1, tile (1, 0) has West 0, East pi,
    // North the tiling's edge and South atan(sinh 0) = 0.
    e.West = (t.X / n * 360.0 - 180.0) * kDeg;
    e.East = e.West + 2 * std::numbers::pi / n;
    e.North = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * t.Y / n)));
    e.South = std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * (t.Y + 1) / n)));
    return e;
}

TileCorners ProjectTileCorners(const TileIndex& tile, const ViewState& view)
{
    // Works on a copy, so the centre sines are refreshed without touching the caller's view.
    ViewState v = view;
    RefreshCenterSinCos(v);
    const TileEdges e = EdgesOfTile(tile);
    TileCorners c;
    c.SouthWest = Corner(e.South, e.West, v);
    c.NorthEast = Corner(e.North, e.East, v);
    c.SouthEast = Corner(e.South, e.East, v);
    c.NorthWest = Corner(e.North, e.West, v);
    return c;
}

TileWalk WalkTiles(const ViewState& view, int width, int height, int zoom)
{
    TileWalk walk;
    walk.Zoom = zoom;
    // Zoom is limited to 20 here. A refused call returns a walk with no columns and no tiles.
    if (zoom < 0 || zoom > 20 || width <= 0 || height <= 0) return walk;
    const int n = 1 << zoom;
    const double dLonDeg = 360.0 / n;
    const double centreLatDeg = view.CenterLat / kDeg;
    const int x0 = TileColumn(zoom, view.CenterLon);
    // Beyond 85 degrees the centre's row is not used, and every column is marked CentreRefused.
    const bool centreOk = std::fabs(centreLatDeg) <= 85.0;
    // Where the rows start: the centre's own row; with the centre beyond 85
    // degrees, the tiling's edge on its side, walked toward the equator.
    const int y0 = centreOk ? std::clamp(TileRow(zoom, view.CenterLat), 0, n - 1) : -1;
    // Rows count from the north, so the north walk lowers y and the south walk raises it. With the
    // centre beyond 85 degrees south, the north walk starts at row n - 1 and the south walk,
    // starting at n, does nothing; beyond 85 north it is the reverse.
    const int northStart = centreOk ? y0 : (centreLatDeg < 0 ? n - 1 : -1);
    const int southStart = centreOk ? y0 + 1 : (centreLatDeg > 0 ? 0 : n);
    const int halfW = width / 2, halfH = height / 2;
    // A tile reached by two column offsets, because the column index wraps round the globe, is
    // listed in Tiles once.
    std::unordered_set<int64_t> seen;

    // A row is refused when it cannot exist or its nearer edge is more than
    // 90 degrees of latitude from the centre (rounded to whole degrees).
    auto rowRefused = [&](int y, double nearEdge) {
        // Example: a centre at 10 degrees and a row whose near edge lies at -81 degrees are 91
        // degrees apart, so that row is refused.
        return y < 0 || y >= n || RoundHalfEven(std::fabs(nearEdge / kDeg - centreLatDeg)) > 90;
    };

    auto walkColumn = [&](int c, bool east) {
        TileWalk::Column col;
        col.Offset = c;
        col.X = WrapTileColumn(zoom, x0 + c);
        col.CentreRefused = !centreOk;
        bool goOn = false;
        // Example: at zoom 2 a column is 90 degrees wide. Offset 1 (90) is still walked; offset 2
        // (180) is refused and ends the walk in that direction.
        if (RoundHalfEven(std::fabs(c * dLonDeg)) > 90) {
            col.Refused = col.CentreRefused = true;
            walk.Columns.push_back(col);
            return false;
        }
        auto visit = [&](int y) {
            const TileIndex t{zoom, col.X, y};
            const TileCorners k = ProjectTileCorners(t, view);
            col.Rows.push_back(y);
            if (seen.insert(Key(t.X, t.Y)).second) walk.Tiles.push_back(t);
            // goOn becomes true once any visited tile's outward edge (east when walking east, west
            // when walking west) has a visible corner still inside the picture, so the next column
            // outward may be seen.
            if (east)
                goOn = goOn || (k.NorthEast.Visible && halfW > k.NorthEast.X) ||
                       (k.SouthEast.Visible && halfW > k.SouthEast.X);
            else
                goOn = goOn || (k.NorthWest.Visible && -halfW < k.NorthWest.X) ||
                       (k.SouthWest.Visible && -halfW < k.SouthWest.X);
            return k;
        };
        for (int r = 0; r <= kTileWalkMaxSteps; ++r) {
            const int y = northStart - r;
            // y is clamped only to look up the edge; rowRefused still rejects any y outside
            // 0..n-1.
            if (northStart < 0 || rowRefused(y, EdgesOfTile({zoom, col.X, std::clamp(y, 0, n - 1)}).South)) break;
            const TileCorners k = visit(y);
            // The north walk stops at the first tile whose two north corners are both hidden or
            // above -halfH. The south walk below stops the same way on its south corners past
            // halfH.
            if (!((k.NorthWest.Visible && k.NorthWest.Y >= -halfH) || (k.NorthEast.Visible && k.NorthEast.Y >= -halfH)))
                break;
        }
        for (int r = 0; r < kTileWalkMaxSteps; ++r) {
            const int y = southStart + r;
            if (southStart >= n || rowRefused(y, EdgesOfTile({zoom, col.X, std::clamp(y, 0, n - 1)}).North)) break;
            const TileCorners k = visit(y);
            if (!((k.SouthWest.Visible && k.SouthWest.Y <= halfH) || (k.SouthEast.Visible && k.SouthEast.Y <= halfH)))
                break;
        }
        walk.Columns.push_back(col);
        return goOn;
    };

    // Goes east from offset 0, the centre column, then west from -1. Each direction stops at its
    // first column answering false, and every column walked, refused or not, is appended to
    // Columns.
    for (int c = 0; c <= kTileWalkMaxSteps; ++c)
        if (!walkColumn(c, true)) break;
    for (int c = -1; c >= -kTileWalkMaxSteps; --c)
        if (!walkColumn(c, false)) break;
    return walk;
}

// ---- sources and cache ------------------------------------------------------

TileFormat TileFormatOf(PictureSource source)
{
    // Only the OpenStreetMap source is PNG; every other source is treated as JPEG.
    return source == PictureSource::OpenStreetMap ? TileFormat::Png : TileFormat::Jpeg;
}

QString TileUrl(PictureSource source, const QString& base, const TileIndex& t)
{
    // Trailing slashes are stripped, so exactly one stands between base and path.
    QString b = base;
    while (b.endsWith(QLatin1Char('/'))) b.chop(1);
    const QString zxy = Decimal(t.Zoom) + QLatin1Char('/') + Decimal(t.X) + QLatin1Char('/') + Decimal(t.Y);
    switch (source) {
    case PictureSource::OpenStreetMap:
        return b + QLatin1Char('/') + zxy + QStringLiteral(".png");
    case PictureSource::MapQuestAerial:
        return b + QStringLiteral("/naip/") + zxy + QStringLiteral(".jpg");
    case PictureSource::MapQuestOsm:
    case PictureSource::Terrain:
        // The two remaining enum values fall through to the tiles/1.0.0/osm form after the switch.
        break;
    }
    return b + QStringLiteral("/tiles/1.0.0/osm/") + zxy + QStringLiteral(".png");
}

QString TileCacheName(PictureSource source, const TileIndex& t)
{
    const QString zxy = Decimal(t.Zoom) + QLatin1Char('_') + Decimal(t.X) + QLatin1Char('_') + Decimal(t.Y);
    switch (source) {
    case PictureSource::OpenStreetMap:
        return QStringLiteral("osm/") + zxy + QStringLiteral(".png");
    case PictureSource::MapQuestAerial:
        return QStringLiteral("aer/") + zxy + QStringLiteral(".jpg");
    case PictureSource::MapQuestOsm:
    case PictureSource::Terrain:
        break;
    }
    // Likewise, the two remaining values share the mpq/ folder with JPEG names.
    return QStringLiteral("mpq/") + zxy + QStringLiteral(".jpg");
}

// ---- decoding ---------------------------------------------------------------

QImage DecodeTileBytes(const QByteArray& bytes, TileFormat format)
{
    // kMaxTileFileBytes bounds the input before any parsing, and empty input is refused outright.
    if (bytes.isEmpty() || bytes.size() > kMaxTileFileBytes) return {};
    // A file cut short is no tile, even where the decoder would fill in
    // the missing part: a PNG ends with its IEND chunk, a JPEG with the
    // end-of-image marker.
    if (format == TileFormat::Png ? !bytes.right(32).contains("IEND") : !bytes.right(64).contains("\xFF\xD9"))
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, format == TileFormat::Png ? QByteArrayLiteral("png") : QByteArrayLiteral("jpg"));
    // Read as the source's format and nothing else, whatever the bytes say.
    reader.setAutoDetectImageFormat(false);
    // The size from the header decides before anything is decoded.
    if (reader.size() != QSize(kTileSize, kTileSize)) return {};
    QImage image = reader.read();
    // The size is checked again on the decoded image, so only kTileSize-square tiles ever come
    // out.
    if (image.isNull() || image.size() != QSize(kTileSize, kTileSize)) return {};
    // RGB32 is what PrepareTile requires and what PaintCells reads; any other format is converted.
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

QImage DecodeTileFile(const QString& fileName, TileFormat format)
{
    QFile f(fileName);
    // The size limit is tested on the file before its contents are read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxTileFileBytes) return {};
    return DecodeTileBytes(f.readAll(), format);
}

std::vector<QImage> DecodeTileFiles(const QStringList& fileNames, TileFormat format)
{
    // out is sized up front and each worker writes only its own index, so results keep the order
    // of fileNames. A failed decode leaves a null image in its slot.
    std::vector<QImage> out(static_cast<size_t>(fileNames.size()));
    RunSideBySide(static_cast<int>(fileNames.size()), SideBySideWorkers(),
                      [&](int i) { out[static_cast<size_t>(i)] = DecodeTileFile(fileNames[i], format); });
    return out;
}

std::vector<PreparedTile> PrepareTileFiles(const QStringList& fileNames, const std::vector<TileIndex>& tiles,
                                           TileFormat format, PictureFilter filter, const ViewState& view, int width,
                                           int height)
{
    // Only as many pairs as both lists hold are prepared; extra names or tiles are ignored.
    const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(fileNames.size()), tiles.size()));
    std::vector<PreparedTile> out(static_cast<size_t>(count));
    ViewState v = view;
    // The centre sines are refreshed once, on a copy that every worker then only reads.
    RefreshCenterSinCos(v);
    RunSideBySide(count, SideBySideWorkers(), [&](int i) {
        QImage image = DecodeTileFile(fileNames[i], format);
        // An unreadable file leaves its slot as a default PreparedTile, never marked Decoded,
        // whose null Image PaintTiles skips.
        if (image.isNull()) return;
        FilterPicture(image, filter);
        out[static_cast<size_t>(i)] = PrepareTile(std::move(image), tiles[static_cast<size_t>(i)], v, width, height);
        // Decoded is set even when PrepareTile found the tile off the picture and left its Image
        // null.
        out[static_cast<size_t>(i)].Decoded = true;
    });
    return out;
}

QImage FallbackTile(PictureFilter filter)
{
    QImage tile(kTileSize, kTileSize, QImage::Format_RGB32);
    const uint32_t bgr = FilterColour(kFallbackTileColour, filter);
    // $00BBGGRR to 0xFFRRGGBB.
    const uint32_t rgb = 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
    tile.fill(rgb);
    return tile;
}

// ---- drawing ----------------------------------------------------------------

namespace {

// A tile of kTileSize cells a side needs kTileSize + 1 corners along each side.
constexpr int kTileGrid = kTileSize + 1;   // the cells' corners a side
// Marks an X entry whose corner is not drawable; that corner's Y is still stored.
constexpr int kHiddenCorner = INT32_MIN;

// Rounded to the nearest whole pixel, halves to even: what std::lrint does
// in the default rounding mode, without the call.
inline int RoundToPixel(double x)
{
#if defined(__SSE2__) && defined(__x86_64__)
    return static_cast<int>(_mm_cvtsd_si64(_mm_set_sd(x)));
#else
    return static_cast<int>(std::lrint(x));
#endif
}

// The cells of one tile into the rows top..bottom of the picture.
void PaintCells(uchar* bits, qsizetype stride, int W, const PreparedTile& t, int top, int bottom)
{
    constexpr int N = kTileSize;
    constexpr int G = kTileGrid;
    for (int i = 0; i < N; ++i) {
        // Skips whole cell rows whose reachable picture rows miss this band.
        if (t.RowBottom[i] < top || t.RowTop[i] > bottom) continue;
        // Cell row i counts from the south while image row 0 is the north, so the source line is N
        // - 1 - i.
        const auto* src = reinterpret_cast<const uint32_t*>(t.Image.constScanLine(N - 1 - i));
        const int* x1s = &t.X[i * G];
        const int* y1s = &t.Y[i * G];
        const int* x2s = &t.X[(i + 1) * G];
        const int* y2s = &t.Y[(i + 1) * G];
        for (int k = 0; k < N; ++k) {
            // A cell spans from its south-west corner (grid row i, column k) to its north-east
            // corner (grid row i + 1, column k + 1).
            const int x1 = x1s[k], x2 = x2s[k + 1];
            if (x1 == kHiddenCorner || x2 == kHiddenCorner) continue;
            const int y1 = y1s[k], y2 = y2s[k + 1];
            // An inverted cell, with its east corner left of its west one or its north corner
            // below its south one, is not drawn.
            if (x2 < x1 || y1 < y2) continue;
            // Clipped to the picture's columns and this band's rows; the whole clipped rectangle
            // takes the one source colour.
            const int xa = std::max(x1, 0), xb = std::min(x2, W - 1);
            const int ya = std::max(y2, top), yb = std::min(y1, bottom);
            if (xa > xb || ya > yb) continue;
            const uint32_t colour = src[k];
            for (int y = ya; y <= yb; ++y) {
                auto* line = reinterpret_cast<uint32_t*>(bits + y * stride);
                for (int x = xa; x <= xb; ++x) line[x] = colour;
            }
        }
    }
}

}  // namespace

PreparedTile PrepareTile(QImage tile, const TileIndex& index, const ViewState& view, int width, int height)
{
    PreparedTile t;
    t.Width = width;
    t.Height = height;
    // Any refusal returns a PreparedTile with only Width and Height set and a null Image, which
    // painting skips.
    if (width <= 0 || height <= 0 || tile.size() != QSize(kTileSize, kTileSize) ||
        tile.format() != QImage::Format_RGB32 || !(view.Zoom > 0))
        return t;
    constexpr int N = kTileSize;
    constexpr int G = kTileGrid;
    const ViewProjection pv(view);
    const TileEdges e = EdgesOfTile(index);
    const double dLat = (e.North - e.South) / (N - 1);
    const double dLon = (e.East - e.West) / (N - 1);
    const int cx = width / 2, cy = height / 2;

    // Sines and cosines for each grid row and column are worked out once, so the G x G corners
    // need only multiplications.
    double sinLat[G], cosLat[G], sinDl[G], cosDl[G];
    for (int i = 0; i < G; ++i) {
        const double lat = e.South + i * dLat;
        sinLat[i] = std::sin(lat);
        cosLat[i] = std::cos(lat);
        const double dl = (e.West + i * dLon) - pv.centerLon;
        sinDl[i] = std::sin(dl);
        cosDl[i] = std::cos(dl);
    }
    // The cells' corners in picture pixels; kHiddenCorner where not drawable.
    t.X.resize(G * G);
    t.Y.resize(G * G);
    int rowMin[G], rowMax[G];
    for (int i = 0; i < G; ++i) {
        // a + b cos(dl) is the cosine of the angular distance from the view centre. sc - cs
        // cos(dl) and cos(lat) sin(dl), times scale, are the orthographic y (up) and x offsets in
        // pixels.
        const double a = sinLat[i] * pv.sinC, b = cosLat[i] * pv.cosC;
        const double sc = sinLat[i] * pv.cosC, cs = cosLat[i] * pv.sinC;
        const double cl = cosLat[i];
        int* rx = &t.X[i * G];
        int* ry = &t.Y[i * G];
        int lo = INT32_MAX, hi = INT32_MIN;
        for (int k = 0; k < G; ++k) {
            // Subtracted from cy because picture rows grow downward.
            const int y = cy - RoundToPixel((sc - cs * cosDl[k]) * pv.scale);
            // Only drawable corners widen the row's extent. A grid row with none keeps INT32_MAX
            // and INT32_MIN, and a cell row between two such grid rows is skipped by every band.
            if (a + b * cosDl[k] >= pv.minCos) {
                rx[k] = cx + RoundToPixel(sinDl[k] * cl * pv.scale);
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            } else {
                rx[k] = kHiddenCorner;
            }
            ry[k] = y;
        }
        rowMin[i] = lo;
        rowMax[i] = hi;
    }
    // The rows of the picture each row of cells can reach: from its upper
    // corners' (the next grid row's) to its lower ones'.
    t.RowTop.resize(N);
    t.RowBottom.resize(N);
    for (int i = 0; i < N; ++i) {
        t.RowTop[i] = std::min(rowMin[i], rowMin[i + 1]);
        t.RowBottom[i] = std::max(rowMax[i], rowMax[i + 1]);
    }
    // Nothing on the picture: the grid's outline is wholly off one side.
    // On the near side x grows with the longitude and y falls with the
    // latitude, so the extremes lie on the outline; with a part of the
    // outline hidden that no longer holds, and the tile is drawn.
    {
        int minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
        bool hidden = false;
        auto take = [&](int idx) {
            if (t.X[idx] == kHiddenCorner) {
                hidden = true;
                return;
            }
            minX = std::min(minX, t.X[idx]);
            maxX = std::max(maxX, t.X[idx]);
            minY = std::min(minY, t.Y[idx]);
            maxY = std::max(maxY, t.Y[idx]);
        };
        // Walks the grid's four sides: the south row, the north row, the west column and the east
        // column.
        for (int j = 0; j < G; ++j) {
            take(j);
            take((G - 1) * G + j);
            take(j * G);
            take(j * G + G - 1);
        }
        if (!hidden && (maxX < 0 || minX >= width || maxY < 0 || minY >= height)) {
            // Cleared to free the corner grids. With a null Image the tile is skipped by
            // PaintTiles and DrawTile.
            t.X.clear();
            t.Y.clear();
            t.RowTop.clear();
            t.RowBottom.clear();
            return t;
        }
    }
    t.Image = std::move(tile);
    return t;
}

void PaintTiles(QImage& picture, const std::vector<const PreparedTile*>& tiles)
{
    if (picture.isNull() || picture.format() != QImage::Format_RGB32) return;
    const int W = picture.width(), H = picture.height();
    std::vector<const PreparedTile*> drawn;
    drawn.reserve(tiles.size());
    for (const PreparedTile* t : tiles)
        if (t && !t->Image.isNull() && t->Width == W && t->Height == H) drawn.push_back(t);
    if (drawn.empty()) return;
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // Bands of rows side by side: each band takes the tiles in their order,
    // so every pixel ends as it would drawing them one after the other.
    constexpr int kTilesPerThread = 4;
    // Example: 10 tiles with 8 workers available give min(8, 3) = 3 workers and 12 bands, so a
    // 600-row picture gets 50 rows per band.
    const int workers = std::min(SideBySideWorkers(), static_cast<int>(drawn.size() + kTilesPerThread - 1) / kTilesPerThread);
    const int bands = std::max(1, workers) * 4;
    const int rowsPerBand = (H + bands - 1) / bands;
    RunSideBySide(bands, workers, [&](int band) {
        const int top = band * rowsPerBand, bottom = std::min(H, top + rowsPerBand) - 1;
        // Because rowsPerBand rounds up, trailing bands can start past the last row. Example: 10
        // rows in 12 bands gives 1 row each, and bands 10 and 11 have nothing to do.
        if (top > bottom) return;
        for (const PreparedTile* t : drawn) PaintCells(bits, stride, W, *t, top, bottom);
    });
}

void DrawTile(QImage& picture, const QImage& tile, const TileIndex& index, const ViewState& view)
{
    if (picture.isNull() || picture.format() != QImage::Format_RGB32) return;
    // Prepares and paints one tile over the whole picture on this thread. The tile must already be
    // kTileSize-square RGB32, since PrepareTile refuses anything else.
    const PreparedTile t = PrepareTile(tile, index, view, picture.width(), picture.height());
    if (t.Image.isNull()) return;
    PaintCells(picture.bits(), picture.bytesPerLine(), picture.width(), t, 0, picture.height() - 1);
}

// ---- clean-up ---------------------------------------------------------------

int CleanUpTileFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists()) return 0;
    int deleted = 0;
    // Leftover .part files count among the deletions along with undecodable PNGs; JPEG files in
    // the folder are not checked.
    for (const QString& name : dir.entryList({QStringLiteral("*.part")}, QDir::Files))
        if (dir.remove(name)) ++deleted;
    for (const QString& name : dir.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (DecodeTileFile(dir.filePath(name), TileFormat::Png).isNull() && dir.remove(name)) ++deleted;
    return deleted;
}

}  // namespace korvantis::display
