// The terrain build against the local HTTP server: what is fetched and
// when, the info lines, the land-mass table's life (master and local copy),
// the failures that must not stick (server errors, damaged files) and the
// one that must ("not found"), and the picture itself.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>
#include <memory>

#include "display/picture_filter.h"
#include "display/projection.h"
#include "display/terrain_background.h"
#include "display/ui/terrain_build.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "links/downloader.h"
#include "links/endpoints.h"
#include "sim/http_server.h"
#include "sim/terrain_tiles.h"
#include "tests/display/paint_fixture.h"
#include "tests/test_support.h"
#include "platform/geo_point.h"
#include "tests/display/jpeg_fixture.h"
#include "tests/recording_info_sink.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::links;
namespace sim = korvantis::sim;

using testsupport::WaitFor;

namespace {

// The expected colour for a pixel: FilterColour's result with the alpha byte forced to 0xFF, so it
// can be compared with the opaque ARGB value QImage::pixel returns.
QRgb Filtered(PictureFilter f, QRgb rgb)
{
    return 0xFF000000u | FilterColour(rgb, f);
}

// Before filtering, this is the colour ExpectPicture wants wherever its covered predicate says a
// tile is absent.
const QRgb kNavy = qRgb(0, 0, 0x80);

// Each test gets its own temporary directory as the program folder and a display whose overlay
// layers are all off. It also gets a local HTTP server set as the download server and a
// TerrainBuild whose progress values are recorded in order.
class TerrainBuildTest : public ::testing::Test {
protected:
    // The bitmaps are made at this size, and TileUnder projects with the same size, so picture
    // pixels and geo positions line up.
    static constexpr int W = 300, H = 200;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The trailing slash matters because program is used as a plain prefix, as in program +
        // "srtm/tile".
        program = dir.path() + QLatin1Char('/');
        // The tile folder exists before any build, so tests can write cached tiles into it and
        // list it afterwards.
        ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("srtm/tile")));
        planes = std::make_unique<AircraftTable>(256, testsupport::UnknownAirframes(), testsupport::UnknownCountries());
        planes->Clear();
        display = std::make_unique<SituationDisplay>(view, *planes, receiver, layers, countries, texts, host, info);
        display->MakeBitmaps(W, H);
        MapLayers& l = display->Layers;
        // Every overlay is switched off, so each sampled pixel comes from the terrain picture
        // alone.
        l.Aircraft = l.Grid = l.Crosshair = l.States = l.StateNames = l.Towns = l.Airports = l.Receiver = false;
        // The view is centred at 47.5 N, 9.5 E at zoom 120; the first test asserts that this view
        // needs 15 tiles.
        view.SetCenter(47.5 * kRadiansPerDegree, 9.5 * kRadiansPerDegree);
        view.Zoom = 120;
        // Listen must succeed before BaseUrl is read, since the endpoints take the server's
        // address from it.
        ASSERT_TRUE(server.Listen());
        endpoints.DownloadServer = server.BaseUrl();
        dl.AnswerTimeoutMs = 3000;
        // The stall timeout here is 1000 ms; the waiting test lowers it to 500 ms, below the 1000
        // ms stall it sets on another transfer.
        dl.StallTimeoutMs = 1000;
        build = std::make_unique<TerrainBuild>(*display, dl, endpoints, info, program);
        // Using build as the context object means Qt drops this connection when the build is
        // destroyed, as in the test that resets build mid-run.
        QObject::connect(build.get(), &TerrainBuild::progressChanged, build.get(),
                         [this](int p) { progress.push_back(p); });
    }

    static QRgb TileColour(int lon, int lat)
    {
        // Each tile gets its own colour from its coordinates, so a pixel tells which tile it came
        // from. For lon 9, lat 47: red 20+(189·37)%200=213, green 20+(107·53)%200=91, blue
        // 100+92=192. The extra +97 and %97 keep blue's term non-negative when lon·7+lat·13 is
        // negative, because C++ % keeps the sign of the dividend.
        return qRgb(20 + ((lon + 180) * 37) % 200, 20 + ((lat + 60) * 53) % 200, 100 + ((lon * 7 + lat * 13) % 97 + 97) % 97);
    }
    std::vector<TerrainTile> ViewTiles() const
    {
        // These are the tiles that cover the terrain bounds of the current view at W×H; tests
        // index into this list and compare request order with it.
        return TerrainTilesOf(TerrainAreaOf(ViewTerrainBounds(view, W, H)));
    }
    // Path is the URL path the server is asked for; File is where the build caches that tile under
    // program.
    static QString Path(const TerrainTile& t) { return TerrainTilePath(t.Lon, t.Lat); }
    QString File(const TerrainTile& t) const { return TerrainTileFile(program, t.Lon, t.Lat); }

    // The probe, a master saying every tile may exist, and every tile of
    // the view in its own colour.
    void ServeAll()
    {
        server.SetBody(QLatin1String(kTerrainProbePath), SolidJpeg(qRgb(1, 2, 3)));
        // Every byte of the master is 1, so no tile is ruled out; the probe's colour plays no part
        // in any check.
        server.SetBody(QLatin1String(kTerrainMasterPath), QByteArray(kLandMassBytes, '\1'));
        for (const TerrainTile& t : ViewTiles()) server.SetBody(Path(t), SolidJpeg(TileColour(t.Lon, t.Lat)));
    }

    // One build to its end; false when it did not end in time.
    bool Run(int ms = 30000)
    {
        bool done = false;
        // The completion callback sets done, so a false return from Run means the callback did not
        // arrive within ms.
        build->Start([&] { done = true; });
        return WaitFor([&] { return done; }, ms);
    }

    // The tile under a pixel of the picture, and whether the pixel lies
    // safely inside it (away from the cell edges).
    bool TileUnder(int x, int y, int& lon, int& lat) const { return TileUnder(view, x, y, lon, lat); }
    // This static form takes the view as a parameter, so the pan test can look up tiles in the
    // view the build started from. floor maps −0.3° to −1.
    static bool TileUnder(const ViewState& in, int x, int y, int& lon, int& lat)
    {
        GeoPoint p{};
        PixelToGeo(x, y, W, H, in, p);
        const double lo = p.Lon / kRadiansPerDegree, la = p.Lat / kRadiansPerDegree;
        lon = int(std::floor(lo));
        lat = int(std::floor(la));
        // The 0.02° margin on each side rejects pixels close to a cell edge; for example lo = 9.01
        // gives lon 9 with a fraction of 0.01, so that pixel is skipped.
        return p.Visible && lo - lon > 0.02 && lo - lon < 0.98 && la - lat > 0.02 && la - lat < 0.98;
    }

    // Every sampled pixel of the picture has its tile's filtered colour, or
    // the filtered navy where covered says no.
    void ExpectPicture(PictureFilter f, const std::function<bool(int lon, int lat)>& covered)
    {
        const QImage& pic = display->Bitmaps.Terrain;
        ASSERT_EQ(pic.size(), QSize(W, H));
        // The grid is 18 columns (x = 4…293, step 17) by 16 rows (y = 3…198, step 13), 288 samples
        // in all. Requiring more than 100 checked ones makes sure most of them fall inside tiles.
        int checked = 0;
        for (int y = 3; y < H; y += 13)
            for (int x = 4; x < W; x += 17) {
                int lon = 0, lat = 0;
                if (!TileUnder(x, y, lon, lat)) continue;
                const QRgb want = Filtered(f, covered(lon, lat) ? TileColour(lon, lat) : kNavy);
                // JPEG is lossy, so colours are compared with a tolerance rather than for
                // equality.
                EXPECT_TRUE(Near(pic.pixel(x, y), want, 3))
                    << x << "," << y << " tile " << lon << " " << lat << ": " << std::hex << pic.pixel(x, y) << " not "
                    << want;
                ++checked;
            }
        EXPECT_GT(checked, 100);
    }

    QTemporaryDir dir;
    QString program;
    ViewState view;
    ReceiverLocation receiver;
    MapLayers layers;
    CountryAnswers countries;
    TextOptions texts;
    MapHostRecorder host;
    // The info list of the display and the build.
    testsupport::RecordingInfoSink info;
    // This is an alias of the sink's list, so clearing lines also clears what the build and
    // display have recorded.
    QStringList& lines = info.lines;
    std::unique_ptr<AircraftTable> planes;
    std::unique_ptr<SituationDisplay> display;
    sim::HttpServer server;
    Endpoints endpoints;
    // dl is built from noErrorLog, and members are initialised in declaration order, so noErrorLog
    // must stay declared above dl.
    RunLogs noErrorLog;
    Downloader dl{noErrorLog};
    // build is declared last, so it is destroyed first, while the display, downloader and server
    // it was given still exist.
    std::unique_ptr<TerrainBuild> build;
    std::vector<int> progress;
};

