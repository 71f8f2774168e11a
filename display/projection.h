#pragma once
// Projection of the globe onto the map: orthographic about the display
// centre, 60 x Zoom pixels per radian, x east, y down, whole pixels from the
// centre of the map bitmap.  Forward for single points and whole layers,
// inverse for a pixel of the map image.
#include <array>
#include <limits>

#include "display/map_style.h"
#include "display/view_state.h"
#include "intake/track_projection.h"
#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::intake {
class AircraftTable;
struct ReceiverLocation;
}  // namespace korvantis::intake

namespace korvantis::display {

struct MapTables;
struct LatLongGrid;
struct RangeDiagram;

// Refreshes SinCenterLat and CosCenterLat from CenterLat.
void RefreshCenterSinCos(ViewState& view);

// The angular distance from the centre up to which a point is drawn: at
// most pi/2 (the near hemisphere), and the view's DrawableRadius pixels
// of arc (60 x Zoom pixels a radian), but never less than
// 6 pi x ScaleFactor / Zoom radians, the reach of the smallest map.
double DrawableAngle(double zoom, int scaleFactor, double drawableRadius);
double DrawableAngle(const ViewState& view);

// Projects one point with the current view: X, Y and Visible.  A point on
// the far side of the globe, or farther from the centre than
// DrawableAngle, gets Visible = false and keeps its X and Y.
void ProjectPoint(GeoPoint& point, const ViewState& view);

// Projects points[first..last] (inclusive); an empty range (last < first)
// does nothing.
void ProjectPoints(GeoPoint* points, int first, int last, const ViewState& view);

// The decoder's new track points projected with the current view (its
// centre's sine and cosine refreshed first).
class ViewTrackProjection final : public TrackProjection {
public:
    explicit ViewTrackProjection(ViewState& view) : view_(view) {}
    void Project(GeoPoint& point) override;

private:
    ViewState& view_;
    // The view's values the last point was projected with (none yet) and
    // what was made of them.
    double centerLat_ = std::numeric_limits<double>::quiet_NaN();
    double sinCenterLat_ = 0, cosCenterLat_ = 0;
    double zoom_ = std::numeric_limits<double>::quiet_NaN();
    int scaleFactor_ = 0;
    double drawableRadius_ = std::numeric_limits<double>::quiet_NaN();
    double minCos_ = 0;
};

// Whether the detailed borders are projected and drawn rather than the
// world outline: there are some, and Zoom >= 20 or "Detailed maps only".
bool UseDetailedBorders(const MapTables& tables, const MapLayers& layers, const ViewState& view);

// Re-projection of every layer the View items show, in this order: the
// receiver (always), the range cells ("maximum Range"), the track points of
// every aircraft in use ("Aircraft"; planes may be null), the detailed
// borders or the world outline ("States"), the grid (rebuilt first; emptied
// when "Lat/Long.-Grid" is off), state names, towns, airports with their
// runways and ILS slots in use, ATS routes, radar sites, GPX points.  Each
// table is walked over exactly the range its loader filled.  Refreshes the
// centre's sine and cosine first.
void Reproject(ViewState& view, const MapLayers& layers, MapTables& tables, LatLongGrid& grid,
               RangeDiagram& ranges, ReceiverLocation& receiver, AircraftTable* planes);

// ---- inverse projection --------------------------------------------------
// Globe radius and miles per pixel at Zoom 1 of the inverse projection and
// of the cursor read-out.
constexpr double kGlobeRadiusNm = 3424.0;
constexpr double kNmPerPixelAtZoom1 = 57.0;
// Kilometres in a nautical mile: the km rings and the cursor read-out.
constexpr double kKmPerNm = 1.852;

// The pixel (x, y) of the map image of imageWidth x imageHeight into Lon,
// Lat (radians) and Visible (true: on the globe's disc).  Outside the disc:
// Lon = Lat = 0 and Visible = false.  CosLat, SinLat, X and Y are left as
// they were.
void PixelToGeo(double x, double y, int imageWidth, int imageHeight, const ViewState& view, GeoPoint& point);

// The screen-frame angles elevation (first) and azimuth (second) into
// latitude (first) and longitude (second, in (-pi, pi]) for the current
// centre, through the 4 x 4 matrices below.
void Rotation(double& first, double& second, const ViewState& view);

// Row-major 4 x 4 matrices with row vectors.
using Matrix4 = std::array<std::array<double, 4>, 4>;
Matrix4 MatrixMult(const Matrix4& a, const Matrix4& b);
Matrix4 RotateY(const Matrix4& m, double angle);   // m x Ry(angle)
Matrix4 RotateZ(const Matrix4& m, double angle);   // m x Rz(angle)
// Row 0 := (cos p cos q, cos p sin q, sin p, 1), the other rows zero.
Matrix4 CoordToVector(double p, double q);
// From row 0: second := atan2(vy/vw, vx/vw), first := pi/2 - acos(vz/vw).
void VectorToCoord(const Matrix4& v, double& first, double& second);

}  // namespace korvantis::display
