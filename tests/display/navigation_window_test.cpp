/*
 * Drives the same navigation through the running main window. ShellFixture starts it; SetUp finds
 * the map and navigation features and the MapImage named Image1, then waits until that image is
 * visible and exposed. Mouse events go to that widget, and tool buttons and menu actions are found
 * by object name and then clicked or triggered. Results are read back from the view state, the
 * status panels, the zoom bar and the receiver. The last test enlarges the window to full graphic
 * mode at a device pixel ratio of 1.4 and checks drawing and picking in a far corner of the map.
 */
#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <numbers>
#include <QToolButton>

#include "display/map_navigation.h"
#include "display/ui/goto_window.h"
#include "display/ui/map_feature.h"
#include "display/ui/navigation_feature.h"
#include "display/projection.h"
#include "display/zoom.h"
#include "platform/ui/screen_room.h"
#include "shell/main_window.h"
#include "tests/test_support.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::shell;

namespace {

class NavigationWindowTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        w = Start();
        w->show();
        map = w->Find<MapFeature>();
        nav = w->Find<NavigationFeature>();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(nav, nullptr);
        image = Child<MapImage>(*w, "Image1");
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([&] { return image->isVisible() && map->Exposed(); }));
    }
    // Returns the live view state, so changes made here are what the widgets use next.
    ViewState& View() { return map->Display().View; }
    QString Panel(int i) { return w->StatusPanel(i)->text(); }
    // Sends a raw move event carrying the held buttons, so a drag reaches the navigation handler
    // with its button.
    void Move(Qt::MouseButtons held, QPoint at)
    {
        QMouseEvent e(QEvent::MouseMove, at, image->mapToGlobal(at), Qt::NoButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(image, &e);
    }

    std::unique_ptr<MainWindow> w;
    MapFeature* map = nullptr;
    NavigationFeature* nav = nullptr;
    MapImage* image = nullptr;
};

TEST_F(NavigationWindowTest, TheMouseReadsOutUnderTheCursor)
{
    const QPoint centre(image->width() / 2, image->height() / 2);
    QTest::mouseMove(image, centre);
    // A move to the centre puts range 0 in panel 1 and the coordinate in panel 2.
    Move(Qt::NoButton, centre);
    EXPECT_EQ(Panel(1), "Range: 0 NM = 0 km");
    EXPECT_TRUE(Panel(2).startsWith("Coord: ")) << Panel(2).toStdString();
    // At the bar's lowest value the edge pixel may lie off the globe.
    map->ZoomBar()->setValue(16);
    Move(Qt::NoButton, QPoint(1, 1));
    Move(Qt::NoButton, centre + QPoint(image->width() / 2 - 1, 0));
    // rho is the screen distance in NM, with half a pixel more when the width is odd and the
    // centre falls between pixels. Like the unit read-out, 3424 or more means off the disc.
    const double rho = (image->width() / 2 - 1 + (image->width() % 2 ? 0.5 : 0.0)) * 57 / View().Zoom;
    if (rho >= 3424) {
        EXPECT_EQ(Panel(1), "Range: --");
        EXPECT_EQ(Panel(2), "Koord: --");
    } else {
        EXPECT_TRUE(Panel(1).endsWith(" km"));
    }
}

TEST_F(NavigationWindowTest, DraggingTheMapPansAndRightDraggingZooms)
{
    View().SetCenter(50 * kRadiansPerDegree, 10 * kRadiansPerDegree);
    const double zoom = View().Zoom;
    const int passes = map->Display().StaticPasses;
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_TRUE(nav->Navigation().Dragging);
    Move(Qt::LeftButton, QPoint(160, 100));
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(160, 100));
    EXPECT_FALSE(nav->Navigation().Dragging);
    // 60 pixels right is 60 * 57 / zoom NM, divided by 60 for degrees and by cos 50 for longitude,
    // moving westward.
    EXPECT_NEAR(View().CenterLon / kRadiansPerDegree, 10 - 60 * 57 / zoom / 60 / std::cos(50 * kRadiansPerDegree), 1e-9);
    // The pan caused at least one more static drawing pass.
    EXPECT_GT(map->Display().StaticPasses, passes);

    const int at = map->ZoomBar()->value();
    QTest::mousePress(image, Qt::RightButton, Qt::NoModifier, QPoint(100, 300));
    Move(Qt::RightButton, QPoint(100, 282));   // 18 pixels up: 3 steps in
    QTest::mouseRelease(image, Qt::RightButton, Qt::NoModifier, QPoint(100, 282));
    // Three steps in on the zoom bar.
    EXPECT_EQ(map->ZoomBar()->value(), at + 3);
}

