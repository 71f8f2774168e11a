/*
 * Projects geographic points orthographically about the view's centre into whole-pixel offsets,
 * and maps a pixel of the map image back onto the globe. Each forward path builds a Pass, which
 * copies the centre's sine and cosine, the scale and the cosine limit from the view once, so the
 * sines must be current before it is built: Reproject refreshes them, and ViewTrackProjection
 * caches them per centre. The inverse rotates screen angles into the centre's frame with 4 x 4
 * row-vector matrices.
 */
#include "display/projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/dead_reckoning.h"
#include "display/lat_long_grid.h"
#include "display/map_tables.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

// round() with ties to even for the pixel offsets, which stay within a few
// thousand pixels.
inline int RoundPixel(double x)
{
    return RoundToInt(x);
}

// What one pass needs from the view, computed once.  A point is drawable
// when its angular distance c from the centre is at most DrawableAngle;
// acos being decreasing, c <= limit is the same as cos c >= cos(limit),
// which spares one arccosine per point.
struct Pass {
    explicit Pass(const ViewState& v) : Pass(v, MinCos(DrawableAngle(v))) {}
    Pass(const ViewState& v, double minCosine)
        : centerLon(v.CenterLon), sinC(v.SinCenterLat), cosC(v.CosCenterLat), scale(60.0 * v.Zoom), minCos(minCosine)
    {
    }

    static double MinCos(double limit)
    {
        // cos(pi/2) is 6e-17, not 0: a point exactly 90 degrees away stays
        // drawable as it is with the arccosine.
        if (limit >= std::numbers::pi / 2) return 0.0;
        return std::cos(limit);
    }

    // k is the cosine of the angular distance from the centre, and X, Y are the orthographic east
    // and north offsets times 60 x Zoom, with Y negated because pixel rows grow downward. Example:
    // centre lat 0, lon 0, Zoom 1 (scale 60, minCos 0), point lat 0, lon 0.5 gives k = cos 0.5 =
    // 0.878, X = round(0.479 x 60) = 29, Y = 0.
    void Project(GeoPoint& p) const
    {
        const double dl = p.Lon - centerLon;
        const double sindl = std::sin(dl);
        const double cosdl = std::cos(dl);
        const double k = p.SinLat * sinC + p.CosLat * cosC * cosdl;
        if (k >= minCos) {
            p.Visible = true;
            p.X = RoundPixel(sindl * p.CosLat * scale);
            p.Y = -RoundPixel((p.SinLat * cosC - p.CosLat * sinC * cosdl) * scale);
        } else {
            // X and Y keep their last values, so callers must test Visible before using them.
            p.Visible = false;
        }
    }

    void Project(GeoPoint* points, IndexRange r) const
    {
        for (int i = r.First; i <= r.Last; ++i) Project(points[i]);
    }

    double centerLon, sinC, cosC, scale, minCos;
};

}  // namespace

double DrawableAngle(double zoom, int scaleFactor, double drawableRadius)
{
    // Example: Zoom 100, ScaleFactor 1, DrawableRadius 600 gives max(18.85, 10) / 100 = 0.1885
    // rad, below pi/2, so points within about 10.8 degrees of the centre are drawn; at Zoom 1 the
    // result is clamped to pi/2.
    const double reach = std::max(6 * std::numbers::pi * scaleFactor, drawableRadius / 60.0) / zoom;
    return std::min(std::numbers::pi / 2, reach);
}

double DrawableAngle(const ViewState& view)
{
    return DrawableAngle(view.Zoom, view.ScaleFactor, view.DrawableRadius);
}

void RefreshCenterSinCos(ViewState& view)
{
    view.SinCenterLat = std::sin(view.CenterLat);
    view.CosCenterLat = std::cos(view.CenterLat);
}

void ProjectPoint(GeoPoint& point, const ViewState& view)
{
    // Uses the view's stored SinCenterLat and CosCenterLat as they are; RefreshCenterSinCos must
    // have run since the centre last moved.
    Pass(view).Project(point);
}