TEST_F(TerrainBuildTest, FirstBuildFetchesEverythingOnceAndASecondOneMakesNoRequest)
{
    ServeAll();
    const std::vector<TerrainTile> tiles = ViewTiles();
    // This count holds only for the SetUp view of 47.5 N, 9.5 E at zoom 120.
    ASSERT_EQ(tiles.size(), 15u);   // 7..12 E, 46..48 N
    display->Layers.TilePicture = true;
    display->Layers.Filter = PictureFilter::Pale;
    const int shownBefore = host.Shown;
    ASSERT_TRUE(Run());

    EXPECT_EQ(lines, QStringList({"SRTM-server: OK", "SRTM-masterfile: OK"}));
    QStringList want = {QLatin1String(kTerrainProbePath), QLatin1String(kTerrainMasterPath)};
    for (const TerrainTile& t : tiles) want << Path(t);
    // Each URL is requested exactly once, in this order: probe, master, then the tiles in
    // ViewTiles order.
    EXPECT_EQ(server.Requests(), want);
    EXPECT_TRUE(build->LastBuildMadePicture());

    const MapBitmaps& b = display->Bitmaps;
    EXPECT_TRUE(b.TerrainPresent);
    // The picture records the view it was made for; OffsetX and OffsetY stay 0 when the view did
    // not move.
    EXPECT_DOUBLE_EQ(b.TerrainView.Lat, view.CenterLat);
    EXPECT_DOUBLE_EQ(b.TerrainView.Lon, view.CenterLon);
    EXPECT_DOUBLE_EQ(b.TerrainView.Zoom, view.Zoom);
    EXPECT_EQ(b.TerrainView.OffsetX, 0);
    EXPECT_EQ(b.TerrainView.OffsetY, 0);
    EXPECT_TRUE(display->Layers.TerrainPicture);
    // A finished build turns TerrainPicture on and TilePicture off.
    EXPECT_FALSE(display->Layers.TilePicture);
    EXPECT_GT(host.Shown, shownBefore);   // repainted
    ExpectPicture(PictureFilter::Pale, [](int, int) { return true; });

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The progress values rise from 0 to 100 and include a report of exactly 50.
    EXPECT_NE(std::find(progress.begin(), progress.end(), 50), progress.end());

    for (const TerrainTile& t : tiles) EXPECT_FALSE(DecodeTerrainJpegFile(File(t)).isNull()) << Path(t).toStdString();
    EXPECT_EQ(testsupport::ReadAll(TerrainLocalTableFile(program)).size(), kLandMassBytes);
    EXPECT_FALSE(DecodeTerrainJpegFile(TerrainProbeFile(program)).isNull());
    // No temporary .new or .part files are left behind in the tile folder.
    EXPECT_TRUE(QDir(program + QStringLiteral("srtm/tile")).entryList({"*.new", "*.part"}, QDir::Files).isEmpty());

    // Everything cached and the master present: not one request.
    const int before = static_cast<int>(server.Requests().size());
    lines.clear();
    progress.clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(server.Requests().size(), before);
    EXPECT_TRUE(lines.isEmpty()) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
    ExpectPicture(PictureFilter::Pale, [](int, int) { return true; });
}

