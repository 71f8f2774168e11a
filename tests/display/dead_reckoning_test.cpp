/*
 * Tests GuessPositions. For each in-use slot it extrapolates a predicted position to the paint
 * time from the last report, heading, speed and vertical rate. It clears the prediction when data
 * is missing, stale or too old, works out distance and bearing from the receiver, and can grow a
 * range diagram of minimum and maximum cells by bearing sector and altitude band. The fixture owns
 * the table, receiver, diagram, view and layers that every pass shares. Flying writes one aircraft
 * into slot 0, and Guess runs the pass at a fixed clock. The RangeCells tests call RangeSector,
 * RangeBand and NewReceiverPosition directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/dead_reckoning.h"
#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/geo_point.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;

namespace {

// A fixed clock in days, so every position age is exact: an age of 30 s sets LastPosTime to kNow
// minus SecondsToDays(30).
constexpr TDateTime kNow = 46000.5;

struct DeadReckoningFixture : ::testing::Test {
    AircraftTable planes{4, testsupport::UnknownAirframes(), testsupport::UnknownCountries()};
    ReceiverLocation receiver;
    RangeDiagram ranges;
    ViewState view;
    MapLayers layers;

    void SetUp() override
    {
        planes.Clear();
        // 3 puts slot 0 (Flying) and slot 2 (the not-in-use test) within the pass's range of
        // slots.
        planes.MaxPlaneIndex = 3;
        // A fixed scale, so the projected X and Y checked in the range-diagram test are
        // repeatable.
        view.Zoom = 100;
    }

    // An aircraft in slot 0 heard just now, with a position of `ageSeconds`.
    AircraftRecord& Flying(double lat, double lon, double headingDeg, double knots, double ageSeconds)
    {
        // FindAircraft answers Capacity() when the address is absent. A second call therefore
        // rewrites the same record, and references the tests keep to it stay valid.
        int slot = planes.FindAircraft(0x3C0001);
        if (slot == planes.Capacity()) slot = planes.NewAircraft(0x3C0001);
        AircraftRecord& a = planes[slot];
        a.Stale = 0;
        a.VertRate = 0;
        a.Lat = lat;
        a.Lon = lon;
        // Heading is stored in radians and Speed in knots, so 90 degrees with 480 knots is due
        // east at 8 NM a minute.
        a.Heading = headingDeg * kRadiansPerDegree;
        a.Speed = knots;
        // The pass extrapolates over the gap between LastPosTime and its own time. Here that gap
        // is ageSeconds.
        a.LastPosTime = kNow - SecondsToDays(ageSeconds);
        a.LastSeen = kNow;
        a.Altitude = 30000;
        // Quality 3 lets the position feed the range diagram when that layer is on.
        a.PosQuality = 3;
        return a;
    }

    // A later now stands for a later paint without a new report.
    void Guess(TDateTime now = kNow) { GuessPositions(planes, receiver, ranges, view, layers, now); }
};

// The cleared state is a point at latitude 0 with matching sine and cosine, no altitude, not
// visible and Time 0. Time 0 is what readers take as no prediction.
void ExpectCleared(const GeoPoint& p)
{
    EXPECT_EQ(p.Lat, 0.0);
    EXPECT_EQ(p.Lon, 0.0);
    EXPECT_EQ(p.CosLat, 1.0);
    EXPECT_EQ(p.SinLat, 0.0);
    EXPECT_EQ(p.Altitude, 0);
    EXPECT_FALSE(p.Visible);
    EXPECT_EQ(p.Time, 0.0);
}

TEST_F(DeadReckoningFixture, EastAtFourHundredEightyKnotsForThirtySeconds)
{
    // 480 kn for 30 s is 4 NM. At 60 N a degree of longitude is 60 × cos 60 = 30 NM, so longitude
    // grows by 0.1333 degrees.
    AircraftRecord& a = Flying(60.0, 10.0, 90.0, 480.0, 30.0);
    Guess();
    // 4 NM east at 60 N: 4 / 60 / cos 60 = 0.1333 degrees.
    EXPECT_NEAR(a.Predicted.Lon / kRadiansPerDegree, 10.0 + 4.0 / 60.0 / 0.5, 1e-9);
    EXPECT_NEAR(a.Predicted.Lat / kRadiansPerDegree, 60.0, 1e-12);
    EXPECT_DOUBLE_EQ(a.Predicted.SinLat, std::sin(a.Predicted.Lat));
    EXPECT_DOUBLE_EQ(a.Predicted.CosLat, std::cos(a.Predicted.Lat));
    EXPECT_EQ(a.Predicted.Time, kNow);
    EXPECT_EQ(a.Predicted.Altitude, 30000);
    // Projected with the view like any point.
    GeoPoint expected = a.Predicted;
    // The check is made against a copy projected by hand, so the pass must project the prediction
    // with the same view.
    ProjectPoint(expected, view);
    EXPECT_EQ(a.Predicted.Visible, expected.Visible);
    EXPECT_EQ(a.Predicted.X, expected.X);
    EXPECT_EQ(a.Predicted.Y, expected.Y);
}

TEST_F(DeadReckoningFixture, ClimbIsKeptAboveTheGround)
{
    AircraftRecord& a = Flying(51.0, 6.0, 0.0, 300.0, 60.0);
    a.Altitude = 2000;
    a.VertRate = -3000;
    // One minute at -3000 ft/min from 2000 ft gives -1000, which is clamped to 0.
    Guess();
    EXPECT_EQ(a.Predicted.Altitude, 0);   // not -1000
    a.VertRate = 1000;
    // This gives 2000 + 1000 = 3000, so the second pass starts again from Altitude and not from
    // the clamped prediction.
    Guess();
    EXPECT_EQ(a.Predicted.Altitude, 3000);
    // North at 300 kn for one minute: 5 NM, 1/12 degree.
    EXPECT_NEAR(a.Predicted.Lat / kRadiansPerDegree, 51.0 + 5.0 / 60.0, 1e-9);
    EXPECT_NEAR(a.Predicted.Lon / kRadiansPerDegree, 6.0, 1e-12);
}

TEST_F(DeadReckoningFixture, NoSpeedHeadingOrPositionTimeClearsThePrediction)
{
    AircraftRecord& a = Flying(51.0, 6.0, 45.0, 400.0, 2.0);
    Guess();
    ASSERT_NE(a.Predicted.Time, 0.0);
    // Each of the three parts below removes one input in turn (heading, speed, position time) and
    // expects the prediction to be wiped.
    a.Heading = kHeadingUnknown;
    Guess();
    ExpectCleared(a.Predicted);

    // Flying rewrites slot 0, so `a` still names the record and gets its speed and heading back.
    Flying(51.0, 6.0, 45.0, 400.0, 2.0);
    Guess();
    a.Speed = 0;
    Guess();
    ExpectCleared(a.Predicted);

    Flying(51.0, 6.0, 45.0, 400.0, 2.0);
    Guess();
    a.LastPosTime = 0;
    Guess();
    ExpectCleared(a.Predicted);
}

TEST_F(DeadReckoningFixture, StaleAircraftStaysWhereItWasLastSeen)
{
    AircraftRecord& a = Flying(51.0, 6.0, 90.0, 450.0, 11.0);
    Guess();
    ASSERT_NE(a.Predicted.Time, 0.0);
    // Marked stale by the table pass: no more prediction, so the map shows
    // the last position and the position decoder takes Lat/Lon (it uses the
    // prediction only while its time is set).
    a.Stale = 1;
    Guess();
    ExpectCleared(a.Predicted);
    // Heard again: predicted again.
    a.Stale = 0;
    Guess();
    EXPECT_NE(a.Predicted.Time, 0.0);
}

TEST_F(DeadReckoningFixture, OldPositionIsNotCarriedOn)
{
    // Five minutes at 450 kn would be 37 NM away from any true report.
    AircraftRecord& a = Flying(51.0, 6.0, 90.0, 450.0, 300.0);
    Guess();
    ExpectCleared(a.Predicted);
    // The age limit is inclusive: exactly kPredictionLimitSeconds still predicts, and one second
    // more clears.
    Flying(51.0, 6.0, 90.0, 450.0, kPredictionLimitSeconds);
    Guess();
    EXPECT_NE(a.Predicted.Time, 0.0);
    Flying(51.0, 6.0, 90.0, 450.0, kPredictionLimitSeconds + 1.0);
    Guess();
    ExpectCleared(a.Predicted);
}

TEST_F(DeadReckoningFixture, EveryPaintStartsFromTheLastReport)
{
    AircraftRecord& a = Flying(51.0, 6.0, 0.0, 360.0, 0.0);
    // Both paints start from LastPosTime and Lat/Lon, not from the previous Predicted. Twenty
    // seconds at 360 kn is 2 NM, or 1/30 degree.
    Guess(kNow + SecondsToDays(10));
    Guess(kNow + SecondsToDays(20));
    // 20 s at 360 kn = 2 NM north, not 10 s + 20 s.
    EXPECT_NEAR(a.Predicted.Lat / kRadiansPerDegree, 51.0 + 2.0 / 60.0, 1e-9);
    EXPECT_EQ(a.Predicted.Time, kNow + SecondsToDays(20));
}

TEST_F(DeadReckoningFixture, SlotsNotInUseOrAboveTheIndexAreLeftAlone)
{
    // Both Predicted.Time and Distance keep their values, so the whole slot is skipped and not
    // only its prediction.
    planes[2].InUse = 0;
    planes[2].Predicted.Time = 5;
    planes[2].Distance = 1;
    Guess();
    EXPECT_EQ(planes[2].Predicted.Time, 5);
    EXPECT_EQ(planes[2].Distance, 1);
}

TEST_F(DeadReckoningFixture, DistanceAndBearingFromTheReceiver)
{
    // The receiver is at 51 N 6 E. One degree of latitude counts as 111 km, so 52 N gives 111 km
    // at bearing 0.
    AircraftRecord& a = Flying(52.0, 6.0, 0.0, 0.0, 0.0);
    Guess();
    EXPECT_NEAR(a.Distance, 111.0, 1e-9);
    EXPECT_NEAR(a.Bearing, 0.0, 1e-12);
    a.Lat = 51.0;
    // One degree east at 51 N is 111 × cos 51 ≈ 69.85 km. Bearings are radians clockwise from
    // north, so due east is pi/2.
    a.Lon = 7.0;
    Guess();
    EXPECT_NEAR(a.Distance, 69.85, 0.01);
    EXPECT_NEAR(a.Bearing, std::numbers::pi / 2, 1e-12);
    a.Lat = 50.0;
    a.Lon = 6.0;
    Guess();
    EXPECT_NEAR(a.Bearing, std::numbers::pi, 1e-12);
    // On the equator or the prime meridian: the values stay.
    a.Lat = 0.0;
    a.Lon = 7.0;
    // Distance and bearing still hold the values from 50 N 6 E: 111 km, due south.
    Guess();
    EXPECT_NEAR(a.Bearing, std::numbers::pi, 1e-12);
    EXPECT_NEAR(a.Distance, 111.0, 1e-9);
    a.Lat = 51.0;
    a.Lon = 0.0;
    Guess();
    EXPECT_NEAR(a.Distance, 111.0, 1e-9);
}

TEST_F(DeadReckoningFixture, LongitudeDifferenceTheShortWayRound)
{
    // The receiver is at 179.9 E and the aircraft at 179.9 W. The longitude gap wraps to 0.2
    // degrees, not 359.8, and the aircraft lies east across the antimeridian.
    receiver.SetPoint(10 * kRadiansPerDegree, 179.9 * kRadiansPerDegree);
    AircraftRecord& a = Flying(10.0, -179.9, 0.0, 0.0, 0.0);
    Guess();
    EXPECT_NEAR(a.Distance, std::cos(10 * kRadiansPerDegree) * 0.2 * 111.0, 1e-6);
    EXPECT_NEAR(a.Bearing, std::numbers::pi / 2, 1e-9);   // east, across 180
    receiver.SetPoint(10 * kRadiansPerDegree, -179.9 * kRadiansPerDegree);
    a.Lon = 179.9;
    Guess();
    EXPECT_NEAR(a.Distance, std::cos(10 * kRadiansPerDegree) * 0.2 * 111.0, 1e-6);
    EXPECT_NEAR(a.Bearing, -std::numbers::pi / 2, 1e-9);

    // Arguments are degrees: the aircraft's position, then the receiver's. From 170 W, a point at
    // 170 E lies 20 degrees west.
    const DistanceBearing db = DistanceAndBearing(0.5, 170.0, 0.5, -170.0);
    EXPECT_NEAR(db.DistanceKm, std::cos(0.5 * kRadiansPerDegree) * 20 * 111.0, 1e-6);
    EXPECT_NEAR(db.Bearing, -std::numbers::pi / 2, 1e-9);
    // 10 E against 10 W needs no wrap, and the distance is the same 20 degrees of longitude.
    EXPECT_NEAR(DistanceAndBearing(0.5, 10.0, 0.5, -10.0).DistanceKm, std::cos(0.5 * kRadiansPerDegree) * 20 * 111.0, 1e-6);
}

TEST_F(DeadReckoningFixture, PredictionAcrossTheAntimeridianStaysNearby)
{
    // Four NM east at 0.5 N adds about 0.0667 degrees to 179.99. That is 180.0567, which must come
    // back as about -179.943.
    AircraftRecord& a = Flying(0.5, 179.99, 90.0, 480.0, 30.0);
    Guess();
    const double lonDeg = a.Predicted.Lon / kRadiansPerDegree;
    EXPECT_LE(a.Predicted.Lon, std::numbers::pi);
    EXPECT_NEAR(lonDeg, -180.0 + (179.99 + 4.0 / 60.0 / std::cos(0.5 * kRadiansPerDegree) - 180.0), 1e-6);
}

TEST(RangeCells, SectorsAndBands)
{
    // The bearing is rounded to whole degrees, halves to even as the comments below show, brought
    // into 0..359 and divided by 5. For example, -2.6 rounds to -3, wraps to 357, and gives sector
    // 71.
    EXPECT_EQ(RangeSector(-0.4 * kRadiansPerDegree), 0);
    EXPECT_EQ(RangeSector(-2.6 * kRadiansPerDegree), 71);
    EXPECT_EQ(RangeSector(180 * kRadiansPerDegree), 36);
    EXPECT_EQ(RangeSector(4.5 * kRadiansPerDegree), 0);    // 4.5 rounds to 4
    EXPECT_EQ(RangeSector(5.5 * kRadiansPerDegree), 1);    // 5.5 rounds to 6
    EXPECT_EQ(RangeSector(-0.5 * kRadiansPerDegree), 0);   // -0.5 rounds to 0, not -1
    EXPECT_EQ(RangeSector(-std::numbers::pi + 1e-12), 36);
    EXPECT_EQ(RangeSector(std::numbers::pi / 2), 18);
    EXPECT_EQ(RangeSector(-179.4 * kRadiansPerDegree), 36);
    EXPECT_EQ(RangeSector(359.4 * kRadiansPerDegree - 2 * std::numbers::pi), 71);
    // Altitude bands: under 10000 ft is 0, 10000 starts band 1, 29999 is in band 2, and 30000 and
    // above is band 3. Negative altitudes fall in band 0.
    EXPECT_EQ(RangeBand(9999), 0);
    EXPECT_EQ(RangeBand(10000), 1);
    EXPECT_EQ(RangeBand(29999), 2);
    EXPECT_EQ(RangeBand(30000), 3);
    EXPECT_EQ(RangeBand(45000), 3);
    EXPECT_EQ(RangeBand(-50000), 0);
    EXPECT_EQ(RangeBand(-1), 0);
}

TEST(RangeCells, NewReceiverPositionResetsEveryCell)
{
    ReceiverLocation receiver;
    RangeDiagram ranges;
    ranges.RangeMax[3][2].RangeKm = 250;
    ranges.RangeMin[70][0].RangeKm = 10;
    // Resetting puts every maximum cell at 0 km and every minimum cell at 200 km, each at the new
    // receiver point with its sine and cosine.
    NewReceiverPosition(receiver, ranges, 48 * kRadiansPerDegree, 11 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(receiver.Point().Lat, 48 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(receiver.Point().Lon, 11 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(receiver.Point().SinLat, std::sin(48 * kRadiansPerDegree));
    int cells = 0;
    for (int s = 0; s < kRangeSectors; ++s)
        for (int b = 0; b < kRangeBands; ++b) {
            EXPECT_EQ(ranges.RangeMax[s][b].RangeKm, 0.0);
            EXPECT_EQ(ranges.RangeMin[s][b].RangeKm, 200.0);
            for (const RangeCell* c : {&ranges.RangeMax[s][b], &ranges.RangeMin[s][b]}) {
                EXPECT_EQ(c->Point.Lat, 48 * kRadiansPerDegree);
                EXPECT_EQ(c->Point.Lon, 11 * kRadiansPerDegree);
                EXPECT_EQ(c->Point.CosLat, receiver.Point().CosLat);
                ++cells;
            }
        }
    // The total is 72 sectors × 4 bands × two tables = 576 cells.
    EXPECT_EQ(cells, 576);
    // The start state is the default receiver place.
    RangeDiagram fresh;
    EXPECT_EQ(fresh.RangeMin[0][0].RangeKm, 200.0);
    EXPECT_NEAR(fresh.RangeMax[71][3].Point.Lat, 51 * kRadiansPerDegree, 1e-15);
}

TEST_F(DeadReckoningFixture, RangeDiagramGrowsWithTheLayerAndAGoodPosition)
{
    // The diagram grows only while this layer is on.
    layers.MaximumRange = true;
    view.SetCenter(51 * kRadiansPerDegree, 6 * kRadiansPerDegree);
    // At 30000 ft this falls in band 3, and due north it falls in sector 0.
    AircraftRecord& a = Flying(52.0, 6.0, 0.0, 0.0, 0.0);   // north, 111 km, band 3
    Guess();
    RangeCell& max = ranges.RangeMax[0][3];
    RangeCell& min = ranges.RangeMin[0][3];
    EXPECT_NEAR(max.RangeKm, 111.0, 1e-9);
    EXPECT_NEAR(min.RangeKm, 111.0, 1e-9);   // replaces the 200 km of the start
    EXPECT_DOUBLE_EQ(max.Point.Lat, 52 * kRadiansPerDegree);
    EXPECT_DOUBLE_EQ(max.Point.Lon, 6 * kRadiansPerDegree);
    EXPECT_EQ(max.Point.Altitude, 30000);
    EXPECT_DOUBLE_EQ(max.Point.SinLat, std::sin(52 * kRadiansPerDegree));
    EXPECT_TRUE(max.Point.Visible);
    // Straight above the centre at zoom 100, since screen y points south.
    EXPECT_EQ(max.Point.X, 0);
    EXPECT_EQ(max.Point.Y, -105);
    // Other cells did not move.
    EXPECT_EQ(ranges.RangeMax[0][2].RangeKm, 0.0);
    EXPECT_EQ(ranges.RangeMin[1][3].RangeKm, 200.0);

    // Farther: only the maximum; nearer: only the minimum.
    a.Lat = 52.5;
    Guess();
    EXPECT_NEAR(max.RangeKm, 166.5, 1e-9);
    EXPECT_NEAR(min.RangeKm, 111.0, 1e-9);
    a.Lat = 51.5;
    Guess();
    EXPECT_NEAR(max.RangeKm, 166.5, 1e-9);
    EXPECT_NEAR(min.RangeKm, 55.5, 1e-9);
    // Equal range does not replace the maximum (strictly greater).
    a.Lat = 52.5;
    a.Altitude = 35000;
    Guess();
    EXPECT_EQ(max.Point.Altitude, 30000);

    // Poor position, or the layer off: nothing changes.
    a.Lat = 53.0;
    a.PosQuality = 1;
    Guess();
    EXPECT_NEAR(max.RangeKm, 166.5, 1e-9);
    a.PosQuality = 2;
    layers.MaximumRange = false;
    Guess();
    EXPECT_NEAR(max.RangeKm, 166.5, 1e-9);
    layers.MaximumRange = true;
    Guess();
    EXPECT_NEAR(max.RangeKm, 222.0, 1e-9);
}

TEST_F(DeadReckoningFixture, RangeMinStartsAtTwoHundredKilometres)
{
    layers.MaximumRange = true;
    // At 5000 ft the aircraft is in band 0. At 150 km it beats the starting minimum of 200; at 210
    // km it beats no minimum and sets only the maximum.
    Flying(51.0 + 150.0 / 111.0, 6.0, 0.0, 0.0, 0.0).Altitude = 5000;
    Guess();
    EXPECT_NEAR(ranges.RangeMin[0][0].RangeKm, 150.0, 1e-9);
    planes[0].Lat = 51.0 + 210.0 / 111.0;
    Guess();
    EXPECT_NEAR(ranges.RangeMin[0][0].RangeKm, 150.0, 1e-9);
    EXPECT_NEAR(ranges.RangeMax[0][0].RangeKm, 210.0, 1e-9);
}

}  // namespace
