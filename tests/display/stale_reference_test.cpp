// The dead reckoning and the position decoder together: what the decoder
// takes as the reference of an aircraft after a paint.
#include <gtest/gtest.h>

#include "display/dead_reckoning.h"
#include "tests/intake/decode_fixture.h"

using namespace korvantis::display;

namespace {

using decode_test::Rad;

class DeadReckoningAndDecoding : public decode_test::DecodeFixture {
protected:
    RangeDiagram ranges;
    MapLayers layers;

    void SetUp() override
    {
        DecodeFixture::SetUp();
        logs.open = false;
        AddAircraft();
        receiver.Options.allAirTargetsWithin180NM = true;
        // Last seen at 50 N 8 E flying east at 450 kn, ten minutes ago:
        // carried on, it would be 75 NM (1.9 degrees) east by now.
        SetLastPosition(50, 8);
        A().Heading = Rad(90);
        A().Speed = 450;
        A().PosQuality = 2;
    }

    void Paint() { GuessPositions(table, receiver, ranges, view, layers, Now()); }
};

TEST_F(DeadReckoningAndDecoding, StaleAircraftIsDecodedAgainstItsLastPosition)
{
    clock.AdvanceSeconds(600);
    A().Stale = 1;
    Paint();
    EXPECT_EQ(A().Predicted.Time, 0.0);
    // 0.05 + 0.05 degrees from the last position: taken, no jump counted.
    EXPECT_NE(CprAt(kCprAirborne, 0, 50.05, 8.05), QStringLiteral("*"));
    EXPECT_EQ(A().PosQuality, 2);
    EXPECT_NEAR(A().Lat, 50.05, 0.01);
}

TEST_F(DeadReckoningAndDecoding, OldPositionIsTheReferenceEvenWhileFramesArrive)
{
    clock.AdvanceSeconds(600);
    A().Stale = 0;   // heard (altitude replies), but no position for ten minutes
    Paint();
    EXPECT_EQ(A().Predicted.Time, 0.0);
    EXPECT_NE(CprAt(kCprAirborne, 0, 50.05, 8.05), QStringLiteral("*"));
    EXPECT_EQ(A().PosQuality, 2);
}

TEST_F(DeadReckoningAndDecoding, FreshPositionIsCarriedOnAndIsTheReference)
{
    clock.AdvanceSeconds(40);   // 5 NM east
    Paint();
    ASSERT_NE(A().Predicted.Time, 0.0);
    EXPECT_NEAR(A().Predicted.Lon, Rad(8.0 + 5.0 / 60.0 / std::cos(Rad(50))), 1e-9);
    // Measured from the prediction: accepted.
    EXPECT_NE(CprAt(kCprAirborne, 0, 50.0, 8.13), QStringLiteral("*"));
    EXPECT_EQ(A().PosQuality, 2);
}

}  // namespace
