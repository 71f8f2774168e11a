// The tile background in the started program against the local HTTP
// server: fetched once and cached, filtered and shown, and every failure of
// the server survived.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTcpServer>
#include <QToolButton>
#include <algorithm>
#include <functional>

#include "display/picture_filter.h"
#include "display/terrain_background.h"
#include "display/tile_background.h"
#include "display/ui/background_feature.h"
#include "display/ui/map_feature.h"
#include "display/ui/tile_notice_window.h"
#include "platform/canvas.h"
#include "sim/http_server.h"
#include "sim/terrain_tiles.h"
#include "tests/links/web_test_support.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"
#include "tests/display/jpeg_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::display;
using namespace korvantis::display::ui;
namespace sim = korvantis::sim;

using testsupport::WaitFor;

namespace {

// The map bitmaps are made 300 by 200 in Open, so CentrePixel probes (150, 100) and the probes at
// the centre plus (30, 25) land on the tile taken as centre.
constexpr int kW = 300, kH = 200;

// Writes the image into an in-memory buffer in the given format and returns the bytes. Quality 95
// is passed only when the format is exactly "JPG"; any other format gets -1, Qt's default. If the
// save fails, the array comes back empty.
QByteArray Encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format, QByteArray(format) == "JPG" ? 95 : -1);
    return bytes;
}

// A square RGB32 image of one colour. 256 is the size the server normally serves, and
// TileOfAnotherSizeGetsTheFallback uses 512 to break that.
QImage Solid(int size, QRgb c)
{
    QImage i(size, size, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Gives each tile its own colour from its indices, masked to a byte. For example X=10, Y=3 gives
// red 370&0xFF=114, green 159 and blue 0x40, so neighbouring tiles can be told apart by one pixel.
QRgb TileColour(const TileIndex& t)
{
    return qRgb((t.X * 37) & 0xFF, (t.Y * 53) & 0xFF, 0x40);
}

// The colour a tile shows through "pale".
QRgb Pale(QRgb c)
{
    // FilterColour takes and returns a BGR-packed value with red in the low byte, so the colour is
    // repacked before and unpacked after. For example, qRgb(1,2,3) goes in as 0x030201.
    const uint32_t bgr = FilterColour(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16), PictureFilter::Pale);
    return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Parent directories are made first so cache paths can be seeded before the program ever created
// them. ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(name).absolutePath());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each test gets a freshly started program from ShellFixture plus its own local HTTP server, and
// every endpoint of the program points at that server.
class TileBackgroundTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The server must be listening before Open asks for its BaseUrl and serves tiles.
        ASSERT_TRUE(server.Listen());
    }
    void TearDown() override
    {
        // The window, and any build or download it still runs, goes before the base fixture tears
        // down. The raw map and bg pointers dangle from here on.
        w.reset();
        ShellFixture::TearDown();
    }

    // Order matters here. Endpoints and timeouts are set before any build. The bitmaps are sized
    // and the view centred before WalkTiles, so the served paths are exactly the ones a build will
    // ask for. tiles.front() is taken as the tile under the map centre, and every CentrePixel
    // check against its colour relies on that.
    void Open(QStringList args = {})
    {
        w = Start(args);
        ASSERT_TRUE(StartedUp(*w));
        w->Core().endpoints.SetAll(server.BaseUrl());
        // Short stall and answer time-outs make failed fetches end well within the 8000 ms waits
        // of BuildPicture.
        w->Core().downloader.StallTimeoutMs = 300;
        w->Core().downloader.AnswerTimeoutMs = 1500;
        map = w->Find<MapFeature>();
        bg = w->Find<BackgroundFeature>();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(bg, nullptr);
        // Replaces the notice window with a counter, so a build that downloads shows nothing and
        // the tests count how often it would have.
        bg->ShowNotice = [this] { ++notices; };
        map->Display().MakeBitmaps(kW, kH);
        // The view centre is given in radians: 51 and 6 degrees.
        View().SetCenter(51 * M_PI / 180, 6 * M_PI / 180);
        tiles = WalkTiles(View(), kW, kH, TileZoom(View().Zoom)).Tiles;
        // Two tiles at least, because several tests look at tiles[1] beside the centre tile.
        ASSERT_GE(tiles.size(), 2u);
        centre = tiles.front();
        Serve(PictureSource::MapQuestOsm);
    }
    ViewState& View() { return map->Display().View; }
    MapBitmaps& Bitmaps() { return map->Display().Bitmaps; }
    // Sets a body for every tile now in tiles. The OpenStreetMap source gets PNG and the others
    // get JPG. Tests that resize the bitmaps walk the tiles again and call this again, so the new
    // paths have bodies.
    void Serve(PictureSource s)
    {
        for (const TileIndex& t : tiles)
            server.SetBody(Path(s, t), Encode(Solid(256, TileColour(t)), s == PictureSource::OpenStreetMap ? "PNG" : "JPG"));
    }
    // The server's rules and request counts are keyed by this path, built with an empty base.
    QString Path(PictureSource s, const TileIndex& t) { return TileUrl(s, QString(), t); }
    // The file a build caches the tile in under the fixture's directory; checks for a ".part"
    // sibling use the same name.
    QString Cache(PictureSource s, const TileIndex& t) { return dir + TileCacheName(s, t); }
    // One build, to its end.
    bool BuildPicture()
    {
        bg->MakePicture();
        return WaitFor([this] { return !bg->Building(); }, 8000);
    }
    QRgb CentrePixel() { return Bitmaps().Tiles.pixel(kW / 2, kH / 2); }
    // Everything a build changes in the controls must be back: no build, no override cursor,
    // button up, progress bar hidden and the button's image index back to 12.
    bool Restored()
    {
        return !bg->Building() && QApplication::overrideCursor() == nullptr && !bg->Button()->isDown() &&
               bg->ProgressBar()->isHidden() && bg->Button()->property("imageIndex").toInt() == 12;
    }

    sim::HttpServer server;
    std::unique_ptr<MainWindow> w;
    MapFeature* map = nullptr;
    BackgroundFeature* bg = nullptr;
    // The tiles the fixture serves; tests that remake the bitmaps overwrite it and centre.
    std::vector<TileIndex> tiles;
    TileIndex centre;
    // Counts the calls of bg->ShowNotice set up in Open.
    int notices = 0;
};

}  // namespace

