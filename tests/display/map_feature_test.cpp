#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <cmath>
#include <functional>
#include <QSlider>
#include <QStatusBar>
#include <QTest>

#include "display/dead_reckoning.h"
#include "platform/geo_point.h"
#include "display/projection.h"
#include "display/ui/map_feature.h"
#include "display/zoom.h"
#include "intake/aircraft_table.h"
#include "platform/canvas.h"
#include "platform/tdatetime.h"
#include "shell/main_window.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::shell;

namespace {

using testsupport::Spin;
using testsupport::WaitFor;

class MapFeatureTest : public ShellFixture {};

TEST_F(MapFeatureTest, MapImageZoomBarAndFirstPainting)
{
    auto w = Start();
    auto* image = Child<MapImage>(*w, "Image1");
    auto* bar = Child<QSlider>(*w, "TrackBar1");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(bar, nullptr);
    MapFeature& map = *w->Find<MapFeature>();
    EXPECT_EQ(bar->value(), kZoomPositionAtStart);
    EXPECT_NEAR(map.Display().View.Zoom, 207.97, 0.01);
    EXPECT_EQ(Child<QLabel>(*w, "Label4")->text(), QStringLiteral("ZOOM 208"));
    // Start-up hides the track bar and its label; both follow the zoom all the same.
    w->show();
    EXPECT_TRUE(image->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(Child<QLabel>(*w, "Label4")->isVisible());
    EXPECT_EQ(bar->toolTip(), QStringLiteral("zoom scale"));
    EXPECT_TRUE(Child<QLabel>(*w, "Label2")->text().startsWith(QStringLiteral("E-W: ")));
    // The first painting has drawn the static layers and shown the map.
    EXPECT_TRUE(map.Display().BackgroundValid);
    EXPECT_FALSE(image->Picture().isNull());
    EXPECT_EQ(map.Display().Bitmaps.Map.size(), image->size());
    EXPECT_TRUE(w->statusBar()->findChildren<QLabel*>().size() > 0);
}

TEST_F(MapFeatureTest, TrackBarZooms)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    w->show();
    ASSERT_TRUE(WaitFor([&] { return map.Exposed(); }));
    auto* bar = Child<QSlider>(*w, "TrackBar1");
    const int passes = map.Display().StaticPasses;
    bar->setValue(16);
    EXPECT_NEAR(map.Display().View.Zoom, 4.595, 0.001);
    EXPECT_EQ(Child<QLabel>(*w, "Label4")->text(), QStringLiteral("ZOOM 5"));
    EXPECT_EQ(map.Display().StaticPasses, passes + 1);
}

TEST_F(MapFeatureTest, ResizingTheWindowResizesTheBitmaps)
{
    auto w = Start();
    w->show();
    MapFeature& map = *w->Find<MapFeature>();
    auto* image = Child<MapImage>(*w, "Image1");
    w->resize(1500, 950);
    ASSERT_TRUE(WaitFor([&] { return map.Display().Bitmaps.Map.size() == image->size(); }));
    const QSize first = image->size();
    w->resize(1700, 1000);
    ASSERT_TRUE(WaitFor([&] { return image->size() != first && map.Display().Bitmaps.Map.size() == image->size(); }));
    EXPECT_EQ(map.Display().Bitmaps.Cache.size(), image->size());
    EXPECT_EQ(image->Picture().size(), image->size());
}

// At two device pixels a pixel (QT_SCALE_FACTOR=2) the map is drawn at the
// device's pixels: lines one device pixel wide, texts at twice the points,
// the same span of the world; a click picks by the image's own pixels.
TEST_F(MapFeatureTest, AtTwoDevicePixelsAPixelTheMapIsDrawnAtTheDevicesPixels)
{
    auto w = Start();
    w->show();
    MapFeature& map = *w->Find<MapFeature>();
    SituationDisplay& d = map.Display();
    auto* image = Child<MapImage>(*w, "Image1");
    ASSERT_TRUE(WaitFor([&] { return image->isVisible() && d.Bitmaps.Map.size() == image->size(); }));
    const double zoom = d.View.Zoom;
    image->SetPixelRatio(2);
    ASSERT_TRUE(WaitFor([&] { return d.Bitmaps.Map.size() == image->size() * 2; }));
    EXPECT_EQ(d.View.ScaleFactor, 2);
    EXPECT_NEAR(d.View.Zoom, 2 * zoom, 1e-9);   // the same span of the world
    EXPECT_EQ(d.Bitmaps.MapCanvas.FontSize(), 16);
    EXPECT_EQ(d.Bitmaps.MapCanvas.PenWidth(), 1);

    // The crosshair's vertical line: one device pixel wide in the picture.
    image->grab();
    const QImage& shown = image->Picture();
    ASSERT_EQ(shown.size(), image->size() * 2);
    const int cx = shown.width() / 2;
    const uint32_t line = d.Colours.Crosshair;
    int rows = 0, thin = 0;
    for (int y = 40; y < shown.height() / 2 - 40; ++y) {
        if (BgrFromRgb(shown.pixel(cx, y)) != line) continue;
        ++rows;
        if (BgrFromRgb(shown.pixel(cx - 1, y)) != line && BgrFromRgb(shown.pixel(cx + 1, y)) != line) ++thin;
    }
    EXPECT_GT(rows, shown.height() / 4);
    EXPECT_GE(thin, rows * 9 / 10);

    // An aircraft 60 device pixels right of and 40 above the centre: a click
    // beside it, in the image's pixels, selects it.
    AircraftTable& planes = *w->Core().planes;
    const int slot = planes.NewAircraft(0x4CA123);
    AircraftRecord& a = planes[slot];
    a.Airborne = 0;
    a.TrackLast = 0;
    a.Track[0].X = 60;
    a.Track[0].Y = -40;
    a.Track[0].Visible = true;
    const QPoint on((shown.width() / 2 + 60) / 2 + 1, (shown.height() / 2 - 40) / 2 - 1);
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(d.View.Selected.Slot(), slot);
}

TEST_F(MapFeatureTest, ViewItemsAreCheckableWithTheirDefaults)
{
    auto w = Start();
    const struct {
        const char* name;
        bool checked;
    } items[] = {{"Aircraft1", true},       {"Grid1", true},          {"Crosshair1", true},
                 {"States1", true},         {"Statenames1", true},    {"Towns1", true},
                 {"Detailedmaps1", false},  {"Airports1", true},      {"AirportILS1", false},
                 {"AirportAltitude1", true}, {"RangeCircles1", false}, {"Receiver1", true},
                 {"maximumrange1", false},  {"GroundRADAR1", false},  {"ATSRoutes1", false},
                 {"GPXOverlay1", false},    {"OSMbackground1", false}, {"SRTMBackground1", false},
                 {"N50km1", true},          {"showMaximumonly1", true}, {"IATA2", true},
                 {"aircraft2", true},       {"N2lines1", true},       {"randomcolor1", true},
                 {"N6000ft1", true},        {"showpredictedposition1", true},
                 {"colorbyaltitude1", true}, {"hideitafter20sec1", false},
                 {"backgroundnottransparent1", false}};
    for (const auto& it : items) {
        QAction* a = Child<QAction>(*w, it.name);
        ASSERT_NE(a, nullptr) << it.name;
        EXPECT_TRUE(a->isCheckable()) << it.name;
        EXPECT_EQ(a->isChecked(), it.checked) << it.name;
    }
}

TEST_F(MapFeatureTest, ItemsSwitchLayersAndRepaint)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    w->show();
    ASSERT_TRUE(WaitFor([&] { return map.Exposed(); }));
    const int passes = map.Display().StaticPasses;
    Child<QAction>(*w, "Grid1")->trigger();
    EXPECT_FALSE(map.Display().Layers.Grid);
    EXPECT_EQ(map.Display().StaticPasses, passes + 1);
    Child<QAction>(*w, "N5005ftaltitude1")->trigger();
    EXPECT_EQ(map.Display().Layers.Rings, RingChoice::Altitude5000ft);
    EXPECT_TRUE(map.Display().Layers.RangeRings);
    EXPECT_TRUE(Child<QAction>(*w, "RangeCircles1")->isChecked());
    // No picture yet: the background item stays unchecked.
    Child<QAction>(*w, "OSMbackground1")->trigger();
    EXPECT_FALSE(Child<QAction>(*w, "OSMbackground1")->isChecked());
    EXPECT_FALSE(map.Display().Layers.TilePicture);
}

