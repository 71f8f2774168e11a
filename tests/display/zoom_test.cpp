/*
 * Checks the zoom ladder: the factor each position gives, how a second argument scales it, the
 * ladder's bounds and start position, the zoom and east-west texts made from a factor, and the
 * factor above which background pictures are allowed.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "display/zoom.h"

using namespace korvantis::display;

namespace {

TEST(ZoomLadder, FactorsOfTheLadder)
{
    struct Row {
        int pos;
        double zoom;
        // The allowed error grows with the size of the expected factor.
        double tolerance;
    } rows[] = {{16, 4.595, 0.0005}, {31, 19.19, 0.005}, {32, 21.11, 0.005}, {35, 28.10, 0.005},
                {36, 30.91, 0.005}, {56, 207.97, 0.005}, {110, 35743.36, 0.01}};
    for (const Row& r : rows) EXPECT_NEAR(ZoomForPosition(r.pos, 1), r.zoom, r.tolerance) << r.pos;
    // The second argument multiplies the factor, so 2 doubles it.
    EXPECT_DOUBLE_EQ(ZoomForPosition(56, 2), 2 * ZoomForPosition(56, 1));
    EXPECT_EQ(kZoomPositionMin, 16);
    EXPECT_EQ(kZoomPositionMax, 110);
    EXPECT_EQ(kZoomPositionAtStart, 56);
}

TEST(ZoomLadder, Texts)
{
    EXPECT_EQ(EastWestText(633, ZoomForPosition(56, 1)), QStringLiteral("E-W: 173 NM"));
    EXPECT_EQ(ZoomText(ZoomForPosition(56, 1)), QStringLiteral("ZOOM 208"));
    EXPECT_EQ(ZoomText(ZoomForPosition(16, 1)), QStringLiteral("ZOOM 5"));
    EXPECT_EQ(ZoomText(ZoomForPosition(110, 1)), QStringLiteral("ZOOM 35743"));
    EXPECT_EQ(EastWestText(633, ZoomForPosition(110, 1)), QStringLiteral("E-W: 1 NM"));
    // Ties go to the even neighbour: 57 x 5 / 2 = 142.5.
    EXPECT_EQ(EastWestText(5, 2.0), QStringLiteral("E-W: 142 NM"));
    // Ties round to even here too: 12.5 gives 12 and 13.5 gives 14.
    EXPECT_EQ(ZoomText(12.5), QStringLiteral("ZOOM 12"));
    EXPECT_EQ(ZoomText(13.5), QStringLiteral("ZOOM 14"));
}

TEST(ZoomLadder, BackgroundPicturesAboveTwenty)
{
    // Positions 31 (19.19) and 32 (21.11) fall on either side of 20.
    EXPECT_FALSE(BackgroundPictureAllowed(ZoomForPosition(31, 1)));
    EXPECT_TRUE(BackgroundPictureAllowed(ZoomForPosition(32, 1)));
    // The limit is strict, so exactly 20 is not enough.
    EXPECT_FALSE(BackgroundPictureAllowed(20.0));
    EXPECT_TRUE(BackgroundPictureAllowed(20.000001));
}

}  // namespace