TEST_F(TileBackgroundTest, FetchedOnceCachedFilteredAndShown)
{
    Open();
    // Unchecked first, so the later isChecked check shows that the build itself checks the View
    // item.
    Child<QAction>(*w, "OSMbackground1")->setChecked(false);
    ASSERT_TRUE(BuildPicture());
    // Exactly one request per tile: no retries or extra fetches when all answer.
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
    for (const TileIndex& t : tiles) {
        EXPECT_EQ(server.RequestCount(Path(PictureSource::MapQuestOsm, t)), 1);
        EXPECT_TRUE(QFile::exists(Cache(PictureSource::MapQuestOsm, t)));
    }
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_EQ(Bitmaps().Tiles.size(), QSize(kW, kH));
    // The expected colour is the tile's colour through "pale", so that is the filter in force
    // after start.
    EXPECT_TRUE(Near(CentrePixel(), Pale(TileColour(centre)))) << std::hex << CentrePixel();
    // TilesView records the view the picture was made for, with zero offset.
    EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Lat, View().CenterLat);
    EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Lon, View().CenterLon);
    EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Zoom, View().Zoom);
    EXPECT_EQ(Bitmaps().TilesView.OffsetX, 0);
    EXPECT_EQ(Bitmaps().TilesView.OffsetY, 0);
    EXPECT_TRUE(Child<QAction>(*w, "OSMbackground1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*w, "SRTMBackground1")->isChecked());
    EXPECT_TRUE(Restored());
    // The map shows it behind everything else.
    EXPECT_TRUE(Near(map->Image()->Picture().pixel(kW / 2 + 30, kH / 2 + 25), Pale(TileColour(centre))));
    EXPECT_EQ(notices, 0);   // never for MapQuest

    // The second build takes everything from the cache.
    const qint64 before = Bitmaps().Tiles.cacheKey();
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
    // Even a build entirely from the cache makes a new image, so the cache key changes while the
    // request count stays the same.
    EXPECT_NE(Bitmaps().Tiles.cacheKey(), before);
    EXPECT_TRUE(Bitmaps().TilesPresent);
}

TEST_F(TileBackgroundTest, NotFoundDrawsTheRedSquareAndIsNotAskedForAgain)
{
    Open();
    const QString path = Path(PictureSource::MapQuestOsm, centre);
    // A 404 for the centre tile only; the others answer.
    server.NotFound(path);
    ASSERT_TRUE(BuildPicture());
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_EQ(CentrePixel(), qRgb(0xFF, 0xC0, 0xC0));   // $0000FF through "pale"
    // The missing tile is remembered by its cache name, and that record is what keeps the second
    // build from asking again.
    EXPECT_TRUE(bg->MissingTiles().contains(TileCacheName(PictureSource::MapQuestOsm, centre)));
    EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, centre)));
    ASSERT_TRUE(BuildPicture());
    // Still one request after two builds: the remembered 404 is not retried.
    EXPECT_EQ(server.RequestCount(path), 1);
    EXPECT_EQ(CentrePixel(), qRgb(0xFF, 0xC0, 0xC0));
}

TEST_F(TileBackgroundTest, TemporaryFailuresAreAskedForAgainAtTheNextBuild)
{
    Open();
    // Three different failures need three tiles.
    ASSERT_GE(tiles.size(), 3u);
    const QString a = Path(PictureSource::MapQuestOsm, tiles[0]);
    const QString b = Path(PictureSource::MapQuestOsm, tiles[1]);
    const QString c = Path(PictureSource::MapQuestOsm, tiles[2]);
    // A 500 status, a truncated body and a stalled answer all end as failures of their fetch.
    // Because tiles[0] is the centre, its fallback shows at CentrePixel.
    server.Status(a, 500);
    server.Truncate(b, 100);
    server.Stall(c, 100);
    ASSERT_TRUE(BuildPicture());
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_EQ(CentrePixel(), qRgb(0xFF, 0xC0, 0xC0));
    for (int i = 0; i < 3; ++i) {
        // Neither a cache file nor a leftover ".part" file may remain for a failed tile, else a
        // later build would read it.
        EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, tiles[i]))) << i;
        EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, tiles[i]) + ".part")) << i;
    }
    // Unlike a 404, these failures are not recorded as missing, so the next build asks again.
    EXPECT_TRUE(bg->MissingTiles().isEmpty());
    server.ClearRule(a);
    server.ClearRule(b);
    server.ClearRule(c);
    ASSERT_TRUE(BuildPicture());
    // Each failed tile is asked for a second time, while a tile cached in the first build
    // (tiles[3], if there is one) is not.
    EXPECT_EQ(server.RequestCount(a), 2);
    EXPECT_EQ(server.RequestCount(b), 2);
    EXPECT_EQ(server.RequestCount(c), 2);
    if (tiles.size() > 3) {
        EXPECT_EQ(server.RequestCount(Path(PictureSource::MapQuestOsm, tiles[3])), 1);
    }
    EXPECT_TRUE(Near(CentrePixel(), Pale(TileColour(centre))));
}

TEST_F(TileBackgroundTest, DamagedCacheFileIsDeletedAndFetchedAgainOnce)
{
    Open();
    const QImage good = Solid(256, TileColour(tiles[1]));
    // The centre's cache file holds text that is no picture; tiles[1] holds a good JPEG.
    WriteFile(Cache(PictureSource::MapQuestOsm, centre), "<html>502 Bad Gateway</html>");
    WriteFile(Cache(PictureSource::MapQuestOsm, tiles[1]), Encode(good, "JPG"));
    ASSERT_TRUE(BuildPicture());
    // The damaged file is dropped and the tile fetched once, while the good cache file is used
    // without a request.
    EXPECT_EQ(server.RequestCount(Path(PictureSource::MapQuestOsm, centre)), 1);
    EXPECT_EQ(server.RequestCount(Path(PictureSource::MapQuestOsm, tiles[1])), 0);
    // The fetched body replaced the damaged file and decodes as JPEG.
    EXPECT_FALSE(DecodeTileFile(Cache(PictureSource::MapQuestOsm, centre), TileFormat::Jpeg).isNull());
    EXPECT_TRUE(Near(CentrePixel(), Pale(TileColour(centre))));

    // Damaged again, and the server answers damage too: fetched once more,
    // deleted, drawn as the red square; the build still makes its picture.
    WriteFile(Cache(PictureSource::MapQuestOsm, centre), QByteArray(3000, '\xFF'));
    // The server's answer is no picture either, so the fetch fails to decode and the tile ends as
    // the fallback.
    server.SetBody(Path(PictureSource::MapQuestOsm, centre), "not a picture at all");
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(server.RequestCount(Path(PictureSource::MapQuestOsm, centre)), 2);
    // The undecodable download is not kept in the cache.
    EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, centre)));
    EXPECT_EQ(CentrePixel(), qRgb(0xFF, 0xC0, 0xC0));
    EXPECT_TRUE(Bitmaps().TilesPresent);
}