TEST_F(MapFeatureTest, LoopRequestsArePaintedOnceAfterTheTick)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    w->show();
    ASSERT_TRUE(WaitFor([&] { return map.Exposed(); }));
    const int passes = map.Display().StaticPasses;
    map.RepaintMap(false, true);
    map.RepaintMap(false, false);
    EXPECT_EQ(map.Display().StaticPasses, passes);   // not yet
    ASSERT_TRUE(WaitFor([&] { return map.Display().StaticPasses == passes + 1; }));
    Spin(20);
    EXPECT_EQ(map.Display().StaticPasses, passes + 1);
}

// Counts the paint events of a widget: what reaches the screen.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) ++Paints;
        return false;
    }
};

// The window with the program's clock standing still until a test moves it.
class ClockedShellFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SetClock(&clock);
    }
    void TearDown() override
    {
        SetClock(nullptr);
        ShellFixture::TearDown();
    }
    FakeClock clock{46000.5};
};

class LoopPaintings : public ClockedShellFixture {
protected:
    // The aircraft's next position, as the decoder adds it to the track.
    static void MoveTo(AircraftRecord& a, double lat, double lon, const ViewState& view)
    {
        a.Lat = lat;
        a.Lon = lon;
        ++a.TrackLast;
        GeoPoint& p = a.Track[a.TrackLast];
        p.Lat = lat * kRadiansPerDegree;
        p.Lon = lon * kRadiansPerDegree;
        p.Altitude = a.Altitude;
        RefreshSinCos(p);
        ProjectPoint(p, view);
    }
};

