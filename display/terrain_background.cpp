/*
 * Works out which one-degree terrain tiles cover a globe view and turns them into the terrain
 * picture. ViewTerrainBounds samples the view through PixelToGeo. TerrainAreaOf rounds those
 * radian bounds out to whole degrees and picks pixel densities. TerrainTilesOf lists the cells,
 * whose tiles are named and located by the path helpers. Decoded tiles go through
 * StitchTerrainTile into the bitmap from NewStitchedBitmap, and ResampleTerrain reads that bitmap
 * back through the inverse projection. The stitched bitmap must be passed with the area that built
 * it, because the sampler places pixels by that area's West, South and densities.
 */
#include "display/terrain_background.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numbers>

#include "display/picture_filter.h"
#include "display/projection.h"
#include "platform/canvas.h"
#include "platform/file_replace.h"
#include "platform/rounding.h"
#include "platform/side_by_side.h"

namespace korvantis::display {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

double ToDeg(double rad) { return rad * kDegPerRad; }
double ToRad(double deg) { return deg / kDegPerRad; }

// A QImage pixel through the filter (the rules treat R and B alike).
inline QRgb FilterPixel(PictureFilter filter, QRgb rgb)
{
    // The top byte is forced to 0xFF, so the result is always an opaque RGB32 pixel whatever the
    // filter leaves there.
    return 0xFF000000u | FilterColour(rgb, filter);
}

// $00BBGGRR as a QImage pixel.
// The stitched pixel for a position in degrees, or the fill colour when it
// lies outside the stitched bitmap.
struct StitchedSampler {
    // Reads the stitched bitmap through raw scan lines, so no sample calls into QImage. The area
    // is held by reference, so the sampler must not outlive it.
    StitchedSampler(const QImage& stitched, const TerrainArea& area, QRgb fill, PictureFilter filter)
        : area(area), fill(fill), filter(filter), bits(stitched.constBits()), stride(stitched.bytesPerLine()),
          width(stitched.width()), height(stitched.height())
    {
    }
    const TerrainArea& area;
    QRgb fill;   // filtered
    PictureFilter filter;
    const uchar* bits;
    qsizetype stride;
    int width, height;

    // Example: with West 170, a point at longitude -175 gives u = -345, wrapped to 15, so with
    // PxLon 200 the column is 3000. With South 47 and PxLat 600, latitude 47.5 gives iy = height -
    // 300. A point exactly on the south edge (v = 0) gives iy = height and takes the fill.
    QRgb At(double lonDeg, double latDeg) const
    {
        double u = lonDeg - area.West;
        if (u < 0) u += 360.0;
        if (u > 180) u -= 360.0;
        const double v = latDeg - area.South;
        // round() halves to even, as lrint does in the default rounding mode.
        const long ix = std::lrint(area.PxLon * u);
        const long iy = height - std::lrint(area.PxLat * v);
        // Checked before the row pointer is formed, so no read leaves the bitmap. A null stitched
        // bitmap has width and height 0, so every sample takes the fill.
        if (ix < 0 || iy < 0 || ix >= width || iy >= height) return fill;
        const QRgb* line = reinterpret_cast<const QRgb*>(bits + iy * stride);
        return FilterPixel(filter, line[ix]);
    }
};

// Only 32-bit pixel formats pass, because the sampler reads each stitched pixel as one QRgb. A
// null stitched bitmap is accepted and then yields an all-fill picture.
bool ValidForResampling(const QImage& stitched, int width, int height)
{
    return width > 0 && height > 0 && (stitched.isNull() || stitched.format() == QImage::Format_RGB32 ||
                                       stitched.format() == QImage::Format_ARGB32);
}

}  // namespace

// ---- the area ------------------------------------------------------------------

TerrainBounds TerrainBoundsAt(double latRad, double lonRad)
{
    return {lonRad, lonRad, latRad, latRad};
}