TEST_F(TerrainBuildTest, ServerDownFailsOnceCachedTilesStillShowNothingMarkedMissing)
{
    const std::vector<TerrainTile> tiles = ViewTiles();
    // Half the tiles cached.
    for (size_t i = 0; i < tiles.size(); i += 2) testsupport::Write(File(tiles[i]), SolidJpeg(TileColour(tiles[i].Lon, tiles[i].Lat)));
    // Nothing listens on a free port, so the connection to the probe fails.
    endpoints.DownloadServer = QStringLiteral("http://127.0.0.1:%1").arg(testsupport::FreePort());
    display->Layers.Filter = PictureFilter::FullColour;
    ASSERT_TRUE(Run());
    // After a failed probe the master is not tried, so only one line is written.
    EXPECT_EQ(lines, QStringList({"SRTM-server: FAIL"}));
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
    // The server is unreachable, so after the run only the pre-cached tiles exist as files.
    auto cached = [&](int lon, int lat) { return QFile::exists(TerrainTileFile(program, lon, lat)); };
    ExpectPicture(PictureFilter::FullColour, cached);
    const QByteArray local = testsupport::ReadAll(TerrainLocalTableFile(program));
    ASSERT_EQ(local.size(), kLandMassBytes);
    // The local table is still written at full size, and a failed server marks no tile missing (no
    // zero byte).
    EXPECT_EQ(local.count('\0'), 0);
}

