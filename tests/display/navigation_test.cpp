/*
 * Exercises MapNavigation, the mouse, tool-bar and centring logic of the map, against the
 * PaintFixture display and a NavHostRecorder host that records each callback. Picking tests place
 * aircraft at pixel offsets from the centre CX, CY and ask PlaneAt for a slot. Drag tests drive
 * MouseDown, MouseMove and MouseUp, then check the view centre, the background-picture offsets and
 * the repaint calls. The numbers follow one scale: a pixel spans 57 / Zoom nautical miles and a
 * degree of latitude 60 of them. The rest covers the cursor read-out, the goto lists built from
 * MapTables, and the wrapping and clamping of the centre.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/map_navigation.h"
#include "display/dead_reckoning.h"
#include "display/map_tables.h"
#include "tests/display/paint_fixture.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

// Records every host callback for the tests to inspect. Zoom starts at 56 and SetZoomPosition
// clamps to 16..110, so ZoomSet holds the requested positions and Zoom the kept one.
struct NavHostRecorder : NavigationHost {
    struct Paint {
        bool reproject, redraw;
    };
    std::vector<Paint> Paints;
    QString Range, Position;
    int Zoom = 56;
    std::vector<int> ZoomSet;
    std::vector<bool> Dropped;
    // Answer is what ConfirmNewReceiver returns; Asked counts the times it was asked.
    bool Answer = false;
    int Asked = 0;
    struct Select {
        int address;
        QString reg, code, text;
    };
    std::vector<Select> Selects;

    void Repaint(bool reproject, bool redraw) override { Paints.push_back({reproject, redraw}); }
    void ShowCursorTexts(const QString& r, const QString& p) override
    {
        Range = r;
        Position = p;
    }
    int ZoomPosition() override { return Zoom; }
    void SetZoomPosition(int p) override
    {
        ZoomSet.push_back(p);
        Zoom = std::clamp(p, 16, 110);
    }
    void PictureDropped(bool tiles) override { Dropped.push_back(tiles); }
    bool ConfirmNewReceiver() override
    {
        ++Asked;
        return Answer;
    }
    void ReportSelect(int a, const QString& r, const QString& c, const QString& t) override
    {
        Selects.push_back({a, r, c, t});
    }
};

class NavigationTest : public PaintFixture {
protected:
    void SetUp() override
    {
        PaintFixture::SetUp();
        // A country text under key 0x3C6DD1; the click test expects the slot-1 aircraft, which has
        // no database entry, to be reported as # followed by this text.
        countries.Texts[0x3C6DD1] = QStringLiteral("Germany");
        // Built after the base SetUp so it binds to the fixture's display and the recorder.
        nav = std::make_unique<MapNavigation>(*display, nav_host);
    }
    NavHostRecorder nav_host;
    std::unique_ptr<MapNavigation> nav;
};

// ---- picking ----

TEST_F(NavigationTest, APickWithinNineteenPixelsSelectsTwentyDoesNot)
{
    Plane(3, {At(40, 10)});
    // A pick needs a distance below 20 pixels: 19 hits and 20 misses, along y and along x alike.
    EXPECT_EQ(nav->PlaneAt(CX + 40 + 10, CY + 10 + 9), 3);   // 19
    EXPECT_EQ(nav->PlaneAt(CX + 40 + 10, CY + 10 + 10), -1);  // 20
    EXPECT_EQ(nav->PlaneAt(CX + 40 - 19, CY + 10), 3);
    EXPECT_EQ(nav->PlaneAt(CX + 40, CY + 10 - 20), -1);
}

TEST_F(NavigationTest, OnEqualDistanceTheHigherSlotWinsANearerLowerSlotBeatsIt)
{
    Plane(2, {At(0, 0)});
    Plane(5, {At(10, 0)});
    // The aircraft are 10 pixels apart. At x 5 both are 5 away and the higher slot, 5, wins; at x
    // 4 slot 2 is 4 away against 6 and wins.
    EXPECT_EQ(nav->PlaneAt(CX + 5, CY), 5);
    EXPECT_EQ(nav->PlaneAt(CX + 4, CY), 2);
}

TEST_F(NavigationTest, OnlyTheAircraftTheLayerDrawsCanBePicked)
{
    AircraftRecord& a = Plane(1, {At(0, 0)});
    EXPECT_EQ(nav->PlaneAt(CX, CY), 1);
    a.Stale = 1;
    EXPECT_EQ(nav->PlaneAt(CX, CY), 1);   // stale is drawn while not hidden
    // Each step from here turns off one condition for drawing and expects no pick: stale while
    // hidden, an invisible track point, no track (TrackLast -1), a free slot, the aircraft layer
    // off. Each one is restored before the next.
    display->Layers.HideStale = true;
    EXPECT_EQ(nav->PlaneAt(CX, CY), -1);
    display->Layers.HideStale = false;
    a.Track[0].Visible = false;
    EXPECT_EQ(nav->PlaneAt(CX, CY), -1);
    a.Track[0].Visible = true;
    a.TrackLast = -1;
    EXPECT_EQ(nav->PlaneAt(CX, CY), -1);
    a.TrackLast = 0;
    a.InUse = 0;
    EXPECT_EQ(nav->PlaneAt(CX, CY), -1);
    a.InUse = 1;
    display->Layers.Aircraft = false;
    EXPECT_EQ(nav->PlaneAt(CX, CY), -1);
}

TEST_F(NavigationTest, TheSymbolStandsAtThePredictedPointWhenThatIsShown)
{
    AircraftRecord& a = Plane(1, {At(-100, -100), At(0, 0)});
    // For an airborne aircraft with a visible prediction shown, the symbol and the pick spot move
    // to the predicted point. Airborne 0, an invisible prediction or ShowPredicted off each bring
    // them back to the newest track point.
    a.Predicted = At(60, 0);
    EXPECT_EQ(nav->PlaneAt(CX + 60, CY), 1);
    EXPECT_EQ(nav->PlaneAt(CX, CY), -1);
    EXPECT_EQ(nav->PlaneAt(CX - 100, CY - 100), -1);   // only the newest point counts
    a.Airborne = 0;
    EXPECT_EQ(nav->PlaneAt(CX, CY), 1);
    a.Airborne = 1;
    a.Predicted.Visible = false;
    EXPECT_EQ(nav->PlaneAt(CX, CY), 1);
    a.Predicted.Visible = true;
    display->Layers.ShowPredicted = false;
    EXPECT_EQ(nav->PlaneAt(CX, CY), 1);
}

TEST_F(NavigationTest, AClickOnAnAircraftSelectsAndReportsItWithoutADrag)
{
    // Slot 0 has a database entry, so its registration, type code and type text are reported. Slot
    // 1 has none and gets # plus the country text with empty fields.
    AircraftRecord& known = Plane(0, {At(0, 0)});
    known.DbEntry.Known = 1;
    known.DbEntry.Registration.Set(QStringLiteral("D-ABYT"));
    known.DbEntry.TypeCode.Set(QStringLiteral("B748"));
    known.DbEntry.TypeText.Set(QStringLiteral("Boeing 747-8"));
    Plane(1, {At(100, 0)});

    // The click is 2, 2 pixels off slot 0: close enough, so it selects and reports the aircraft
    // without beginning a drag.
    nav->MouseDown(kLeftButton, CX + 2, CY + 2);
    EXPECT_EQ(view.Selected.Slot(), 0);
    EXPECT_EQ(view.Selected.Address(), 0x3C6DD0);
    EXPECT_FALSE(nav->Dragging);
    ASSERT_EQ(nav_host.Selects.size(), 1u);
    EXPECT_EQ(nav_host.Selects[0].address, 0x3C6DD0);
    EXPECT_EQ(nav_host.Selects[0].reg, "D-ABYT");
    EXPECT_EQ(nav_host.Selects[0].code, "B748");
    EXPECT_EQ(nav_host.Selects[0].text, "Boeing 747-8");

    nav->MouseDown(kLeftButton, CX + 100, CY);
    EXPECT_EQ(view.Selected.Slot(), 1);
    ASSERT_EQ(nav_host.Selects.size(), 2u);
    EXPECT_EQ(nav_host.Selects[1].reg, "#Germany");
    EXPECT_TRUE(nav_host.Selects[1].code.isEmpty());
    EXPECT_TRUE(nav_host.Selects[1].text.isEmpty());
}

TEST_F(NavigationTest, AClickOnEmptyMapClearsTheSelectionAndStartsADrag)
{
    // A selection the click on empty map must clear.
    view.Selected.Select(7, 0x3C6DD7);
    // The right button also clears, starts a drag from the click point, and reports nothing.
    nav->MouseDown(kRightButton, 200, 150);
    EXPECT_EQ(view.Selected.Slot(), -1);
    EXPECT_TRUE(nav->Dragging);
    EXPECT_EQ(nav->DragX, 200);
    EXPECT_EQ(nav->DragY, 150);
    EXPECT_TRUE(nav_host.Selects.empty());
    // MouseUp only ends the drag, since nothing moved.
    nav->MouseUp();
    EXPECT_FALSE(nav->Dragging);
}

// ---- read-out ----

TEST_F(NavigationTest, TheCursorReadOut)
{
    view.Zoom = 100.0;
    view.SetCenter(50 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    QString range, pos;
    // At the centre pixel the range is 0 and the position shows hemisphere letters N and E for 50
    // N 10 E.
    nav->CursorTexts(W / 2, H / 2, W, H, range, pos);
    EXPECT_EQ(range, "Range: 0 NM = 0 km");
    EXPECT_TRUE(pos.startsWith("Coord: ")) << pos.toStdString();
    EXPECT_TRUE(pos.contains(" N / ")) << pos.toStdString();
    EXPECT_TRUE(pos.endsWith(" E")) << pos.toStdString();

    // 100 pixels right at zoom 100: 57 NM on the screen, asin(57/3424)*3424.
    nav->CursorTexts(W / 2 + 100, H / 2, W, H, range, pos);
    // Worked: asin(57 / 3424) * 3424 is about 57.003, which rounds to 57; then 57 * 1.852 =
    // 105.56, which rounds to 106 km.
    const int n = static_cast<int>(std::lround(std::asin(57.0 / 3424) * 3424));
    EXPECT_EQ(range, QStringLiteral("Range: %1 NM = %2 km").arg(n).arg(std::lround(n * 1.852)));
    // 216 NM are 400 km (1.852 km a mile): 389 with 1.8.
    view.Zoom = 57.0;
    // At zoom 57 a pixel is 1 NM. The asin correction adds only about 0.14 NM to 216, and 216 *
    // 1.852 = 400.03.
    nav->CursorTexts(W / 2 + 216, H / 2, W, H, range, pos);
    EXPECT_EQ(range, QStringLiteral("Range: 216 NM = 400 km"));

    // Off the globe's disc.
    view.Zoom = 1.0;
    // At zoom 1, 61 pixels are 61 * 57 = 3477 NM, beyond 3424, so both texts fall back to --; 60
    // pixels (3420) would still be on the disc.
    nav->CursorTexts(W / 2 + 61, H / 2, W, H, range, pos);
    EXPECT_EQ(range, "Range: --");
    EXPECT_EQ(pos, "Koord: --");

    // South and west.
    view.Zoom = 100.0;
    view.SetCenter(-30 * kRadiansPerDegree, -60 * kRadiansPerDegree);
    // South of the equator and west of the prime meridian, the letters become S and W.
    nav->CursorTexts(W / 2, H / 2, W, H, range, pos);
    EXPECT_TRUE(pos.contains(" S / ")) << pos.toStdString();
    EXPECT_TRUE(pos.endsWith(" W")) << pos.toStdString();
}

TEST_F(NavigationTest, AMoveWithoutADragOnlyReadsOut)
{
    const ViewState before = view;
    // With no MouseDown first, a move only updates the cursor texts: no pan and no repaint.
    nav->MouseMove(kLeftButton, 10, 10, W, H);
    EXPECT_FALSE(nav_host.Range.isEmpty());
    EXPECT_EQ(view.CenterLat, before.CenterLat);
    EXPECT_EQ(view.CenterLon, before.CenterLon);
    EXPECT_TRUE(nav_host.Paints.empty());
}

// ---- dragging ----

TEST_F(NavigationTest, ALeftDragPansTheCentreAndShiftsThePictures)
{
    view.Zoom = 100.0;
    view.SetCenter(60 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    // The tile picture was made at zoom 200 and the terrain picture at 50, twice and half the
    // view's zoom, so a pan of 100 view pixels shifts them by 200 and 50.
    display->Bitmaps.TilesView.Zoom = 200.0;
    display->Bitmaps.TerrainView.Zoom = 50.0;
    nav->MouseDown(kLeftButton, 100, 100);
    nav->MouseMove(kLeftButton, 200, 100, W, H);   // 100 pixels right
    // 100 pixels at zoom 100 are 57 NM, or 0.95 degrees of arc. At latitude 60, where the cosine
    // is 0.5, that is 1.9 degrees of longitude. Dragging right moves the centre west.
    EXPECT_NEAR(view.CenterLon / kRadiansPerDegree, 10 - 1.9, 1e-9);
    EXPECT_NEAR(view.CenterLat / kRadiansPerDegree, 60, 1e-12);
    EXPECT_EQ(display->Bitmaps.TilesView.OffsetX, 200);
    EXPECT_EQ(display->Bitmaps.TerrainView.OffsetX, 50);
    // DragX follows the cursor, so the next move is measured from 200.
    EXPECT_EQ(nav->DragX, 200);
    ASSERT_EQ(nav_host.Paints.size(), 1u);
    EXPECT_TRUE(nav_host.Paints[0].reproject && nav_host.Paints[0].redraw);

    // 30 pixels down: the centre goes north by 30 x 57 / 100 / 60 degrees.
    nav->MouseMove(kLeftButton, 200, 130, W, H);
    // 30 * 0.57 / 60 = 0.285 degrees. The sine and cosine caches follow the new latitude.
    EXPECT_NEAR(view.CenterLat / kRadiansPerDegree, 60 + 30 * 0.57 / 60, 1e-9);
    EXPECT_NEAR(view.SinCenterLat, std::sin(view.CenterLat), 1e-15);
    EXPECT_NEAR(view.CosCenterLat, std::cos(view.CenterLat), 1e-15);
    // The vertical shift scales like the horizontal: 30 pixels become 60 and 15.
    EXPECT_EQ(display->Bitmaps.TilesView.OffsetY, 60);
    EXPECT_EQ(display->Bitmaps.TerrainView.OffsetY, 15);
}

TEST_F(NavigationTest, APanAcrossTheDateLineWrapsTheLongitude)
{
    view.Zoom = 100.0;
    view.SetCenter(0.0, 179.9 * kRadiansPerDegree);
    nav->MouseDown(kLeftButton, 300, 100);
    nav->MouseMove(kLeftButton, 100, 100, W, H);   // 200 pixels left: 1.9 degrees east
    // 179.9 + 1.9 = 181.8 degrees, wrapped to -178.2.
    EXPECT_NEAR(view.CenterLon / kRadiansPerDegree, 179.9 + 1.9 - 360, 1e-9);
}

TEST_F(NavigationTest, APanPastThePoleStopsShortOfIt)
{
    // Mended: the centre latitude used to wrap past the pole and a pan near
    // it divided by a cosine of almost 0.
    view.Zoom = 1.0;
    view.SetCenter(89 * kRadiansPerDegree, 0.0);
    nav->MouseDown(kLeftButton, 100, 300);
    nav->MouseMove(kLeftButton, 100, 600, W, H);   // 300 x 57 / 60 = 285 degrees north
    // The latitude stops at kCenterLatLimit instead of passing the pole.
    EXPECT_DOUBLE_EQ(view.CenterLat, kCenterLatLimit);
    // A sideways drag at the limit must still give a finite longitude in (-pi, pi].
    nav->MouseMove(kLeftButton, 400, 600, W, H);
    EXPECT_TRUE(std::isfinite(view.CenterLon));
    EXPECT_GT(view.CenterLon, -std::numbers::pi);
    EXPECT_LE(view.CenterLon, std::numbers::pi);
    // The tool-bar pans keep the same limit and the same wrapping.
    for (int i = 0; i < 20; ++i) nav->MoveWorldDown();
    EXPECT_DOUBLE_EQ(view.CenterLat, kCenterLatLimit);
    for (int i = 0; i < 50; ++i) nav->MoveWorldLeft();
    EXPECT_TRUE(std::isfinite(view.CenterLon));
    EXPECT_LE(std::fabs(view.CenterLon), std::numbers::pi);
}

TEST_F(NavigationTest, ARightDragZoomsBySixPixelSteps)
{
    nav->MouseDown(kRightButton, 100, 300);
    // A move of exactly 6 pixels changes nothing and leaves DragY in place.
    nav->MouseMove(kRightButton, 100, 294, W, H);   // 6 pixels: nothing
    EXPECT_TRUE(nav_host.ZoomSet.empty());
    EXPECT_EQ(nav->DragY, 300);
    // A move of more than 6 pixels zooms by its whole 6-pixel steps, truncated: 56 + 2 = 58. DragY
    // moves to the cursor only when a step is taken.
    nav->MouseMove(kRightButton, 100, 288, W, H);   // 12 pixels up: 2 steps in
    ASSERT_EQ(nav_host.ZoomSet.size(), 1u);
    EXPECT_EQ(nav_host.ZoomSet[0], 58);
    EXPECT_EQ(nav->DragY, 288);
    nav->MouseMove(kRightButton, 100, 281, W, H);   // 7 pixels: 1 step
    EXPECT_EQ(nav_host.ZoomSet.back(), 59);
    nav->MouseMove(kRightButton, 100, 293, W, H);   // 12 pixels down: 2 steps out
    EXPECT_EQ(nav_host.ZoomSet.back(), 57);
    nav->MouseMove(kRightButton, 100, 306, W, H);   // 13 down: -2 (truncating)
    EXPECT_EQ(nav_host.ZoomSet.back(), 55);
    // Every move of the drag repaints.
    EXPECT_EQ(nav_host.Paints.size(), 5u);
}

// The map is 633 x 663 here: odd in both directions.
TEST_F(NavigationTest, ABackgroundPictureOfTheMapsOddSizeCoversItToTheLastPixel)
{
    MapBitmaps& b = display->Bitmaps;
    for (bool terrain : {false, true}) {
        SCOPED_TRACE(terrain ? "terrain" : "tiles");
        display->Layers.TilePicture = !terrain;
        display->Layers.TerrainPicture = terrain;
        b.TilesPresent = !terrain;
        b.TerrainPresent = terrain;
        QImage& picture = terrain ? b.Terrain : b.Tiles;
        // The picture is the map's size, and it is filled with one colour.
        ASSERT_EQ(picture.size(), QSize(W, H));
        picture.fill(QColor(0x20, 0x40, 0x60));
        (terrain ? b.TerrainView : b.TilesView).Zoom = view.Zoom;
        PaintAll();
        // The fill colour read back in BGR order. The four corners and the centre must show it, so
        // halving the odd width and height leaves no last row or column uncovered.
        const uint32_t bgr = 0x604020;
        for (const QPoint& p : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1), QPoint(W - 1, H - 1), QPoint(CX, CY)})
            EXPECT_EQ(Px(p.x(), p.y()), bgr) << p.x() << "," << p.y();
    }
}

TEST_F(NavigationTest, TheEndOfADragThatShiftedAPictureDropsIt)
{
    MapBitmaps& b = display->Bitmaps;
    b.TilesPresent = b.TerrainPresent = true;
    display->Layers.TilePicture = true;
    b.TilesView.Zoom = 100.0;
    b.TerrainView.Zoom = 0.0;   // none made: its shift stays 0
    b.Tiles.fill(Qt::red);
    view.Zoom = 100.0;
    nav->MouseDown(kLeftButton, 100, 100);
    // A 10-pixel drag shifts only the tiles, since the terrain picture has zoom 0.
    nav->MouseMove(kLeftButton, 110, 100, W, H);
    nav_host.Paints.clear();
    // MouseUp after a shift drops the picture: tiles absent, the layer off, the bitmap blanked to
    // the background colour, PictureDropped(true) sent, and one redraw without reprojection.
    nav->MouseUp();
    EXPECT_FALSE(b.TilesPresent);
    EXPECT_FALSE(display->Layers.TilePicture);
    EXPECT_TRUE(b.TerrainPresent);
    EXPECT_EQ(BgrFromRgb(b.Tiles.pixel(5, 5)), display->Colours.Back);   // blanked
    ASSERT_EQ(nav_host.Dropped.size(), 1u);
    EXPECT_TRUE(nav_host.Dropped[0]);
    ASSERT_EQ(nav_host.Paints.size(), 1u);
    EXPECT_FALSE(nav_host.Paints[0].reproject);
    EXPECT_TRUE(nav_host.Paints[0].redraw);
    // The tile offset returns to 0 along with the dropped picture.
    EXPECT_EQ(b.TilesView.OffsetX, 0);
}

TEST_F(NavigationTest, AClickAfterToolbarPanningKeepsThePicture)
{
    // Mended: a click used to drop a picture the tool bar had shifted.
    MapBitmaps& b = display->Bitmaps;
    b.TilesPresent = true;
    b.TilesView.Zoom = 100.0;
    view.Zoom = 100.0;
    // A button press pans 285 / 57 = 5 pixels' worth, so tiles made at the view's zoom shift by -5
    // and are kept.
    nav->MoveWorldLeft();
    EXPECT_EQ(b.TilesView.OffsetX, -5);
    EXPECT_TRUE(b.TilesPresent);   // the tool bar keeps the picture
    // A click with no move, on empty map or on an aircraft, leaves the shifted picture where it
    // is.
    nav->MouseDown(kLeftButton, 100, 100);
    nav->MouseUp();
    EXPECT_TRUE(b.TilesPresent);
    Plane(0, {At(0, 0)});
    nav->MouseDown(kLeftButton, CX, CY);
    nav->MouseUp();
    EXPECT_TRUE(b.TilesPresent);
    EXPECT_TRUE(nav_host.Dropped.empty());
}

// ---- toolbar ----

TEST_F(NavigationTest, TheFourPanButtons)
{
    view.Zoom = 100.0;
    view.SetCenter(60 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    MapBitmaps& b = display->Bitmaps;
    b.TilesView.Zoom = 200.0;
    b.TerrainView.Zoom = 100.0;
    // Five pixels at zoom 100: 5 * 0.57 / 60 = 0.0475 degrees.
    const double step = 285.0 / 100 / 60;   // degrees

    nav->MoveWorldDown();
    EXPECT_NEAR(view.CenterLat / kRadiansPerDegree, 60 + step, 1e-9);
    EXPECT_NEAR(view.SinCenterLat, std::sin(view.CenterLat), 1e-15);
    EXPECT_EQ(b.TilesView.OffsetY, 10);
    EXPECT_EQ(b.TerrainView.OffsetY, 5);
    nav->MoveWorldUp();
    EXPECT_NEAR(view.CenterLat / kRadiansPerDegree, 60, 1e-9);
    EXPECT_EQ(b.TilesView.OffsetY, 0);

    nav->MoveWorldLeft();
    // Longitude moves by step / cos 60, which is twice the step.
    EXPECT_NEAR(view.CenterLon / kRadiansPerDegree, 10 + step / 0.5, 1e-9);
    EXPECT_EQ(b.TilesView.OffsetX, -10);
    EXPECT_EQ(b.TerrainView.OffsetX, -5);
    nav->MoveWorldRight();
    EXPECT_NEAR(view.CenterLon / kRadiansPerDegree, 10, 1e-9);
    EXPECT_EQ(b.TilesView.OffsetX, 0);
    // Each of the four presses repaints once with reprojection.
    EXPECT_EQ(nav_host.Paints.size(), 4u);
    for (const auto& p : nav_host.Paints) EXPECT_TRUE(p.reproject && p.redraw);
}

TEST_F(NavigationTest, TheZoomButtonsStepTheTrackBar)
{
    // The buttons step the host's track-bar position from 56 by one.
    nav->ZoomIn();
    EXPECT_EQ(nav_host.ZoomSet.back(), 57);
    nav->ZoomOut();
    nav->ZoomOut();
    EXPECT_EQ(nav_host.ZoomSet.back(), 55);
}

// ---- centring ----

TEST_F(NavigationTest, TheFixedPlacesDropThePicturesButNotTheirItems)
{
    MapBitmaps& b = display->Bitmaps;
    auto present = [&] {
        b.TilesPresent = b.TerrainPresent = true;
        display->Layers.TilePicture = true;
    };
    present();
    // Each fixed place recentres, drops both pictures and repaints once; the TilePicture layer
    // switch stays on.
    nav->GotoZeroZero();
    EXPECT_EQ(view.CenterLat, 0.0);
    EXPECT_EQ(view.CenterLon, 0.0);
    EXPECT_FALSE(b.TilesPresent || b.TerrainPresent);
    EXPECT_TRUE(display->Layers.TilePicture);
    present();
    nav->GotoPrague();
    EXPECT_EQ(view.CenterLat, 0.8734945300564881);
    EXPECT_EQ(view.CenterLon, 0.25036603257530743);
    EXPECT_DOUBLE_EQ(view.SinCenterLat, std::sin(0.8734945300564881));
    EXPECT_FALSE(b.TilesPresent || b.TerrainPresent);
    present();
    // SetPoint takes radians, the same values compared after GotoReceiver.
    receiver.SetPoint(0.5, -0.25);
    nav->GotoReceiver();
    EXPECT_EQ(view.CenterLat, 0.5);
    EXPECT_EQ(view.CenterLon, -0.25);
    EXPECT_FALSE(b.TilesPresent || b.TerrainPresent);
    EXPECT_EQ(nav_host.Paints.size(), 3u);
}

TEST_F(NavigationTest, GotoPlaceNearTheCentreDoesNothing)
{
    view.SetCenter(50 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    display->Bitmaps.TilesPresent = true;
    // 0.00004 + 0.00005 rad: below the threshold.
    nav->GotoPlace((50 * kRadiansPerDegree + 0.00004) / kRadiansPerDegree, (10 * kRadiansPerDegree - 0.00005) / kRadiansPerDegree);
    EXPECT_TRUE(nav_host.Paints.empty());
    EXPECT_EQ(view.CenterLat, 50 * kRadiansPerDegree);
    EXPECT_TRUE(display->Bitmaps.TilesPresent);
    // 0.00006 rad of latitude passes the threshold: the centre moves, the tiles drop, and one
    // repaint follows.
    nav->GotoPlace((50 * kRadiansPerDegree + 0.00006) / kRadiansPerDegree, (10 * kRadiansPerDegree - 0.00005) / kRadiansPerDegree);
    EXPECT_EQ(nav_host.Paints.size(), 1u);
    EXPECT_NEAR(view.CenterLat, 50 * kRadiansPerDegree + 0.00006, 1e-15);
    EXPECT_FALSE(display->Bitmaps.TilesPresent);
    // Not a number: nothing.
    nav->GotoPlace(std::nan(""), 3.0);
    EXPECT_EQ(nav_host.Paints.size(), 1u);
}

TEST_F(NavigationTest, TheReceiverMovesToTheCentreOnlyAfterOk)
{
    view.SetCenter(0.7, 0.2);
    display->Ranges.RangeMax[3][1].RangeKm = 250.0;
    // With Answer false, the receiver, the range table and the screen stay as they were.
    nav->SetReceiverToCenter();
    EXPECT_EQ(nav_host.Asked, 1);
    EXPECT_NE(receiver.Point().Lat, 0.7);
    EXPECT_EQ(display->Ranges.RangeMax[3][1].RangeKm, 250.0);
    EXPECT_TRUE(nav_host.Paints.empty());
    nav_host.Answer = true;
    // After a yes, the receiver takes the centre, the range entries are cleared and one repaint
    // follows.
    nav->SetReceiverToCenter();
    EXPECT_EQ(receiver.Point().Lat, 0.7);
    EXPECT_EQ(receiver.Point().Lon, 0.2);
    EXPECT_EQ(display->Ranges.RangeMax[3][1].RangeKm, 0.0);   // the range tables start again
    ASSERT_EQ(nav_host.Paints.size(), 1u);
}

// ---- the goto window's lists ----

Town MakeTown(const char* name, double latDeg, double lonDeg)
{
    Town t{};
    t.Position = MakeGeoPoint(latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree);
    t.Name.Set(QString::fromLatin1(name));
    t.Class = 'A';
    return t;
}

Airport MakePort(const char* icao, const char* iata, const char* name, double latDeg, double lonDeg)
{
    Airport a{};
    a.Icao.Set(QString::fromLatin1(icao));
    a.Iata.Set(QString::fromLatin1(iata));
    a.Name.Set(QString::fromLatin1(name));
    a.Position = MakeGeoPoint(latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree);
    return a;
}

TEST(GotoLists, PrefixesCompareInUpperCaseInTableOrder)
{
    auto t = std::make_unique<MapTables>();
    t->Towns.Append(MakeTown("Bonn", 50.7, 7.1));
    t->Towns.Append(MakeTown("Berlin", 52.5, 13.4));
    t->Towns.Append(MakeTown("Aachen", 50.8, 6.1));
    t->Towns.Append(MakeTown("bochum", 51.5, 7.2));
    // An empty prefix lists every town in table order, unsorted.
    EXPECT_EQ(TownNames(*t, QString()), (QStringList{"Bonn", "Berlin", "Aachen", "bochum"}));
    // Prefixes match regardless of case: bo takes Bonn and bochum.
    EXPECT_EQ(TownNames(*t, "bo"), (QStringList{"Bonn", "bochum"}));
    EXPECT_EQ(TownNames(*t, "BERLIN"), (QStringList{"Berlin"}));
    EXPECT_EQ(TownNames(*t, "Berlinx"), QStringList());
    // FindTown needs the whole name, case ignored; a prefix or empty text gives -1.
    EXPECT_EQ(FindTown(*t, "BERLIN"), 1);
    EXPECT_EQ(FindTown(*t, "Bochum"), 3);
    EXPECT_EQ(FindTown(*t, "Ber"), -1);
    EXPECT_EQ(FindTown(*t, ""), -1);
}

TEST(GotoLists, AirportLabelsByTheChoiceLeaveOutDashes)
{
    auto t = std::make_unique<MapTables>();
    t->Airports.Append(MakePort("EDDK", "CGN", "Koeln/Bonn", 50.87, 7.14));
    t->Airports.Append(MakePort("EDKB", "N/A", "Bonn-Hangelar", 50.77, 7.16));
    t->Airports.Append(MakePort("EDDL", "DUS", "Duesseldorf", 51.28, 6.76));
    // An IATA code of N/A shows as -. Such an airport is left out of the IATA list and cannot be
    // found by typing -.
    EXPECT_EQ(AirportLabelText((*t).Airports[1], AirportLabel::Iata), "-");
    EXPECT_EQ(AirportLabelText((*t).Airports[1], AirportLabel::Icao), "EDKB");
    EXPECT_EQ(AirportLabelText((*t).Airports[1], AirportLabel::Normal), "Bonn-Hangelar");
    EXPECT_EQ(AirportLabelText((*t).Airports[1], AirportLabel::None), "");
    EXPECT_EQ(AirportLabels(*t, AirportLabel::Iata, ""), (QStringList{"CGN", "DUS"}));
    EXPECT_EQ(AirportLabels(*t, AirportLabel::Icao, "edd"), (QStringList{"EDDK", "EDDL"}));
    // With None, each airport gives an empty label.
    EXPECT_EQ(AirportLabels(*t, AirportLabel::None, ""), (QStringList{"", "", ""}));
    EXPECT_EQ(FindAirport(*t, AirportLabel::Iata, "dus"), 2);
    EXPECT_EQ(FindAirport(*t, AirportLabel::Iata, "-"), -1);
    EXPECT_EQ(FindAirport(*t, AirportLabel::Normal, "bonn-hangelar"), 1);
    // Mended: with "none" an empty text used to go to airport 0.
    EXPECT_EQ(FindAirport(*t, AirportLabel::None, ""), -1);
}

TEST(Wrapping, LongitudeAndLatitude)
{
    // Longitudes wrap into (-pi, pi]: 3 pi / 2 becomes -pi / 2, and -pi becomes pi.
    EXPECT_NEAR(WrapCenterLongitude(3 * std::numbers::pi / 2), -std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(WrapCenterLongitude(-3 * std::numbers::pi / 2), std::numbers::pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(WrapCenterLongitude(std::numbers::pi), std::numbers::pi);
    EXPECT_DOUBLE_EQ(WrapCenterLongitude(-std::numbers::pi), std::numbers::pi);
    EXPECT_NEAR(WrapCenterLongitude(1e6), std::remainder(1e6, 2 * std::numbers::pi), 1e-6);
    // NaN becomes 0.
    EXPECT_EQ(WrapCenterLongitude(std::nan("")), 0.0);
    // Latitudes clamp to plus or minus kCenterLatLimit; values inside pass through unchanged.
    EXPECT_EQ(LimitCenterLatitude(2.0), kCenterLatLimit);
    EXPECT_EQ(LimitCenterLatitude(-2.0), -kCenterLatLimit);
    EXPECT_EQ(LimitCenterLatitude(0.3), 0.3);
}

} // namespace