void ExtendTerrainBounds(TerrainBounds& b, const GeoPoint& p)
{
    if (!p.Visible) return;
    const double full = 2 * std::numbers::pi;
    const double limit = ToRad(324.0);
    double lon = p.Lon;
    // Example: bounds at 179 degrees and a point at -179 degrees differ by 358, over the 324
    // limit. The point lies below MinLon, so it becomes 181 degrees and MaxLon grows to 181. The
    // bounds then run past 180 instead of spanning the globe.
    if (std::fabs(lon - b.MinLon) > limit) lon += lon < b.MinLon ? full : -full;
    if (std::fabs(lon - b.MaxLon) > limit) lon += lon < b.MaxLon ? full : -full;
    b.MinLon = std::min(b.MinLon, lon);
    b.MaxLon = std::max(b.MaxLon, lon);
    b.MinLat = std::min(b.MinLat, p.Lat);
    b.MaxLat = std::max(b.MaxLat, p.Lat);
}

TerrainBounds ViewTerrainBounds(const ViewState& view, int width, int height)
{
    GeoPoint p{};
    // The centre point seeds the bounds, so each later sample is unwrapped relative to it.
    PixelToGeo(width / 2, height / 2, width, height, view, p);
    // The centre pixel always lies on the globe; should it not, the centre
    // itself stands in (never the (0, 0) of a point off the globe).
    TerrainBounds b = p.Visible ? TerrainBoundsAt(p.Lat, p.Lon) : TerrainBoundsAt(view.CenterLat, view.CenterLon);
    // The sample x and y reach width and height themselves, one past the last pixel, so the bounds
    // take in the picture's outer edges. Samples off the globe are dropped by ExtendTerrainBounds.
    const int samples[6][2] = {{0, 0},      {width / 2, 0},      {width, 0},
                               {0, height}, {width / 2, height}, {width, height}};
    for (const auto& s : samples) {
        GeoPoint q{};
        PixelToGeo(s[0], s[1], width, height, view, q);
        ExtendTerrainBounds(b, q);
    }
    return b;
}

int TerrainLonDensity(int span)
{
    if (span <= 6) return 600;
    if (span <= 9) return 300;
    if (span <= 19) return 200;
    if (span <= 26) return 100;
    if (span <= 39) return 75;
    return 50;
}

int TerrainLatDensity(int span)
{
    if (span <= 4) return 600;
    if (span <= 9) return 300;
    if (span <= 14) return 150;
    return 100;
}

TerrainArea TerrainAreaOf(const TerrainBounds& b)
{
    TerrainArea a;
    // Example: longitudes 8.3 to 9.1 degrees give West round(7.8) = 8 and East round(9.6) = 10, a
    // span of 2 and so PxLon 600. Latitudes 47.2 to 47.8 give South 47 and North 48.
    a.West = static_cast<int>(RoundHalfEven(ToDeg(b.MinLon) - 0.5));
    a.East = static_cast<int>(RoundHalfEven(ToDeg(b.MaxLon) + 0.5));
    if (a.East < a.West) a.East += 360;
    a.South = static_cast<int>(RoundHalfEven(ToDeg(b.MinLat) - 0.5));
    a.North = static_cast<int>(RoundHalfEven(ToDeg(b.MaxLat) + 0.5));
    // Example: if every sample lies at exactly 8 degrees, round(7.5) = 8 and round(8.5) = 8 by
    // halves to even, so East is raised to 9 to keep one cell.
    if (a.East == a.West) ++a.East;
    if (a.North == a.South) ++a.North;
    a.PxLon = TerrainLonDensity(a.LonSpan());
    a.PxLat = TerrainLatDensity(a.LatSpan());
    return a;
}

// ---- tiles -------------------------------------------------------------------------

int NormalTileLongitude(int lon)
{
    // FloorMod keeps the remainder non-negative for negative input. Example: 181 gives
    // FloorMod(361, 360) = 1 and so -179; 180 gives -180; -181 gives 179.
    return static_cast<int>(FloorMod(lon + 180, 360)) - 180;
}

std::vector<TerrainTile> TerrainTilesOf(const TerrainArea& area)
{
    std::vector<TerrainTile> tiles;
    // An area that is too large yields no tiles, so callers need no separate check before
    // fetching.
    if (area.TooLarge()) return tiles;
    for (int lon = area.West; lon < area.East; ++lon)
        for (int lat = area.South; lat < area.North; ++lat)
            if (TerrainTileLatitude(lat)) tiles.push_back({NormalTileLongitude(lon), lat, lon});
    return tiles;
}