TEST_F(NavigationWindowTest, AClickPicksTheAircraftUnderTheCursor)
{
    AircraftTable& planes = map->Display().Planes;
    AircraftRecord& a = planes.Planes[4];
    a.InUse = 1;
    a.Icao24 = 0x4CA123;
    a.TrackLast = 0;
    a.Track[0].X = 30;
    // Y grows downward, so -20 places the aircraft 20 pixels above the centre; on the ground, its
    // track point is where the symbol stands.
    a.Track[0].Y = -20;
    a.Track[0].Visible = true;
    a.Airborne = 0;
    planes.MaxPlaneIndex = std::max(planes.MaxPlaneIndex, 4);
    const QImage& bm = map->Display().Bitmaps.Map;
    // 3 pixels right of and above the aircraft, well inside the pick radius.
    const QPoint on(bm.width() / 2 + 30 + 3, bm.height() / 2 - 20 - 3);
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, on);
    EXPECT_EQ(View().Selected.Slot(), 4);
    EXPECT_FALSE(nav->Navigation().Dragging);
    // A press at 5, 5 hits empty map: it clears the selection and begins a drag, which the release
    // ends.
    QTest::mousePress(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(View().Selected.Slot(), -1);
    EXPECT_TRUE(nav->Navigation().Dragging);
    QTest::mouseRelease(image, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

TEST_F(NavigationWindowTest, ToolButtonsPanAndZoom)
{
    View().SetCenter(40 * kRadiansPerDegree, 5 * kRadiansPerDegree);
    // A tool-button pan step is 285 / zoom / 60 degrees, 5 pixels' worth.
    const double zoom = View().Zoom, step = 285 / zoom / 60;
    EXPECT_EQ(Child<QToolButton>(*w, "ToolButton1")->toolTip(), "move world down");
    // ToolButton1 and 2 move the centre north and back; 3 and 4 move it east and back.
    Child<QToolButton>(*w, "ToolButton1")->click();
    EXPECT_NEAR(View().CenterLat / kRadiansPerDegree, 40 + step, 1e-9);
    Child<QToolButton>(*w, "ToolButton2")->click();
    EXPECT_NEAR(View().CenterLat / kRadiansPerDegree, 40, 1e-9);
    Child<QToolButton>(*w, "ToolButton3")->click();
    // The longitude step is divided by the cosine of the centre latitude.
    EXPECT_NEAR(View().CenterLon / kRadiansPerDegree, 5 + step / std::cos(View().CenterLat), 1e-9);
    Child<QToolButton>(*w, "ToolButton4")->click();
    EXPECT_NEAR(View().CenterLon / kRadiansPerDegree, 5, 1e-9);

    auto* bar = map->ZoomBar();
    const int at = bar->value();
    Child<QToolButton>(*w, "ToolButton5")->click();
    EXPECT_EQ(bar->value(), at + 1);
    // One zoom-bar step multiplies Zoom by 1.1.
    EXPECT_NEAR(View().Zoom, zoom * 1.1, 1e-9);
    Child<QToolButton>(*w, "ToolButton6")->click();
    Child<QToolButton>(*w, "ToolButton6")->click();
    EXPECT_EQ(bar->value(), at - 1);
    // 110 is the bar's top, so a further zoom-in leaves it there.
    bar->setValue(110);
    Child<QToolButton>(*w, "ToolButton5")->click();
    EXPECT_EQ(bar->value(), 110);   // clamped
}

TEST_F(NavigationWindowTest, TheNavigationMenu)
{
    EXPECT_EQ(Child<QAction>(*w, "gotoPrague1")->text(), "goto Prague");
    EXPECT_EQ(Child<QAction>(*w, "gotoPrague1")->statusTip(), "move map center to Prague");
    Child<QAction>(*w, "gotoPrague1")->trigger();
    EXPECT_EQ(View().CenterLat, kPragueLat);
    EXPECT_EQ(View().CenterLon, kPragueLon);
    // N001 centres on 0, 0.
    Child<QAction>(*w, "N001")->trigger();
    EXPECT_EQ(View().CenterLat, 0.0);
    EXPECT_EQ(View().CenterLon, 0.0);
    const GeoPoint rx = map->Display().Receiver.Point();
    Child<QAction>(*w, "gotoReceiverlocation1")->trigger();
    EXPECT_EQ(View().CenterLat, rx.Lat);
    EXPECT_EQ(View().CenterLon, rx.Lon);
    Child<QAction>(*w, "N001")->trigger();
    // ToolButton26 does the same as gotoReceiverlocation1.
    Child<QToolButton>(*w, "ToolButton26")->click();
    EXPECT_EQ(View().CenterLat, rx.Lat);

    // "set Receiver Location" asks first; the recorded box answers OK.
    View().SetCenter(0.3, 0.4);
    // The fixture's message-box handler records the text and answers OK, so the receiver moves to
    // the centre.
    Child<QAction>(*w, "setReceiverLocation1")->trigger();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last(), "This will change the position of the ADS-B receiver !\nAre you sure ?");
    EXPECT_EQ(map->Display().Receiver.Point().Lat, 0.3);
    EXPECT_EQ(map->Display().Receiver.Point().Lon, 0.4);

    // From here every box is refused: ToolButton25 asks the same question and leaves the receiver
    // where it was.
    SetMessageBoxHandler([this](MsgKind, const QString&, const QString& text) {
        boxes << text;
        return MsgButton::Cancel;
    });
    View().SetCenter(0.1, 0.2);
    Child<QToolButton>(*w, "ToolButton25")->click();
    EXPECT_EQ(map->Display().Receiver.Point().Lat, 0.3);
}

TEST_F(NavigationWindowTest, TheRawClientGoesToPrague)
{
    View().SetCenter(0.1, 0.1);
    // As the RAW-data client does when it starts with its default peer.
    emit NetOf(*w).defaultPeerStarted();
    EXPECT_EQ(View().CenterLat, kPragueLat);
    EXPECT_EQ(View().CenterLon, kPragueLon);
}

// Builds a town from a name and degrees, with no class letter set.
Town TownAt(const char* name, double lat, double lon)
{
    Town t{};
    t.Name.Set(QString::fromLatin1(name));
    t.Position = MakeGeoPoint(lat * kRadiansPerDegree, lon * kRadiansPerDegree);
    return t;
}

TEST_F(NavigationWindowTest, TheGotoWindowCentresOnTownsAndAirportsAndGoesBack)
{
    MapTables& t = map->Display().Tables;
    t.Towns.Append(TownAt("Praha", 50.08, 14.43));
    t.Towns.Append(TownAt("Paris", 48.86, 2.35));
    t.Towns.Append(TownAt("Berlin", 52.52, 13.40));
    Airport port{};
    port.Icao.Set(QStringLiteral("EDDF"));
    port.Iata.Set(QStringLiteral("FRA"));
    port.Name.Set(QStringLiteral("Frankfurt"));
    port.Position = MakeGeoPoint(50.03 * kRadiansPerDegree, 8.57 * kRadiansPerDegree);
    t.Airports.Append(port);
    // The same airport with IATA N/A and another ICAO code; it drops out of the IATA list.
    port.Iata.Set(QStringLiteral("N/A"));
    port.Icao.Set(QStringLiteral("EDFE"));
    t.Airports.Append(port);
    // The window lists airports by their IATA codes.
    map->Display().Layers.AirportNames = AirportLabel::Iata;

    View().SetCenter(45 * kRadiansPerDegree, 7 * kRadiansPerDegree);
    Child<QAction>(*w, "gotoTown1")->trigger();
    QPointer<GotoWindow> g = nav->NewestGotoWindow();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->windowTitle(), "goto Town or Airport");
    EXPECT_TRUE(g->isVisible());
    EXPECT_EQ(g->TownList->count(), 3);
    EXPECT_EQ(g->TownList->item(0)->text(), "Berlin");   // sorted
    EXPECT_EQ(g->PortList->count(), 1);                   // "N/A" left out
    // BackLat saves the centre at opening for the Back button.
    EXPECT_EQ(g->BackLat, 45 * kRadiansPerDegree);

    // Typing filters the town list by prefix, case ignored; the map moves only when the text names
    // a whole town.
    QTest::keyClicks(g->TownBox, "p");
    EXPECT_EQ(g->TownList->count(), 2);   // Praha, Paris
    QTest::keyClicks(g->TownBox, "a");
    EXPECT_EQ(g->TownList->count(), 1);
    EXPECT_EQ(View().CenterLat, 45 * kRadiansPerDegree);   // no town named "pa"
    // pa plus RIS makes paRIS, which matches Paris fully, so the centre jumps there.
    QTest::keyClicks(g->TownBox, "RIS");
    EXPECT_NEAR(View().CenterLat / kRadiansPerDegree, 48.86, 1e-9);
    EXPECT_NEAR(View().CenterLon / kRadiansPerDegree, 2.35, 1e-9);

    // Choosing a list row copies its text into the box.
    g->TownList->setCurrentRow(0);
    EXPECT_EQ(g->TownBox->text(), g->TownList->item(0)->text());
    QTest::keyClicks(g->PortBox, "fra");
    EXPECT_NEAR(View().CenterLat / kRadiansPerDegree, 50.03, 1e-9);
    EXPECT_NEAR(View().CenterLon / kRadiansPerDegree, 8.57, 1e-9);

    // Back returns to the centre saved at opening, not the one before the last jump.
    g->BackButton->click();
    EXPECT_NEAR(View().CenterLat, 45 * kRadiansPerDegree, 1e-12);
    EXPECT_NEAR(View().CenterLon, 7 * kRadiansPerDegree, 1e-12);

    // Another request makes another window; closing frees it.
    Child<QAction>(*w, "gotoTown1")->trigger();
    QPointer<GotoWindow> second = nav->NewestGotoWindow();
    EXPECT_NE(second, g);
    EXPECT_TRUE(g->isVisible());
    second->CloseButton->click();
    // Closing defers the deletion; sending the posted DeferredDelete events lets the QPointer see
    // the window gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(nav->NewestGotoWindow(), nullptr);
    g->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(g.isNull());
}