TEST_F(TerrainBuildTest, NotFoundMarksATileMissingAServerErrorOrAnErrorPageDoesNot)
{
    ServeAll();
    // Without a master on the server, the build keeps its own local table, which the checks below
    // inspect.
    server.NotFound(QLatin1String(kTerrainMasterPath));   // so the local table is used
    const std::vector<TerrainTile> tiles = ViewTiles();
    const TerrainTile gone = tiles[3], failing = tiles[5], page = tiles[7];
    server.NotFound(Path(gone));
    server.Status(Path(failing), 500);
    // This answer has status 200 but is not a JPEG, the way a login page would be.
    server.SetBody(Path(page), "<html><body>please log in</body></html>");
    ASSERT_TRUE(Run());
    EXPECT_EQ(lines, QStringList({"SRTM-server: OK", "SRTM-masterfile: FAIL"}));
    EXPECT_FALSE(QFile::exists(TerrainMasterFile(program)));
    EXPECT_FALSE(QFile::exists(File(gone)));
    EXPECT_FALSE(QFile::exists(File(failing)));
    EXPECT_FALSE(QFile::exists(File(page)));
    EXPECT_FALSE(QFile::exists(File(page) + QStringLiteral(".new")));
    const QByteArray local = testsupport::ReadAll(TerrainLocalTableFile(program));
    ASSERT_EQ(local.size(), kLandMassBytes);
    // Only the tile answered with 404 becomes 0 in the local table; the 500 and the HTML answer
    // leave 1. The single zero byte shows that no other tile was marked.
    EXPECT_EQ(local[LandMass::Index(gone.Lon, gone.Lat)], 0);
    EXPECT_EQ(local[LandMass::Index(failing.Lon, failing.Lat)], 1);
    EXPECT_EQ(local[LandMass::Index(page.Lon, page.Lat)], 1);
    EXPECT_EQ(local.count('\0'), 1);
    auto served = [&](int lon, int lat) {
        return !((lon == gone.Lon && lat == gone.Lat) || (lon == failing.Lon && lat == failing.Lat) ||
                 (lon == page.Lon && lat == page.Lat));
    };
    display->Layers.Filter = PictureFilter::Pale;   // the next build's filter
    ExpectPicture(PictureFilter::Pale, served);

    // Next build: the missing tile is not asked for again, the others are.
    server.ClearRule(Path(failing));
    server.SetBody(Path(page), SolidJpeg(TileColour(page.Lon, page.Lat)));
    ASSERT_TRUE(Run());
    EXPECT_EQ(server.RequestCount(Path(gone)), 1);
    EXPECT_EQ(server.RequestCount(Path(failing)), 2);
    EXPECT_EQ(server.RequestCount(Path(page)), 2);
    EXPECT_TRUE(QFile::exists(File(failing)));
    EXPECT_TRUE(QFile::exists(File(page)));
    ExpectPicture(PictureFilter::Pale, [&](int lon, int lat) { return !(lon == gone.Lon && lat == gone.Lat); });
}