TEST_F(TileBackgroundTest, TileOfAnotherSizeGetsTheFallback)
{
    Open();
    // A 512-pixel tile decodes but has the wrong size; it is neither drawn nor cached.
    server.SetBody(Path(PictureSource::MapQuestOsm, centre), Encode(Solid(512, qRgb(0, 255, 0)), "JPG"));
    // Switches the filter to "gray" so the fallback colour differs from the pale one checked
    // elsewhere.
    Child<QAction>(*w, "gray1")->trigger();
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(CentrePixel(), qRgb(0xBE, 0xBE, 0xBE));   // red through "gray"
    EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, centre)));
}

TEST_F(TileBackgroundTest, FailedBuildKeepsThePictureAndItsFlag)
{
    Open();
    // A failed first build leaves no picture.
    server.Stall(Path(PictureSource::MapQuestOsm, centre), 100);
    // The stalled centre tile holds the build open long enough to move the view while it runs.
    bg->MakePicture();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount(Path(PictureSource::MapQuestOsm, centre)) == 1; }));
    const double lon = View().CenterLon;
    // A move of 0.01 radian in longitude during the build.
    View().SetCenter(View().CenterLat, lon + 0.01);   // the map moves meanwhile
    ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
    // The first build ended without a picture and none was set.
    EXPECT_FALSE(Bitmaps().TilesPresent);
    EXPECT_TRUE(Restored());

    View().SetCenter(View().CenterLat, lon);
    server.ClearRule(Path(PictureSource::MapQuestOsm, centre));
    // Back at the centre whose tiles are served, and with the stall cleared, this build succeeds.
    ASSERT_TRUE(BuildPicture());
    ASSERT_TRUE(Bitmaps().TilesPresent);
    const qint64 key = Bitmaps().Tiles.cacheKey();
    const PictureView made = Bitmaps().TilesView;

    // A failed second build leaves the first picture as it was.
    QFile::remove(Cache(PictureSource::MapQuestOsm, tiles.back()));
    // Its cached file is removed so this build has to fetch it, and the stall makes that fetch
    // fail.
    server.Stall(Path(PictureSource::MapQuestOsm, tiles.back()), 100);
    bg->MakePicture();
    // While building, the button stays pressed and a busy cursor is set; Restored checks both are
    // undone.
    EXPECT_TRUE(bg->Button()->isDown());
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    View().SetCenter(View().CenterLat + 0.01, lon);
    ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
    EXPECT_TRUE(Bitmaps().TilesPresent);
    // The failed build leaves the earlier image, with its key and record, in place.
    EXPECT_EQ(Bitmaps().Tiles.cacheKey(), key);
    EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Lat, made.Lat);
    EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Zoom, made.Zoom);
    EXPECT_TRUE(Restored());
}

