#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "tests/intake/decode_fixture.h"

using namespace decode_test;

namespace {

// ---- helpers ---------------------------------------------------------------

TEST(CprNL, TransitionLatitudesAreStrictUpperBounds)
{
    struct Case {
        double lat;
        int nl;
    } cases[] = {
        {0, 59},           {10.4704712, 59},  {10.47047130, 58}, {-10.47047130, 58}, {14.82817436, 58},
        {14.82817437, 57}, {52.2572, 36},     {86.53536997, 3},  {86.53536998, 2},   {86.999, 2},
        {87, 1},           {-87, 1},          {90, 1},           {-90, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(CprNL(c.lat), c.nl) << c.lat;
}

TEST(CprNL, AgreesWithTheClosedFormAwayFromTransitions)
{
    for (double lat = -89.95; lat < 90; lat += 0.0997) {
        // Skip the hair's breadth around a transition where rounding of
        // the table's eight decimals decides.
        if (CprNL(lat - 1e-6) != CprNL(lat + 1e-6)) continue;
        EXPECT_EQ(CprNL(lat), sim::CprZones(lat)) << lat;
    }
}

TEST(CprNL, StepsDownByOneAtEachTransitionOnly)
{
    // Every latitude from the equator to the pole in small steps, the
    // quarter degrees and their neighbours included: the count never rises
    // and drops by one at a time, 58 times in all, the same either side of
    // the equator.
    int drops = 0;
    int last = CprNL(0.0);
    for (int q = 0; q <= 360; ++q) {
        for (double lat : {q * 0.25 - 1e-9, q * 0.25, q * 0.25 + 1e-9, q * 0.25 + 0.0625, q * 0.25 + 0.125}) {
            if (lat < 0 || lat > 90) continue;
            const int nl = CprNL(lat);
            EXPECT_EQ(CprNL(-lat), nl) << lat;
            EXPECT_TRUE(nl == last || nl == last - 1) << lat;
            drops += last - nl;
            last = nl;
        }
    }
    EXPECT_EQ(last, 1);
    EXPECT_EQ(drops, 58);
}

TEST(CprHelpers, ModPositiveIsFloorBased)
{
    EXPECT_EQ(ModPositive(7, 3), 1);
    EXPECT_EQ(ModPositive(-7, 3), 2);
    EXPECT_EQ(ModPositive(-6, 3), 0);
    EXPECT_EQ(ModPositive(0, 1), 0);
    EXPECT_EQ(ModPositive(-1, 59), 58);
}

TEST(CprHelpers, FloatModRaisesNegativesBy360First)
{
    EXPECT_DOUBLE_EQ(FloatMod(6, 52.5), 4.5);
    EXPECT_DOUBLE_EQ(FloatMod(6, -10), 2);   // 350 mod 6
    EXPECT_DOUBLE_EQ(FloatMod(7, -10), 0);   // 350 mod 7
    EXPECT_DOUBLE_EQ(FloatMod(1.5, 0), 0);
}

TEST(CprHelpers, NormLatitudeFoldsAndReportsWhatStaysOutOfRange)
{
    RecordingLogs logs;
    EXPECT_DOUBLE_EQ(NormLatitude(300, &logs), -60);
    EXPECT_DOUBLE_EQ(NormLatitude(-300, &logs), 60);
    EXPECT_DOUBLE_EQ(NormLatitude(45, &logs), 45);
    EXPECT_TRUE(logs.decoded.isEmpty());
    EXPECT_DOUBLE_EQ(NormLatitude(200, &logs), -160);
    ASSERT_EQ(logs.decoded.size(), 1);
    EXPECT_EQ(logs.decoded[0], QStringLiteral("### CPR-decoding-error"));
    EXPECT_DOUBLE_EQ(NormLatitude(200), -160);   // no list: still the value
}

TEST(CprHelpers, SurfaceLonNearReceiverRoundsHalvesToEven)
{
    EXPECT_DOUBLE_EQ(SurfaceLonNearReceiver(8.5, Rad(6)), 8.5);
    EXPECT_DOUBLE_EQ(SurfaceLonNearReceiver(8.5, Rad(100)), 98.5);
    EXPECT_DOUBLE_EQ(SurfaceLonNearReceiver(8.5, Rad(-80)), -81.5);
    // (45 - 0) / 90 = 0.5 rounds to 0; (135 - 0) / 90 = 1.5 rounds to 2.
    EXPECT_DOUBLE_EQ(SurfaceLonNearReceiver(0, Rad(45)), 0);
    EXPECT_DOUBLE_EQ(SurfaceLonNearReceiver(0, Rad(135)), 180);
}

TEST(CprHelpers, WrapLongitude)
{
    EXPECT_DOUBLE_EQ(WrapLongitude(200), -160);
    EXPECT_DOUBLE_EQ(WrapLongitude(180), -180);
    EXPECT_DOUBLE_EQ(WrapLongitude(-180.5), 179.5);
    EXPECT_DOUBLE_EQ(WrapLongitude(539), 179);
    EXPECT_DOUBLE_EQ(WrapLongitude(-3.25), -3.25);
}

TEST(CprHelpers, LocalDecodeOfTheExampleHalves)
{
    const CprLatLon e = CprLocalDecode(93000, 51372, 0, 360, 52.258, 3.919);
    EXPECT_NEAR(e.Lat, 52.2572, 5e-5);
    EXPECT_NEAR(e.Lon, 3.9194, 5e-5);
    const CprLatLon o = CprLocalDecode(74158, 50194, 1, 360, 52.258, 3.919);
    EXPECT_NEAR(o.Lat, 52.2658, 5e-5);
    EXPECT_NEAR(o.Lon, 3.9389, 5e-5);
}

// ---- the position decoder ----------------------------------------------------

class CprDecodeTest : public OneAircraft {
protected:
    const sim::Cpr17 kEven{93000, 51372};
    const sim::Cpr17 kOdd{74158, 50194};
};

TEST_F(CprDecodeTest, ExamplePairDecodesGloballyWithTheNewerHalf)
{
    EXPECT_EQ(Cpr(kCprAirborne, 1, kOdd), QStringLiteral("*"));
    clock.AdvanceSeconds(2);
    EXPECT_EQ(Cpr(kCprAirborne, 0, kEven, 185.2), QStringLiteral("B:52.2572  L:3.9194 Rc<185m"));
    EXPECT_NEAR(A().Lat, 52.2572, 5e-5);
    EXPECT_NEAR(A().Lon, 3.9194, 5e-5);
    EXPECT_EQ(A().PosQuality, 1);
    EXPECT_EQ(A().LastPosTime, Now());
    EXPECT_EQ(A().LastSeen, Now());

    ResetPosition();
    EXPECT_EQ(Cpr(kCprAirborne, 0, kEven), QStringLiteral("*"));
    clock.AdvanceSeconds(2);
    EXPECT_EQ(Cpr(kCprAirborne, 1, kOdd), QStringLiteral("B:52.2658  L:3.9389"));
}

TEST_F(CprDecodeTest, HalvesAreStoredWithTimeAndKind)
{
    Cpr(kCprAirborne, 0, kEven);
    EXPECT_EQ(A().CprLatEven, 93000);
    EXPECT_EQ(A().CprLonEven, 51372);
    EXPECT_EQ(A().CprTimeEven, Now());
    EXPECT_EQ(A().CprKindEven, kCprAirborne);
    clock.AdvanceSeconds(1);
    Cpr(kCprSurface, 1, kOdd);
    EXPECT_EQ(A().CprLatOdd, 74158);
    EXPECT_EQ(A().CprLonOdd, 50194);
    EXPECT_EQ(A().CprTimeOdd, Now());
    EXPECT_EQ(A().CprKindOdd, kCprSurface);
}

TEST_F(CprDecodeTest, PairAgeLimits)
{
    struct Case {
        int kind;
        double seconds;
        bool decoded;
    } cases[] = {
        {kCprAirborne, 10.4, true}, {kCprAirborne, 10.6, false}, {kCprAirborne, 0, true},
        {kCprSurface, 25.4, true},  {kCprSurface, 25.6, false},
    };
    SetReceiver(52, 4);
    for (const auto& c : cases) {
        ResetPosition();
        const bool surface = c.kind == kCprSurface;
        Cpr(c.kind, 1, sim::CprEncode(52.25, 3.92, 1, surface));
        clock.AdvanceSeconds(c.seconds);
        const QString t = Cpr(c.kind, 0, sim::CprEncode(52.25, 3.92, 0, surface));
        EXPECT_EQ(t != QStringLiteral("*"), c.decoded) << c.kind << " " << c.seconds;
    }
}

TEST_F(CprDecodeTest, ZeroValuesAndMixedKindsBlockTheGlobalDecode)
{
    SetReceiver(52, 4);
    Cpr(kCprAirborne, 1, {74158, 0});
    clock.AdvanceSeconds(1);
    EXPECT_EQ(Cpr(kCprAirborne, 0, kEven), QStringLiteral("*"));
    // Replacing the blocking half lets the pair decode.
    clock.AdvanceSeconds(1);
    EXPECT_NE(Cpr(kCprAirborne, 1, kOdd), QStringLiteral("*"));

    ResetPosition();
    Cpr(kCprSurface, 0, sim::CprEncode(52.25, 3.92, 0, true));
    clock.AdvanceSeconds(1);
    EXPECT_EQ(Cpr(kCprAirborne, 1, sim::CprEncode(52.25, 3.92, 1, false)), QStringLiteral("*"));
}

TEST_F(CprDecodeTest, SingleHalvesNeedAPositionOrTheMenuItem)
{
    SetReceiver(50, 8);
    EXPECT_EQ(CprAt(kCprAirborne, 1, 51, 8), QStringLiteral("*"));
    ResetPosition();
    EXPECT_EQ(CprAt(kCprSurface, 1, 50.1, 8), QStringLiteral("*"));

    // Airborne within 180 NM of the receiver, surface within 45 NM.
    struct Case {
        int kind;
        double nm;
        bool accepted;
    } cases[] = {
        {kCprAirborne, 179, true}, {kCprAirborne, 181, false},
        {kCprSurface, 44.5, true}, {kCprSurface, 45.5, false},
    };
    for (const auto& c : cases) {
        receiver.Options.allAirTargetsWithin180NM = c.kind == kCprAirborne;
        receiver.Options.allSurfaceTargetsWithin45NM = c.kind == kCprSurface;
        ResetPosition();
        const double lat = 50 + c.nm / 60.0;
        const QString t = CprAt(c.kind, 1, lat, 8);
        EXPECT_EQ(t != QStringLiteral("*"), c.accepted) << c.kind << " " << c.nm;
        if (c.accepted) {
            EXPECT_NEAR(A().Lat, lat, 1e-4);
            EXPECT_NEAR(A().Lon, 8, 1e-4);
            EXPECT_EQ(A().PosQuality, 0);   // local fixes do not raise it
        }
        // The other kind's item does not help.
        receiver.Options.allAirTargetsWithin180NM = c.kind != kCprAirborne;
        receiver.Options.allSurfaceTargetsWithin45NM = c.kind != kCprSurface;
        ResetPosition();
        EXPECT_EQ(CprAt(c.kind, 1, lat, 8), QStringLiteral("*"));
    }
}

TEST_F(CprDecodeTest, LocalReferenceIsPredictedPointBeforeLastPosition)
{
    // A last position far away from the aircraft, a predicted point near it.
    SetLastPosition(40, 20);
    A().Predicted = MakeGeoPoint(Rad(50.2), Rad(8.1));
    A().Predicted.Time = Now();
    EXPECT_NE(CprAt(kCprAirborne, 0, 50.25, 8.15), QStringLiteral("*"));
    EXPECT_NEAR(A().Lat, 50.25, 1e-4);
    EXPECT_NEAR(A().Lon, 8.15, 1e-4);

    // Without the predicted point the far last position is the reference,
    // and the half is rejected as being beyond the local range.
    A().Predicted.Time = 0;
    SetLastPosition(40, 20);
    EXPECT_EQ(CprAt(kCprAirborne, 0, 50.25, 8.15), QStringLiteral("*"));
}

TEST_F(CprDecodeTest, GlobalLongitudesBeyond180AreStoredWest)
{
    // (CPR values of exactly 0, as at 40 N 160 W, would block the pair.)
    Cpr(kCprAirborne, 0, sim::CprEncode(40.01, -160.01, 0, false));
    clock.AdvanceSeconds(1);
    Cpr(kCprAirborne, 1, sim::CprEncode(40.01, -160.01, 1, false));
    EXPECT_NEAR(A().Lon, -160.01, 1e-4);
}

// Surface pair of (lat, lon), odd half the newer; answers the text.
class SurfaceTest : public OneAircraft {
protected:
    QString Pair(double lat, double lon)
    {
        ResetPosition();
        CprAt(kCprSurface, 0, lat, lon);
        clock.AdvanceSeconds(1);
        return CprAt(kCprSurface, 1, lat, lon);
    }
};

TEST_F(SurfaceTest, ZoneCountComesFromTheChosenHemisphere)
{
    // Positions whose folded latitude alias gives another zone count: the
    // longitude used to come out up to a degree off here.
    SetReceiver(51, 6);
    const double points[][2] = {{50.03, 8.56}, {51.01, 6.5}, {48.35, 11.78}, {52.31, 4.76}, {55.6, 12.65},
                                {40.64, -73.78}};
    for (const auto& p : points) {
        SetReceiver(p[0] + 0.5, p[1] - 0.5);
        ASSERT_NE(Pair(p[0], p[1]), QStringLiteral("*")) << p[0] << " " << p[1];
        EXPECT_NEAR(A().Lat, p[0], 1e-4) << p[0] << " " << p[1];
        EXPECT_NEAR(A().Lon, p[1], 1e-4) << p[0] << " " << p[1];
        EXPECT_EQ(A().PosQuality, 0) << "surface fixes do not raise the quality";
    }
}

TEST_F(SurfaceTest, NoAirportOrSeveralQuadrantsFallBackToTheReceiver)
{
    SetReceiver(51, 6);
    EXPECT_EQ(map->NearbyAirports(50.03, 8.56), 255);
    Pair(50.03, 8.56);
    EXPECT_NEAR(A().Lon, 8.56, 1e-4);

    // Airports in two quadrants at the folded place: $FC names none.
    map->MarkAirport(50.03, 8.56);
    map->MarkAirport(50.03, 98.56);
    EXPECT_EQ(map->NearbyAirports(50.03, 8.56), 0xFC);
    Pair(50.03, 8.56);
    EXPECT_NEAR(A().Lat, 50.03, 1e-4);
    EXPECT_NEAR(A().Lon, 8.56, 1e-4);

    // Receiver in the southern hemisphere: a folded latitude more than 45
    // degrees north of it is taken as southern.
    map->Clear();
    SetReceiver(-35, 20);
    Pair(-39.97, 18.56);
    EXPECT_NEAR(A().Lat, -39.97, 1e-4);
    EXPECT_NEAR(A().Lon, 18.56, 1e-4);
}

TEST_F(SurfaceTest, TheAirportGridNamesQuadrantAndHemisphere)
{
    SetReceiver(51, 6);   // far from every target below
    struct Case {
        double lat, lon;
    } cases[] = {{50.03, 98.56}, {50.03, -171.44}, {50.03, -81.44}, {-39.97, 8.56},
                 {-39.97, 98.56}, {-33.95, 151.18}, {-39.97, -81.44}, {21.32, -157.92}};
    for (const auto& c : cases) {
        map->Clear();
        ASSERT_TRUE(map->MarkAirport(c.lat, c.lon));
        ASSERT_NE(Pair(c.lat, c.lon), QStringLiteral("*")) << c.lat << " " << c.lon;
        EXPECT_NEAR(A().Lat, c.lat, 1e-4) << c.lat << " " << c.lon;
        EXPECT_NEAR(A().Lon, c.lon, 1e-4) << c.lat << " " << c.lon;
    }
}

TEST_F(SurfaceTest, PositionJustShortOfAQuadrantEdgeStaysInItsQuadrant)
{
    SetReceiver(-30, -120);   // no help from the receiver
    map->MarkAirport(50.0, 90.01);
    Pair(50.0, 89.995);
    EXPECT_NEAR(A().Lon, 89.995, 1e-4);
    map->Clear();
    map->MarkAirport(50.0, 89.995);
    Pair(50.0, 90.01);
    EXPECT_NEAR(A().Lon, 90.01, 1e-4);
}

// ---- round trips over the whole globe -------------------------------------------

// Position error: latitude in degrees and longitude as degrees of arc.
void ExpectNear(const AircraftRecord& a, double lat, double lon, const char* what)
{
    EXPECT_NEAR(a.Lat, lat, 1e-4) << what << " " << lat << " " << lon;
    const double dLon = WrapLongitude(a.Lon - lon);
    EXPECT_LT(std::fabs(dLon) * std::cos(Rad(lat)), 1e-4) << what << " " << lat << " " << lon << " got " << a.Lon;
    EXPECT_GE(a.Lon, -180.0);
    EXPECT_LT(a.Lon, 180.0);
}

class CprRoundTrip : public OneAircraft {};

TEST_F(CprRoundTrip, GlobalAirbornePairsAllOverTheGlobe)
{
    int n = 0;
    for (double lat = -89.6137; lat < 90; lat += 3.3713) {
        for (double lon = -179.8741; lon < 180; lon += 7.9137) {
            for (int newer = 0; newer < 2; ++newer) {
                ResetPosition();
                CprAt(kCprAirborne, 1 - newer, lat, lon);
                clock.AdvanceSeconds(5);
                ASSERT_NE(CprAt(kCprAirborne, newer, lat, lon), QStringLiteral("*")) << lat << " " << lon;
                ExpectNear(A(), lat, lon, "airborne");
                if (std::fabs(lat) < 70) EXPECT_NEAR(A().Lon, lon, 1e-4);
                ++n;
            }
        }
    }
    EXPECT_GT(n, 4000);
}

TEST_F(CprRoundTrip, GlobalSurfacePairsAllOverTheGlobe)
{
    for (double lat = -89.6137; lat < 90; lat += 3.3713) {
        for (double lon = -179.8741; lon < 180; lon += 7.9137) {
            for (int newer = 0; newer < 2; ++newer) {
                // Receiver nearby: it settles hemisphere and quadrant.
                SetReceiver(std::clamp(lat + 0.3, -90.0, 90.0), lon - 0.3);
                ResetPosition();
                CprAt(kCprSurface, 1 - newer, lat, lon);
                clock.AdvanceSeconds(20);
                ASSERT_NE(CprAt(kCprSurface, newer, lat, lon), QStringLiteral("*")) << lat << " " << lon;
                ExpectNear(A(), lat, lon, "surface");
            }
        }
    }
}

TEST_F(CprRoundTrip, GlobalSurfacePairsResolvedByAirports)
{
    SetReceiver(0.5, 45.5);
    for (double lat = -84.6137; lat < 85; lat += 6.3713) {
        for (double lon = -179.8741; lon < 180; lon += 11.9137) {
            map->Clear();
            map->MarkAirport(lat, lon);
            ResetPosition();
            CprAt(kCprSurface, 0, lat, lon);
            clock.AdvanceSeconds(3);
            ASSERT_NE(CprAt(kCprSurface, 1, lat, lon), QStringLiteral("*")) << lat << " " << lon;
            ExpectNear(A(), lat, lon, "surface by airport");
        }
    }
}

TEST_F(CprRoundTrip, SingleHalvesNearTheLastPosition)
{
    for (double lat = -89.6137; lat < 90; lat += 3.3713) {
        for (double lon = -179.8741; lon < 180; lon += 7.9137) {
            for (int kind : {kCprAirborne, kCprSurface}) {
                for (int f = 0; f < 2; ++f) {
                    const double toward = lat > 0 ? -1 : 1;
                    const double step = kind == kCprAirborne ? 0.3 : 0.1;
                    ResetPosition();
                    SetLastPosition(lat + toward * step, WrapLongitude(lon + step));
                    ASSERT_NE(CprAt(kind, f, lat, lon), QStringLiteral("*")) << kind << " " << lat << " " << lon;
                    ExpectNear(A(), lat, lon, kind == kCprAirborne ? "local airborne" : "local surface");
                }
            }
        }
    }
}

TEST_F(CprRoundTrip, LocalDecodeAcrossTheAntimeridian)
{
    struct Case {
        double refLon, lon;
    } cases[] = {{179.95, -179.9}, {-179.95, 179.9}, {179.99, 179.999}, {-179.6, 179.7}};
    for (const auto& c : cases) {
        for (int kind : {kCprAirborne, kCprSurface}) {
            ResetPosition();
            SetLastPosition(10.0, c.refLon);
            ASSERT_NE(CprAt(kind, 0, 10.02, c.lon), QStringLiteral("*")) << kind << " " << c.refLon;
            ExpectNear(A(), 10.02, c.lon, "antimeridian");
            EXPECT_EQ(A().PosQuality, 0) << "accepted without a jump";
        }
    }
    // Also with the receiver as the reference.
    receiver.Options.allAirTargetsWithin180NM = true;
    SetReceiver(-16.0, 179.8);
    ResetPosition();
    ASSERT_NE(CprAt(kCprAirborne, 1, -16.5, -178.9), QStringLiteral("*"));
    ExpectNear(A(), -16.5, -178.9, "antimeridian receiver");
}

// ---- jump filter and quality ------------------------------------------------------

TEST_F(CprDecodeTest, JumpFilterSequence)
{
    SetLastPosition(50, 8);
    // The odd half of 50.6 N 8.5 E is already there; the even half pairs.
    const sim::Cpr17 odd = sim::CprEncode(50.6, 8.5, 1, false);
    A().CprLatOdd = static_cast<int>(odd.Lat);
    A().CprLonOdd = static_cast<int>(odd.Lon);
    A().CprTimeOdd = Now();
    A().CprKindOdd = kCprAirborne;
    clock.AdvanceSeconds(1);
    EXPECT_EQ(CprAt(kCprAirborne, 0, 50.6, 8.5), QStringLiteral("*"));   // d = 1.1
    EXPECT_EQ(A().PosQuality, -1);
    EXPECT_DOUBLE_EQ(A().Lat, 50);
    EXPECT_EQ(A().TrackLast, -1);

    // The next global airborne fix is taken however far it is.
    clock.AdvanceSeconds(1);
    EXPECT_NE(CprAt(kCprAirborne, 1, 50.6, 8.5), QStringLiteral("*"));
    EXPECT_EQ(A().PosQuality, 0);
    EXPECT_NEAR(A().Lat, 50.6, 1e-4);

    // Local fixes that far away are rejected, down to -5.
    const int expected[] = {-1, -2, -3, -4, -5, -5, -5};
    for (int q : expected) {
        A().CprLatEven = 0;   // keep the global decode out
        A().CprLatOdd = 0;
        clock.AdvanceSeconds(1);
        EXPECT_EQ(CprAt(kCprAirborne, 1, 51.7, 8.5), QStringLiteral("*"));
        EXPECT_EQ(A().PosQuality, q);
    }
    // Surface fixes too, though they are global.
    SetReceiver(52, 8);
    A().PosQuality = -2;
    CprAt(kCprSurface, 0, 51.9, 8.5);
    clock.AdvanceSeconds(1);
    EXPECT_EQ(CprAt(kCprSurface, 1, 51.9, 8.5), QStringLiteral("*"));
    EXPECT_EQ(A().PosQuality, -3);
}

TEST_F(CprDecodeTest, JumpFilterMeasuresFromThePredictedPoint)
{
    SetLastPosition(50, 8);
    A().Predicted = MakeGeoPoint(Rad(50.9), Rad(8.9));
    A().Predicted.Time = Now();
    receiver.Options.allAirTargetsWithin180NM = true;
    // 0.1 + 0.1 from the prediction, 1.8 from the last position: taken.
    EXPECT_NE(CprAt(kCprAirborne, 0, 51.0, 9.0), QStringLiteral("*"));
    EXPECT_EQ(A().PosQuality, 0);
}

TEST_F(CprDecodeTest, QualityNeverExceedsFiveAndOnlyGlobalAirborneFixesRaiseIt)
{
    for (int k = 0; k < 8; ++k) {
        clock.AdvanceSeconds(1);
        CprAt(kCprAirborne, k & 1, 52.25, 3.92);
    }
    EXPECT_EQ(A().PosQuality, 5);
    A().PosQuality = 2;
    A().CprLatEven = A().CprLatOdd = 0;
    CprAt(kCprAirborne, 0, 52.26, 3.93);   // local
    EXPECT_EQ(A().PosQuality, 2);
}

// ---- track -------------------------------------------------------------------------

TEST_F(CprDecodeTest, AcceptedPositionsGrowTheTrack)
{
    A().Altitude = 38000;
    SetFrameTime(46000.125);
    Cpr(kCprAirborne, 1, kOdd);
    EXPECT_EQ(A().TrackLast, -1);
    clock.AdvanceSeconds(1);
    Cpr(kCprAirborne, 0, kEven);
    ASSERT_EQ(A().TrackLast, 0);
    const GeoPoint& p = A().Track[0];
    EXPECT_DOUBLE_EQ(p.Lat, Rad(A().Lat));
    EXPECT_DOUBLE_EQ(p.Lon, Rad(A().Lon));
    EXPECT_DOUBLE_EQ(p.CosLat, std::cos(p.Lat));
    EXPECT_DOUBLE_EQ(p.SinLat, std::sin(p.Lat));
    EXPECT_EQ(p.Time, 46000.125);
    EXPECT_EQ(p.Altitude, 38000);
    // Projected with the view: 51 N 6 E centre, the point north-west of it.
    EXPECT_TRUE(p.Visible);
    EXPECT_LT(p.X, 0);
    EXPECT_LT(p.Y, 0);
    GeoPoint q = p;
    ProjectPoint(q, view);
    EXPECT_EQ(q.X, p.X);
    EXPECT_EQ(q.Y, p.Y);
}

TEST_F(CprDecodeTest, FullTrackIsCompressedInPlace)
{
    SetLastPosition(52.25, 3.92);
    for (int k = 0; k < 513; ++k) {
        SetFrameTime(k);
        A().CprLatEven = A().CprLatOdd = 0;
        ASSERT_NE(CprAt(kCprAirborne, 0, 52.25, 3.92), QStringLiteral("*"));
        if (k == 511) {
            EXPECT_EQ(A().TrackLast, 511);
            EXPECT_TRUE(info.lines.isEmpty());
        }
    }
    ASSERT_EQ(A().TrackLast, 256);
    ASSERT_EQ(info.lines.size(), 1);
    EXPECT_EQ(info.lines[0], QStringLiteral("Compress Track ") + QString::number(slot));
    for (int k = 0; k < 256; ++k) ASSERT_EQ(A().Track[k].Time, 2.0 * k) << k;
    EXPECT_EQ(A().Track[256].Time, 512.0);
}

TEST_F(CprDecodeTest, CompressTrackKeepsEverySecondPoint)
{
    A().TrackLast = 9;
    for (int k = 0; k <= 9; ++k) A().Track[k].Time = k;
    CompressTrack(A());
    EXPECT_EQ(A().TrackLast, 5);   // 9 div 2 + 1
    const double kept[] = {0, 2, 4, 6, 8};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(A().Track[k].Time, kept[k]);
}

TEST_F(CprDecodeTest, NoTextIsBuiltWhenNoneIsAsked)
{
    Cpr(kCprAirborne, 1, kOdd);
    clock.AdvanceSeconds(1);
    Attribute();
    EXPECT_TRUE(dec.DecodePosition(kCprAirborne, 0, 93000, 51372, 7.5, nullptr));
    EXPECT_NEAR(A().Lat, 52.2572, 5e-5);
}

// ---- the decode functions on their own -------------------------------------------

CprHalf EncodedCprHalf(double lat, double lon, int f, bool surface = false)
{
    const sim::Cpr17 c = sim::CprEncode(lat, lon, f, surface);
    return {static_cast<int>(c.Lat), static_cast<int>(c.Lon)};
}

TEST(CprFunctions, GlobalAirbornePairs)
{
    // The first pair is the example of the public ADS-B decoding guides
    // (frames 8D40621D58C382D690C8AC2863A7 and 8D40621D58C386435CC412692AD6);
    // the others are encoded here, in all four quarters of the globe.
    struct Case {
        const char* what;
        CprHalf even, odd;
        int f;
        double lat, lon;
    } cases[] = {
        {"guide example, even newer", {93000, 51372}, {74158, 50194}, 0, 52.25720, 3.91937},
        {"guide example, odd newer", {93000, 51372}, {74158, 50194}, 1, 52.26578, 3.93890},
        {"north east", EncodedCprHalf(52.5, 13.4, 0), EncodedCprHalf(52.5, 13.4, 1), 0, 52.5, 13.4},
        {"north west", EncodedCprHalf(40.64, -73.78, 0), EncodedCprHalf(40.64, -73.78, 1), 1, 40.64, -73.78},
        {"south east", EncodedCprHalf(-37.67, 144.84, 0), EncodedCprHalf(-37.67, 144.84, 1), 0, -37.67, 144.84},
        {"south west", EncodedCprHalf(-33.39, -70.79, 0), EncodedCprHalf(-33.39, -70.79, 1), 1, -33.39, -70.79},
        {"near the antimeridian", EncodedCprHalf(-17.75, 179.9, 0), EncodedCprHalf(-17.75, 179.9, 1), 1, -17.75,
         179.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<CprPosition> p = CprGlobalAirborne(c.even, c.odd, c.f);
        ASSERT_TRUE(p.has_value());
        EXPECT_NEAR(p->Lat, c.lat, 5e-5);
        EXPECT_NEAR(p->Lon, c.lon, 5e-5);
    }
}

TEST(CprFunctions, APairAcrossAZoneCountChangeDoesNotDecode)
{
    // The aircraft crossed 10.4705 N, where the longitude zones drop from
    // 59 to 58, between its even and its odd half.
    const CprHalf even = EncodedCprHalf(10.46, 20.0, 0);
    const CprHalf odd = EncodedCprHalf(10.48, 20.0, 1);
    EXPECT_FALSE(CprGlobalAirborne(even, odd, 0).has_value());
    EXPECT_FALSE(CprGlobalAirborne(even, odd, 1).has_value());
    // Both on one side of the boundary, the same two latitudes decode.
    EXPECT_TRUE(CprGlobalAirborne(EncodedCprHalf(10.46, 20.0, 0), EncodedCprHalf(10.461, 20.0, 1), 1));
    const CprHalf south = EncodedCprHalf(-10.46, 20.0, 0);
    EXPECT_FALSE(CprGlobalAirborne(south, EncodedCprHalf(-10.48, 20.0, 1), 0).has_value());
}

TEST(CprFunctions, GlobalSurfacePairsTakeTheReceiversHemisphereAndQuadrant)
{
    struct Case {
        double lat, lon, rxLat, rxLon;
    } cases[] = {
        {52.3702, 13.5033, 52.1, 13.2},      // north east
        {-33.9461, 151.1772, -33.8, 151.0},  // south east
        {40.6413, -73.7781, 40.7, -74.0},    // north west
        {-34.8222, -58.5358, -34.6, -58.4},  // south west
    };
    for (const Case& c : cases) {
        for (int f : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.lat << " " << c.lon << " f=" << f);
            const std::optional<CprPosition> p =
                CprGlobalSurface(EncodedCprHalf(c.lat, c.lon, 0, true), EncodedCprHalf(c.lat, c.lon, 1, true), f,
                                 nullptr, c.rxLat, Rad(c.rxLon));
            ASSERT_TRUE(p.has_value());
            EXPECT_NEAR(p->Lat, c.lat, 2e-5);
            EXPECT_NEAR(p->Lon, c.lon, 2e-5);
        }
    }
}

TEST(CprFunctions, LocalDecodeWithinRangeOfTheReference)
{
    // The guide's even half against a reference near it.
    std::optional<CprPosition> p = CprLocalNear({93000, 51372}, 0, false, {52.258, 3.918});
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->Lat, 52.25720, 5e-5);
    EXPECT_NEAR(p->Lon, 3.91937, 5e-5);
    // A surface half against the receiver 20 NM away.
    p = CprLocalNear(EncodedCprHalf(-33.9461, 151.1772, 1, true), 1, true, {-33.8, 151.0});
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->Lat, -33.9461, 2e-5);
    EXPECT_NEAR(p->Lon, 151.1772, 2e-5);
    // Too far from the reference: 184 NM east of it in the air; on the
    // ground half a zone (1.25 degrees, 46 NM) from both candidates.
    EXPECT_FALSE(CprLocalNear({93000, 51372}, 0, false, {52.258, 8.918}).has_value());
    EXPECT_FALSE(CprLocalNear(EncodedCprHalf(52.0, 13.0, 0, true), 0, true, {52.0, 14.25}).has_value());
    EXPECT_TRUE(CprLocalNear(EncodedCprHalf(52.0, 13.0, 0, true), 0, true, {52.0, 13.5}).has_value());
}

TEST(CprFunctions, ReferenceAndJumpFilter)
{
    AircraftRecord a{};
    // No position yet: anything is taken.
    EXPECT_TRUE(CprJumpAccepted(a, {10.0, 20.0}, false));
    a.Lat = 52.0;
    a.Lon = 13.0;
    a.LastPosTime = 46000.5;
    EXPECT_EQ(CprReference(a).Lat, 52.0);
    EXPECT_EQ(CprReference(a).Lon, 13.0);
    struct Case {
        double lat, lon;
        int quality;
        bool pair, accepted;
    } cases[] = {
        {52.4, 13.5, 0, false, true},    // 0.9 degrees off
        {52.6, 13.5, 0, false, false},   // 1.1 degrees off
        {52.6, 13.5, 0, true, false},    // a pair alone does not do
        {52.6, 13.5, -1, true, true},    // a pair while the quality is negative
        {52.6, 13.5, -1, false, false},
    };
    for (const Case& c : cases) {
        a.PosQuality = c.quality;
        EXPECT_EQ(CprJumpAccepted(a, {c.lat, c.lon}, c.pair), c.accepted) << c.lat << " " << c.quality;
    }
    // A predicted position is the reference while there is one.
    a.PosQuality = 0;
    a.Predicted.Time = 46000.5;
    a.Predicted.Lat = Rad(53.0);
    a.Predicted.Lon = Rad(13.0);
    EXPECT_NEAR(CprReference(a).Lat, 53.0, 1e-12);
    EXPECT_TRUE(CprJumpAccepted(a, {53.5, 13.0}, false));
    EXPECT_FALSE(CprJumpAccepted(a, {52.0, 13.0}, false));
    // Longitudes are compared the short way round.
    a.Predicted.Time = 0;
    a.Lon = 179.8;
    a.Lat = 0;
    EXPECT_TRUE(CprJumpAccepted(a, {0.0, -179.8}, false));
}

}  // namespace
