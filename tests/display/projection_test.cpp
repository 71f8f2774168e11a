#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <functional>
#include <vector>

#include "display/map_bitmaps.h"
#include "display/projection.h"
#include "display/zoom.h"
#include "intake/receiver.h"
#include "platform/rounding.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;

namespace {

TEST(Projection, SinCosAndViewDefaults)
{
    GeoPoint p{};
    p.Lat = 0.5;
    RefreshSinCos(p);
    EXPECT_DOUBLE_EQ(p.CosLat, std::cos(0.5));
    EXPECT_DOUBLE_EQ(p.SinLat, std::sin(0.5));
    ViewState v;
    EXPECT_DOUBLE_EQ(v.SinCenterLat, std::sin(v.CenterLat));
    EXPECT_DOUBLE_EQ(v.CosCenterLat, std::cos(v.CenterLat));
    ReceiverLocation r;
    EXPECT_NEAR(r.Point().Lat, 51 * kRadiansPerDegree, 1e-15);
    EXPECT_NEAR(r.Point().Lon, 6 * kRadiansPerDegree, 1e-15);
    EXPECT_FALSE(r.Options.allAirTargetsWithin180NM);
    EXPECT_FALSE(r.Options.allSurfaceTargetsWithin45NM);
    v.CenterLat = 0.2;
    RefreshCenterSinCos(v);
    EXPECT_DOUBLE_EQ(v.SinCenterLat, std::sin(0.2));
}

TEST(Projection, ForwardProjectionOfOnePoint)
{
    ViewState v;
    GeoPoint centre = MakeGeoPoint(v.CenterLat, v.CenterLon);
    ProjectPoint(centre, v);
    EXPECT_TRUE(centre.Visible);
    EXPECT_EQ(centre.X, 0);
    EXPECT_EQ(centre.Y, 0);

    // One degree north: 60 x Zoom pixels per radian, y upward negative.
    GeoPoint north = MakeGeoPoint(v.CenterLat + kRadiansPerDegree, v.CenterLon);
    ProjectPoint(north, v);
    EXPECT_TRUE(north.Visible);
    EXPECT_EQ(north.X, 0);
    EXPECT_EQ(north.Y, -static_cast<int>(std::lround(std::sin(kRadiansPerDegree) * 6000)));

    GeoPoint east = MakeGeoPoint(v.CenterLat, v.CenterLon + kRadiansPerDegree);
    ProjectPoint(east, v);
    EXPECT_GT(east.X, 0);

    // Beyond the zoom's limit (6 pi / Zoom radians) and on the far side.
    GeoPoint far = MakeGeoPoint(v.CenterLat - 20 * kRadiansPerDegree, v.CenterLon);
    far.X = 123;
    far.Y = 456;
    ProjectPoint(far, v);
    EXPECT_FALSE(far.Visible);
    EXPECT_EQ(far.X, 123);
    EXPECT_EQ(far.Y, 456);
    v.Zoom = 1;
    GeoPoint antipode = MakeGeoPoint(-v.CenterLat, v.CenterLon + 180 * kRadiansPerDegree);
    ProjectPoint(antipode, v);
    EXPECT_FALSE(antipode.Visible);
    ProjectPoint(far, v);
    EXPECT_TRUE(far.Visible);
}

// The projection the way it is written down: arccosine of the clamped
// cosine, compared with both limits.  The fast pass compares cosines.
bool ReferenceDrawable(const GeoPoint& p, const ViewState& v)
{
    const double dl = p.Lon - v.CenterLon;
    const double k = std::clamp(p.SinLat * v.SinCenterLat + p.CosLat * v.CosCenterLat * std::cos(dl), -1.0, 1.0);
    const double c = std::acos(k);
    const double reach = std::max(6 * std::numbers::pi * v.ScaleFactor, v.DrawableRadius / 60) / v.Zoom;
    return c <= std::numbers::pi / 2 && c <= reach;
}

GeoPoint Projected(double latDeg, double lonDeg, const ViewState& v)
{
    GeoPoint p = MakeGeoPoint(latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree);
    p.X = -9999;
    p.Y = -9999;
    ProjectPoint(p, v);
    return p;
}

TEST(Projection, WorkedValuesAtTheStartZoom)
{
    ViewState v;
    v.Zoom = ZoomForPosition(56, 1);   // 207.97
    struct Row {
        double lat, lon;
        int x, y;
    } rows[] = {{51, 6, 0, 0}, {52, 6, 0, -218}, {51, 7, 137, -1}, {51, 8, 274, -4}, {56.1, 6, 0, -1109}};
    for (const Row& r : rows) {
        const GeoPoint p = Projected(r.lat, r.lon, v);
        EXPECT_TRUE(p.Visible) << r.lat << " " << r.lon;
        EXPECT_EQ(p.X, r.x) << r.lat << " " << r.lon;
        EXPECT_EQ(p.Y, r.y) << r.lat << " " << r.lon;
    }
    // The limit at this zoom is 6 pi / 207.97 rad, 5.193 degrees.
    const GeoPoint beyond = Projected(56.3, 6, v);
    EXPECT_FALSE(beyond.Visible);
    EXPECT_EQ(beyond.X, -9999);
    EXPECT_EQ(beyond.Y, -9999);
}

TEST(Projection, WorkedValuesAtZoom100)
{
    ViewState v;
    v.Zoom = 100;
    GeoPoint p = Projected(51, 7, v);
    EXPECT_TRUE(p.Visible);
    EXPECT_EQ(p.X, 66);
    EXPECT_EQ(p.Y, 0);
    p = Projected(52, 6, v);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, -105);
}