TEST_F(TileBackgroundTest, ABuildDroppedByAMoveOrASourceChangeSaysSoInTheInfoList)
{
    Open();
    ASSERT_TRUE(BuildPicture());
    ASSERT_TRUE(Bitmaps().TilesPresent);
    ASSERT_FALSE(InfoText(*w).contains("please retry"));

    // Each case is something the user does mid-build, paired with the one info line it must
    // produce.
    const struct {
        const char* what;
        std::function<void()> change;
        const char* line;
    } cases[] = {
        // The user pans with the "N" button while a tile is on its way.
        {"view moved", [&] { Child<QToolButton>(*w, "ToolButton1")->click(); }, "OSM: view moved, please retry"},
        {"source changed", [&] { Child<QAction>(*w, "MapQuestAerial1")->trigger(); },
         "OSM: source changed, please retry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each build starts from the view and source whose tiles are served.
        View().SetCenter(51 * M_PI / 180, 6 * M_PI / 180);
        Child<QAction>(*w, "MapQuestOSM1")->trigger();
        const qint64 key = Bitmaps().Tiles.cacheKey();
        // The last tile is uncached and stalled, so the build is still waiting on it when the
        // change comes.
        const QString stalled = Path(PictureSource::MapQuestOsm, tiles.back());
        QFile::remove(Cache(PictureSource::MapQuestOsm, tiles.back()));
        server.Stall(stalled, 100);
        // The count before the click, so the wait below sees this build's own request.
        const int asked = server.RequestCount(stalled);
        bg->Button()->click();
        ASSERT_TRUE(WaitFor([&] { return server.RequestCount(stalled) > asked; }));
        ASSERT_TRUE(bg->Building());
        c.change();
        ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
        // The old picture stays, and the info list says why, once.
        EXPECT_EQ(Bitmaps().Tiles.cacheKey(), key);
        const QStringList lines = InfoText(*w).split(QLatin1Char('\n'));
        // The line must appear exactly once in the info list, not once per dropped tile.
        EXPECT_EQ(lines.count(QString::fromLatin1(c.line)), 1) << InfoText(*w).toStdString();
        EXPECT_TRUE(Restored());
        server.ClearRule(stalled);
    }
}

TEST_F(TileBackgroundTest, AServerThatGivesNothingIsGivenUpAfterItsFirstRoundAndThePictureShownStays)
{
    Open();
    // 800 by 600 gives more tiles than two rounds of parallel fetches, so a build that went on
    // past its first round would ask for more.
    map->Display().MakeBitmaps(800, 600);
    tiles = WalkTiles(View(), 800, 600, TileZoom(View().Zoom)).Tiles;
    ASSERT_GT(tiles.size(), 2u * BackgroundFeature::kParallelTiles);
    Serve(PictureSource::MapQuestOsm);
    ASSERT_TRUE(BuildPicture());
    ASSERT_TRUE(Bitmaps().TilesPresent);
    const qint64 key = Bitmaps().Tiles.cacheKey();
    // The map centre plus (30, 25), read from the shown picture before the failing builds.
    const QPoint at(400 + 30, 300 + 25);
    const QRgb shown = map->Image()->Picture().pixel(at);
    ASSERT_TRUE(Near(shown, Pale(TileColour(tiles.front()))));
    // Every tile would have to come from the server; none answers within
    // a day, only the answer time-out ends a fetch.
    bg->TileDeadlineMs = 24 * 3600 * 1000;
    // Listens on a free local port and closes again, leaving a port where nothing listens.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();

    const struct {
        const char* what;
        QString base;        // the tile server
        bool silent;         // the server takes the requests and says nothing
        const char* named;   // the server as the line names it
    } cases[] = {
        {"nothing listens", nobody, false, nullptr},
        {"the server keeps silent", server.BaseUrl(), true, nullptr},
        {"no server set", QString(), false, "the tile server (no address set)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying this cache directory means every tile must come from the server in each case.
        QDir(dir + "mpq").removeRecursively();
        w->Core().endpoints.SetAll(c.base);
        // In the silent case the fixture's server takes each request and never answers. In the
        // others its rules are cleared, although the endpoints point elsewhere.
        for (const TileIndex& t : tiles)
            c.silent ? server.Silent(Path(PictureSource::MapQuestOsm, t))
                     : server.ClearRule(Path(PictureSource::MapQuestOsm, t));
        const qsizetype asked = server.Requests().size();
        const QStringList before = InfoText(*w).split(QLatin1Char('\n'));
        bg->Button()->click();
        // One round of fetches, then no more: a build of one answer time-out.
        ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
        if (c.silent) {
            // Exactly one round of kParallelTiles requests reaches the silent server; the rest of
            // the tiles are never asked for.
            EXPECT_EQ(server.Requests().size() - asked, BackgroundFeature::kParallelTiles);
        }
        // The picture shown stays, with its mark, and the info list says
        // which server gave nothing and why.
        EXPECT_EQ(Bitmaps().Tiles.cacheKey(), key);
        EXPECT_TRUE(Bitmaps().TilesPresent);
        EXPECT_TRUE(Child<QAction>(*w, "OSMbackground1")->isChecked());
        EXPECT_EQ(map->Image()->Picture().pixel(at), shown);
        const QString prefix = QStringLiteral("OSM: no tile from ") + (c.named ? QString::fromLatin1(c.named) : c.base) +
                               QStringLiteral(" (");
        // Collects the "no tile" lines; counting only those after the ones already present before
        // the click isolates this case's line.
        const auto toldIn = [](const QStringList& lines) {
            QStringList told;
            for (const QString& l : lines)
                if (l.startsWith(QStringLiteral("OSM: no tile"))) told << l;
            return told;
        };
        const QStringList told = toldIn(InfoText(*w).split(QLatin1Char('\n'))).mid(toldIn(before).size());
        ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
        EXPECT_TRUE(told[0].startsWith(prefix)) << told[0].toStdString();
        EXPECT_TRUE(told[0].endsWith(QLatin1Char(')')));
        // Longer than the prefix plus ")", so some reason stands between the brackets.
        EXPECT_GT(told[0].size(), prefix.size() + 1);   // a reason
        EXPECT_TRUE(Restored());
    }
}

TEST_F(TileBackgroundTest, OneTileThatDoesNotComeIsARedSquareInTheNewPicture)
{
    Open();
    const QString path = Path(PictureSource::MapQuestOsm, centre);
    // One 503 for the centre tile only.
    server.Status(path, 503);
    ASSERT_TRUE(BuildPicture());
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_EQ(CentrePixel(), qRgb(0xFF, 0xC0, 0xC0));
    // The tiles that came are in it round the red square.
    bool other = false;
    // Some pixel of the new picture must show tiles[1] through "pale", proving the answered tiles
    // were drawn around the fallback.
    for (int y = 0; y < kH && !other; ++y)
        for (int x = 0; x < kW && !other; ++x)
            other = Near(Bitmaps().Tiles.pixel(x, y), Pale(TileColour(tiles[1])));
    EXPECT_TRUE(other);
    // A single failed tile among answered ones writes no "no tile" line.
    EXPECT_FALSE(InfoText(*w).contains("OSM: no tile"));
}

TEST_F(TileBackgroundTest, TilesComeSeveralAtOnceAndAStalledOneEndsByItsDeadline)
{
    Open();
    map->Display().MakeBitmaps(800, 600);
    tiles = WalkTiles(View(), 800, 600, TileZoom(View().Zoom)).Tiles;
    ASSERT_GE(tiles.size(), 6u);
    Serve(PictureSource::MapQuestOsm);
    // Only the tile's own deadline can end these: three never answer, one
    // trickles a byte every 100 ms.
    w->Core().downloader.AnswerTimeoutMs = 20000;
    w->Core().downloader.StallTimeoutMs = 20000;
    bg->TileDeadlineMs = 1500;
    for (int i = 0; i < 3; ++i)
        server.Silent(Path(PictureSource::MapQuestOsm, tiles[i]));
    server.Trickle(Path(PictureSource::MapQuestOsm, tiles[3]), 100);
    QList<int> values;
    // Records every value the progress bar takes during the build.
    QObject::connect(bg->ProgressBar(), &QProgressBar::valueChanged, [&](int v) { values << v; });
    QElapsedTimer t;
    t.start();
    bg->MakePicture();
    // Asked for together: one after another, the second would wait for
    // the first one's deadline.
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() >= BackgroundFeature::kParallelTiles; }, 1000));
    EXPECT_FALSE(bg->ProgressBar()->isHidden());
    EXPECT_FALSE(bg->CancelButton()->isHidden());
    ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
    // Four stuck tiles at 1500 ms each, one after another, would take 6 s, so this stays well
    // under that.
    EXPECT_LT(t.elapsed(), 4000);   // one after another: 6 s of deadlines
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(values.last(), 100);
    // The first recorded value is left out of the order check; all later values must not go down.
    EXPECT_TRUE(std::is_sorted(values.begin() + 1, values.end()));
    EXPECT_TRUE(Restored());
    // The tiles that did not come are asked for again next time; none is
    // left half written.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, tiles[i]))) << i;
        EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, tiles[i]) + ".part")) << i;
    }
}