TEST_F(LoopPaintings, NothingIsPaintedWhileNothingChangedAndEveryChangeIsPainted)
{
    auto w = Start();
    w->show();
    QApplication::processEvents();
    MapFeature& map = *w->Find<MapFeature>();
    SituationDisplay& d = map.Display();
    PaintCounter screen(map.Image());
    // The main loop's request (the periodic one, or the decoder's after a
    // position), worked off as the event loop does after the tick.
    auto loopPaint = [&] {
        clock.AdvanceSeconds(1);
        map.RepaintMap(false, false);
        QApplication::processEvents();
    };
    AircraftTable& planes = *w->Core().planes;
    const int slot = planes.NewAircraft(0x3C6441);
    AircraftRecord& a = planes[slot];
    a.Altitude = 35000;
    a.Airborne = 1;
    a.Colour = 0x0000FF;
    a.TrackLast = -1;
    MoveTo(a, 51.05, 6.05, d.View);
    ASSERT_TRUE(a.Track[0].Visible);
    loopPaint();
    const QImage first = map.Image()->Picture();
    Spin(50);   // its paint event

    // Nothing new: neither the map nor the screen is painted, however
    // often the loop asks.
    const int paintings = d.Paintings, paints = screen.Paints;
    for (int i = 0; i < 5; ++i)
        loopPaint();
    EXPECT_EQ(d.Paintings, paintings);
    EXPECT_EQ(screen.Paints, paints);

    // Each change is painted at the loop's next request, and shown.
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"the aircraft moved", [&] { MoveTo(a, 51.1, 6.1, d.View); }},
        {"its label changed", [&] { a.Ident.Set(QStringLiteral("DLH4AB")); }},
        {"it went stale", [&] { a.Stale = 1; }},
        {"it was selected", [&] { d.View.Selected.Select(slot, a.Icao24); }},
        {"a layer was switched", [&] { d.Layers.Symbol = SymbolChoice::Circle; }},
        {"a second aircraft came", [&] {
             AircraftRecord& b = planes[planes.NewAircraft(0x3C6442)];
             b.TrackLast = -1;
             MoveTo(b, 50.9, 5.9, d.View);
         }},
        {"the first one went", [&] { a.InUse = 0; }},   // as the table refresh frees a slot
    };
    QImage before = first;
    for (const Change& c : changes) {
        c.make();
        const int painted = d.Paintings, shown = screen.Paints;
        loopPaint();
        EXPECT_EQ(d.Paintings, painted + 1) << c.what;
        // Shown by the paint event Qt makes of the update.
        EXPECT_TRUE(WaitFor([&] { return screen.Paints > shown; })) << c.what;
        loopPaint();
        EXPECT_EQ(d.Paintings, painted + 1) << c.what << ", asked again";
        before = map.Image()->Picture();
    }
    EXPECT_NE(before, first);

    // The window's own handlers (zoom, menu items) always paint.
    const int painted = d.Paintings;
    map.Repaint(false, false);
    EXPECT_EQ(d.Paintings, painted + 1);
}