void ViewTrackProjection::Project(GeoPoint& point)
{
    // The decoder projects every new track point: what comes of the view
    // alone is made again only when the view has changed.
    if (!(view_.CenterLat == centerLat_)) {
        // centerLat_ starts as NaN, which equals no latitude, so the first point always computes
        // the sine and cosine.
        centerLat_ = view_.CenterLat;
        sinCenterLat_ = std::sin(centerLat_);
        cosCenterLat_ = std::cos(centerLat_);
    }
    // Written back into the shared view because the Pass below reads the centre's sine and cosine
    // from it, not from this cache.
    view_.SinCenterLat = sinCenterLat_;
    view_.CosCenterLat = cosCenterLat_;
    if (!(view_.Zoom == zoom_ && view_.ScaleFactor == scaleFactor_ && view_.DrawableRadius == drawableRadius_)) {
        // zoom_ and drawableRadius_ start as NaN, so the limit is computed on the first point and
        // again only when one of the three inputs changes.
        zoom_ = view_.Zoom;
        scaleFactor_ = view_.ScaleFactor;
        drawableRadius_ = view_.DrawableRadius;
        minCos_ = Pass::MinCos(DrawableAngle(zoom_, scaleFactor_, drawableRadius_));
    }
    Pass(view_, minCos_).Project(point);
}

void ProjectPoints(GeoPoint* points, int first, int last, const ViewState& view)
{
    if (last < first || !points) return;
    Pass(view).Project(points, IndexRange{first, last});
}

bool UseDetailedBorders(const MapTables& tables, const MapLayers& layers, const ViewState& view)
{
    return tables.MapPoints.Count() != 0 && (view.Zoom >= 20.0 || layers.DetailedMapsOnly);
}

void Reproject(ViewState& view, const MapLayers& layers, MapTables& tables, LatLongGrid& grid,
               RangeDiagram& ranges, ReceiverLocation& receiver, AircraftTable* planes)
{
    // Must come before the Pass is built, since the Pass copies the sine and cosine once and every
    // layer below uses that copy.
    RefreshCenterSinCos(view);
    const Pass pass(view);

    pass.Project(receiver.ProjectedPoint());

    if (layers.MaximumRange) {
        for (int s = 0; s < kRangeSectors; ++s)
            for (int b = 0; b < kRangeBands; ++b) {
                pass.Project(ranges.RangeMax[s][b].Point);
                pass.Project(ranges.RangeMin[s][b].Point);
            }
    }

    if (layers.Aircraft && planes && planes->Planes) {
        // The walk stops at the table's last slot even when MaxPlaneIndex is larger; slots not in
        // use are skipped.
        const int last = std::min(planes->MaxPlaneIndex, planes->Capacity() - 1);
        for (int slot = 0; slot <= last; ++slot) {
            AircraftRecord& a = planes->Planes[slot];
            if (!a.InUse) continue;
            // Projects points 0 to TrackLast, clamped to kTrackPoints - 1; a negative TrackLast
            // gives an empty range.
            pass.Project(a.Track, IndexRange{0, std::min(a.TrackLast, kTrackPoints - 1)});
        }
    }

    if (layers.States) {
        if (UseDetailedBorders(tables, layers, view))
            pass.Project(tables.MapPoints.Data(), tables.MapPoints.Filled());
        else
            pass.Project(tables.WorldPoints.Data(), tables.WorldPoints.Filled());
    }

    if (layers.Grid) {
        // The grid is rebuilt for the current zoom before projection; its points start at index 1,
        // so slot 0 is not projected.
        MakeLatLong(grid, view.Zoom);
        pass.Project(grid.Points.get(), IndexRange{1, grid.Count});
    } else {
        grid.Count = 0;
    }

    if (layers.StateNames) {
        const IndexRange r = tables.StateNames.Filled();
        for (int i = r.First; i <= r.Last; ++i) pass.Project(tables.StateNames[i].Position);
    }

    if (layers.Towns) {
        const IndexRange r = tables.Towns.Filled();
        for (int i = r.First; i <= r.Last; ++i) pass.Project(tables.Towns[i].Position);
    }

    if (layers.Airports) {
        const IndexRange r = tables.Airports.Filled();
        for (int i = r.First; i <= r.Last; ++i) {
            Airport& ap = tables.Airports[i];
            pass.Project(ap.Position);
            for (Runway& rw : ap.Runways) {
                if (rw.Designator.IsEmpty()) continue;
                pass.Project(rw.End1);
                pass.Project(rw.End2);
            }
            for (Ils& ils : ap.IlsSlots) {
                if (ils.Runway.IsEmpty()) continue;
                for (GeoPoint& p : ils.Points) pass.Project(p);
            }
        }
    }

    if (layers.AtsRoutes) pass.Project(tables.AtsPoints.Data(), tables.AtsPoints.Filled());

    if (layers.GroundRadar) {
        const IndexRange r = tables.RadarSites.Filled();
        for (int i = r.First; i <= r.Last; ++i) pass.Project(tables.RadarSites[i].Position);
    }

    if (layers.Gpx) pass.Project(tables.GpxPoints.Data(), tables.GpxPoints.Filled());
}