TEST_F(TileBackgroundTest, CancelStopsTheBuildAndKeepsTheOldPicture)
{
    Open();
    ASSERT_TRUE(BuildPicture());
    ASSERT_TRUE(Bitmaps().TilesPresent);
    const qint64 key = Bitmaps().Tiles.cacheKey();
    // Raised so the silent tile cannot end by its own time-out before the cancel.
    w->Core().downloader.AnswerTimeoutMs = 20000;
    const QString silent = Path(PictureSource::MapQuestOsm, tiles.back());
    QFile::remove(Cache(PictureSource::MapQuestOsm, tiles.back()));
    server.Silent(silent);
    bg->Button()->click();
    // Two requests: one from the first build, which cached it before it was removed, and one from
    // this build, which now waits on it.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount(silent) == 2; }));
    ASSERT_TRUE(bg->Building());
    ASSERT_FALSE(bg->CancelButton()->isHidden());
    // Cancel acts at once: right after the click the build is over and the controls are restored,
    // with no waiting.
    bg->CancelButton()->click();
    EXPECT_FALSE(bg->Building());
    EXPECT_TRUE(Restored());
    EXPECT_TRUE(bg->CancelButton()->isHidden());
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_EQ(Bitmaps().Tiles.cacheKey(), key);
    const QStringList lines = InfoText(*w).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.count("OSM: picture cancelled, the old picture stays"), 1) << InfoText(*w).toStdString();
    // The cancelled fetch leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(Cache(PictureSource::MapQuestOsm, tiles.back()) + ".part"));
    // The cancelled request's connection is closed as well.
    EXPECT_TRUE(WaitFor([&] { return server.OpenConnections() == 0; }));
    // The next build goes through.
    server.ClearRule(silent);
    ASSERT_TRUE(BuildPicture());
    EXPECT_NE(Bitmaps().Tiles.cacheKey(), key);
    // The fetch that was cancelled succeeds and is cached on the next build.
    EXPECT_TRUE(QFile::exists(Cache(PictureSource::MapQuestOsm, tiles.back())));
}

TEST_F(TileBackgroundTest, CancelAlsoEndsATerrainBuild)
{
    Open();
    // Zoom set before the source switch. The terrain master file is requested first, and a silent
    // answer holds the build there.
    View().Zoom = 120;
    map->Display().Layers.Source = PictureSource::Terrain;
    sim::ServeTerrain(server);
    w->Core().downloader.AnswerTimeoutMs = 20000;
    server.Silent(QLatin1String(kTerrainMasterPath));
    bg->MakePicture();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount(QLatin1String(kTerrainMasterPath)) == 1; }, 5000))
        << InfoText(*w).toStdString();
    ASSERT_TRUE(bg->Building());
    ASSERT_FALSE(bg->CancelButton()->isHidden());
    bg->CancelButton()->click();
    EXPECT_FALSE(bg->Building());
    EXPECT_TRUE(Restored());
    // Cancelling also frees the downloader, so another download could start.
    EXPECT_FALSE(w->Core().downloader.Busy());
    EXPECT_TRUE(InfoText(*w).split(QLatin1Char('\n')).contains("SRTM: picture cancelled")) << InfoText(*w).toStdString();
    EXPECT_FALSE(Bitmaps().TerrainPresent);
}

TEST_F(TileBackgroundTest, ResizingTheMapKeepsThePictureAndShowsItAtItsOwnScale)
{
    Open();
    // Shown, so the map widget takes the size the window layout gives it, not the fixture's 300 by
    // 200.
    w->show();
    QApplication::processEvents();
    // The map at the size the window gives it, with the tiles of that view.
    const QSize size = map->Image()->size();
    ASSERT_EQ(Bitmaps().Map.size(), size);
    // Tiles walked again for that size and served, so the build asks only for served paths.
    tiles = WalkTiles(View(), size.width(), size.height(), TileZoom(View().Zoom)).Tiles;
    centre = tiles.front();
    Serve(PictureSource::MapQuestOsm);
    ASSERT_TRUE(BuildPicture());
    ASSERT_TRUE(Bitmaps().TilesPresent);
    const QImage picture = Bitmaps().Tiles;
    const qint64 key = picture.cacheKey();
    const PictureView made = Bitmaps().TilesView;
    // A pixel off the centre (where the crosshair is), as the map shows it
    // and as the picture holds it: the picture is drawn about the map's
    // centre at the scale it was made for.
    auto shown = [&] {
        const QImage& p = map->Image()->Picture();
        return p.pixel(p.width() / 2 + 30, p.height() / 2 + 25);
    };
    const QRgb held = picture.pixel(picture.width() / 2 + 30, picture.height() / 2 + 25);
    ASSERT_TRUE(Near(shown(), held)) << std::hex << shown();

    const struct {
        const char* what;
        bool resizes;
        std::function<void()> change;
    } changes[] = {
        {"window resized", true, [&] { w->resize(w->width() + 120, w->height() + 60); }},
        {"full-graphic mode", true, [&] { Child<QToolButton>(*w, "ToolButton12")->click(); }},
        {"back from full-graphic mode", true, [&] { Child<QToolButton>(*w, "ToolButton12")->click(); }},
        {"decoded data shown", false, [&] { Child<QToolButton>(*w, "ToolButton27")->click(); }},
        {"decoded data hidden", false, [&] { Child<QToolButton>(*w, "ToolButton27")->click(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const QSize before = map->Image()->size();
        c.change();
        QApplication::processEvents();
        if (c.resizes) {
            EXPECT_NE(map->Image()->size(), before);
        }
        // The map bitmap and the shown picture follow the widget's new size, while the tile
        // picture keeps its own.
        EXPECT_EQ(Bitmaps().Map.size(), map->Image()->size());
        EXPECT_EQ(map->Image()->Picture().size(), map->Image()->size());
        // The picture, its flag and its record are kept, and the map shows it.
        EXPECT_TRUE(Bitmaps().TilesPresent);
        EXPECT_EQ(Bitmaps().Tiles.cacheKey(), key);
        EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Lat, made.Lat);
        EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Lon, made.Lon);
        EXPECT_DOUBLE_EQ(Bitmaps().TilesView.Zoom, made.Zoom);
        EXPECT_TRUE(Child<QAction>(*w, "OSMbackground1")->isChecked());
        EXPECT_TRUE(Near(shown(), held)) << std::hex << shown() << " for " << held;
    }
    // No change triggered a new build: the request count is still one per tile.
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));   // nothing built again
}