TEST(Projection, DrawableRuleOfTheHemisphereAndTheZoomLimit)
{
    ViewState v;
    v.Zoom = 12;   // 6 pi / 12 = pi / 2: the whole near hemisphere
    // 89.9999 degrees from the centre, on the meridian and across.
    EXPECT_TRUE(Projected(51 - 89.9999, 6, v).Visible);
    EXPECT_TRUE(Projected(129 - 89.9999, 6 + 180, v).Visible);   // over the pole
    EXPECT_FALSE(Projected(129 - 90.001, 6 + 180, v).Visible);
    EXPECT_FALSE(Projected(51 - 90.001, 6, v).Visible);
    v.Zoom = 1;    // at any zoom the far side stays hidden
    EXPECT_FALSE(Projected(51 - 90.001, 6, v).Visible);
    EXPECT_FALSE(Projected(-51, 186, v).Visible);

    // A larger bitmap (ScaleFactor 2) doubles the angular limit.
    v.Zoom = ZoomForPosition(56, 1);
    v.ScaleFactor = 2;
    EXPECT_TRUE(Projected(56.3, 6, v).Visible);
    EXPECT_FALSE(Projected(61.5, 6, v).Visible);
}

// The drawable part of the map reaches beyond the bitmap's corners, however
// large the bitmap, and no farther than half as far again.
TEST(Projection, TheDrawableLimitFollowsTheBitmapsHalfDiagonal)
{
    const struct {
        int width, height;
    } sizes[] = {{633, 663}, {1256, 700}, {2536, 1300}, {3816, 2020}, {7656, 4300}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        ViewState v;
        v.Zoom = ZoomForPosition(56, 1);
        MapBitmaps b;
        ResizeBitmaps(b, v, size.width, size.height, size.width);
        const double corner = std::hypot(size.width / 2.0, size.height / 2.0);
        // Due south of the centre: projected that many pixels below it, or
        // that many pixels of arc away (60 x Zoom a radian).
        const auto below = [&](double pixels) {
            return Projected(51 - std::asin(pixels / (60 * v.Zoom)) / kRadiansPerDegree, 6, v);
        };
        const auto away = [&](double pixels) {
            return Projected(51 - pixels / (60 * v.Zoom) / kRadiansPerDegree, 6, v);
        };
        const GeoPoint inCorner = below(corner + 2);
        EXPECT_TRUE(inCorner.Visible);
        EXPECT_NEAR(inCorner.Y, corner + 2, 1);
        EXPECT_TRUE(away(std::max(1125.0, 1.45 * corner)).Visible);
        EXPECT_FALSE(away(std::max(1140.0, 1.55 * corner)).Visible);
    }
}

