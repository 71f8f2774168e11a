/*
 * Codes border points as 16-bit words and writes them out with a text dump and a label file, turns
 * tiny closed rings into pen-up points, and edits the border table while a border is digitised at
 * the display centre. Pen-up points (both coordinates exactly zero) separate polylines.
 * StartBorder appends the centre and two pen-ups; Post and Erase first strip the trailing pen-ups
 * and then append again, so between calls the table ends in pen-ups.
 */
#include "display/map_tools.h"

#include <QFile>
#include <algorithm>
#include <cmath>

#include "display/view_state.h"
#include "platform/file_replace.h"
#include "platform/rounding.h"

namespace korvantis::display {

using BorderPoints = FixedTable<GeoPoint, 2000001>;

uint16_t DegreesToWord(double degrees)
{
    // NaN or infinity codes as 0 rather than reaching the cast.
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign, e.g. -90 gives -90, raised to 270, then 270/360 x 65535 = 49151.25,
    // rounded to 49151.
    double a = std::fmod(degrees, 360.0);
    while (a < 0)
        a += 360.0;
    // A tiny negative plus 360 can round to exactly 360.0; this brings it back to 0.
    while (a >= 360.0)
        a -= 360.0;
    return static_cast<uint16_t>(RoundHalfEven(a / 360.0 * 65535.0));
}

// A real point lying exactly at 0,0 is taken as a pen-up too.
bool IsPenUpPoint(const GeoPoint& p) { return p.Lon == 0 && p.Lat == 0; }

namespace {

constexpr double kDegPerRad = 180.0 / M_PI;

bool WriteWhole(const QString& path, const QByteArray& data, QString& error)
{
    const ReplaceOutcome r = ReplaceFile(path, data);
    // The error names the failing path; the callers' && chain stops at it, so files written before
    // it stay replaced.
    if (!r.Ok())
        error = path + QStringLiteral(": ") + r.Reason;
    return r.Ok();
}

}  // namespace

MapoutResult WriteBorderFiles(const MapTables& tables, const QString& folder, const QString& name)
{
    MapoutResult r;
    // Each label line is lon word, lat word, separator, Latin-1 name, CRLF; empty names are
    // skipped.
    QByteArray labels = "#Korvantis-landnamefile \r\n";
    // A label read from a label file keeps the blank that separated it from
    // the numbers; that blank is the separator again, so a name written and
    // read back stays as it was.
    const auto nameSeparator = [](const StateName& s) { return s.Name.Str().startsWith(' ') ? "" : " "; };
    for (int i = 0; i < tables.StateNames.Count(); ++i) {
        const StateName& s = tables.StateNames[i];
        if (s.Name.Length() == 0)
            continue;
        labels += QByteArray::number(DegreesToWord(s.Position.Lon * kDegPerRad)) + ' ' +
                  QByteArray::number(DegreesToWord(s.Position.Lat * kDegPerRad)) + nameSeparator(s) +
                  s.Name.Str().toLatin1() + "\r\n";
    }
    QByteArray dump, binary;
    const auto& points = tables.MapPoints;
    int penUpRun = 0;
    for (int i = 0; i < points.Count(); ++i) {
        const GeoPoint& p = points[i];
        if (IsPenUpPoint(p)) {
            // Of a run of five pen-ups the first two are kept and three are counted in
            // PenUpsLeftOut.
            if (++penUpRun > 2) {
                ++r.PenUpsLeftOut;
                continue;
            }
        } else {
            penUpRun = 0;
        }
        const uint16_t lon = DegreesToWord(p.Lon * kDegPerRad), lat = DegreesToWord(p.Lat * kDegPerRad);
        dump += QByteArray::number(lon) + "  " + QByteArray::number(lat) + (p.Visible ? " V" : "") + "\r\n";
        // Little-endian lon then lat; Visible appears only in the text dump.
        const char words[4] = {static_cast<char>(lon & 0xFF), static_cast<char>(lon >> 8),
                               static_cast<char>(lat & 0xFF), static_cast<char>(lat >> 8)};
        binary.append(words, 4);
    }
    // folder is joined directly, so it must end in its separator.
    const QString base = folder + name;
    r.Ok = WriteWhole(base + QStringLiteral("_states.txt"), labels, r.Error) &&
           WriteWhole(base + QStringLiteral(".txt"), dump, r.Error) && WriteWhole(base, binary, r.Error);
    return r;
}

ShrinkResult ShrinkBorders(BorderPoints& points)
{
    ShrinkResult r;
    // The table's start and end bound a polyline as pen-up points do, so a
    // ring that closes at the very end is found too.
    const int count = points.Count();
    int start = 0, end = 0;
    for (int i = 0; i < count; ++i) {
        if (IsPenUpPoint(points[i]))
            continue;
        // start marks the first real point of each polyline; end stays equal to start until its
        // last real point.
        if (i == 0 || IsPenUpPoint(points[i - 1])) {
            start = i;
            end = i;
        }
        if (i == count - 1 || IsPenUpPoint(points[i + 1]))
            end = i;
        // Only exact coordinate equality closes a ring; start = end afterwards stops a second
        // check of the same polyline.
        if (start != end && points[start].Lon == points[end].Lon && points[start].Lat == points[end].Lat) {
            double minLon = points[start].Lon, maxLon = minLon, minLat = points[start].Lat, maxLat = minLat;
            for (int k = start; k <= end; ++k) {
                minLon = std::min(minLon, points[k].Lon);
                maxLon = std::max(maxLon, points[k].Lon);
                minLat = std::min(minLat, points[k].Lat);
                maxLat = std::max(maxLat, points[k].Lat);
            }
            // E.g. a ring spanning 0.0005 rad of longitude and 0.0003 rad of latitude is cleared,
            // adding all its points to r.Points.
            if (maxLon - minLon < 0.0006 && maxLat - minLat < 0.0006) {
                for (int k = start; k <= end; ++k) {
                    points[k].Lon = 0;
                    points[k].Lat = 0;
                    points[k].Visible = false;
                    RefreshSinCos(points[k]);
                }
                ++r.Rings;
                r.Points += end - start + 1;
            }
            start = end;
        }
    }
    return r;
}

bool StartBorder(BorderPoints& points, const ViewState& view)
{
    // Checking room for all three points first means either all of them are appended or none.
    if (points.Count() + 3 > BorderPoints::kCapacity)
        return false;
    GeoPoint centre = MakeGeoPoint(view.CenterLat, view.CenterLon);
    centre.Altitude = 0;
    GeoPoint penUp = MakeGeoPoint(0, 0);
    penUp.Altitude = 0;
    points.Append(centre);
    points.Append(penUp);
    points.Append(penUp);
    return true;
}

namespace {
// Stripping every pen-up, not just two, can leave the table empty.
void DropTrailingPenUps(BorderPoints& points)
{
    int n = points.Count();
    // A pen-up point has both coordinates 0; a point on the equator or the
    // prime meridian is a real one.
    while (n > 0 && IsPenUpPoint(points[n - 1]))
        --n;
    points.Truncate(n);
}
}  // namespace

// The centre joins the last polyline because its closing pen-ups are gone.
bool PostBorderPoint(BorderPoints& points, const ViewState& view)
{
    DropTrailingPenUps(points);
    return StartBorder(points, view);
}

bool EraseBorderPoint(BorderPoints& points)
{
    DropTrailingPenUps(points);
    const int n = points.Count();
    if (n == 0)
        return false;
    GeoPoint penUp = MakeGeoPoint(0, 0);
    penUp.Altitude = 0;
    // [A,B,C,pu,pu] becomes [A,B] and then [A,B,pu,pu]; a following Post gives [A,B,X,pu,pu].
    points[n - 1] = penUp;
    return points.Append(penUp);
}

}  // namespace korvantis::display