TEST_F(TerrainBuildTest, DamagedCachedTileAndShortTablesAreReplaced)
{
    ServeAll();
    const std::vector<TerrainTile> tiles = ViewTiles();
    for (const TerrainTile& t : tiles) testsupport::Write(File(t), SolidJpeg(TileColour(t.Lon, t.Lat)));
    const TerrainTile bad = tiles[4];
    // This stands for a damaged cache file: 5000 bytes that do not decode as a JPEG.
    testsupport::Write(File(bad), QByteArray(5000, '\x55'));
    // The master is one byte short and the local table has only 100 zero bytes; neither is
    // accepted. The short table's zeros do not stop the damaged tile from being fetched.
    testsupport::Write(TerrainMasterFile(program), QByteArray(kLandMassBytes - 1, '\1'));
    testsupport::Write(TerrainLocalTableFile(program), QByteArray(100, '\0'));
    ASSERT_TRUE(Run());
    EXPECT_EQ(lines, QStringList({"SRTM-server: OK", "SRTM-masterfile: OK"}));
    // The good cached tiles are not refetched; only the probe, the master and the damaged tile are
    // requested.
    EXPECT_EQ(server.Requests(), QStringList({kTerrainProbePath, kTerrainMasterPath, Path(bad)}));
    EXPECT_EQ(testsupport::ReadAll(TerrainMasterFile(program)).size(), kLandMassBytes);
    EXPECT_EQ(testsupport::ReadAll(TerrainLocalTableFile(program)).size(), kLandMassBytes);
    EXPECT_FALSE(DecodeTerrainJpegFile(File(bad)).isNull());
    display->Layers.Filter = PictureFilter::Pale;
    ExpectPicture(PictureFilter::Pale, [](int, int) { return true; });

    // A master that comes cut short is not kept.
    QFile::remove(TerrainMasterFile(program));
    // The master is served 7 bytes short; it is reported as FAIL and not saved, yet a picture is
    // still made.
    server.SetBody(QLatin1String(kTerrainMasterPath), QByteArray(kLandMassBytes - 7, '\1'));
    lines.clear();
    ASSERT_TRUE(Run());
    EXPECT_EQ(lines, QStringList({"SRTM-server: OK", "SRTM-masterfile: FAIL"}));
    EXPECT_FALSE(QFile::exists(TerrainMasterFile(program)));
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
}

TEST_F(TerrainBuildTest, AProbeThatIsNoJpegMeansTheServerFailed)
{
    ServeAll();
    // A probe that answers but does not decode as a JPEG counts as a server failure, so nothing
    // else is requested.
    server.SetBody(QLatin1String(kTerrainProbePath), "<html>portal</html>");
    ASSERT_TRUE(Run());
    EXPECT_EQ(lines, QStringList({"SRTM-server: FAIL"}));
    EXPECT_EQ(server.Requests(), QStringList({kTerrainProbePath}));
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
    // A picture is still made, but with no tiles it is navy throughout.
    ExpectPicture(PictureFilter::Pale, [](int, int) { return false; });
    EXPECT_EQ(testsupport::ReadAll(TerrainLocalTableFile(program)).count('\0'), 0);
}

TEST_F(TerrainBuildTest, TooLargeAnAreaGivesTheTwoLinesAndNoPicture)
{
    ServeAll();
    // A picture from before: gone once a build starts.
    display->Bitmaps.TerrainPresent = true;
    view.Zoom = 5;   // about 60 degrees across
    ASSERT_TRUE(TerrainAreaOf(ViewTerrainBounds(view, W, H)).TooLarge());
    bool done = false;
    // For an area that is too large, Start returns true but completes at once: done is set before
    // Start returns, and no request follows.
    EXPECT_TRUE(build->Start([&] { done = true; }));
    EXPECT_TRUE(done);
    EXPECT_EQ(lines, QStringList({"SRTM: visible area to large", "      please zoom in and retry"}));
    EXPECT_FALSE(display->Bitmaps.TerrainPresent);
    EXPECT_FALSE(build->LastBuildMadePicture());
    EXPECT_FALSE(build->Running());
    EXPECT_TRUE(testsupport::HoldsFor([&] { return server.Requests().isEmpty(); }, 100));
}

TEST_F(TerrainBuildTest, OneBuildAtATime)
{
    ServeAll();
    bool first = false, second = false;
    EXPECT_TRUE(build->Start([&] { first = true; }));
    EXPECT_TRUE(build->Running());
    // CleanUp returns -1 while a build is running.
    EXPECT_EQ(build->CleanUp(), -1);
    // A second Start while one build runs returns false and calls its own callback at once; the
    // first build's callback has not run yet.
    EXPECT_FALSE(build->Start([&] { second = true; }));
    EXPECT_TRUE(second);
    EXPECT_FALSE(first);
    ASSERT_TRUE(WaitFor([&] { return first; }, 30000));
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
    EXPECT_EQ(server.RequestCount(QLatin1String(kTerrainProbePath)), 1);
}

