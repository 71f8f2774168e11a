/*
 * Tests the airport grid, which folds latitude and longitude into a square of cells 1/30 degree
 * wide. Each cell byte starts at 255, and marking an airport clears one bit chosen by the
 * longitude's quadrant and the hemisphere. NearbyAirports combines a cell with its four edge
 * neighbours, the grid does not wrap at its edges, and its border cells always read 255. Positions
 * out of range or not finite are refused: CellOf answers 255, Refused is set and nothing is
 * written.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <cmath>
#include <limits>
#include <memory>

#include "intake/airport_grid.h"

using namespace korvantis::intake;

namespace {

class AirportGridTest : public ::testing::Test {
protected:
    std::unique_ptr<AirportGrid> map = std::make_unique<AirportGrid>();
    // Width of one cell in degrees, the inverse of the Scale of 30 cells per degree.
    static constexpr double kCell = 1.0 / 30.0;
};

TEST_F(AirportGridTest, EmptyGridAnswers255EverywhereAndMarkingSucceeds)
{
    // Poles, both ends of the longitude range and quadrant edges all read 255 while the grid is
    // empty.
    const double points[][2] = {{0, 0}, {50, 8}, {-89.99, -179.99}, {89.99, 359.99}, {-90, 0}, {90, 90},
                                {0.01, 89.99}, {45, 180}, {-45, -90}};
    for (const auto& p : points) EXPECT_EQ(map->NearbyAirports(p[0], p[1]), 255) << p[0] << " " << p[1];
    EXPECT_TRUE(map->MarkAirport(50, 8));
    EXPECT_DOUBLE_EQ(map->Scale, 30.0);
}

TEST_F(AirportGridTest, MarkedAirportIsSeenOneCellAwayButNotTwo)
{
    ASSERT_TRUE(map->MarkAirport(50, 8));
    // Lat 50 and lon 8 give cells 50 × 30 = 1500 and 8 × 30 = 240; the northern hemisphere's first
    // quadrant clears bit 0, giving 0xFE.
    EXPECT_EQ(map->LonCell, 240);
    EXPECT_EQ(map->LatCell, 1500);
    EXPECT_EQ(map->Mask, 0xFE);
    EXPECT_EQ(map->At(240, 1500), 0xFE);
    EXPECT_EQ(map->NearbyAirports(50, 8), 0xFE);
    // A step of one cell along either axis still sees the airport, but two cells away or one cell
    // diagonally does not.
    const double one[][2] = {{kCell, 0}, {-kCell, 0}, {0, kCell}, {0, -kCell}};
    for (const auto& d : one) EXPECT_EQ(map->NearbyAirports(50 + d[0], 8 + d[1]), 0xFE) << d[0] << " " << d[1];
    const double two[][2] = {{2 * kCell, 0}, {-2 * kCell, 0}, {0, 2 * kCell}, {0, -2 * kCell}, {kCell, kCell}};
    for (const auto& d : two) EXPECT_EQ(map->NearbyAirports(50 + d[0], 8 + d[1]), 255) << d[0] << " " << d[1];
}

TEST_F(AirportGridTest, CellsAndMasksByQuadrantAndHemisphere)
{
    struct Case {
        double lat, lon;
        int lonCell, latCell;
        uint8_t mask;
    } cases[] = {
        {50, 8, 240, 1500, 0xFE},     {50, 98, 240, 1500, 0xFD},   {50, -172, 240, 1500, 0xFB},
        {50, -8, 2460, 1500, 0xF7},   {-30, 8, 240, 1800, 0xEF},   {-30, 98, 240, 1800, 0xDF},
        {-30, 188, 240, 1800, 0xBF},  {-30, -8, 2460, 1800, 0x7F}, {50, 359.99, 0, 1500, 0xFE},
        {0, 0, 0, 0, 0xFE},           {90, 0, 0, 0, 0xEF},         {-90, 0, 0, 0, 0xEF},
    };
    // Both coordinates are folded into 0..90 before scaling. Lon -8 becomes 352, the fourth
    // quadrant, and 82 × 30 = 2460, so bit 3 is cleared (0xF7); lat -30 folds to 60, so row 1800,
    // and the southern half uses bits 4 to 7 (0xEF for lon 8).
    for (const auto& c : cases) {
        map->Clear();
        map->MarkAirport(c.lat, c.lon);
        EXPECT_EQ(map->LonCell, c.lonCell) << c.lat << " " << c.lon;
        EXPECT_EQ(map->LatCell, c.latCell) << c.lat << " " << c.lon;
        EXPECT_EQ(map->Mask, c.mask) << c.lat << " " << c.lon;
        EXPECT_EQ(map->At(c.lonCell, c.latCell), c.mask) << c.lat << " " << c.lon;
    }
}

TEST_F(AirportGridTest, AirportsOfTwoQuadrantsInOneCellConflict)
{
    EXPECT_TRUE(map->MarkAirport(50, 8));
    // Marks in different quadrants of one cell clear both bits (0xFC) even though the second mark
    // reports a conflict, and either position then reads 0xFC.
    EXPECT_TRUE(map->MarkAirport(50.01, 8.01));   // same quadrant nearby: no conflict
    EXPECT_FALSE(map->MarkAirport(50, 98));
    EXPECT_EQ(map->At(240, 1500), 0xFC);
    EXPECT_EQ(map->NearbyAirports(50, 8), 0xFC);
    EXPECT_EQ(map->NearbyAirports(50, 98), 0xFC);
}

TEST_F(AirportGridTest, BorderCellsStandInAtTheEdgesAndAreNeverWritten)
{
    // Column 0 and row 0: the neighbours at -1 are the border and read 255.
    EXPECT_TRUE(map->MarkAirport(0, 0));
    EXPECT_EQ(map->NearbyAirports(0, 0), 0xFE);
    // Index -1 is the border, not a wrapped cell; it reads 255 and is never marked.
    EXPECT_EQ(map->At(-1, 0), 255);
    EXPECT_EQ(map->At(0, -1), 255);
    // Column 2699 does not see column 0: the square does not wrap.
    EXPECT_EQ(map->NearbyAirports(0, 90 - kCell), 255);
    EXPECT_TRUE(map->MarkAirport(89.95, 89.95));
    // Index 2700 is the border on the far side, and stays 255 after a mark in the corner cell.
    EXPECT_EQ(map->At(2700, 2698), 255);
    EXPECT_EQ(map->At(2698, 2700), 255);
}

TEST_F(AirportGridTest, ClearEmptiesTheGrid)
{
    map->MarkAirport(50, 8);
    map->Clear();
    EXPECT_EQ(map->NearbyAirports(50, 8), 255);
}

TEST_F(AirportGridTest, PositionsOutOfRangeOrNotFiniteAreRefused)
{
    // Each refused input answers 255 from CellOf and NearbyAirports and false from MarkAirport.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[][2] = {{nan, 0}, {0, nan}, {inf, 0}, {0, -inf}, {-90.5, 0}, {91, 0}, {0, 360.5},
                             {0, -181}, {1e300, 1e300}, {-1e300, 5}, {50, 720}};
    for (const auto& p : bad) {
        EXPECT_EQ(map->CellOf(p[0], p[1]), 255) << p[0] << " " << p[1];
        EXPECT_TRUE(map->Refused);
        EXPECT_EQ(map->NearbyAirports(p[0], p[1]), 255);
        EXPECT_FALSE(map->MarkAirport(p[0], p[1]));
    }
    // Nothing was written anywhere.
    for (int lon = -1; lon <= 2700; lon += 7)
        for (int lat = -1; lat <= 2700; lat += 13) ASSERT_EQ(map->At(lon, lat), 255);
    // A valid position in an empty cell also answers 255, but leaves Refused false; only the flag
    // tells the two cases apart.
    EXPECT_EQ(map->CellOf(50, 8), 255);
    EXPECT_FALSE(map->Refused);
}

}  // namespace