QString TerrainTileName(int lon, int lat)
{
    // Example: lon -5, lat -12 gives "S12W005.jpg". Latitude 0 counts as N and longitude 0 as E.
    return QStringLiteral("%1%2%3%4.jpg")
        .arg(lat >= 0 ? QLatin1Char('N') : QLatin1Char('S'))
        .arg(std::abs(lat), 2, 10, QLatin1Char('0'))
        .arg(lon >= 0 ? QLatin1Char('E') : QLatin1Char('W'))
        .arg(std::abs(lon), 3, 10, QLatin1Char('0'));
}

const char* const kTerrainMasterPath = "/img/srtm/landmass_master.srtm";
const char* const kTerrainProbePath = "/img/srtm/tiles/N/E/N30E000.jpg";

QString TerrainTilePath(int lon, int lat)
{
    // Server paths sort tiles into folders by the signs of latitude, then longitude.
    // TerrainTileFile keeps every cached tile in the one flat srtm/tile/ folder.
    return QStringLiteral("/img/srtm/tiles/") + (lat >= 0 ? QStringLiteral("N/") : QStringLiteral("S/")) +
           (lon >= 0 ? QStringLiteral("E/") : QStringLiteral("W/")) + TerrainTileName(lon, lat);
}

QString TerrainTileFile(const QString& programDir, int lon, int lat)
{
    return programDir + QStringLiteral("srtm/tile/") + TerrainTileName(lon, lat);
}

QString TerrainMasterFile(const QString& programDir)
{
    return programDir + QStringLiteral("srtm/landmass_master.srtm");
}

QString TerrainLocalTableFile(const QString& programDir)
{
    return programDir + QStringLiteral("srtm/landmass.srtm");
}

QString TerrainProbeFile(const QString& programDir)
{
    return programDir + QStringLiteral("srtm/test.jpg");
}

// ---- the land-mass table -------------------------------------------------------

int LandMass::Index(int lon, int lat)
{
    // Latitude 60 lies inside the table even though TerrainTileLatitude never fetches it. Example:
    // lon 8, lat 47 gives 188 x 121 + 107 = 22855.
    if (lon < -180 || lon > 179 || lat < -60 || lat > 60) return -1;
    return (lon + 180) * kLandMassLats + (lat + 60);
}

bool LandMass::TileExists(int lon, int lat) const
{
    const int i = Index(lon, lat);
    // The i < 0 test comes first, so a position outside the table answers true without indexing
    // bytes_.
    return i < 0 || bytes_[i] != 0;
}

void LandMass::MarkTileMissing(int lon, int lat)
{
    const int i = Index(lon, lat);
    if (i >= 0) bytes_[i] = 0;
}

bool LandMass::IsTableFile(const QString& file)
{
    const QFileInfo info(file);
    return info.isFile() && info.size() == kLandMassBytes;
}

bool LandMass::Load(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() != kLandMassBytes) return false;
    // One byte more than expected is read, so a file that grew after the size check is refused
    // rather than cut short. bytes_ is replaced only once the length matches.
    const QByteArray all = f.read(kLandMassBytes + 1);
    if (all.size() != kLandMassBytes) return false;
    bytes_ = all;
    return true;
}

bool LandMass::Save(const QString& file) const
{
    return ReplaceFile(file, bytes_).Ok();
}

// ---- JPEG ----------------------------------------------------------------------

QImage DecodeTerrainJpeg(const QByteArray& bytes, QSize scaledTo)
{
    // Start of image first, and an end of image near the end (a few bytes
    // of padding after it are allowed): a file cut short has none.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8) return {};
    // Example: 1000 bytes give tail 64, so the last FF D9 must start at index 934 or later; a
    // 10-byte input gives tail 8 and a bound of 0. With no marker, lastIndexOf answers -1, which
    // is below every bound, so the bytes are refused.
    const int tail = std::min<int>(64, static_cast<int>(bytes.size()) - 2);
    if (bytes.lastIndexOf(QByteArrayLiteral("\xFF\xD9")) < bytes.size() - 2 - tail) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer, "jpeg");
    // The size comes from the JPEG header, so an oversized picture is refused before any pixel is
    // decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kTerrainTileMaxSide ||
        size.height() > kTerrainTileMaxSide)
        return {};
    if (scaledTo.isValid() && !scaledTo.isEmpty()) reader.setScaledSize(scaledTo);
    const QImage picture = reader.read();
    if (picture.isNull()) return {};
    // RGB32 gives the four bytes per pixel that StitchTerrainTile copies row by row.
    return picture.convertToFormat(QImage::Format_RGB32);
}