// ---- inverse projection ----------------------------------------------------

Matrix4 MatrixMult(const Matrix4& a, const Matrix4& b)
{
    Matrix4 c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            c[i][j] = s;
        }
    return c;
}

namespace {
Matrix4 Identity()
{
    Matrix4 m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}
}  // namespace

Matrix4 RotateY(const Matrix4& m, double angle)
{
    Matrix4 r = Identity();
    r[0][0] = std::cos(angle);
    r[0][2] = -std::sin(angle);
    r[2][0] = std::sin(angle);
    r[2][2] = std::cos(angle);
    return MatrixMult(m, r);
}

Matrix4 RotateZ(const Matrix4& m, double angle)
{
    Matrix4 r = Identity();
    r[0][0] = std::cos(angle);
    r[0][1] = std::sin(angle);
    r[1][0] = -std::sin(angle);
    r[1][1] = std::cos(angle);
    return MatrixMult(m, r);
}

Matrix4 CoordToVector(double p, double q)
{
    Matrix4 v{};
    // sin(pi/2 - p) is cos p and cos(pi/2 - p) is sin p, so row 0 is the unit vector for angles p
    // and q, with w = 1.
    v[0][0] = std::sin(std::numbers::pi / 2 - p) * std::cos(q);
    v[0][1] = std::sin(std::numbers::pi / 2 - p) * std::sin(q);
    v[0][2] = std::cos(std::numbers::pi / 2 - p);
    v[0][3] = 1.0;
    return v;
}

void VectorToCoord(const Matrix4& v, double& first, double& second)
{
    const double w = v[0][3];
    second = std::atan2(v[0][1] / w, v[0][0] / w);
    first = std::numbers::pi / 2 - std::acos(std::clamp(v[0][2] / w, -1.0, 1.0));
}

void Rotation(double& first, double& second, const ViewState& view)
{
    Matrix4 v = CoordToVector(first, second);
    // Order matters: first a tilt about Y by the centre's colatitude, then a turn about Z by its
    // longitude.
    v = RotateY(v, std::numbers::pi / 2 - view.CenterLat);
    v = RotateZ(v, view.CenterLon);
    VectorToCoord(v, first, second);
}

void PixelToGeo(double x, double y, int imageWidth, int imageHeight, const ViewState& view, GeoPoint& point)
{
    const double dx = x - imageWidth / 2.0;
    const double dy = y - imageHeight / 2.0;
    // At Zoom 1 a pixel is 57 nm, so the globe's 3424 nm radius spans about 60 pixels, which
    // matches the forward projection's 60 x Zoom pixels per radian.
    const double nmPerPixel = kNmPerPixelAtZoom1 / view.Zoom;
    const double rho = std::sqrt(dx * dx + dy * dy) * nmPerPixel;
    // Written as !(rho < radius) so the disc's edge and a NaN distance both count as off the
    // globe.
    if (!(rho < kGlobeRadiusNm)) {
        point.Lon = 0;
        point.Lat = 0;
        point.Visible = false;
        return;
    }
    // Example: at Zoom 1, a pixel 30 right of the centre gives rho = 30 x 57 = 1710 nm, e =
    // acos(0.499), about 1.047 rad, and with dy = 0 a = atan2(0.499, 0) = pi/2.
    double e = std::acos(rho / kGlobeRadiusNm);
    double a = std::atan2(dx * nmPerPixel / kGlobeRadiusNm, dy * nmPerPixel / kGlobeRadiusNm);
    Rotation(e, a, view);
    point.Lat = e;
    point.Lon = a;
    point.Visible = true;
}

}  // namespace korvantis::display
