/*
 * Tests PixelToGeo, which turns a widget pixel back into latitude and longitude for a ViewState,
 * against ProjectPoint going forward. It also tests the Rotation and 4x4 matrix helpers. The
 * centre pixel, screen directions and pixels outside the globe's disc are checked directly. Random
 * views and points are projected and inverted within an error bound. A fixed-seed linear
 * congruential generator makes each run draw the same cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstdint>

#include "display/projection.h"
#include "display/zoom.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

// Great-circle angle by the spherical law of cosines. The clamp keeps rounding from pushing the
// acos argument past ±1, which would give NaN.
double AngularDistance(double lat1, double lon1, double lat2, double lon2)
{
    const double k = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon1 - lon2);
    return std::acos(std::clamp(k, -1.0, 1.0));
}

TEST(InverseProjection, CentrePixelGivesTheCentre)
{
    ViewState v;
    v.Zoom = ZoomForPosition(56, 1);
    GeoPoint p = MakeGeoPoint(0, 0);
    // A 633×500 widget whose centre falls on a half pixel.
    PixelToGeo(633 / 2.0, 500 / 2.0, 633, 500, v, p);
    EXPECT_TRUE(p.Visible);
    EXPECT_NEAR(p.Lat, v.CenterLat, 1e-12);
    EXPECT_NEAR(p.Lon, v.CenterLon, 1e-12);
}

TEST(InverseProjection, DirectionsOnTheScreen)
{
    ViewState v;
    v.Zoom = 100;
    GeoPoint right{}, below{};
    // Fifty pixels right of the centre, and fifty below it.
    PixelToGeo(316.5 + 50, 250, 633, 500, v, right);
    PixelToGeo(316.5, 250 + 50, 633, 500, v, below);
    EXPECT_GT(right.Lon, v.CenterLon);   // x to the east
    EXPECT_NEAR(right.Lat, v.CenterLat, 0.002);
    EXPECT_LT(below.Lat, v.CenterLat);   // y downward is south
    EXPECT_NEAR(below.Lon, v.CenterLon, 1e-12);
}

TEST(InverseProjection, OutsideTheGlobeIsNotValid)
{
    ViewState v;
    v.Zoom = ZoomForPosition(16, 1);   // 4.595: the corner is 5003 NM out
    GeoPoint p = MakeGeoPoint(0.3, 0.4);
    PixelToGeo(0, 0, 633, 500, v, p);
    EXPECT_FALSE(p.Visible);
    EXPECT_EQ(p.Lat, 0.0);
    EXPECT_EQ(p.Lon, 0.0);
    // Just inside the 3424 NM disc it is valid.
    const double px = 3423.0 * v.Zoom / kNmPerPixelAtZoom1;
    PixelToGeo(316.5 + px, 250, 633, 500, v, p);
    EXPECT_TRUE(p.Visible);
}

TEST(InverseProjection, RoundTripWithinTheTwoRadiiAndHalfAPixel)
{
    uint32_t seed = 99;
    auto next = [&seed] {
        // Each step keeps the top 24 bits of the 32-bit seed as a fraction in [0, 1).
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    const int w = 633, h = 500;
    for (int pos : {16, 31, 36, 56, 80, 110}) {
        ViewState v;
        v.Zoom = ZoomForPosition(pos, 1);
        for (int i = 0; i < 500; ++i) {
            v.SetCenter((next() - 0.5) * 2.8, (next() - 0.5) * 6.2);
            // At 60 × Zoom pixels a radian, the offsets stay within about 300 px of the centre,
            // and never more than 1.2 radians.
            const double range = std::min(1.2, 300.0 / (60 * v.Zoom));   // within 300 px
            GeoPoint p = MakeGeoPoint(v.CenterLat + (next() - 0.5) * range, v.CenterLon + (next() - 0.5) * range);
            ProjectPoint(p, v);
            if (!p.Visible) continue;
            GeoPoint back{};
            // ProjectPoint gives X and Y relative to the centre, so the widget's integer centre is
            // added back before inverting.
            PixelToGeo(w / 2 + p.X, h / 2 + p.Y, w, h, v, back);
            ASSERT_TRUE(back.Visible);
            const double c = AngularDistance(v.CenterLat, v.CenterLon, p.Lat, p.Lon);
            const double err = AngularDistance(p.Lat, p.Lon, back.Lat, back.Lon);
            // 0.12 % of the distance from the centre (3424 NM and 57 NM a
            // pixel against 60 x Zoom pixels a radian), the rounding of X
            // and Y and the half pixel of the integer centre.
            const double pixel = 1.0 / (60 * v.Zoom);
            EXPECT_LE(err, 0.0012 * c + 1.3 * pixel) << pos << " " << i;
        }
    }
}

TEST(InverseProjection, RotationMatchesTheClosedForm)
{
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / double(1 << 24);
    };
    for (int i = 0; i < 2000; ++i) {
        ViewState v;
        v.SetCenter((next() - 0.5) * 3.1, (next() - 0.5) * 6.28);
        const double u = (next() - 0.5) * 1.4;
        const double w = (next() - 0.5) * 1.4;
        const double s = std::sqrt(u * u + w * w);
        // Only points inside the unit disc have an angle from the axis. Rotation then rewrites e
        // and a, which are compared with the closed-form latitude and longitude.
        if (s >= 1) continue;
        double e = std::acos(s);
        double a = std::atan2(u, w);
        Rotation(e, a, v);
        const double lat = std::asin(std::sqrt(1 - s * s) * std::sin(v.CenterLat) - w * std::cos(v.CenterLat));
        double lon = v.CenterLon + std::atan2(u, std::sqrt(1 - s * s) * std::cos(v.CenterLat) + w * std::sin(v.CenterLat));
        while (lon > std::numbers::pi) lon -= 2 * std::numbers::pi;
        while (lon <= -std::numbers::pi) lon += 2 * std::numbers::pi;
        EXPECT_NEAR(e, lat, 1e-9);
        double dl = a - lon;
        while (dl > std::numbers::pi) dl -= 2 * std::numbers::pi;
        while (dl <= -std::numbers::pi) dl += 2 * std::numbers::pi;
        // The longitude error is scaled by cos(lat), so near a pole, where longitude barely moves
        // a point, it is measured as ground distance.
        EXPECT_NEAR(dl * std::cos(lat), 0.0, 1e-9);
        // The longitude comes back in (-pi, pi].
        EXPECT_GT(a, -std::numbers::pi - 1e-15);
        EXPECT_LE(a, std::numbers::pi);
    }
}

TEST(InverseProjection, MatrixHelpers)
{
    Matrix4 id{};
    for (int i = 0; i < 4; ++i) id[i][i] = 1;
    Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = i * 4 + j + 1;
    // The identity on either side leaves m unchanged.
    EXPECT_EQ(MatrixMult(m, id), m);
    EXPECT_EQ(MatrixMult(id, m), m);
    const Matrix4 sq = MatrixMult(m, m);
    // Each entry is a row of the left matrix times a column of the right.
    EXPECT_DOUBLE_EQ(sq[0][0], 1 * 1 + 2 * 5 + 3 * 9 + 4 * 13);
    EXPECT_DOUBLE_EQ(sq[1][2], 5 * 3 + 6 * 7 + 7 * 11 + 8 * 15);

    // Rotating the identity yields the rotation matrix itself, so its sine signs can be read off
    // directly.
    const Matrix4 ry = RotateY(id, 0.3);
    EXPECT_DOUBLE_EQ(ry[0][0], std::cos(0.3));
    EXPECT_DOUBLE_EQ(ry[0][2], -std::sin(0.3));
    EXPECT_DOUBLE_EQ(ry[2][0], std::sin(0.3));
    EXPECT_DOUBLE_EQ(ry[1][1], 1.0);
    const Matrix4 rz = RotateZ(id, 0.3);
    EXPECT_DOUBLE_EQ(rz[0][1], std::sin(0.3));
    EXPECT_DOUBLE_EQ(rz[1][0], -std::sin(0.3));

    // Row 0 holds the unit vector of the coordinates with a 1 in the fourth place, and the other
    // rows are zero. VectorToCoord recovers 0.4 and 1.1 from it.
    const Matrix4 v = CoordToVector(0.4, 1.1);
    EXPECT_NEAR(v[0][0], std::cos(0.4) * std::cos(1.1), 1e-15);
    EXPECT_NEAR(v[0][1], std::cos(0.4) * std::sin(1.1), 1e-15);
    EXPECT_NEAR(v[0][2], std::sin(0.4), 1e-15);
    EXPECT_EQ(v[0][3], 1.0);
    EXPECT_EQ(v[1][0], 0.0);
    double f = 0, s = 0;
    VectorToCoord(v, f, s);
    EXPECT_NEAR(f, 0.4, 1e-12);
    EXPECT_NEAR(s, 1.1, 1e-12);
}

}  // namespace