// The map is painted when it can be seen: not while its window is hidden
// (a headless run) or minimised, at once when it is shown or grabbed, and
// the requests of a tick end in one painting and one paint event.
TEST_F(LoopPaintings, TheMapIsPaintedWhenItCanBeSeenOncePerChange)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    SituationDisplay& d = map.Display();
    PaintCounter screen(map.Image());
    auto loopPaint = [&] {
        clock.AdvanceSeconds(1);
        map.RepaintMap(false, false);
        map.RepaintMap(false, false);   // the decoder's, in the same tick
        QApplication::processEvents();
    };
    AircraftTable& planes = *w->Core().planes;
    AircraftRecord& a = planes[planes.NewAircraft(0x3C6441)];
    a.Altitude = 35000;
    a.Airborne = 1;
    a.Colour = 0x0000FF;
    a.TrackLast = -1;
    d.Layers.ColourByAltitude = false;
    const auto symbolShown = [&](const QImage& image) {
        const GeoPoint& p = a.Track[a.TrackLast];
        const int x0 = image.width() / 2 + p.X, y0 = image.height() / 2 + p.Y;
        for (int y = y0 - 4; y <= y0 + 4; ++y)
            for (int x = x0 - 4; x <= x0 + 4; ++x)
                if (image.valid(x, y) && BgrFromRgb(image.pixel(x, y)) == 0x0000FF) return true;
        return false;
    };

    // Never shown: the loop's requests and the window's own paint nothing.
    const int atStart = d.Paintings;
    for (int i = 0; i < 3; ++i) {
        MoveTo(a, 51.05 + 0.05 * i, 6.05, d.View);
        loopPaint();
    }
    map.Repaint(true, true);
    Spin(20);
    EXPECT_EQ(d.Paintings, atStart);
    EXPECT_EQ(screen.Paints, 0);

    // A grab paints what waited, and shows it.
    const QImage grabbed = map.Image()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(d.Paintings, atStart + 1);
    EXPECT_TRUE(symbolShown(grabbed));

    // Shown: painted at once, with what changed meanwhile.
    MoveTo(a, 51.3, 6.05, d.View);
    loopPaint();
    EXPECT_EQ(d.Paintings, atStart + 1);
    w->show();
    EXPECT_EQ(d.Paintings, atStart + 2);
    EXPECT_TRUE(symbolShown(map.Image()->Picture()));
    ASSERT_TRUE(WaitFor([&] { return map.Exposed(); }));
    Spin(50);

    // The requests of a tick: one painting, one paint event.
    MoveTo(a, 51.35, 6.05, d.View);
    const int painted = d.Paintings, shown = screen.Paints;
    loopPaint();
    map.RepaintMap(false, false);
    ASSERT_TRUE(WaitFor([&] { return screen.Paints > shown; }));
    Spin(50);
    EXPECT_EQ(d.Paintings, painted + 1);
    EXPECT_EQ(screen.Paints, shown + 1);

    // Minimised: nothing painted however much changes; painted once it is
    // seen again.
    w->showMinimized();
    ASSERT_TRUE(WaitFor([&] { return !map.Exposed(); }));
    const int minimised = d.Paintings;
    for (int i = 0; i < 3; ++i) {
        MoveTo(a, 51.4 + 0.05 * i, 6.05, d.View);
        loopPaint();
    }
    EXPECT_EQ(d.Paintings, minimised);
    w->showNormal();
    ASSERT_TRUE(WaitFor([&] { return map.Exposed() && d.Paintings == minimised + 1; }));
    EXPECT_TRUE(symbolShown(map.Image()->Picture()));
}