// ---- layout ----

TEST_F(NavigationWindowTest, TheLayoutInNormalAndFullGraphicMode)
{
    // At 1280 x 800 the map image is 633 wide and leaves at least 137 pixels of the height to the
    // rest of the window.
    w->resize(1280, 800);
    ASSERT_TRUE(testsupport::WaitFor([&] { return w->size() == QSize(1280, 800) && image->width() == 633; }));
    EXPECT_LE(image->height(), 800 - 137);
    EXPECT_FALSE(Child<QWidget>(*w, "Panel1")->isHidden());
    ASSERT_TRUE(testsupport::WaitFor([&] { return map->Display().Bitmaps.Map.size() == image->size(); }));

    // A double click turns on full graphic mode: the image grows to 1256, Panel1 hides, and the
    // bitmaps and the east-west span label follow the new width.
    QTest::mouseDClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(w->Core().intake.Listing().FullScreen);
    ASSERT_TRUE(testsupport::WaitFor([&] { return image->width() == 1256; }));
    EXPECT_TRUE(Child<QWidget>(*w, "Panel1")->isHidden());
    // The bitmaps follow the new size and the span label with them.
    ASSERT_TRUE(testsupport::WaitFor([&] { return map->Display().Bitmaps.Map.width() == 1256; }));
    EXPECT_EQ(Child<QLabel>(*w, "Label2")->text(), EastWestText(1256, View().Zoom));

    // A second double click returns to normal mode.
    QTest::mouseDClick(image, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(w->Core().intake.Listing().FullScreen);
    ASSERT_TRUE(testsupport::WaitFor([&] { return image->width() == 633; }));
    EXPECT_FALSE(Child<QWidget>(*w, "Panel1")->isHidden());

    EXPECT_EQ(Child<QToolButton>(*w, "ToolButton12")->toolTip(), "maximize/normalize graphic display");
    // ToolButton12 switches the same mode.
    Child<QToolButton>(*w, "ToolButton12")->click();
    EXPECT_TRUE(w->Core().intake.Listing().FullScreen);
    Child<QToolButton>(*w, "ToolButton12")->click();
    EXPECT_FALSE(w->Core().intake.Listing().FullScreen);
}

TEST_F(NavigationWindowTest, TheWindowKeepsItsMinimumSize)
{
    w->resize(1000, 600);
    // 1280 x 800 is the minimum, so a smaller resize stays there.
    EXPECT_EQ(w->size(), QSize(1280, 800));
    w->resize(1500, 900);
    // In normal mode the image is the window width less 647: 1280 - 647 = 633.
    ASSERT_TRUE(testsupport::WaitFor([&] { return image->width() == 1500 - 647; }));
}

} // namespace