QImage DecodeTerrainJpegFile(const QString& file, QSize scaledTo)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A tile is a few hundred kilobytes; anything far larger is no tile.
    if (f.size() > 64 * 1024 * 1024) return {};
    return DecodeTerrainJpeg(f.readAll(), scaledTo);
}

// ---- stitching and resampling ---------------------------------------------------

QImage NewStitchedBitmap(const TerrainArea& area)
{
    if (area.TooLarge() || area.Width() <= 0 || area.Height() <= 0) return {};
    QImage stitched(area.Width(), area.Height(), QImage::Format_RGB32);
    // QImage stays null when the pixels cannot be allocated, and that is passed on as a null
    // bitmap.
    if (stitched.isNull()) return {};
    stitched.fill(ArgbFromBgr(kNoTerrainColour));
    return stitched;
}

void StitchTerrainTile(QImage& stitched, const TerrainArea& area, const TerrainTile& tile, const QImage& picture)
{
    if (stitched.isNull() || picture.isNull() || area.PxLon <= 0 || area.PxLat <= 0) return;
    // Example: take West 8, South 47, PxLon and PxLat 600 and a 600-high bitmap. The tile at
    // CellLon 9, Lat 47 gets left 600, bottom 600 and top 0: the cell east of the first one.
    const int left = (tile.CellLon - area.West) * area.PxLon;
    const int bottom = stitched.height() - (tile.Lat - area.South) * area.PxLat;
    const int top = bottom - area.PxLat;
    // Any cell not wholly inside the bitmap is refused, so the row copies below never write
    // outside it.
    if (left < 0 || top < 0 || left + area.PxLon > stitched.width() || bottom > stitched.height()) return;
    // A picture of any other size is stretched to the cell, ignoring aspect, because the copy loop
    // needs exactly PxLon by PxLat RGB32 pixels.
    QImage cell = picture.size() == QSize(area.PxLon, area.PxLat)
                      ? picture
                      : picture.scaled(area.PxLon, area.PxLat, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (cell.format() != QImage::Format_RGB32) cell = cell.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < area.PxLat; ++y)
        std::memcpy(stitched.scanLine(top + y) + left * 4, cell.constScanLine(y), size_t(area.PxLon) * 4);
}

