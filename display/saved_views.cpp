/*
 * Stores and restores a saved view as a set of files: two 64-byte little-endian picture records in
 * the main file, two JPEG pictures, and two range tables of 288 cells of 64 bytes each. Saving
 * encodes every part into memory first and hands the whole set to ReplaceFileSet, so the main file
 * is written only together with the files beside it. Loading reads and checks the main file's
 * records, then reads the pictures and tables, each of which is dropped on its own when missing or
 * invalid.
 */
#include "display/saved_views.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "display/zoom.h"
#include "platform/file_replace.h"

namespace korvantis::display {

namespace {

// Fixed little-endian byte order, so the files read the same on any host; at must have room for
// sizeof(T) bytes.
template <class T>
void Put(char* at, T v)
{
    qToLittleEndian(v, at);
}
template <class T>
T Get(const char* at)
{
    return qFromLittleEndian<T>(at);
}

// The bit pattern is stored as a 64-bit integer, so the double comes back bit for bit.
void PutDouble(char* at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    Put<uint64_t>(at, bits);
}
double GetDouble(const char* at)
{
    const uint64_t bits = Get<uint64_t>(at);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// A picture as JPEG (quality 80); false when it could not be encoded.
bool EncodeJpeg(const QImage& picture, QByteArray& encoded)
{
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter w(&buffer, "jpg");
    w.setQuality(80);
    // A picture that was never made is stored as a one-pixel image, so the
    // set is complete either way.
    const QImage image = picture.isNull() ? QImage(1, 1, QImage::Format_RGB32) : picture;
    return w.write(image);
}

// A picture file that decodes, or a null image.
QImage ReadJpeg(const QString& path)
{
    QImage image;
    if (QFile::exists(path))
        image.load(path, "jpg");
    return image;
}

std::optional<std::array<RangeCell, kRangeCellCount>> ReadRanges(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than a full table is requested, so a longer file reads 18433 bytes and fails
    // the size test below just as a short one does.
    const QByteArray all = f.read(kRangeCellCount * kRangeCellRecordSize + 1);
    // A table that is short or long is not this program's: left out whole.
    if (all.size() != kRangeCellCount * kRangeCellRecordSize)
        return std::nullopt;
    std::array<RangeCell, kRangeCellCount> cells;
    for (int i = 0; i < kRangeCellCount; ++i) {
        cells[static_cast<size_t>(i)] = DecodeRangeCell(all.constData() + i * kRangeCellRecordSize);
        const RangeCell& c = cells[static_cast<size_t>(i)];
        // A single cell with a non-finite value, a latitude beyond the poles or a longitude beyond
        // 4 pi rejects the whole table.
        if (!std::isfinite(c.RangeKm) || !std::isfinite(c.Point.Lat) || !std::isfinite(c.Point.Lon) ||
            std::fabs(c.Point.Lat) > M_PI / 2 + 1e-9 || std::fabs(c.Point.Lon) > 4 * M_PI)
            return std::nullopt;
    }
    return cells;
}

}  // namespace

ViewFileNames::ViewFileNames(const QString& posFile) : Pos(posFile)
{
    // Example: "west.POS" gives base "west", hence "west.jpg", "west_srtm.jpg", "west.rri" and
    // "west.rrj"; "west" gives "west.jpg" and so on, none of them equal to Pos.
    const QString base = posFile.endsWith(QStringLiteral(".pos"), Qt::CaseInsensitive) ? posFile.left(posFile.size() - 4)
                                                                                        : posFile;
    Tiles = base + QStringLiteral(".jpg");
    Terrain = base + QStringLiteral("_srtm.jpg");
    RangeMax = base + QStringLiteral(".rri");
    RangeMin = base + QStringLiteral(".rrj");
}

QByteArray EncodePictureRecord(const PictureView& v)
{
    // Zero-filled first, so bytes 0 to 7 and the three after the Kept byte stay zero.
    QByteArray r(kViewRecordSize, '\0');
    char* p = r.data();
    PutDouble(p + 8, v.Lat);
    PutDouble(p + 16, v.Lon);
    PutDouble(p + 24, v.Zoom);
    Put<int32_t>(p + 32, v.TrackBarPos);
    Put<int32_t>(p + 36, v.OffsetX);
    Put<int32_t>(p + 40, v.OffsetY);
    p[44] = v.Kept ? 1 : 0;
    Put<int32_t>(p + 48, v.Width);
    Put<int32_t>(p + 52, v.Height);
    Put<int32_t>(p + 56, v.Top);
    Put<int32_t>(p + 60, v.Left);
    return r;
}

PictureView DecodePictureRecord(const char* p)
{
    PictureView v;
    v.Lat = GetDouble(p + 8);
    v.Lon = GetDouble(p + 16);
    v.Zoom = GetDouble(p + 24);
    v.TrackBarPos = Get<int32_t>(p + 32);
    v.OffsetX = Get<int32_t>(p + 36);
    v.OffsetY = Get<int32_t>(p + 40);
    v.Kept = p[44] != 0;
    v.Width = Get<int32_t>(p + 48);
    v.Height = Get<int32_t>(p + 52);
    v.Top = Get<int32_t>(p + 56);
    v.Left = Get<int32_t>(p + 60);
    return v;
}

QByteArray EncodeRangeCell(const RangeCell& c)
{
    QByteArray r(kRangeCellRecordSize, '\0');
    char* p = r.data();
    PutDouble(p, c.RangeKm);
    PutDouble(p + 8, c.Point.Lon);
    PutDouble(p + 16, c.Point.Lat);
    PutDouble(p + 24, c.Point.CosLat);
    PutDouble(p + 32, c.Point.SinLat);
    Put<int32_t>(p + 40, c.Point.X);
    Put<int32_t>(p + 44, c.Point.Y);
    p[48] = c.Point.Visible ? 1 : 0;
    Put<int32_t>(p + 52, c.Point.Altitude);
    PutDouble(p + 56, c.Point.Time);
    return r;
}

RangeCell DecodeRangeCell(const char* p)
{
    RangeCell c{};
    c.RangeKm = GetDouble(p);
    c.Point.Lon = GetDouble(p + 8);
    c.Point.Lat = GetDouble(p + 16);
    c.Point.CosLat = GetDouble(p + 24);
    c.Point.SinLat = GetDouble(p + 32);
    c.Point.X = Get<int32_t>(p + 40);
    c.Point.Y = Get<int32_t>(p + 44);
    c.Point.Visible = p[48] != 0;
    c.Point.Altitude = Get<int32_t>(p + 52);
    c.Point.Time = GetDouble(p + 56);
    return c;
}

bool PlausiblePictureRecord(const PictureView& v)
{
    constexpr int kMaxShift = 1 << 20, kMaxWindow = 1 << 16;
    // Shifts are limited to 1 << 20 = 1048576 pixels, window sizes and bounds to 1 << 16 = 65536,
    // and zoom to what ZoomForPosition gives for the track bar's top position.
    const double maxZoom = ZoomForPosition(kZoomPositionMax, 16);
    return std::isfinite(v.Lat) && std::isfinite(v.Lon) && std::isfinite(v.Zoom) && std::fabs(v.Lat) <= M_PI / 2 &&
           std::fabs(v.Lon) <= 2 * M_PI && v.Zoom > 0 && v.Zoom <= maxZoom && v.TrackBarPos >= kZoomPositionMin &&
           v.TrackBarPos <= kZoomPositionMax && std::abs(v.OffsetX) <= kMaxShift && std::abs(v.OffsetY) <= kMaxShift &&
           v.Width > 0 && v.Width <= kMaxWindow && v.Height > 0 && v.Height <= kMaxWindow &&
           std::abs(v.Top) <= kMaxWindow && std::abs(v.Left) <= kMaxWindow;
}

PictureView PrepareRecord(const PictureView& picture, bool present, const ViewState& view, int trackBarPos,
                          const QRect& window)
{
    PictureView r = picture;
    // Kept only when the picture has a nonzero zoom and is present; otherwise the record takes the
    // view's centre and zoom, while OffsetX and OffsetY stay as the picture had them.
    if (picture.Zoom != 0 && present) {
        r.Kept = true;
    } else {
        r.Lat = view.CenterLat;
        r.Lon = view.CenterLon;
        r.Zoom = view.Zoom;
        r.Kept = false;
    }
    r.TrackBarPos = trackBarPos;
    r.Top = window.top();
    r.Left = window.left();
    r.Width = window.width();
    r.Height = window.height();
    return r;
}

ViewFileResult SaveViewFiles(const ViewFileNames& names, ViewToSave view, bool unchangedTiles, bool unchangedTerrain)
{
    ViewFileResult r;
    const QImage none;
    std::vector<FileContent> set;
    // Adds one encoded picture to the set; an unchanged picture whose file exists is left out, so
    // the old file is not rewritten and its record keeps Kept.
    auto picture = [&](const QString& file, const QImage* image, bool unchanged, PictureView& record) {
        if (unchanged && QFile::exists(file))
            return;
        QByteArray encoded;
        if (EncodeJpeg(image ? *image : none, encoded))
            set.push_back({file, encoded});
        else
            record.Kept = false;   // the file keeps what it had; the view says no picture
    };
    picture(names.Tiles, view.Tiles, unchangedTiles, view.TileRecord);
    picture(names.Terrain, view.Terrain, unchangedTerrain, view.TerrainRecord);
    // The main file is encoded only after both pictures, because a failed encoding clears Kept in
    // the records of view, which is this call's own copy.
    set.push_back({names.Pos, EncodePictureRecord(view.TileRecord) + EncodePictureRecord(view.TerrainRecord)});
    if (view.Ranges) {
        QByteArray max, min;
        for (int s = 0; s < kRangeSectors; ++s)
            for (int b = 0; b < kRangeBands; ++b) {
                max += EncodeRangeCell(view.Ranges->RangeMax[s][b]);
                min += EncodeRangeCell(view.Ranges->RangeMin[s][b]);
            }
        set.push_back({names.RangeMax, max});
        set.push_back({names.RangeMin, min});
    }
    // Written whole or not at all: no picture of the set is replaced unless
    // its view file and tables are complete too.
    int failed = -1;
    const ReplaceOutcome written = ReplaceFileSet(set, &failed);
    if (!written.Ok()) {
        // When ReplaceFileSet leaves failed at -1, the main file is named as the one that failed.
        r.FailedFile = failed >= 0 ? set[static_cast<size_t>(failed)].Path : names.Pos;
        r.Reason = written.Reason;
        return r;
    }
    r.Ok = true;
    return r;
}

ViewFileResult LoadViewFiles(const ViewFileNames& names, SavedView& out)
{
    ViewFileResult r;
    QFile f(names.Pos);
    if (!f.open(QIODevice::ReadOnly)) {
        r.FailedFile = names.Pos;
        return r;
    }
    // Reads up to two records: one record alone is enough for the view, and the terrain record is
    // optional.
    const QByteArray all = f.read(2 * kViewRecordSize);
    f.close();
    // An unopenable file returns above with BadRecord false; a file shorter than one record sets
    // it.
    if (all.size() < kViewRecordSize) {
        r.FailedFile = names.Pos;
        r.BadRecord = true;
        return r;
    }
    SavedView v;
    v.TileRecord = DecodePictureRecord(all.constData());
    if (!PlausiblePictureRecord(v.TileRecord)) {
        r.FailedFile = names.Pos;
        r.BadRecord = true;
        return r;
    }
    if (all.size() >= 2 * kViewRecordSize) {
        v.TerrainRecord = DecodePictureRecord(all.constData() + kViewRecordSize);
        // A terrain record that does not hold is left out; the view itself stands.
        v.HasTerrainRecord = PlausiblePictureRecord(v.TerrainRecord);
    }
    // The tile picture is read whatever its record's Kept says; the terrain picture only when its
    // record passed.
    v.Tiles = ReadJpeg(names.Tiles);
    if (v.HasTerrainRecord)
        v.Terrain = ReadJpeg(names.Terrain);
    v.RangeMax = ReadRanges(names.RangeMax);
    // The minimum table is read only when the maximum one was, so RangeMin is never set without
    // RangeMax.
    if (v.RangeMax)
        v.RangeMin = ReadRanges(names.RangeMin);
    // out changes only here, after every check, so a failed load leaves it as it was.
    out = std::move(v);
    r.Ok = true;
    return r;
}

}  // namespace korvantis::display