TEST_F(TerrainBuildTest, HighLatitudesAreNeverFetchedAndStayNavy)
{
    // SetCenter takes latitude first; this view, at 60.3 N, 25 E and zoom 250, straddles the 60th
    // parallel.
    view.SetCenter(60.3 * kRadiansPerDegree, 25.0 * kRadiansPerDegree);
    view.Zoom = 250;
    ServeAll();
    display->Layers.Filter = PictureFilter::FullColour;
    ASSERT_TRUE(Run());
    for (const QString& p : server.Requests())
        EXPECT_FALSE(p.contains(QStringLiteral("N60")) || p.contains(QStringLiteral("N61"))) << p.toStdString();
    // More than two requests means some tiles south of 60 N were fetched besides the probe and the
    // master.
    EXPECT_GT(server.Requests().size(), 2);
    ExpectPicture(PictureFilter::FullColour, [](int, int lat) { return lat < 60; });
}

TEST_F(TerrainBuildTest, AcrossTheDateLine)
{
    // At 179.8 E the view spans the date line, so tiles on both sides are needed: lon 179 is named
    // E179, and lon −180 and −179 are named W180 and W179.
    view.SetCenter(10.5 * kRadiansPerDegree, 179.8 * kRadiansPerDegree);
    ServeAll();
    ASSERT_TRUE(Run());
    const QStringList& r = server.Requests();
    for (const char* p : {"/img/srtm/tiles/N/E/N10E179.jpg", "/img/srtm/tiles/N/W/N10W180.jpg",
                          "/img/srtm/tiles/N/W/N10W179.jpg"})
        EXPECT_TRUE(r.contains(QLatin1String(p))) << p;
    ExpectPicture(PictureFilter::Pale, [](int, int) { return true; });
}

TEST_F(TerrainBuildTest, BuildsFromTheSimulatorsGeneratedTerrain)
{
    // The simulator serves generated land tiles and a master that marks sea tiles as 0.
    sim::ServeTerrain(server);
    ASSERT_TRUE(Run());
    EXPECT_EQ(lines, QStringList({"SRTM-server: OK", "SRTM-masterfile: OK"}));
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
    // Only land tiles are asked for: the master says which.
    for (const TerrainTile& t : ViewTiles())
        EXPECT_EQ(server.RequestCount(Path(t)), sim::TerrainTileIsLand(t.Lon, t.Lat) ? 1 : 0) << Path(t).toStdString();
    const QImage& pic = display->Bitmaps.Terrain;
    QSet<QRgb> colours;
    for (int y = 0; y < H; y += 10)
        for (int x = 0; x < W; x += 10) colours.insert(pic.pixel(x, y));
    // More than 20 distinct colours on a 30×20 sample grid shows the picture is real imagery and
    // not a flat fill.
    EXPECT_GT(colours.size(), 20);
}