TEST_F(TileBackgroundTest, OneBuildAtATime)
{
    Open();
    // The stalled centre tile keeps the first build running while more builds are asked for.
    server.Stall(Path(PictureSource::MapQuestOsm, centre), 100);
    bg->MakePicture();
    ASSERT_TRUE(bg->Building());
    // A second MakePicture, a button click and the menu item while building are all ignored.
    bg->MakePicture();
    bg->Button()->click();
    Child<QAction>(*w, "OSMmap1")->trigger();
    ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
    // The centre tile was requested once, so no second build started behind the first.
    EXPECT_EQ(server.RequestCount(Path(PictureSource::MapQuestOsm, centre)), 1);
}

TEST_F(TileBackgroundTest, ClosingDuringAWaitLeavesTheOtherDownloadAloneAndCleanUpsWait)
{
    Open();
    // Someone else's download holds the downloader.
    server.SetBody("/other.zip", QByteArray(5000, 'z'));
    // The stall and the long stall time-out keep this unrelated download running for the whole
    // test.
    server.Stall("/other.zip", 100);
    w->Core().downloader.StallTimeoutMs = 30000;
    int otherDone = 0;
    ASSERT_TRUE(w->Core().downloader.Start(server.BaseUrl() + "/other.zip", dir + "other.zip",
                                           [&](const DownloadOutcome&) { ++otherDone; }));
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/other.zip") == 1; }));
    // The build still starts while another download is in progress.
    bg->MakePicture();
    ASSERT_TRUE(bg->Building());
    // The clean-ups would delete what the build writes: not while it runs.
    EXPECT_FALSE(Child<QAction>(*w, "cleanuposm1")->isEnabled());
    EXPECT_FALSE(Child<QAction>(*w, "cleanupsrtm1")->isEnabled());
    testsupport::Spin(100);
    // Closing the window with both still running must neither crash nor finish or report the other
    // download.
    w.reset();
    EXPECT_EQ(otherDone, 0);
}

TEST_F(TileBackgroundTest, NoticeOncePerOpenStreetMapBuildThatDownloads)
{
    Open();
    map->Display().Layers.Source = PictureSource::OpenStreetMap;
    Serve(PictureSource::OpenStreetMap);
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
    EXPECT_TRUE(QFile::exists(Cache(PictureSource::OpenStreetMap, centre)));
    // Zero tolerance, because PNG is lossless and "pale" maps the served colour exactly.
    EXPECT_TRUE(Near(CentrePixel(), Pale(TileColour(centre)), 0));
    // All cached: no notice.
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(notices, 1);
    // Two tiles missing again: one notice for the build.
    QFile::remove(Cache(PictureSource::OpenStreetMap, tiles[0]));
    QFile::remove(Cache(PictureSource::OpenStreetMap, tiles[1]));
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(notices, 2);
    // MapQuest with an empty cache: none.
    map->Display().Layers.Source = PictureSource::MapQuestAerial;
    Serve(PictureSource::MapQuestAerial);
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(notices, 2);
    EXPECT_TRUE(QFile::exists(Cache(PictureSource::MapQuestAerial, centre)));
}

TEST_F(TileBackgroundTest, NoNoticeWithSwitchM)
{
    // Started with the /M switch, an OpenStreetMap build that downloads shows no notice.
    Open({QStringLiteral("/M")});
    map->Display().Layers.Source = PictureSource::OpenStreetMap;
    Serve(PictureSource::OpenStreetMap);
    ASSERT_TRUE(BuildPicture());
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
}