// The window shows the finished bitmap without a copy of its own: the next
// painting must be made elsewhere, so that the picture shown (and any copy
// of it taken before) stays as it was until the new one is handed over.
TEST_F(LoopPaintings, APaintingLeavesThePictureShownBeforeAsItWas)
{
    auto w = Start();
    w->show();
    QApplication::processEvents();
    MapFeature& map = *w->Find<MapFeature>();
    SituationDisplay& d = map.Display();
    auto loopPaint = [&] {
        clock.AdvanceSeconds(1);
        map.RepaintMap(false, false);
        QApplication::processEvents();
    };
    const auto checksum = [](const QImage& image) {
        return qHashBits(image.constBits(), static_cast<size_t>(image.sizeInBytes()));
    };
    // Pixels of the aircraft's colour about a track point.
    const auto symbolPixels = [](const QImage& image, const GeoPoint& p) {
        int n = 0;
        const int x0 = image.width() / 2 + p.X, y0 = image.height() / 2 + p.Y;
        for (int y = y0 - 8; y <= y0 + 8; ++y)
            for (int x = x0 - 8; x <= x0 + 8; ++x)
                if (image.valid(x, y) && BgrFromRgb(image.pixel(x, y)) == 0x0000FF) ++n;
        return n;
    };
    AircraftTable& planes = *w->Core().planes;
    AircraftRecord& a = planes[planes.NewAircraft(0x3C6441)];
    a.Altitude = 35000;
    a.Airborne = 1;
    a.Colour = 0x0000FF;
    a.TrackLast = -1;
    MoveTo(a, 51.05, 6.05, d.View);
    loopPaint();
    loopPaint();
    ASSERT_TRUE(d.BackgroundValid);
    ASSERT_FALSE(d.View.RedrawAll);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("painting " + std::to_string(round));
        const QImage held = map.Image()->Picture();
        ASSERT_FALSE(held.isNull());
        const size_t heldSum = checksum(held);
        const GeoPoint oldPoint = a.Track[a.TrackLast];
        ASSERT_GT(symbolPixels(held, oldPoint), 0);
        // While the aircraft are painted, the static layers already laid
        // down in the bitmap being painted: what the window shows is
        // untouched and is not that bitmap.
        int hooked = 0;
        d.BeforeLayer = [&](int layer) {
            if (layer != kStaticLayers) return;
            ++hooked;
            const QImage& shown = map.Image()->Picture();
            EXPECT_EQ(checksum(shown), heldSum);
            EXPECT_EQ(checksum(held), heldSum);
            EXPECT_NE(shown.constBits(), d.Bitmaps.Map.constBits());
            EXPECT_NE(held.constBits(), d.Bitmaps.Map.constBits());
        };
        const int passes = d.StaticPasses;
        MoveTo(a, 51.05 + 0.1 * (round + 1), 6.05 + 0.1 * (round + 1), d.View);
        loopPaint();
        d.BeforeLayer = nullptr;
        EXPECT_EQ(hooked, 1);
        EXPECT_EQ(d.StaticPasses, passes);   // an aircraft-only painting
        // The copy taken before is as it was; the window shows the move.
        EXPECT_EQ(checksum(held), heldSum);
        EXPECT_GT(symbolPixels(held, oldPoint), 0);
        const QImage& now = map.Image()->Picture();
        EXPECT_NE(checksum(now), heldSum);
        EXPECT_GT(symbolPixels(now, a.Track[a.TrackLast]), 0);
        // Only the track line is left where the symbol stood.
        EXPECT_LT(symbolPixels(now, oldPoint), symbolPixels(held, oldPoint));
    }
}

