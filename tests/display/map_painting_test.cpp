/*
 * Tests for map painting. They cover the altitude colour ramp, the pen-up and hidden-point rules
 * for polylines, and pixel checks of each static layer after a painting. They also check that the
 * static picture is cached and copied back, and that a throwing layer is reported once and
 * contained. Each pixel test builds state on the fixture's display, calls PaintAll, Paint or
 * Repaint, then reads pixels by offset from the centre CX, CY. The shown-map test also keeps every
 * image handed to the window so later paintings can be checked against it.
 */
#include "tests/display/paint_fixture.h"

#include "tests/qt_printers.h"

#include <cmath>
#include <stdexcept>

#include "display/altitude_colour.h"
#include "display/zoom.h"

using namespace korvantis::display;

namespace {

// The ramp runs from 0x0000FF at 0 ft to 0x00FF00 at 20000 ft, then to 0xFF0000 at 40000 ft, and
// is clamped outside that range. Each channel step is rounded half to even: 6000 ft is 0.3 x 255 =
// 76.5, which gives 76 (0x4C) and leaves 179 (0xB3). 10000 ft is 127.5, which gives 128 (0x80) and
// 127 (0x7F).
TEST(AltitudeColour, RampWithTiesToEven)
{
    const struct {
        int feet;
        uint32_t colour;
    } cases[] = {{-1, 0x0000FF},     {0, 0x0000FF},     {5000, 0x0040BF},  {6000, 0x004CB3},
                 {10000, 0x00807F},  {19999, 0x00FF00}, {20000, 0x00FF00}, {25000, 0x40BF00},
                 {30000, 0x807F00},  {34000, 0xB24D00}, {35000, 0xBF4000}, {40000, 0xFF0000},
                 {40001, 0xFF0000}, {-50000, 0x0000FF}};
    for (const auto& c : cases) EXPECT_EQ(AltitudeColour(c.feet), c.colour) << c.feet;
}

TEST(AltitudeColour, ConvertsToQtColourAndBack)
{
    // The integer's low byte is red, so Qt's rgb() must be swapped back into the same order for
    // the round trip to hold.
    const QColor q = ColorFromBgr(0x0040BF);   // blue 00, green 40, red BF
    EXPECT_EQ(q.red(), 0xBF);
    EXPECT_EQ(q.green(), 0x40);
    EXPECT_EQ(q.blue(), 0x00);
    EXPECT_EQ(BgrFromRgb(q.rgb()), 0x0040BFu);
}

// ---- the polyline rule ----

TEST_F(PaintFixture, PolylineJoinsDrawablePointsAndBreaksAtPenUpAndHidden)
{
    Canvas& c = display->Bitmaps.MapCanvas;
    ClearScreen(c, display->Bitmaps.Map, kWhite);
    c.SetPenColor(0x0000FF);
    GeoPoint hidden = At(-100, 60);
    hidden.Visible = false;
    // Point coordinates are pixel offsets from the centre handed to Begin. A point joins the
    // previous one only when both can be drawn. A pen-up point and the point after it therefore
    // start fresh, which is why both -75 and -25 stay white.
    const GeoPoint pts[] = {At(-200, 0), At(-100, 0),         // joined
                            PenUp(-50, 0), At(0, 0),          // gap from -100 to 0
                            At(100, 0),                       // joined 0..100
                            At(150, 60), hidden, At(200, 60), // a hidden point breaks
                            At(250, 60)};
    PolylineDrawer d(c);
    d.Begin(CX, CY);
    for (const GeoPoint& p : pts) d.Point(p);
    d.End();
    c.End();
    EXPECT_EQ(Px(CX - 150, CY), 0x0000FFu);   // inside the first segment
    EXPECT_EQ(Px(CX - 75, CY), kWhite);       // the pen-up gap
    // The segment from the pen-up point at -50 to 0 is not drawn either.
    EXPECT_EQ(Px(CX - 25, CY), kWhite);
    EXPECT_EQ(Px(CX + 50, CY), 0x0000FFu);
    // Neither 150 to the hidden point nor the hidden point to 200 is drawn, so the pixel at 175
    // stays white.
    EXPECT_EQ(Px(CX + 175, CY + 60), kWhite);  // 150 .. 200 not joined across the hidden point
    EXPECT_EQ(Px(CX + 225, CY + 60), 0x0000FFu);
}

TEST_F(PaintFixture, PolyPointOneByOneFollowsTheSameRule)
{
    Canvas& c = display->Bitmaps.MapCanvas;
    ClearScreen(c, display->Bitmaps.Map, kWhite);
    c.SetPenColor(0x00FF00);
    bool down = false;
    // The down flag is carried between calls by the caller. The first drawable point only sets it;
    // no line is drawn yet.
    DrawPolyPoint(c, down, CX, CY, At(-100, 10));
    EXPECT_TRUE(down);
    DrawPolyPoint(c, down, CX, CY, At(0, 10));
    DrawPolyPoint(c, down, CX, CY, PenUp(50, 10));
    EXPECT_FALSE(down);
    // A pen-up point still moves the pen to its position even though it clears the flag.
    EXPECT_EQ(c.PenPos(), QPoint(CX + 50, CY + 10));
    DrawPolyPoint(c, down, CX, CY, At(100, 10));
    c.End();
    EXPECT_EQ(Px(CX - 50, CY + 10), 0x00FF00u);
    // After the pen-up at 50, the point at 100 only puts the pen down again, so the pixel at 75
    // stays white.
    EXPECT_EQ(Px(CX + 75, CY + 10), kWhite);
}

// ---- static layers ----

TEST_F(PaintFixture, EarthOutlineAtTheSmallestZoom)
{
    view.Zoom = ZoomForPosition(kZoomPositionMin, 1);
    PaintAll();
    const int r = 276;   // round(3424 x 4.595 / 57)
    // Near allows a small tolerance, so the outline is found on the circle's top and left edge
    // while its inside stays white.
    EXPECT_TRUE(Near(CX, CY - r, display->Colours.Grid));
    EXPECT_TRUE(Near(CX - r, CY, display->Colours.Grid));
    EXPECT_EQ(Px(CX, CY - r + 4), kWhite);
    EXPECT_EQ(Px(CX, CY), kWhite);
}

TEST_F(PaintFixture, FiftyKilometreRings)
{
    view.Zoom = 207.97;
    display->Layers.RangeRings = true;
    PaintAll();
    const uint32_t ring = display->Colours.RangeCircles;
    // 1.852 km a nautical mile: round(50 x 207.97 / 57 / 1.852) = 99 (101 with 1.8).
    EXPECT_TRUE(Near(CX - 99, CY, ring));
    EXPECT_TRUE(Near(CX + 99, CY, ring));
    EXPECT_NE(Px(CX - 102, CY), ring);
    EXPECT_NE(Px(CX - 96, CY), ring);
    // The 100 km ring follows the same formula: 100 x 207.97 / 57 / 1.852 = 197.
    EXPECT_TRUE(Near(CX - 197, CY, ring));   // 100 km
    EXPECT_NE(Px(CX - 202, CY), ring);
}

TEST_F(PaintFixture, AltitudeRingsAreRadioHorizons)
{
    view.Zoom = 57.0;   // one nautical mile per pixel
    display->Layers.RangeRings = true;
    display->Layers.Rings = RingChoice::Altitude5000ft;
    PaintAll();
    // Each distance matches about 1.23 times the square root of the altitude in feet for 5000 to
    // 35000 ft in 5000 ft steps, for example 1.23 x sqrt(10000) = 123. At this zoom one nautical
    // mile is one pixel.
    for (int d : {87, 123, 151, 174, 194, 213, 230})
        EXPECT_TRUE(Near(CX - d, CY, display->Colours.RangeCircles)) << d;
}

TEST_F(PaintFixture, CrosshairAndReceiver)
{
    display->Layers.Crosshair = true;
    display->Layers.Receiver = true;
    GeoPoint& r = receiver.ProjectedPoint();
    r.X = 80;
    r.Y = -40;
    r.Visible = true;
    PaintAll();
    // The crosshair spans the full window, so pixels 10 from the top and left edges lie on it.
    EXPECT_EQ(Px(CX, 10), display->Colours.Crosshair);
    EXPECT_EQ(Px(10, CY), display->Colours.Crosshair);
    const uint32_t rx = display->Colours.Receiver;
    // The receiver mark reaches about 9 pixels from its point on each axis but not 14.
    EXPECT_TRUE(Near(CX + 80 - 9, CY - 40, rx));
    EXPECT_TRUE(Near(CX + 80, CY - 40 + 9, rx));
    EXPECT_EQ(Px(CX + 80 - 14, CY - 40), kWhite);
}

TEST_F(PaintFixture, GridIsDrawnFromItsPoints)
{
    display->Layers.Grid = true;
    // The test fills indices 1 to Count. The pen-up first point means no line runs from the
    // centre, and only points 2 to 3 are joined.
    display->Grid.Points[1] = PenUp(0, 0);
    display->Grid.Points[2] = At(-150, -100);
    display->Grid.Points[3] = At(150, -100);
    display->Grid.Count = 3;
    PaintAll();
    EXPECT_EQ(Px(CX, CY - 100), display->Colours.Grid);
}

// Builds a visible airport placed at a pixel offset from the centre; runways and ILS slots stay
// value-initialised until set.
Airport AirportAt(int x, int y)
{
    Airport a{};
    a.Position.X = x;
    a.Position.Y = y;
    a.Position.Visible = true;
    a.Position.Lat = 0.9;
    a.Position.Lon = 0.1;
    return a;
}

// Only runway 2 has two drawable ends. Runway 0 has a pen-up end at the centre and runway 1 has a
// hidden end, so neither is drawn.
TEST_F(PaintFixture, RunwayWithAPenUpOrHiddenEndIsNotDrawn)
{
    display->Layers.Airports = true;
    Airport a = AirportAt(100, 100);
    a.Runways[0].Designator.Set("09", 2);
    a.Runways[0].End1 = At(90, 100);
    a.Runways[0].End2 = GeoPoint{};   // never projected: pixel (0, 0), pen-up
    a.Runways[0].LineType = 1;
    a.Runways[1].Designator.Set("27", 2);
    a.Runways[1].End1 = At(-100, -100);
    a.Runways[1].End2 = At(-60, -60);
    a.Runways[1].End2.Visible = false;
    a.Runways[2].Designator.Set("18", 2);
    a.Runways[2].End1 = At(100, 120);
    a.Runways[2].End2 = At(100, 180);
    a.Runways[2].LineType = 1;
    ASSERT_TRUE(display->Tables.Airports.Append(a));
    PaintAll();
    const uint32_t ap = display->Colours.Airport;
    EXPECT_EQ(Count(ap) > 0, true);
    EXPECT_EQ(Px(CX + 45, CY + 50), kWhite);    // no line towards the centre
    EXPECT_EQ(Px(CX, CY), kWhite);
    EXPECT_EQ(Px(CX - 80, CY - 80), kWhite);    // no line to a hidden end
    EXPECT_EQ(Px(CX + 100, CY + 150), ap);      // a runway with two good ends
}

// Slot points 0 and 1 include a pen-up point at the centre, so no line runs towards it. Points 2
// to 3 are both drawable, so their dotted line must show in some pixel between them. Only some
// pixels are checked, since a dotted line does not colour every one.
TEST_F(PaintFixture, IlsLinesOnlyBetweenDrawableEnds)
{
    display->Layers.Airports = true;
    display->Layers.AirportIls = true;
    Airport a = AirportAt(-100, 100);
    a.IlsSlots[0].Runway.Set("27", 2);
    a.IlsSlots[0].Points[0] = At(-100, 100);
    a.IlsSlots[0].Points[1] = GeoPoint{};
    a.IlsSlots[0].Points[2] = At(-100, 100);
    a.IlsSlots[0].Points[3] = At(-200, 100);
    ASSERT_TRUE(display->Tables.Airports.Append(a));
    PaintAll();
    EXPECT_EQ(Px(CX - 50, CY + 50), kWhite);
    bool dotted = false;
    for (int x = CX - 190; x < CX - 110; ++x) dotted = dotted || Px(x, CY + 100) == display->Colours.Airport;
    EXPECT_TRUE(dotted);
}

TEST_F(PaintFixture, AirportCircleRadius)
{
    display->Layers.Airports = true;
    ASSERT_TRUE(display->Tables.Airports.Append(AirportAt(0, 0)));
    // The radius is the zoom over 100, rounded, with a floor of 2, so zoom 1000 gives 10.
    view.Zoom = 100.0;   // round(1.0) = 1, raised to 2
    PaintAll();
    EXPECT_TRUE(Near(CX - 2, CY, display->Colours.Airport));
    EXPECT_EQ(Px(CX - 5, CY), kWhite);
    view.Zoom = 1000.0;   // radius 10
    PaintAll();
    EXPECT_TRUE(Near(CX - 10, CY, display->Colours.Airport));
    EXPECT_EQ(Px(CX - 5, CY), kWhite);
}

TEST_F(PaintFixture, TownRadiusHasAFloorOfWidthDiv120)
{
    display->Layers.Towns = true;
    Town t{};
    t.Position = At(0, 0);
    t.Population = 0.1;
    t.Class = 'C';
    ASSERT_TRUE(display->Tables.Towns.Append(t));
    view.Zoom = 207.97;   // round(sqrt(0.1) x 20 x 207.97 / 200) = 7 > 633 div 120
    PaintAll();
    EXPECT_TRUE(Near(CX - 7, CY, display->Colours.Towns));
    EXPECT_TRUE(Near(CX, CY + 7, display->Colours.Towns));
    // A tolerance of 0 means only exact pixels count, so the circle must not reach 12 or 11 pixels
    // out.
    EXPECT_FALSE(Near(CX - 12, CY, display->Colours.Towns, 0));
    EXPECT_FALSE(Near(CX, CY + 11, display->Colours.Towns, 0));
}

TEST_F(PaintFixture, RangeDiagramMaximumPicksTheFarthestBandHigherOnTies)
{
    display->Layers.MaximumRange = true;
    display->Colours.RangeMax = 0x123456;
    RangeDiagram& r = display->Ranges;
    // Every band of every sector starts at 10 km at the centre, so all but sectors 0 and 1 resolve
    // to a point at the centre.
    for (int s = 0; s < kRangeSectors; ++s)
        for (int b = 0; b < kRangeBands; ++b) {
            r.RangeMax[s][b].RangeKm = 10;
            r.RangeMax[s][b].Point = At(0, 0);
        }
    // Sector 0: bands 100, 50, 200, 10 km: band 2's point.
    const double km[] = {100, 50, 200, 10};
    for (int b = 0; b < kRangeBands; ++b) {
        r.RangeMax[0][b].RangeKm = km[b];
        r.RangeMax[0][b].Point = At(-200 + 40 * b, -200);
    }
    // Sector 1 picks band 3 by its greater range alone. In the other sectors all four bands tie at
    // 10 km, so the higher-band rule picks band 3 there too.
    r.RangeMax[1][3].RangeKm = 300;
    r.RangeMax[1][3].Point = At(200, -200);
    PaintAll();
    // The ring from sector 0 (band 2 at (-120, -200)) to sector 1 (200, -200).
    EXPECT_EQ(Px(CX, CY - 200), 0x123456u);
    // Band 0 at -200 was not picked, so the line begins at -120 and the pixel at -160 stays white.
    EXPECT_EQ(Px(CX - 160, CY - 200), kWhite);
}

// ---- the cache ----

TEST_F(PaintFixture, SecondPaintingCopiesTheCache)
{
    PaintAll();
    // StaticPasses counts how often the static layers were drawn. Paint and Repaint(false, false)
    // copy the cache, and only Repaint with a true second argument draws them again. Across the
    // four calls the window is shown four times.
    EXPECT_EQ(display->StaticPasses, 1);
    EXPECT_TRUE(display->BackgroundValid);
    EXPECT_FALSE(view.RedrawAll);
    display->Paint();
    EXPECT_EQ(display->StaticPasses, 1);
    display->Repaint(false, false);
    EXPECT_EQ(display->StaticPasses, 1);
    display->Repaint(false, true);
    EXPECT_EQ(display->StaticPasses, 2);
    EXPECT_EQ(host.Shown, 4);
}

TEST_F(PaintFixture, CacheCopyRestoresTheStaticPicture)
{
    display->Layers.Crosshair = true;
    PaintAll();
    // An aircraft drawn at one painting is gone at the next once it is freed.
    Plane(3, {At(50, 50), At(60, 50), At(70, 50)});
    display->Paint();
    EXPECT_EQ(Px(CX + 65, CY + 50), 0x00A000u);
    planes->Planes[3].InUse = 0;
    display->Paint();
    // Freeing the record removes its drawing because the cached static picture is copied over the
    // map before the aircraft are drawn.
    EXPECT_EQ(Px(CX + 65, CY + 50), kWhite);
    EXPECT_EQ(Px(CX, 5), display->Colours.Crosshair);
    EXPECT_EQ(display->StaticPasses, 1);
}

// The window keeps each map it was shown until it is shown the next: the
// paintings after it, of aircraft drawn by the canvas itself (circles,
// tracks, labels), through the painter (symbols) or wholly off the map,
// leave its pixels as they were shown.
TEST_F(PaintFixture, AMapShownKeepsItsPixelsWhileTheNextOnesArePainted)
{
    display->Layers.Crosshair = true;
    display->Layers.Label = LabelChoice::Two;
    const struct {
        const char* name;
        SymbolChoice symbol;
        int offset;   // of the aircraft from the centre
    } cases[] = {
        {"circles", SymbolChoice::Circle, 0},
        {"symbols", SymbolChoice::Aircraft, 0},
        {"off the map", SymbolChoice::Aircraft, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        display->Layers.Symbol = c.symbol;
        PaintAll();
        // QImage shares its pixels until written. Comparing each handed-over image with its deep
        // copy after later paintings detects any painting that wrote into a buffer the window
        // still holds.
        std::vector<std::pair<QImage, QImage>> shown;   // as handed over, and its pixels then
        for (int painting = 0; painting < 5; ++painting) {
            // The aircraft moves 20 pixels down and right each painting. Heading and altitude
            // change too, so symbol, colour and labels differ between maps.
            const int d = c.offset + 20 * painting;
            AircraftRecord& a = Plane(0, {At(d - 60, d - 40), At(d - 30, d - 20), At(d, d)});
            a.Heading = 0.5 + painting;
            a.Altitude = 10000 + 1000 * painting;
            display->Paint();
            shown.emplace_back(host.Last, host.Last.copy());
            for (const auto& [image, pixels] : shown) EXPECT_EQ(image, pixels) << "painting " << painting;
        }
        if (c.offset == 0) {
            // The first two maps must differ, otherwise the equality checks above would prove
            // nothing.
            EXPECT_NE(shown[0].second, shown[1].second);
            // The last map shows the track where it was last (its last
            // segment from (50, 60) to (80, 80)), not where it was before.
            EXPECT_TRUE(Near(CX + 65, CY + 70, 0x00A000, 1));
            EXPECT_FALSE(Near(CX + 60, CY + 60, 0x00A000, 2));
        } else {
            // With the aircraft 2000 pixels out, every shown map holds only the static layers and
            // must be identical.
            EXPECT_EQ(shown[0].second, shown[4].second);
        }
    }
}

TEST_F(PaintFixture, StaticLayersAreDrawnFromTheLastPixelsWithoutReprojection)
{
    display->Layers.Grid = true;
    display->Grid.Points[1] = At(-150, -100);
    display->Grid.Points[2] = At(150, -100);
    display->Grid.Count = 2;
    PaintAll();
    // Only the stored pixel positions move; nothing is reprojected.
    display->Grid.Points[1].Y = display->Grid.Points[2].Y = 100;
    display->Repaint(false, false);
    // The cache still holds the old line, so a copy shows it at -100 while a static pass redraws
    // from the moved pixels at +100.
    EXPECT_EQ(Px(CX, CY - 100), display->Colours.Grid);   // the cache
    display->Repaint(false, true);
    EXPECT_EQ(Px(CX, CY - 100), kWhite);
    EXPECT_EQ(Px(CX, CY + 100), display->Colours.Grid);
}

TEST_F(PaintFixture, ReprojectionEndsTheHighlightAndWritesTheCentre)
{
    highlightCount = 20;
    // The first argument asks for reprojection. It resets the highlight count and paint ticks,
    // writes one centre text and forces a static pass; the call without it adds no text.
    display->Repaint(true, false);
    EXPECT_EQ(highlightCount, 0);
    EXPECT_EQ(paintTicks, 0);
    ASSERT_EQ(host.CenterTexts.size(), 1);
    EXPECT_TRUE(host.CenterTexts[0].startsWith(QStringLiteral("Center: Lat=")));
    EXPECT_TRUE(host.CenterTexts[0].contains(QStringLiteral(" Long= ")));
    EXPECT_EQ(display->StaticPasses, 1);
    display->Repaint(false, false);
    EXPECT_EQ(display->StaticPasses, 1);
    EXPECT_EQ(host.CenterTexts.size(), 1);
}

TEST_F(PaintFixture, ResizedBitmapsAreDrawnAfresh)
{
    PaintAll();
    // New bitmaps leave the cache without a picture, so the next Paint must draw the static layers
    // again.
    display->MakeBitmaps(400, 300);
    EXPECT_EQ(display->Bitmaps.Map.size(), QSize(400, 300));
    EXPECT_EQ(display->Bitmaps.Cache.size(), QSize(400, 300));
    display->Paint();
    EXPECT_EQ(display->StaticPasses, 2);
    EXPECT_EQ(host.Last.size(), QSize(400, 300));
}

// ---- the guards ----

TEST_F(PaintFixture, FailingStaticLayerIsReportedOnceAndTheOthersStillDraw)
{
    display->Layers.Crosshair = true;
    display->Layers.Grid = true;
    display->Grid.Points[1] = At(-150, -100);
    display->Grid.Points[2] = At(150, -100);
    display->Grid.Count = 2;
    Plane(0, {At(50, 50), At(80, 50)});
    // BeforeLayer is called with each layer's index before that layer is drawn, so throwing there
    // fails just that layer.
    display->BeforeLayer = [](int layer) {
        if (layer == static_cast<int>(StaticLayer::Grid)) throw std::runtime_error("grid broken");
    };
    PaintAll();
    EXPECT_EQ(Px(CX, 5), display->Colours.Crosshair);   // a later layer
    EXPECT_EQ(Px(CX + 65, CY + 50), 0x00A000u);         // the aircraft
    // The grid segment runs from -150 to 150 at -100, so the pixel at -75 would be on it.
    EXPECT_EQ(Px(CX - 75, CY - 100), kWhite);                // not the grid
    EXPECT_EQ(host.Shown, 1);
    ASSERT_EQ(info.lines.size(), 1);
    EXPECT_TRUE(info.lines[0].contains(QStringLiteral("grid")));
    EXPECT_TRUE(host.Errors.contains(QStringLiteral("Zeichne")));
    // The static layers are not complete: the next painting draws them again,
    // and the failure is not reported a second time.
    EXPECT_TRUE(view.RedrawAll);
    display->Paint();
    EXPECT_EQ(display->StaticPasses, 2);
    EXPECT_EQ(info.lines.size(), 1);
    EXPECT_EQ(host.Errors.size(), 1);
    // Mended, the layer draws and the cache is used again.
    display->BeforeLayer = nullptr;
    display->Paint();
    // Once the grid draws, RedrawAll clears, and the following Paint copies the cache without a
    // fourth static pass.
    EXPECT_EQ(Px(CX - 75, CY - 100), display->Colours.Grid);
    EXPECT_FALSE(view.RedrawAll);
    display->Paint();
    EXPECT_EQ(display->StaticPasses, 3);
}

TEST_F(PaintFixture, FailingAircraftLayerLeavesStaticLayersAndInfoBox)
{
    display->Layers.Crosshair = true;
    Plane(0, {At(50, 50), At(80, 50)});
    Select(0);
    display->BeforeLayer = [](int layer) {
        // The aircraft layer has index kStaticLayers, one past the static layer indices.
        if (layer == kStaticLayers) throw std::runtime_error("aircraft broken");
    };
    PaintAll();
    EXPECT_EQ(Px(CX, 5), display->Colours.Crosshair);
    EXPECT_EQ(Px(CX + 65, CY + 50), kWhite);
    EXPECT_GT(Count(display->Colours.Overlay), 0);   // the info box
    ASSERT_EQ(info.lines.size(), 1);
    EXPECT_TRUE(info.lines[0].contains(QStringLiteral("aircraft")));
    EXPECT_EQ(host.Errors, QStringList{QStringLiteral("Zeichne")});
    // A failure in the aircraft layer does not mark the background invalid. The static layers were
    // complete, so the cache stays usable.
    EXPECT_TRUE(display->BackgroundValid);
    EXPECT_EQ(host.Shown, 1);
}

TEST_F(PaintFixture, RepaintNeverThrows)
{
    // Throwing an int rather than a std::exception still must not escape Repaint, and the map is
    // still shown once.
    display->BeforeLayer = [](int) { throw 42; };
    EXPECT_NO_THROW(display->Repaint(true, true));
    EXPECT_EQ(host.Shown, 1);
}

} // namespace