TEST_F(TileBackgroundTest, CleanUpAtStartAndFromTheMenu)
{
    const QByteArray small = Encode(Solid(256, qRgb(170, 211, 223)), "PNG");
    // The good PNG is under 1024 bytes, like the 1023-byte junk, so the start-up clean-up must
    // tell them apart by more than size.
    ASSERT_LT(small.size(), 1024);
    WriteFile(dir + "osm/8_1_1.png", small);
    WriteFile(dir + "osm/8_1_2.png", QByteArray(1023, 'x'));
    WriteFile(dir + "osm/8_1_3.png", QByteArray(5000, 'x'));
    // Junk in the other source directories survives start-up; only the osm directory is cleaned
    // then.
    WriteFile(dir + "mpq/8_1_1.jpg", "junk");
    WriteFile(dir + "aer/8_1_1.jpg", "junk");
    Open();
    EXPECT_TRUE(QFile::exists(dir + "osm/8_1_1.png"));
    EXPECT_FALSE(QFile::exists(dir + "osm/8_1_2.png"));
    EXPECT_FALSE(QFile::exists(dir + "osm/8_1_3.png"));
    EXPECT_TRUE(QFile::exists(dir + "mpq/8_1_1.jpg"));
    EXPECT_TRUE(QFile::exists(dir + "aer/8_1_1.jpg"));

    // Junk written after start is removed only by the menu item.
    WriteFile(dir + "osm/8_1_4.png", "junk");
    QAction* item = Child<QAction>(*w, "cleanuposm1");
    EXPECT_EQ(item->text(), QStringLiteral("cleanup osm"));
    EXPECT_EQ(item->statusTip(), QStringLiteral("erase faulty OSM-data from local harddrive"));
    item->trigger();
    EXPECT_FALSE(QFile::exists(dir + "osm/8_1_4.png"));
    EXPECT_TRUE(QFile::exists(dir + "osm/8_1_1.png"));
    // The clean-up leaves no busy cursor behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The terrain cache: the tile that is no picture and the master go,
    // the good tile stays.
    WriteFile(TerrainTileFile(dir, 8, 47), SolidJpeg(qRgb(10, 120, 30)));
    // A terrain tile that is no picture goes; a good JPEG at another index stays.
    WriteFile(TerrainTileFile(dir, 9, 47), QByteArray(4096, 'x'));
    // A master file of the expected size but filled with one byte is removed too.
    WriteFile(TerrainMasterFile(dir), QByteArray(kLandMassBytes, '\1'));
    QAction* srtm = Child<QAction>(*w, "cleanupsrtm1");
    EXPECT_EQ(srtm->text(), QStringLiteral("cleanup srtm"));
    EXPECT_EQ(srtm->statusTip(), QStringLiteral("erase faulty SRTM-data from local harddrive"));
    srtm->trigger();
    EXPECT_TRUE(QFile::exists(TerrainTileFile(dir, 8, 47)));
    EXPECT_FALSE(QFile::exists(TerrainTileFile(dir, 9, 47)));
    EXPECT_FALSE(QFile::exists(TerrainMasterFile(dir)));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(TileBackgroundTest, ButtonAndItemFollowTheZoom)
{
    Open();
    auto* button = Child<QToolButton>(*w, "ToolButton7");
    QAction* item = Child<QAction>(*w, "OSMmap1");
    EXPECT_EQ(button->toolTip(), QStringLiteral("generate background picture"));
    EXPECT_EQ(item->text(), QStringLiteral("Background Picture"));
    QMenu* maps = Child<QMenu>(*w, "loadMaps1");
    EXPECT_EQ(maps->actions().last(), item);
    QSlider* bar = map->ZoomBar();
    // 31 is below the zoom at which tiles are offered: button and item are disabled, and the
    // button's image index changes to 13.
    bar->setValue(31);   // 19.19
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(item->isEnabled());
    EXPECT_EQ(button->property("imageIndex").toInt(), 13);
    bar->setValue(32);   // 21.11
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(button->property("imageIndex").toInt(), 12);
    // The button builds.
    bar->setValue(56);
    map->Display().MakeBitmaps(kW, kH);
    View().SetCenter(51 * M_PI / 180, 6 * M_PI / 180);
    button->click();
    EXPECT_TRUE(bg->Building());
    EXPECT_EQ(button->property("imageIndex").toInt(), 13);
    EXPECT_TRUE(button->isDown());
    ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 8000));
    EXPECT_TRUE(Bitmaps().TilesPresent);
    EXPECT_TRUE(Restored());
}

TEST_F(TileBackgroundTest, TerrainIsBuiltByTheTerrainBuilder)
{
    Open();
    sim::ServeTerrain(server);
    map->Display().Layers.Source = PictureSource::Terrain;
    QAction* srtmItem = Child<QAction>(*w, "SRTMBackground1");
    QAction* osmItem = Child<QAction>(*w, "OSMbackground1");
    // Checked beforehand so the end can show that a terrain build clears it.
    osmItem->setChecked(true);
    QProgressBar* bar = bg->ProgressBar();

    // Cancelled before its first answer: no picture, the controls restored.
    bg->MakePicture();
    EXPECT_TRUE(bg->Building());
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 0);
    bg->CancelButton()->click();
    EXPECT_TRUE(Restored());
    // A cancelled terrain build leaves no picture and does not check the SRTM item.
    EXPECT_TRUE(InfoText(*w).contains(QStringLiteral("SRTM: picture cancelled"))) << InfoText(*w).toStdString();
    EXPECT_FALSE(Bitmaps().TerrainPresent);
    EXPECT_FALSE(srtmItem->isChecked());

    // Built to its end: the bar runs up to 100, the picture is shown with
    // its View item checked and the other one cleared.
    std::vector<int> shown;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) { shown.push_back(v); });
    bg->MakePicture();
    EXPECT_TRUE(bg->Building());
    EXPECT_EQ(bar->value(), 0);
    // The second call during a build leaves the running one alone.
    bg->MakePicture();   // one build at a time: the one under way goes on
    EXPECT_TRUE(bg->Building());
    ASSERT_TRUE(WaitFor([this] { return !bg->Building(); }, 30000));
    EXPECT_TRUE(Restored());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100);
    // Progress never goes down, passes through more than two values and ends at 100.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.size(), 2u);
    EXPECT_TRUE(Bitmaps().TerrainPresent);
    EXPECT_TRUE(srtmItem->isChecked());
    EXPECT_FALSE(osmItem->isChecked());
    // The layer flags switch with the View items: terrain on, tile picture off.
    EXPECT_TRUE(map->Display().Layers.TerrainPicture);
    EXPECT_FALSE(map->Display().Layers.TilePicture);
}

TEST_F(TileBackgroundTest, PostOsmBuildsTheBackground)
{
    Open();
    Child<QPushButton>(*w, "Button8")->click();
    // The button starts a tile build; the wait ends when the picture is present and the build has
    // finished.
    ASSERT_TRUE(WaitFor([this] { return Bitmaps().TilesPresent && !bg->Building(); }, 8000));
    EXPECT_EQ(server.Requests().size(), static_cast<qsizetype>(tiles.size()));
}