namespace {

// A map larger than a small map's reach (6 pi x ScaleFactor / Zoom radians
// of arc, about 1131 pixels at ScaleFactor 1): its corners are drawn to the
// edge, and an aircraft there is drawn and picked.  The largest window the
// test's screen allows, the map alone in it ("Full"), at 1.4 device pixels
// a pixel (ScaleFactor still 1): the bitmap is larger than the screen holds.
TEST_F(NavigationWindowTest, AnAircraftInACornerOfALargeMapIsDrawnAndPicked)
{
    w->resize(korvantis::platform::ui::ScreensRoom(w->minimumSize()));
    Child<QToolButton>(*w, "ToolButton12")->click();
    ASSERT_TRUE(w->Core().listing.FullScreen);
    ASSERT_TRUE(testsupport::WaitFor([&] { return image->width() > 1200 && image->height() > 1000; }));
    constexpr double kRatio = 1.4;
    // At ratio 1.4 the bitmap is the widget size times 1.4, rounded, in device pixels.
    image->SetPixelRatio(kRatio);
    const SituationDisplay& d = map->Display();
    ASSERT_TRUE(testsupport::WaitFor([&] { return d.Bitmaps.Map.width() == qRound(image->width() * kRatio); }));
    ASSERT_EQ(View().ScaleFactor, 1);
    // reach is 60 * Zoom * sin(6 pi / Zoom) pixels; the corner must lie more than 200 pixels
    // beyond it.
    const double reach = 60 * View().Zoom * std::sin(6 * std::numbers::pi / View().Zoom);
    const int width = d.Bitmaps.Map.width(), height = d.Bitmaps.Map.height();
    const QPoint corner(24, 24);
    const double distance = std::hypot(width / 2.0 - corner.x(), height / 2.0 - corner.y());
    ASSERT_GT(distance, reach + 200);

    AircraftTable& planes = map->Display().Planes;
    const int slot = planes.NewAircraft(0x4CA123);
    AircraftRecord& a = planes[slot];
    a.Airborne = 1;
    a.Altitude = 31000;
    // A fixed colour with altitude colouring off, so the symbol's pixels can be counted by colour.
    a.Colour = 0x0000FF;
    map->Display().Layers.ColourByAltitude = false;
    GeoPoint p{};
    // The corner pixel's centre becomes a position, so the aircraft projects back to within 3
    // pixels of the corner.
    PixelToGeo(corner.x() + 0.5, corner.y() + 0.5, width, height, View(), p);
    ASSERT_TRUE(p.Visible);
    a.Lat = p.Lat / kRadiansPerDegree;
    a.Lon = p.Lon / kRadiansPerDegree;
    a.Track[0] = MakeGeoPoint(p.Lat, p.Lon);
    a.TrackLast = 0;
    map->Repaint(true, true);
    ASSERT_TRUE(a.Track[0].Visible);
    EXPECT_LE(std::abs(width / 2 + a.Track[0].X - corner.x()), 3);
    EXPECT_LE(std::abs(height / 2 + a.Track[0].Y - corner.y()), 3);

    // Its symbol in the corner of the picture the window shows.
    image->grab();
    const QImage& shown = image->Picture();
    int symbol = 0;
    for (int y = 0; y < corner.y() + 8; ++y)
        for (int x = 0; x < corner.x() + 8; ++x)
            if (BgrFromRgb(shown.pixel(x, y)) == 0x0000FF) ++symbol;
    EXPECT_GT(symbol, 10);
    // The borders and the grid reach the corners too: their lines beyond
    // the old reach (the crosshair, which always runs from edge to edge,
    // aside).
    int drawn = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const double r = std::hypot(x - width / 2.0, y - height / 2.0);
            const uint32_t c = BgrFromRgb(shown.pixel(x, y));
            // Counted pixels lie more than 5 beyond the reach and more than 3 from the centre
            // lines.
            if (r > reach + 5 && std::abs(x - width / 2) > 3 && std::abs(y - height / 2) > 3 &&
                (c == d.Colours.Grid || c == d.Colours.Border))
                ++drawn;
        }
    EXPECT_GT(drawn, 200);

    // A click on it, in the image's own pixels, selects it.
    QTest::mouseClick(image, Qt::LeftButton, Qt::NoModifier, (corner + QPoint(3, 3)) / kRatio);
    EXPECT_EQ(View().Selected.Slot(), slot);
}

} // namespace