TEST(Projection, FastDrawableTestAgreesWithTheArccosine)
{
    ViewState v;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    const double zooms[] = {1, 4.595, 12, 19.19, 30.91, 207.97, 35743.36};
    int checked = 0;
    for (double z : zooms) {
        v.Zoom = z;
        for (int i = 0; i < 4000; ++i) {
            v.SetCenter((next() - 0.5) * 3.1, (next() - 0.5) * 6.28);
            // Points spread over the globe and close around the centre.
            const double spread = i % 2 ? 3.14 : 12.0 / z;
            GeoPoint p = MakeGeoPoint(std::clamp(v.CenterLat + (next() - 0.5) * spread, -1.5707, 1.5707),
                                      v.CenterLon + (next() - 0.5) * 2 * spread);
            ProjectPoint(p, v);
            EXPECT_EQ(p.Visible, ReferenceDrawable(p, v)) << z << " " << p.Lat << " " << p.Lon;
            if (p.Visible) {
                const double dl = p.Lon - v.CenterLon;
                EXPECT_EQ(p.X, RoundHalfEven(std::sin(dl) * p.CosLat * 60 * v.Zoom));
                EXPECT_EQ(p.Y, -RoundHalfEven((p.SinLat * v.CosCenterLat -
                                               p.CosLat * v.SinCenterLat * std::cos(dl)) * 60 * v.Zoom));
            }
            ++checked;
        }
    }
    EXPECT_EQ(checked, 28000);
}

TEST(Projection, CentreSetterRefreshesSineAndCosine)
{
    ViewState v;
    v.SetCenterLat(-0.3);
    EXPECT_DOUBLE_EQ(v.CenterLat, -0.3);
    EXPECT_DOUBLE_EQ(v.SinCenterLat, std::sin(-0.3));
    EXPECT_DOUBLE_EQ(v.CosCenterLat, std::cos(-0.3));
    v.SetCenter(0.7, -2.0);
    EXPECT_DOUBLE_EQ(v.CenterLon, -2.0);
    EXPECT_DOUBLE_EQ(v.SinCenterLat, std::sin(0.7));
    // The new centre projects to the middle of the map.
    GeoPoint c = MakeGeoPoint(0.7, -2.0);
    ProjectPoint(c, v);
    EXPECT_TRUE(c.Visible);
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(c.Y, 0);
}

TEST(Projection, ProjectPointsWalksTheInclusiveRangeOnly)
{
    ViewState v;
    GeoPoint pts[5];
    for (GeoPoint& p : pts) {
        p = MakeGeoPoint(v.CenterLat, v.CenterLon);
        p.Visible = false;
        p.X = 55;
    }
    ProjectPoints(pts, 1, 3, v);
    EXPECT_FALSE(pts[0].Visible);
    EXPECT_EQ(pts[0].X, 55);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(pts[i].Visible);
        EXPECT_EQ(pts[i].X, 0);
    }
    EXPECT_FALSE(pts[4].Visible);
    ProjectPoints(pts, 4, 3, v);   // empty
    EXPECT_FALSE(pts[4].Visible);
}

// Points at many distances and bearings from the start centre (51 N 6 E):
// near the centre, about the zoom limits of the views below, beyond the
// horizon and at the antipode.
std::vector<GeoPoint> RingsAboutTheStartCentre()
{
    const ViewState start;
    std::vector<GeoPoint> points;
    for (int bearing = 0; bearing < 360; bearing += 45) {
        const double b = bearing * kRadiansPerDegree;
        for (double deg = 0.0; deg <= 40.0; deg += 0.5) {
            const double d = deg * kRadiansPerDegree;
            const double lat = std::asin(std::sin(start.CenterLat) * std::cos(d) +
                                         std::cos(start.CenterLat) * std::sin(d) * std::cos(b));
            const double lon = start.CenterLon + std::atan2(std::sin(b) * std::sin(d) * std::cos(start.CenterLat),
                                                            std::cos(d) - std::sin(start.CenterLat) * std::sin(lat));
            points.push_back(MakeGeoPoint(lat, lon));
        }
    }
    points.push_back(MakeGeoPoint(-start.CenterLat, start.CenterLon + std::numbers::pi));
    points.push_back(MakeGeoPoint(start.CenterLat - std::numbers::pi / 2, start.CenterLon));
    for (GeoPoint& p : points) {
        p.X = -7;   // kept by a point that is not drawable
        p.Y = 9;
        p.Visible = false;
    }
    return points;
}