TEST_F(TerrainBuildTest, APanDuringTheBuildGetsThePictureOfTheFetchedAreaShiftedWithTheView)
{
    ServeAll();
    display->Layers.Filter = PictureFilter::FullColour;
    const ViewState started = view;
    // Each case pans the view once while tiles are being fetched; made says whether a picture
    // should still result.
    const struct {
        const char* what;
        double dLat, dLon;   // degrees, while the tiles come
        bool made;
    } cases[] = {
        {"east", 0.0, 0.8, true},
        {"south-west", -0.5, -0.6, true},
        {"out of sight", 0.0, 40.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The view goes back to its start before each case, so every pan begins from the same
        // place.
        view = started;
        RefreshCenterSinCos(view);
        // A cache-free build each time, so the pan falls among the fetches.
        QDir(program + QStringLiteral("srtm/tile")).removeRecursively();
        lines.clear();
        bool panned = false;
        // The handle is kept so the connection can be dropped after the case; left connected, this
        // lambda would hold references to c across later cases.
        const QMetaObject::Connection pan =
            QObject::connect(build.get(), &TerrainBuild::progressChanged, build.get(), [&](int p) {
                // The pan fires only once, at the first progress report from 10 to below 50.
                if (!panned && p >= 10 && p < 50) {
                    panned = true;
                    view.SetCenter(view.CenterLat + c.dLat * kRadiansPerDegree,
                                   view.CenterLon + c.dLon * kRadiansPerDegree);
                }
            });
        const bool ran = Run();
        QObject::disconnect(pan);
        ASSERT_TRUE(ran);
        ASSERT_TRUE(panned);
        const MapBitmaps& b = display->Bitmaps;
        if (!c.made) {
            // A pan of 40° takes the fetched area out of sight: no picture is made and exactly one
            // "view moved" line is written.
            EXPECT_FALSE(b.TerrainPresent);
            EXPECT_EQ(lines.count(QStringLiteral("SRTM: view moved, please retry")), 1) << lines.join('|').toStdString();
            continue;
        }
        ASSERT_TRUE(b.TerrainPresent);
        EXPECT_FALSE(lines.contains(QStringLiteral("SRTM: view moved, please retry")));
        // Made for the view the area was fetched for: every tile there, no navy.
        EXPECT_DOUBLE_EQ(b.TerrainView.Lat, started.CenterLat);
        EXPECT_DOUBLE_EQ(b.TerrainView.Lon, started.CenterLon);
        ASSERT_EQ(b.Terrain.size(), QSize(W, H));
        int checked = 0;
        for (int y = 3; y < H; y += 13)
            for (int x = 4; x < W; x += 17) {
                int lon = 0, lat = 0;
                // Tiles are looked up in the started view, because the picture was made for that
                // view.
                if (!TileUnder(started, x, y, lon, lat)) continue;
                EXPECT_TRUE(Near(b.Terrain.pixel(x, y), TileColour(lon, lat), 3))
                    << x << "," << y << ": " << std::hex << b.Terrain.pixel(x, y);
                ++checked;
            }
        EXPECT_GT(checked, 100);

        // The map shows it where the ground now is: a map pixel inside the
        // shifted picture has the colour of the tile under it in today's view.
        GeoPoint was = MakeGeoPoint(started.CenterLat, started.CenterLon);
        // This projects the old centre into the current view; a non-zero X shows the pan moved the
        // picture sideways.
        ProjectPoint(was, view);
        ASSERT_TRUE(was.Visible);
        EXPECT_NE(was.X, 0);
        const QImage& shown = host.Last;
        ASSERT_EQ(shown.size(), QSize(W, H));
        int inside = 0, same = 0;
        for (int y = 3; y < H; y += 11)
            for (int x = 4; x < W; x += 13) {
                // px, py is the pixel of the terrain picture that this map pixel shows once the
                // picture is moved by was.X, was.Y. The 4-pixel bound keeps px, py off the
                // picture's border.
                const int px = x - was.X, py = y - was.Y;
                int lon = 0, lat = 0;
                if (px < 4 || px >= W - 4 || py < 4 || py >= H - 4 || !TileUnder(x, y, lon, lat)) continue;
                ++inside;
                same += Near(shown.pixel(x, y), TileColour(lon, lat), 6);
            }
        EXPECT_GT(inside, 100);
        // At least 90% of the inside pixels must match the tile under them in the current view.
        EXPECT_GT(same, inside * 9 / 10) << same << " of " << inside;
    }
}

TEST_F(TerrainBuildTest, WaitsWhileAnotherTransferHoldsTheDownloader)
{
    ServeAll();
    server.SetBody(QStringLiteral("/other.bin"), QByteArray(100000, 'x'));
    // The stall of 1000 ms is longer than the 500 ms stall timeout set below. The build must wait
    // for this transfer and still finish, asking for the probe only once.
    server.Stall(QStringLiteral("/other.bin"), 1000);
    dl.StallTimeoutMs = 500;
    bool otherDone = false;
    ASSERT_TRUE(dl.Start(server.BaseUrl() + QStringLiteral("/other.bin"), program + QStringLiteral("other.bin"),
                         [&](const DownloadOutcome&) { otherDone = true; }));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(otherDone);
    EXPECT_EQ(lines, QStringList({"SRTM-server: OK", "SRTM-masterfile: OK"}));
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
    EXPECT_EQ(server.RequestCount(QLatin1String(kTerrainProbePath)), 1);
}

TEST_F(TerrainBuildTest, EndedMidwayItLeavesTheDownloaderFreeAndNoPicture)
{
    ServeAll();
    const TerrainTile hanging = ViewTiles()[2];
    // The server never answers this tile, so the build is still waiting on it when the test
    // intervenes.
    server.Silent(Path(hanging));
    bool done = false;
    build->Start([&] { done = true; });
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount(Path(hanging)) == 1; }, 10000));
    // Destroying the build mid-transfer frees the downloader within 2 s; its callback never runs,
    // and no tile or .new file is left behind.
    build.reset();
    EXPECT_TRUE(WaitFor([&] { return !dl.Busy(); }, 2000));
    EXPECT_TRUE(testsupport::HoldsFor([&] { return !done; }, 200));
    EXPECT_FALSE(display->Bitmaps.TerrainPresent);
    EXPECT_FALSE(QFile::exists(File(hanging)));
    EXPECT_FALSE(QFile::exists(File(hanging) + QStringLiteral(".new")));
}

