/*
 * Checks which points Reproject recomputes for the view. Each test marks points at the view centre
 * with X and Y of 777 and Visible false, runs Reproject over a fresh fixture, and then tells a
 * projected point (visible at 0, 0) from one left alone. The fixture starts each test at zoom 100
 * with an empty aircraft table and the grid layer off, and each test switches on only the layers
 * it checks. Further tests pin UseDetailedBorders, the rebuilding of the lat/long grid, the
 * refresh of a centre written directly, and the capacity rules of FixedTable.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "display/dead_reckoning.h"
#include "display/lat_long_grid.h"
#include "display/map_tables.h"
#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/geo_point.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;

namespace {

// A point at the display centre (so any projection makes it drawable at
// 0, 0) carrying a mark that a projection would overwrite.
GeoPoint Unprojected(const ViewState& v)
{
    GeoPoint p = MakeGeoPoint(v.CenterLat, v.CenterLon);
    p.X = 777;
    p.Y = 777;
    p.Visible = false;
    return p;
}

// Projecting the centre cannot yield X and Y of 777 with Visible false, so WasProjected and
// Untouched never both hold for one point. A point projected anywhere but the centre satisfies
// neither.
bool WasProjected(const GeoPoint& p) { return p.Visible && p.X == 0 && p.Y == 0; }
bool Untouched(const GeoPoint& p) { return !p.Visible && p.X == 777 && p.Y == 777; }

struct ReprojectFixture : ::testing::Test {
    ViewState view;
    MapLayers layers;
    MapTables tables;
    LatLongGrid grid;
    RangeDiagram ranges;
    ReceiverLocation receiver;
    AircraftTable planes{8, testsupport::UnknownAirframes(), testsupport::UnknownCountries()};

    void SetUp() override
    {
        // The grid stays off so that Runs in other tests leave the grid table alone;
        // GridRebuiltOrEmptied switches it on itself.
        view.Zoom = 100;
        planes.Clear();
        layers.Grid = false;
    }

    // Passes the aircraft table by address; every other argument is a fixture member, so each test
    // sets its state through the fields and then calls Run.
    void Run() { Reproject(view, layers, tables, grid, ranges, receiver, &planes); }

    // Fills n entries of a point table and plants a marked entry just past
    // the filled part, in storage the table owns.
    template <typename Table>
    void FillPoints(Table& t, int n)
    {
        for (int i = 0; i < n; ++i) t.Append(Unprojected(view));
        // Writes the mark through Data() at index n, one past the last appended entry, so a loop
        // that ran to Count inclusive would show up as a projected extra point. It needs the
        // appends to have given the table storage; every caller passes n of at least 1.
        t.Data()[n] = Unprojected(view);
    }
};

// With 3, 4 and 2 entries filled, indices 0..2, 0..3 and 0..1 must come out projected while the
// marks at 3, 4 and 2 must not. This pins each table's loop to run from zero to Count minus one.
TEST_F(ReprojectFixture, PointTablesFromIndexZeroToTheLastFilled)
{
    layers.States = true;
    layers.AtsRoutes = true;
    layers.Gpx = true;
    FillPoints(tables.WorldPoints, 3);
    FillPoints(tables.AtsPoints, 4);
    FillPoints(tables.GpxPoints, 2);
    Run();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(WasProjected(tables.WorldPoints[i])) << i;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(WasProjected(tables.AtsPoints[i])) << i;
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(WasProjected(tables.GpxPoints[i])) << i;
    EXPECT_TRUE(Untouched(tables.WorldPoints.Data()[3]));
    EXPECT_TRUE(Untouched(tables.AtsPoints.Data()[4]));
    EXPECT_TRUE(Untouched(tables.GpxPoints.Data()[2]));
}

TEST_F(ReprojectFixture, DetailedBordersFromZoomTwentyOrWhenAsked)
{
    layers.States = true;
    FillPoints(tables.WorldPoints, 2);
    FillPoints(tables.MapPoints, 5);
    // Just below zoom 20 the world outline is projected and the detailed border table is skipped.
    // At exactly 20 the detailed table is projected instead, over its five filled entries only.
    view.Zoom = 19.99;
    Run();
    EXPECT_TRUE(WasProjected(tables.WorldPoints[0]));
    EXPECT_TRUE(Untouched(tables.MapPoints[0]));
    EXPECT_FALSE(UseDetailedBorders(tables, layers, view));

    view.Zoom = 20.0;
    EXPECT_TRUE(UseDetailedBorders(tables, layers, view));
    Run();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(WasProjected(tables.MapPoints[i])) << i;
    EXPECT_TRUE(Untouched(tables.MapPoints.Data()[5]));

    // DetailedMapsOnly asks for detailed borders at zoom 5, but only when the tables hold some; a
    // MapTables that was never filled falls back to the outline.
    view.Zoom = 5;
    layers.DetailedMapsOnly = true;
    EXPECT_TRUE(UseDetailedBorders(tables, layers, view));
    MapTables empty;
    EXPECT_FALSE(UseDetailedBorders(empty, layers, view));   // none loaded: the outline
    // With the States layer off neither border table is drawn, so the re-marked outline point
    // keeps its mark.
    layers.States = false;
    tables.WorldPoints[0] = Unprojected(view);
    Run();
    EXPECT_TRUE(Untouched(tables.WorldPoints[0]));
}

TEST_F(ReprojectFixture, LabelsTownsRadarSitesAndAirports)
{
    layers.StateNames = layers.Towns = layers.Airports = layers.GroundRadar = true;
    StateName label{};
    label.Position = Unprojected(view);
    tables.StateNames.Append(label);
    Town town{};
    town.Position = Unprojected(view);
    tables.Towns.Append(town);
    tables.Towns.Append(town);
    RadarSite site{};
    site.Position = Unprojected(view);
    tables.RadarSites.Append(site);

    Airport ap{};
    ap.Position = Unprojected(view);
    // Every runway end and every ILS point is marked, so a slot left untouched afterwards was
    // skipped by Reproject rather than never prepared.
    for (Runway& r : ap.Runways) r.End1 = r.End2 = Unprojected(view);
    for (Ils& i : ap.IlsSlots)
        for (GeoPoint& p : i.Points) p = Unprojected(view);
    // Only runway slot 2 gets a designator and only ILS slot 4 a runway. The checks below expect
    // exactly those slots projected, so slots left at their default are passed over.
    ap.Runways[2].Designator.Set("09L", 3);
    ap.IlsSlots[4].Runway.Set("27R", 3);
    tables.Airports.Append(ap);

    Run();
    EXPECT_TRUE(WasProjected(tables.StateNames[0].Position));
    EXPECT_TRUE(WasProjected(tables.Towns[0].Position));
    EXPECT_TRUE(WasProjected(tables.Towns[1].Position));
    EXPECT_TRUE(WasProjected(tables.RadarSites[0].Position));
    const Airport& a = tables.Airports[0];
    EXPECT_TRUE(WasProjected(a.Position));
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(WasProjected(a.Runways[i].End1), i == 2) << i;
        EXPECT_EQ(WasProjected(a.Runways[i].End2), i == 2) << i;
    }
    for (int i = 0; i < 10; ++i)
        for (const GeoPoint& p : a.IlsSlots[i].Points) EXPECT_EQ(WasProjected(p), i == 4) << i;
}

TEST_F(ReprojectFixture, LayersSwitchedOffAreNotProjected)
{
    // Every layer that carries table points is off, so neither the ATS point nor the town moves,
    // although both tables hold entries.
    layers.StateNames = layers.Towns = layers.Airports = layers.GroundRadar = false;
    layers.AtsRoutes = layers.Gpx = layers.States = false;
    FillPoints(tables.AtsPoints, 1);
    Town town{};
    town.Position = Unprojected(view);
    tables.Towns.Append(town);
    Run();
    EXPECT_TRUE(Untouched(tables.AtsPoints[0]));
    EXPECT_TRUE(Untouched(tables.Towns[0].Position));
}

TEST_F(ReprojectFixture, AircraftTracksOverTheirFilledPoints)
{
    layers.Aircraft = true;
    // MaxPlaneIndex 2 limits the scan to slots 0..2. Slot 1 is not in use and slot 3 lies above
    // the limit, so only slots 0 and 2 have their track points 0..TrackLast (here 0..2) projected.
    planes.MaxPlaneIndex = 2;
    for (int slot = 0; slot < 4; ++slot) {
        AircraftRecord& a = planes[slot];
        a.InUse = slot != 1;
        a.TrackLast = 2;
        for (GeoPoint& p : a.Track) p = Unprojected(view);
    }
    Run();
    for (int i = 0; i <= 2; ++i) {
        EXPECT_TRUE(WasProjected(planes[0].Track[i]));
        EXPECT_TRUE(WasProjected(planes[2].Track[i]));
    }
    EXPECT_TRUE(Untouched(planes[0].Track[3]));
    EXPECT_TRUE(Untouched(planes[1].Track[0]));   // not in use
    EXPECT_TRUE(Untouched(planes[3].Track[0]));   // above MaxPlaneIndex

    // A TrackLast of -1 leaves plane 0 with an empty track. With the Aircraft layer also off, the
    // re-marked points of planes 0 and 2 stay as they are.
    planes[0].TrackLast = -1;
    for (GeoPoint& p : planes[0].Track) p = Unprojected(view);
    layers.Aircraft = false;
    planes[2].Track[0] = Unprojected(view);
    Run();
    EXPECT_TRUE(Untouched(planes[0].Track[0]));
    EXPECT_TRUE(Untouched(planes[2].Track[0]));
}

TEST_F(ReprojectFixture, ReceiverAlwaysAndRangeCellsWithTheirLayer)
{
    // Centring the view on the receiver makes its projection land at 0, 0, so WasProjected applies
    // to it. The projected point is marked first, so a visible result shows that Run wrote it.
    view.SetCenter(receiver.Point().Lat, receiver.Point().Lon);
    receiver.ProjectedPoint().Visible = false;
    receiver.ProjectedPoint().X = 777;
    // A default MapLayers, with grid and maximum range off, shows that the receiver is projected
    // without any layer asking for it while the range cell keeps its mark.
    layers = MapLayers{};
    layers.Grid = false;
    layers.MaximumRange = false;
    ranges.RangeMax[5][1].Point = Unprojected(view);
    Run();
    EXPECT_TRUE(WasProjected(receiver.Point()));
    EXPECT_TRUE(Untouched(ranges.RangeMax[5][1].Point));
    // With MaximumRange on, every sector and band of both the maximum and the minimum range tables
    // is projected.
    layers.MaximumRange = true;
    Run();
    for (int s = 0; s < kRangeSectors; ++s)
        for (int b = 0; b < kRangeBands; ++b) {
            EXPECT_TRUE(WasProjected(ranges.RangeMax[s][b].Point));
            EXPECT_TRUE(WasProjected(ranges.RangeMin[s][b].Point));
        }
}

TEST_F(ReprojectFixture, GridRebuiltOrEmptied)
{
    layers.Grid = true;
    view.Zoom = 100;
    Run();
    EXPECT_EQ(grid.Count, 131766);
    // The grid line of 51 N through 6 E passes the centre.
    bool centreFound = false;
    // Grid points are read from index 1 through Count inclusive. Finding one at 0, 0 shows the
    // grid is built around the view and not only counted.
    for (int i = 1; i <= grid.Count; ++i)
        if (grid.Points[i].Visible && grid.Points[i].X == 0 && grid.Points[i].Y == 0) centreFound = true;
    EXPECT_TRUE(centreFound);
    // A lower zoom gives fewer grid points, and switching the layer off empties the grid to a
    // count of zero instead of leaving the last one.
    view.Zoom = 25;
    Run();
    EXPECT_EQ(grid.Count, 14640);
    layers.Grid = false;
    Run();
    EXPECT_EQ(grid.Count, 0);
}

TEST_F(ReprojectFixture, CentreWrittenDirectlyIsRefreshedFirst)
{
    layers.Towns = true;
    // The town at 10 N on the centre longitude projects to Y 0 only if Reproject first recomputes
    // the stored sine from the new centre, which the check against std::sin of 10 degrees
    // confirms.
    view.CenterLat = 10 * kRadiansPerDegree;   // sine and cosine still of 51 N
    Town town{};
    town.Position = MakeGeoPoint(10 * kRadiansPerDegree, view.CenterLon);
    tables.Towns.Append(town);
    Run();
    EXPECT_DOUBLE_EQ(view.SinCenterLat, std::sin(10 * kRadiansPerDegree));
    EXPECT_TRUE(tables.Towns[0].Position.Visible);
    EXPECT_EQ(tables.Towns[0].Position.Y, 0);
}

TEST(MapTables, AppendStopsAtTheCapacity)
{
    // A capacity-3 table accepts three appends. The fourth returns false and leaves Count at 3,
    // and Filled() then spans indices 0 to 2.
    FixedTable<int, 3> t;
    EXPECT_EQ(t.Count(), 0);
    EXPECT_TRUE(t.Filled().Empty());
    EXPECT_EQ(t.Filled().Size(), 0);
    EXPECT_TRUE(t.Append(1));
    EXPECT_TRUE(t.Append(2));
    EXPECT_TRUE(t.Append(3));
    EXPECT_FALSE(t.Append(4));
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(t.Filled().First, 0);
    EXPECT_EQ(t.Filled().Last, 2);
    EXPECT_EQ(t[2], 3);
    t.Clear();
    EXPECT_EQ(t.Count(), 0);
    // Empty tables hold no storage.
    MapTables m;
    EXPECT_EQ(m.MapPoints.Data(), nullptr);
    // Capacities are kCapacity constants of each table type, readable from an object or from the
    // type itself.
    EXPECT_EQ(MapTables{}.Airports.kCapacity, 6000);
    EXPECT_EQ(decltype(m.MapPoints)::kCapacity, 2000001);
}

}  // namespace
