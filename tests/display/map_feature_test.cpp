#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>

#include "display/ui/map_feature.h"
#include "display/zoom.h"
#include "shell/main_window.h"
#include "tests/test_support.h"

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
    const int passes = map.Display().StaticPasses;
    map.RepaintMap(false, true);
    map.RepaintMap(false, false);
    EXPECT_EQ(map.Display().StaticPasses, passes);   // not yet
    ASSERT_TRUE(WaitFor([&] { return map.Display().StaticPasses == passes + 1; }));
    Spin(20);
    EXPECT_EQ(map.Display().StaticPasses, passes + 1);
}

} // namespace