TEST_F(TerrainBuildTest, CancelEndsTheBuildAndItsTransferAtOnce)
{
    ServeAll();
    const TerrainTile hanging = ViewTiles()[2];
    server.Silent(Path(hanging));
    int done = 0;
    build->Start([&] { ++done; });
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount(Path(hanging)) == 1; }, 10000));
    // Cancel runs the callback exactly once before it returns and leaves the downloader free.
    build->Cancel();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(build->Running());
    EXPECT_FALSE(dl.Busy());
    EXPECT_EQ(lines.last(), QStringLiteral("SRTM: picture cancelled"));
    EXPECT_FALSE(display->Bitmaps.TerrainPresent);
    EXPECT_FALSE(QFile::exists(File(hanging)));
    // Nothing more is asked for, and the next build runs.
    const qsizetype asked = server.Requests().size();
    // For 300 ms no further request arrives and the callback is not called again; after the rule
    // is cleared, a new build succeeds.
    EXPECT_TRUE(testsupport::HoldsFor([&] { return server.Requests().size() == asked && done == 1; }, 300));
    server.ClearRule(Path(hanging));
    ASSERT_TRUE(Run());
    EXPECT_TRUE(display->Bitmaps.TerrainPresent);
}

TEST(TerrainSimulator, ServesLandTilesTheMasterAndNotFoundForTheSea)
{
    const QByteArray master = sim::TerrainLandMassMaster();
    ASSERT_EQ(master.size(), kLandMassBytes);
    int land = 0, sea = 0;
    // The master must agree with TerrainTileIsLand for every whole degree of lon −180…179 and lat
    // −60…60, with more than 10000 tiles of each kind.
    for (int lon = -180; lon <= 179; ++lon)
        for (int lat = -60; lat <= 60; ++lat) {
            const bool isLand = sim::TerrainTileIsLand(lon, lat);
            EXPECT_EQ(master[LandMass::Index(lon, lat)], isLand ? 1 : 0) << lon << " " << lat;
            (isLand ? land : sea)++;
        }
    EXPECT_GT(land, 10000);
    EXPECT_GT(sea, 10000);
    // Land tiles are served as pictures, sea tiles are not found.
    for (int lon = -180; lon <= 179; lon += 37)
        for (int lat = -59; lat <= 59; lat += 23) {
            QByteArray body;
            const bool served = sim::TerrainBody(TerrainTilePath(lon, lat), body);
            EXPECT_EQ(served, sim::TerrainTileIsLand(lon, lat)) << lon << " " << lat;
            if (served) {
                EXPECT_EQ(DecodeTerrainJpeg(body).size(), QSize(256, 256));
            }
        }
    QByteArray body;
    EXPECT_TRUE(sim::TerrainBody(QLatin1String(kTerrainProbePath), body));
    EXPECT_FALSE(DecodeTerrainJpeg(body).isNull());
    // These are not served: a folder that does not match the name (S holding an N30 tile), a
    // latitude of 70, and a path outside the tile tree.
    EXPECT_FALSE(sim::TerrainBody(QStringLiteral("/img/srtm/tiles/S/E/N30E000.jpg"), body));
    EXPECT_FALSE(sim::TerrainBody(QStringLiteral("/img/srtm/tiles/N/E/N70E000.jpg"), body));
    EXPECT_FALSE(sim::TerrainBody(QStringLiteral("/img/srtm/other"), body));
}

}  // namespace
