// The terrain build in a whole main window, started by the picture button
// with "SRTM" chosen: the progress bar runs to its end, its lines reach the
// info list, the picture has the map image's size,
// the View items follow and the map shows the picture.
#include "tests/shell/shell_fixture.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <vector>

#include "display/ui/background_feature.h"
#include "display/ui/map_feature.h"
#include "display/ui/view_menus_feature.h"
#include "sim/http_server.h"
#include "sim/terrain_tiles.h"
#include "tests/test_support.h"

using namespace korvantis::display;
using namespace korvantis::display::ui;
namespace sim = korvantis::sim;

namespace {

class TerrainFeatureTest : public ShellFixture {};

TEST_F(TerrainFeatureTest, BuildsIntoTheMapAndTheInfoList)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    w->show();
    w->resize(1100, 850);
    // The window at its new size before the build: the picture is made for
    // the map as it is when the build starts.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return w->height() == 850 && map.Image()->height() > 300 &&
               map.Display().Bitmaps.Map.size() == map.Image()->size();
    })) << w->width() << "x" << w->height() << " map " << map.Image()->width() << "x" << map.Image()->height();
    QApplication::processEvents();
    const QSize mapSize = map.Image()->size();
    ViewMenusFeature& menus = *w->Find<ViewMenusFeature>();
    BackgroundFeature& background = *w->Find<BackgroundFeature>();
    sim::HttpServer server;
    ASSERT_TRUE(server.Listen());
    sim::ServeTerrain(server);
    w->Core().endpoints.SetAll(server.BaseUrl());
    menus.Item("OSMbackground1")->setChecked(true);
    map.Display().Layers.Filter = PictureFilter::FullColour;
    map.Display().Layers.Source = PictureSource::Terrain;

    // The picture button, as the user builds it.
    std::vector<int> progress;
    auto* bar = background.ProgressBar();
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
    Child<QToolButton>(*w, "ToolButton7")->click();
    ASSERT_TRUE(background.Building());
    ASSERT_TRUE(testsupport::WaitFor([&] { return !background.Building(); }, 60000));
    EXPECT_TRUE(bar->isHidden());
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 100);
    const QString info = InfoText(*w);
    EXPECT_TRUE(info.contains(QStringLiteral("SRTM-server: OK"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("SRTM-masterfile: OK"))) << info.toStdString();
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("srtm/landmass.srtm")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("srtm/test.jpg")));

    const MapBitmaps& b = map.Display().Bitmaps;
    ASSERT_TRUE(b.TerrainPresent);
    EXPECT_EQ(b.Terrain.size(), map.Image()->size());
    EXPECT_EQ(map.Image()->size(), mapSize);
    EXPECT_TRUE(menus.Item("SRTMBackground1")->isChecked());
    EXPECT_FALSE(menus.Item("OSMbackground1")->isChecked());
    // The map is drawn over the picture: most of it shows through (the
    // painter may stretch it by a pixel; the terrain's colours vary slowly).
    ASSERT_EQ(b.Map.size(), b.Terrain.size());
    int same = 0, all = 0;
    for (int y = 5; y < b.Map.height(); y += 23)
        for (int x = 5; x < b.Map.width(); x += 29) {
            ++all;
            const QRgb m = b.Map.pixel(x, y), t = b.Terrain.pixel(x, y);
            same += std::abs(qRed(m) - qRed(t)) <= 6 && std::abs(qGreen(m) - qGreen(t)) <= 6 &&
                    std::abs(qBlue(m) - qBlue(t)) <= 6;
        }
    EXPECT_GT(same, all * 8 / 10) << same << " of " << all;
}

}  // namespace

namespace {

TEST_F(TerrainFeatureTest, APanDuringTheBuildShowsThePictureOfTheFetchedAreaWhereItsGroundIs)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    w->show();
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return map.Image()->height() > 300 && map.Display().Bitmaps.Map.size() == map.Image()->size();
    }));
    QApplication::processEvents();
    BackgroundFeature& background = *w->Find<BackgroundFeature>();
    sim::HttpServer server;
    ASSERT_TRUE(server.Listen());
    sim::ServeTerrain(server);
    w->Core().endpoints.SetAll(server.BaseUrl());
    SituationDisplay& d = map.Display();
    d.Layers.Filter = PictureFilter::FullColour;
    d.Layers.Source = PictureSource::Terrain;
    // Nothing but the picture on the map.
    MapLayers& l = d.Layers;
    l.Aircraft = l.Grid = l.Crosshair = l.States = l.StateNames = l.Towns = l.Airports = l.Receiver = false;
    l.Rings = RingChoice::None;
    const ViewState started = d.View;

    // While the tiles come, the user moves the world down ("N").
    bool panned = false;
    QObject::connect(background.ProgressBar(), &QProgressBar::valueChanged, [&](int v) {
        if (panned || v < 10 || v >= 50) return;
        panned = true;
        QTimer::singleShot(0, [&] { Child<QToolButton>(*w, "ToolButton1")->click(); });
    });
    Child<QToolButton>(*w, "ToolButton7")->click();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !background.Building(); }, 60000));
    ASSERT_TRUE(panned);
    ASSERT_NE(d.View.CenterLat, started.CenterLat);
    const MapBitmaps& b = d.Bitmaps;
    ASSERT_TRUE(b.TerrainPresent);
    EXPECT_FALSE(InfoText(*w).contains("view moved")) << InfoText(*w).toStdString();
    const QImage panPicture = b.Terrain;
    const PictureView made = b.TerrainView;
    EXPECT_DOUBLE_EQ(made.Lat, started.CenterLat);
    EXPECT_DOUBLE_EQ(made.Lon, started.CenterLon);
    EXPECT_EQ(made.OffsetX, 0);
    EXPECT_GT(made.OffsetY, 0);   // the ground went down the screen

    // The map shows the picture moved with the ground.
    const QImage& shown = map.Image()->Picture();
    ASSERT_EQ(shown.size(), panPicture.size());
    int same = 0, all = 0;
    for (int y = 5; y < shown.height(); y += 23)
        for (int x = 5; x < shown.width(); x += 29) {
            const int py = y - made.OffsetY;
            if (py < 2 || py >= panPicture.height() - 2) continue;
            ++all;
            const QRgb m = shown.pixel(x, y), t = panPicture.pixel(x, py);
            same += std::abs(qRed(m) - qRed(t)) <= 6 && std::abs(qGreen(m) - qGreen(t)) <= 6 &&
                    std::abs(qBlue(m) - qBlue(t)) <= 6;
        }
    EXPECT_GT(all, 200);
    EXPECT_GT(same, all * 9 / 10) << same << " of " << all;

    // It is the very picture a build without the pan makes of that area.
    d.View.SetCenter(started.CenterLat, started.CenterLon);
    Child<QToolButton>(*w, "ToolButton7")->click();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !background.Building(); }, 60000));
    ASSERT_TRUE(b.TerrainPresent);
    ASSERT_EQ(b.Terrain.size(), panPicture.size());
    int differ = 0;
    for (int y = 0; y < panPicture.height(); y += 3)
        for (int x = 0; x < panPicture.width(); x += 3) differ += b.Terrain.pixel(x, y) != panPicture.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

}  // namespace
