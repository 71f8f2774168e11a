// The terrain build in a whole main window, wired as the main window wires
// it: its lines reach the info list, the picture has the map image's size,
// the View items follow and the map shows the picture.
#include "tests/shell/shell_fixture.h"

#include <QAction>

#include "display/ui/map_feature.h"
#include "display/ui/terrain_feature.h"
#include "display/ui/view_menus_feature.h"
#include "links/downloader.h"
#include "links/endpoints.h"
#include "sim/http_server.h"
#include "sim/terrain_tiles.h"
#include "tests/test_support.h"

namespace {

class TerrainFeatureTest : public ShellFixture {};

TEST_F(TerrainFeatureTest, BuildsIntoTheMapAndTheInfoList)
{
    auto w = Start();
    MapFeature& map = *w->Find<MapFeature>();
    w->show();
    w->resize(1100, 850);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        return map.Image()->height() > 300 && map.Display().Bitmaps.Map.size() == map.Image()->size();
    }));
    ViewMenusFeature& menus = *w->Find<ViewMenusFeature>();
    sim::HttpServer server;
    ASSERT_TRUE(server.Listen());
    sim::ServeTerrain(server);
    Endpoints endpoints;
    endpoints.SetAll(server.BaseUrl());
    Downloader downloader;

    TerrainFeature terrain(map, downloader, endpoints);
    terrain.Build(*w);
    terrain.Builder().PictureMade = [&menus, &map] {
        menus.PictureMade(true);
        map.Repaint(false, true);
    };
    menus.Item("OSMbackground1")->setChecked(true);
    map.Display().Layers.Filter = PictureFilter::FullColour;

    bool done = false;
    terrain.Builder().Start([&] { done = true; });
    ASSERT_TRUE(testsupport::WaitFor([&] { return done; }, 60000));
    const QString info = InfoText(*w);
    EXPECT_TRUE(info.contains(QStringLiteral("SRTM-server: OK"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("SRTM-masterfile: OK"))) << info.toStdString();
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("srtm/landmass.srtm")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("srtm/test.jpg")));

    const MapBitmaps& b = map.Display().Bitmaps;
    ASSERT_TRUE(b.TerrainPresent);
    EXPECT_EQ(b.Terrain.size(), map.Image()->size());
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