// Every point projected afresh with the view as it is now.
std::vector<GeoPoint> FreshProjection(std::vector<GeoPoint> points, const ViewState& view)
{
    ViewState fresh = view;
    RefreshCenterSinCos(fresh);
    for (GeoPoint& p : points)
        ProjectPoint(p, fresh);
    return points;
}

struct ViewChange {
    const char* name;
    std::vector<std::function<void(ViewState&)>> steps;
};

// The decoder's projection keeps what it made of the view between points:
// after each way the view can change, every point it projects is exactly
// the point projected afresh with the view as it now is.
TEST(Projection, TrackProjectionFollowsEveryChangeOfTheView)
{
    const auto setZoom = [](double z) { return [z](ViewState& v) { v.Zoom = z; }; };
    const auto setScale = [](int s) { return [s](ViewState& v) { v.ScaleFactor = s; }; };
    const auto setLat = [](double lat) { return [lat](ViewState& v) { v.CenterLat = lat; }; };
    const auto resize = [](int width, int imageWidth) {
        return [width, imageWidth](ViewState& v) {
            MapBitmaps b;
            ResizeBitmaps(b, v, width, 300, imageWidth);
        };
    };
    const ViewState start;
    const std::vector<ViewChange> cases = {
        {"zoom in, assigned", {setZoom(200.0)}},
        {"zoom out, assigned", {setZoom(50.0)}},
        {"zoom out to the hemisphere", {setZoom(1.0)}},
        {"zoom from the track bar", {[](ViewState& v) { v.Zoom = ZoomForPosition(40, v.ScaleFactor); }}},
        {"zoom out and back", {setZoom(50.0), setZoom(100.0)}},
        {"scale factor, assigned", {setScale(2)}},
        {"scale factor up and back", {setScale(3), setScale(1)}},
        {"scale factor from a larger bitmap", {resize(1600, 800)}},
        {"scale factor from larger and back", {resize(2400, 800), resize(800, 800)}},
        {"centre latitude assigned, sine and cosine stale", {setLat(0.6)}},
        {"centre latitude assigned, sine and cosine refreshed",
         {[](ViewState& v) { v.CenterLat = 1.0; RefreshCenterSinCos(v); }}},
        {"centre latitude through SetCenterLat", {[](ViewState& v) { v.SetCenterLat(0.75); }}},
        {"centre through SetCenter", {[](ViewState& v) { v.SetCenter(0.95, 0.2); }}},
        {"centre latitude away and back", {setLat(0.5), setLat(start.CenterLat)}},
        {"centre longitude assigned", {[](ViewState& v) { v.CenterLon = 0.2; }}},
        {"zoom and scale factor together, same limit", {[](ViewState& v) { v.Zoom = 200.0; v.ScaleFactor = 2; }}},
        {"every field at once",
         {[](ViewState& v) { v.SetCenter(0.8, 0.05); v.Zoom = 60.0; v.ScaleFactor = 2; }}},
    };
    const std::vector<GeoPoint> points = RingsAboutTheStartCentre();
    const auto same = [](const GeoPoint& a, const GeoPoint& b) {
        return a.X == b.X && a.Y == b.Y && a.Visible == b.Visible;
    };
    for (const ViewChange& c : cases) {
        SCOPED_TRACE(c.name);
        ViewState view;
        ViewTrackProjection projection{view};
        std::vector<GeoPoint> before = FreshProjection(points, view);
        for (size_t step = 0; step <= c.steps.size(); ++step) {
            SCOPED_TRACE("after step " + std::to_string(step));
            if (step > 0) c.steps[step - 1](view);
            const std::vector<GeoPoint> expected = FreshProjection(points, view);
            // Each step changes what is drawn, so a projection that kept
            // the view before it would be caught.
            if (step > 0)
                EXPECT_FALSE(std::equal(before.begin(), before.end(), expected.begin(), same));
            int wrong = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                GeoPoint p = points[i];
                projection.Project(p);
                if (!same(p, expected[i])) ++wrong;
            }
            EXPECT_EQ(wrong, 0);
            before = expected;
        }
    }
}

}  // namespace