class RangeDiagramOnTheMap : public ClockedShellFixture {};

TEST_F(RangeDiagramOnTheMap, GrowsOnTheMapWhileAircraftOnlyRepaintsGoOn)
{
    auto w = Start();
    w->show();
    QApplication::processEvents();
    MapFeature& map = *w->Find<MapFeature>();
    SituationDisplay& d = map.Display();
    auto* item = Child<QAction>(*w, "maximumrange1");
    ASSERT_NE(item, nullptr);
    if (!item->isChecked())
        item->trigger();
    ASSERT_TRUE(d.Layers.MaximumRange);
    d.Layers.RangeDiagram = RangeDiagramChoice::MaximumOnly;
    d.Colours.RangeMax = 0x2040E0;
    map.Repaint(false, true);

    // An aircraft with a sound position north-east of the receiver; it has
    // no track point, so the map shows nothing of it but the diagram.
    AircraftTable& planes = *w->Core().planes;
    AircraftRecord& a = planes[planes.NewAircraft(0x3C6441)];
    a.Lat = 51.5;
    a.Lon = 6.723;
    a.Altitude = 35000;
    a.PosQuality = 2;
    a.TrackLast = -1;
    const int sector = RangeSector(DistanceAndBearing(a.Lat, a.Lon, 51.0, 6.0).Bearing);

    // Where the line from the receiver out to the new cell runs.
    auto lineShown = [&] {
        const GeoPoint& rx = w->Core().receiver.ProjectedPoint();
        const GeoPoint& cell = d.Ranges.RangeMax[sector][3].Point;
        const QImage& shown = map.Image()->Picture();
        const int cx = shown.width() / 2, cy = shown.height() / 2;
        const int x = cx + (rx.X + 3 * cell.X) / 4, y = cy + (rx.Y + 3 * cell.Y) / 4;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (BgrFromRgb(shown.pixel(x + dx, y + dy)) == 0x2040E0)
                    return true;
        return false;
    };
    // The main loop's aircraft-only repaints.
    auto loopPaint = [&](double seconds) {
        clock.AdvanceSeconds(seconds);
        map.RepaintMap(false, false);
        QApplication::processEvents();
    };
    loopPaint(0.5);
    ASSERT_GT(d.Ranges.RangeMax[sector][3].RangeKm, 40.0);
    ASSERT_GT(std::hypot(d.Ranges.RangeMax[sector][3].Point.X, d.Ranges.RangeMax[sector][3].Point.Y), 80);
    // Within a few seconds the diagram on the map has its new corner.
    for (int i = 0; i < 10 && !lineShown(); ++i)
        loopPaint(0.5);
    EXPECT_TRUE(lineShown());
    EXPECT_LE(clock.Now() - 46000.5, SecondsToDays(kRangeRedrawSeconds + 1));

    // The aircraft flies on outwards: the corner follows.
    const int before = d.Ranges.RangeMax[sector][3].Point.Y;
    a.Lat = 52.0;
    a.Lon = 7.462;
    ASSERT_EQ(RangeSector(DistanceAndBearing(a.Lat, a.Lon, 51.0, 6.0).Bearing), sector);
    for (int i = 0; i < 10 && d.Ranges.RangeMax[sector][3].Point.Y == before; ++i)
        loopPaint(0.5);
    ASSERT_LT(d.Ranges.RangeMax[sector][3].Point.Y, before);
    for (int i = 0; i < 10 && !lineShown(); ++i)
        loopPaint(0.5);
    EXPECT_TRUE(lineShown());

    // With nothing new, the aircraft-only repaints leave the cached layers alone.
    const int passes = d.StaticPasses;
    for (int i = 0; i < 5; ++i)
        loopPaint(2);
    EXPECT_EQ(d.StaticPasses, passes);
}

} // namespace