QImage ResampleTerrain(const QImage& stitched, const TerrainArea& area, const ViewState& view, int width,
                       int height, PictureFilter filter, const std::function<void(int)>& progress)
{
    if (!ValidForResampling(stitched, width, height)) return {};
    QImage picture(width, height, QImage::Format_RGB32);
    if (picture.isNull()) return {};
    // The fill is filtered once here, while stitched pixels are filtered per sample, so both reach
    // the picture through the same filter.
    const QRgb fill = FilterPixel(filter, ArgbFromBgr(kNoTerrainColour));
    const StitchedSampler sample{stitched, area, fill, filter};

    // PixelToGeo unrolled: the point on the unit sphere in the screen frame
    // is (dy k, dx k, sqrt(1 - rho^2)), k the radians of arc per pixel over
    // the globe's radius; then turned by pi/2 - CenterLat about y and by
    // CenterLon about z.
    const double nmPerPixel = kNmPerPixelAtZoom1 / view.Zoom;
    // k is radians of arc per pixel, so dx k and dy k are the pixel's offsets on the unit sphere.
    const double k = nmPerPixel / kGlobeRadiusNm;
    const double b = std::numbers::pi / 2 - view.CenterLat;
    const double cosB = std::cos(b), sinB = std::sin(b);
    const double cosC = std::cos(view.CenterLon), sinC = std::sin(view.CenterLon);
    const double halfW = width / 2.0, halfH = height / 2.0;
    uchar* bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    // Each call writes only row y of the picture, so bands on different workers touch disjoint
    // rows.
    auto row = [&](int y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * stride);
        const double dy = y - halfH;
        const double v0 = dy * k;
        for (int x = 0; x < width; ++x) {
            const double dx = x - halfW;
            const double rho = std::sqrt(dx * dx + dy * dy) * nmPerPixel;
            // Written as a negated comparison, so a NaN distance also takes the fill.
            if (!(rho < kGlobeRadiusNm)) {
                line[x] = fill;
                continue;
            }
            const double v1 = dx * k;
            const double c = rho / kGlobeRadiusNm;
            // Clamped at zero, so rounding just inside the rim cannot hand sqrt a tiny negative
            // value.
            const double v2 = std::sqrt(std::max(0.0, 1.0 - c * c));
            const double a0 = v0 * cosB + v2 * sinB;
            const double a2 = -v0 * sinB + v2 * cosB;
            const double gx = a0 * cosC - v1 * sinC;
            const double gy = a0 * sinC + v1 * cosC;
            // Worked example: the centre pixel has dx = dy = 0, so v2 = 1, a0 = cos(CenterLat) and
            // a2 = sin(CenterLat). That gives lat = CenterLat and lon = atan2(cos lat sin
            // CenterLon, cos lat cos CenterLon) = CenterLon.
            const double lat = std::asin(std::clamp(a2, -1.0, 1.0));
            const double lon = std::atan2(gy, gx);
            line[x] = sample.At(lon * kDegPerRad, lat * kDegPerRad);
        }
    };
    // Bands of rows side by side; the progress is told on this thread, by
    // the rows done so far on all of them.
    constexpr int kRowsPerBand = 8;
    // Example: 600 rows make 75 bands of 8, and the last band of a 605-row picture holds 5 rows.
    const int bands = (height + kRowsPerBand - 1) / kRowsPerBand;
    // Atomic because each band adds to it from its worker while tell reads it.
    std::atomic<int> rowsDone{0};
    // Starts at -1, so the first report of 0 counts as a change.
    int shown = -1;
    auto tell = [&] {
        if (!progress) return;
        const int now = static_cast<int>(RoundHalfEven(100.0 * rowsDone.load() / height));
        if (now > shown) progress(shown = now);
    };
    RunSideBySide(
        bands, SideBySideWorkers(),
        [&](int band) {
            const int top = band * kRowsPerBand, end = std::min(height, top + kRowsPerBand);
            for (int y = top; y < end; ++y) row(y);
            rowsDone += end - top;
        },
        tell);
    // One last call after every band is done, so 100 is reported even if no earlier report reached
    // it.
    tell();
    return picture;
}

QImage ResampleTerrainPlain(const QImage& stitched, const TerrainArea& area, const ViewState& view, int width,
                            int height, PictureFilter filter)
{
    if (!ValidForResampling(stitched, width, height)) return {};
    QImage picture(width, height, QImage::Format_RGB32);
    const QRgb fill = FilterPixel(filter, ArgbFromBgr(kNoTerrainColour));
    const StitchedSampler sample{stitched, area, fill, filter};
    // Goes column by column, with one PixelToGeo per pixel and no band split, so its result
    // depends only on the projection code and the sampler.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y) {
            GeoPoint p{};
            PixelToGeo(x, y, width, height, view, p);
            reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = p.Visible ? sample.At(ToDeg(p.Lon), ToDeg(p.Lat)) : fill;
        }
    return picture;
}

// ---- clean-up --------------------------------------------------------------------

int CleanUpTerrainCache(const QString& programDir)
{
    const QDir tiles(programDir + QStringLiteral("srtm/tile"));
    int deleted = 0;
    if (tiles.exists()) {
        const QStringList jpgs = tiles.entryList({QStringLiteral("*.jpg")}, QDir::Files);
        for (const QString& name : jpgs) {
            // A small scaled decode still reads the whole file.
            if (DecodeTerrainJpegFile(tiles.filePath(name), QSize(64, 64)).isNull() &&
                QFile::remove(tiles.filePath(name)))
                ++deleted;
        }
        // Only undecodable tiles are counted; leftovers ending in .part or .new are removed
        // without being counted.
        const QStringList leftovers =
            tiles.entryList({QStringLiteral("*.part"), QStringLiteral("*.new")}, QDir::Files);
        for (const QString& name : leftovers) QFile::remove(tiles.filePath(name));
    }
    // The master table is removed whether or not the tile folder exists, and the local table file
    // is left alone.
    QFile::remove(TerrainMasterFile(programDir));
    return deleted;
}

}  // namespace korvantis::display