TEST_F(TileBackgroundTest, NoticeWindowCountsDownTenSeconds)
{
    Open();
    TileNoticeWindow* n = bg->NoticeWindow();
    // The notice window exists from start-up, even though the fixture's ShowNotice never opens it.
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->objectName(), QStringLiteral("wait4osm"));
    EXPECT_EQ(n->windowTitle(), QStringLiteral("Information"));
    EXPECT_EQ(Child<QPlainTextEdit>(*n, "Memo1")->toPlainText(),
              QStringLiteral("You should not use the option\n"
                             "  Config -> Background Picture -> OpenStreetMap\n"
                             "on regular base.\n"
                             "\n"
                             "Please prefere \n"
                             "  Config -> Background Picture -> MapQuest/OSM\n"
                             "  Config -> Background Picture -> MapQuest/Aerial\n"
                             "  Config -> Background Picture -> SRTM\n"
                             "\n"
                             "to reduce the load at OpenStreatMap Servers."));
    n->show();
    auto* label = Child<QLabel>(*n, "Label1");
    auto* button = Child<QPushButton>(*n, "Button1");
    EXPECT_EQ(button->text(), QStringLiteral("Continue"));
    EXPECT_EQ(label->text(), QStringLiteral("wait 10 seconds"));
    EXPECT_FALSE(button->isEnabled());
    // Showing the window starts the countdown timer with the Continue button disabled.
    EXPECT_TRUE(n->Timer().isActive());
    // Each Tick counts down one second: after nine the label reads one second left, and the tenth
    // clears it, enables Continue and stops the timer.
    for (int i = 0; i < 9; ++i) n->Tick();
    EXPECT_EQ(label->text(), QStringLiteral("wait 1 seconds"));
    EXPECT_FALSE(button->isEnabled());
    n->Tick();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(n->Timer().isActive());
    button->click();
    EXPECT_FALSE(n->isVisible());
    // Shown again, the count starts over.
    n->show();
    // Each show restarts the count at ten seconds.
    EXPECT_EQ(label->text(), QStringLiteral("wait 10 seconds"));
    n->close();
    // Closing stops the timer.
    EXPECT_FALSE(n->Timer().isActive());
}

TEST_F(TileBackgroundTest, ADragThatShiftsThePictureDropsItAndItsViewItem)
{
    Open();
    ASSERT_TRUE(BuildPicture());
    QAction* item = Child<QAction>(*w, "OSMbackground1");
    ASSERT_TRUE(item->isChecked());
    const QPoint probe(kW / 2 + 30, kH / 2 + 25);
    ASSERT_TRUE(Near(map->Image()->Picture().pixel(probe), Pale(TileColour(centre))));

    // The user drags the map 60 pixels to the right and lets go.
    QWidget* image = map->Image();
    // Sends synthetic mouse events straight to the map widget. A move event carries NoButton as
    // its button, with the held buttons given separately, as Qt expects.
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, image->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(image, &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    // A 60-pixel drag to the right, ending with the button released.
    mouse(QEvent::MouseMove, QPoint(160, 100), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(160, 100), Qt::NoButton);
    QApplication::processEvents();

    // The picture is gone from the map and its item from the View menu.
    EXPECT_FALSE(Bitmaps().TilesPresent);
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(Child<QAction>(*w, "SRTMBackground1")->isChecked());
    // Neither the old probe position nor the one the drag would have shifted it to still shows the
    // tile colour.
    for (const QPoint at : {probe, probe + QPoint(60, 0)})
        EXPECT_FALSE(Near(map->Image()->Picture().pixel(at), Pale(TileColour(centre)))) << at.x();
    // A click on the item now finds no picture to show.
    item->trigger();
    EXPECT_FALSE(item->isChecked());
}

TEST_F(TileBackgroundTest, TheCleanUpItemsFollowThePictureSources)
{
    Open();
    QMenu* sources = Child<QMenu>(*w, "BackgroundPictureMenu");
    ASSERT_NE(sources, nullptr);
    QStringList names;
    for (const QAction* a : sources->actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // The four sources come first, then a separator and the two clean-up items, in this order.
    EXPECT_EQ(names, (QStringList{"SRTM1", "MapQuestOSM1", "MapQuestAerial1", "OpenStreetMap1", "-", "cleanuposm1",
                                  "cleanupsrtm1"}));
}

// The picture built from the cache (tiles decoded, filtered and made ready
// side by side, drawn in bands side by side) is pixel for pixel the one the
// cached tiles give drawn one after the other, the fetched build's too.
TEST_F(TileBackgroundTest, PictureFromTheCacheIsTheTilesDrawnOneByOne)
{
    // 900 by 600 gives at least nine tiles, enough to cover tiles[3] and several bands.
    Open();
    map->Display().MakeBitmaps(900, 600);
    tiles = WalkTiles(View(), 900, 600, TileZoom(View().Zoom)).Tiles;
    ASSERT_GE(tiles.size(), 9u);
    for (const TileIndex& t : tiles) {
        // A gradient per tile, so every pixel position differs and any offset or order error
        // shows. The blue channel comes from the tile's indices.
        QImage img(kTileSize, kTileSize, QImage::Format_RGB32);
        for (int y = 0; y < kTileSize; ++y)
            for (int x = 0; x < kTileSize; ++x) img.setPixel(x, y, qRgb(x, y, (t.X * 31 + t.Y * 17) & 0xFF));
        server.SetBody(Path(PictureSource::MapQuestOsm, t), Encode(img, "JPG"));
    }
    // One tile the server does not have: the red square in its place.
    server.NotFound(Path(PictureSource::MapQuestOsm, tiles[3]));
    // Unchecked so the build itself has to check it again, as in the first test.
    Child<QAction>(*w, "OSMbackground1")->setChecked(false);
    ASSERT_TRUE(BuildPicture());
    // The first build fetches and caches; the second decodes everything from the cache. Both
    // images are copied before the next build replaces them.
    const QImage fetched = Bitmaps().Tiles.copy();
    ASSERT_TRUE(BuildPicture());
    const QImage cached = Bitmaps().Tiles.copy();

    // The reference is built one tile after another: background colour, each cached tile decoded
    // and filtered (or the fallback if it is absent), then drawn at its place in the view.
    QImage expected(900, 600, QImage::Format_RGB32);
    expected.fill(ArgbFromBgr(map->Display().Colours.Back));
    for (const TileIndex& t : tiles) {
        QImage tile = DecodeTileFile(Cache(PictureSource::MapQuestOsm, t), TileFormat::Jpeg);
        if (tile.isNull()) tile = FallbackTile(PictureFilter::Pale);
        else FilterPicture(tile, PictureFilter::Pale);
        DrawTile(expected, tile, t, View());
    }
    ASSERT_EQ(cached.size(), expected.size());
    // Whole-image equality for both builds, not a tolerance.
    EXPECT_TRUE(cached == expected);
    EXPECT_TRUE(fetched == expected);
    // A single pixel at the centre, whose values show in the failure message if the images differ.
    EXPECT_EQ(cached.pixel(450, 300), expected.pixel(450, 300));
}
