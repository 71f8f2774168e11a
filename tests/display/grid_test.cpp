#include <gtest/gtest.h>

#include <cmath>

#include "display/lat_long_grid.h"
#include "display/zoom.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

bool IsSeparator(const GeoPoint& p) { return p.Lon == 0 && p.Lat == 0; }

TEST(Grid, CountsAtBothSpacings)
{
    LatLongGrid grid;
    MakeLatLong(grid, ZoomForPosition(36, 1));   // 30.91
    EXPECT_EQ(grid.Count, 131766);
    MakeLatLong(grid, 30.0);                      // exactly 30: ten degrees
    EXPECT_EQ(grid.Count, 14640);
    MakeLatLong(grid, ZoomForPosition(35, 1));   // 28.10
    EXPECT_EQ(grid.Count, 14640);
    MakeLatLong(grid, 30.000001);
    EXPECT_EQ(grid.Count, 131766);
}

TEST(Grid, LinesBetweenSeparatorsWithTheirSineAndCosine)
{
    LatLongGrid grid;
    MakeLatLong(grid, 10);
    // First meridian: -180 degrees, separator pairs around it.
    EXPECT_TRUE(IsSeparator(grid.Points[1]));
    EXPECT_DOUBLE_EQ(grid.Points[2].Lon, -180 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(grid.Points[2].Lat, -90 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(grid.Points[182].Lat, 90 * kRadiansPerDegree);
    EXPECT_TRUE(IsSeparator(grid.Points[183]));
    // -179 is skipped at ten degrees, its two separators stay.
    EXPECT_TRUE(IsSeparator(grid.Points[184]));
    EXPECT_TRUE(IsSeparator(grid.Points[185]));
    EXPECT_TRUE(IsSeparator(grid.Points[grid.Count]));
    int meridianVertices = 0, parallelVertices = 0;
    bool inParallels = false;
    int separators = 0;
    for (int i = 1; i <= grid.Count; ++i) {
        const GeoPoint& p = grid.Points[i];
        EXPECT_DOUBLE_EQ(p.SinLat, std::sin(p.Lat)) << i;
        EXPECT_DOUBLE_EQ(p.CosLat, std::cos(p.Lat)) << i;
        if (IsSeparator(p)) {
            ++separators;
            if (separators > 2 * 361) inParallels = true;
            continue;
        }
        // -170 mod 10 is 0 in this arithmetic too: every line is on a
        // multiple of ten degrees.
        if (!inParallels) {
            ++meridianVertices;
            EXPECT_EQ(std::lround(p.Lon / kRadiansPerDegree) % 10, 0) << i;
        } else {
            ++parallelVertices;
            EXPECT_EQ(std::lround(p.Lat / kRadiansPerDegree) % 10, 0) << i;
        }
    }
    // Two per line, and the vertex (0, 0) of meridian 0 and of the equator
    // reads as a pen-up too.
    EXPECT_EQ(separators, 2 * (361 + 181) + 2);
    EXPECT_EQ(meridianVertices + parallelVertices + separators, grid.Count);
}

}  // namespace
