#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <cmath>

#include "display/projection.h"
#include "intake/receiver.h"

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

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
    EXPECT_NEAR(r.Point().Lat, 51 * kDeg, 1e-15);
    EXPECT_NEAR(r.Point().Lon, 6 * kDeg, 1e-15);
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
    GeoPoint north = MakeGeoPoint(v.CenterLat + kDeg, v.CenterLon);
    ProjectPoint(north, v);
    EXPECT_TRUE(north.Visible);
    EXPECT_EQ(north.X, 0);
    EXPECT_EQ(north.Y, -static_cast<int>(std::lround(std::sin(kDeg) * 6000)));

    GeoPoint east = MakeGeoPoint(v.CenterLat, v.CenterLon + kDeg);
    ProjectPoint(east, v);
    EXPECT_GT(east.X, 0);

    // Beyond the zoom's limit (6 pi / Zoom radians) and on the far side.
    GeoPoint far = MakeGeoPoint(v.CenterLat - 20 * kDeg, v.CenterLon);
    far.X = 123;
    far.Y = 456;
    ProjectPoint(far, v);
    EXPECT_FALSE(far.Visible);
    EXPECT_EQ(far.X, 123);
    EXPECT_EQ(far.Y, 456);
    v.Zoom = 1;
    GeoPoint antipode = MakeGeoPoint(-v.CenterLat, v.CenterLon + 180 * kDeg);
    ProjectPoint(antipode, v);
    EXPECT_FALSE(antipode.Visible);
    ProjectPoint(far, v);
    EXPECT_TRUE(far.Visible);
}

}  // namespace
