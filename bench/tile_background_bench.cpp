// The tile background: a full-window build at 1920 x 1080 from cached tiles
// (the walk, reading and decoding each cache file, the filter and the
// reprojection into a new picture), and the repaint of the map with a
// present background against the same repaint without.
//
// - BuildFromCache/<lat>/<format>: latitude 51 or 70 at the start-up zoom
//   (tile zoom 8), format 0 = PNG (OpenStreetMap), 1 = JPEG (MapQuest).
//   Wall-clock time and the CPU time of the whole process (its work runs on
//   worker threads too).
// - BuildOneByOne/51/<format>: the same build made the simple way (each
//   tile filtered and drawn one after the other on the calling thread).
// - DrawOnly/<lat>: the reprojection alone, one tile after the other on the
//   calling thread, tiles decoded beforehand.
// - Repaint/<background>: repaint (false, true) of a 1920 x 1080 map with
//   the grid, 0 = no picture, 1 = the tile picture present and shown.
// Baselines in the same run: the simple build and the reprojection alone
// (DrawOnly) for the build, clearing and copying one 1920 x 1080 picture (ClearAndCopyBaseline)
// for the reprojection, Repaint/0 for the painting.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>

#include "bench/bench_ratio.h"
#include "display/picture_filter.h"
#include "display/projection.h"
#include "display/situation_display.h"
#include "display/tile_background.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "bench/no_lookups.h"
#include "bench/unshown_map.h"

using namespace korvantis::intake;
using namespace korvantis::display;

namespace {

// The info list's lines are not looked at here.
struct TileBenchInfo : InfoSink {
    void AddInfoLine(const QString&) override {}
};

constexpr double kDeg = M_PI / 180.0;
constexpr int kW = 1920, kH = 1080;

ViewState ViewAt(double lat)
{
    ViewState v;
    v.CenterLat = lat * kDeg;
    v.CenterLon = 6 * kDeg;
    v.Zoom = 207.97;
    RefreshCenterSinCos(v);
    return v;
}

// A tile like a map: smooth areas, some lines and a little noise.
QImage MapLikeTile(int seed)
{
    QImage t(kTileSize, kTileSize, QImage::Format_RGB32);
    uint32_t s = 99u + seed;
    for (int y = 0; y < kTileSize; ++y)
        for (int x = 0; x < kTileSize; ++x) {
            s = s * 1103515245u + 12345u;
            const int n = (s >> 24) & 7;
            const bool road = (x + 2 * y + seed) % 61 < 2;
            t.setPixel(x, y, road ? qRgb(250, 200, 90) : qRgb(200 + n + x / 32, 220 + n, 190 + y / 32));
        }
    return t;
}

// Cache folders with every tile of both test views in both formats.
struct Cache {
    QTemporaryDir dir;
    Cache()
    {
        QDir().mkpath(dir.path() + "/osm");
        QDir().mkpath(dir.path() + "/mpq");
        for (double lat : {51.0, 70.0})
            for (const TileIndex& t : WalkTiles(ViewAt(lat), kW, kH, 8).Tiles) {
                const QImage img = MapLikeTile(t.X * 7 + t.Y);
                img.save(Name(t, TileFormat::Png), "PNG");
                img.save(Name(t, TileFormat::Jpeg), "JPG", 85);
            }
    }
    QString Name(const TileIndex& t, TileFormat f) const
    {
        return dir.path() + "/" +
               TileCacheName(f == TileFormat::Png ? PictureSource::OpenStreetMap : PictureSource::MapQuestOsm, t);
    }
};

Cache& TheCache()
{
    static Cache c;
    return c;
}

void BuildFromCache(benchmark::State& state)
{
    Cache& cache = TheCache();
    const ViewState v = ViewAt(static_cast<double>(state.range(0)));
    const TileFormat f = state.range(1) ? TileFormat::Jpeg : TileFormat::Png;
    size_t tiles = 0;
    for (auto _ : state) {
        QImage picture(kW, kH, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const TileWalk walk = WalkTiles(v, kW, kH, TileZoom(v.Zoom));
        tiles = walk.Tiles.size();
        // As the program does: the cached files decoded, filtered and made
        // ready 32 at a time side by side, then drawn in bands side by side.
        for (size_t first = 0; first < walk.Tiles.size(); first += 32) {
            QStringList names;
            std::vector<TileIndex> batch;
            for (size_t i = first; i < std::min(walk.Tiles.size(), first + 32); ++i) {
                names << cache.Name(walk.Tiles[i], f);
                batch.push_back(walk.Tiles[i]);
            }
            std::vector<PreparedTile> ready = PrepareTileFiles(names, batch, f, PictureFilter::Pale, v, kW, kH);
            std::vector<const PreparedTile*> order;
            for (size_t j = 0; j < ready.size(); ++j) {
                if (!ready[j].Decoded) ready[j] = PrepareTile(FallbackTile(PictureFilter::Pale), batch[j], v, kW, kH);
                order.push_back(&ready[j]);
            }
            PaintTiles(picture, order);
        }
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["tiles"] = static_cast<double>(tiles);
}
BENCHMARK(BuildFromCache)
    ->Args({51, 0})
    ->Args({51, 1})
    ->Args({70, 0})
    ->Args({70, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Baseline: the same build the simple way, each batch decoded side by side,
// then every tile filtered and drawn one after the other on this thread.
void BuildOneByOne(benchmark::State& state)
{
    Cache& cache = TheCache();
    const ViewState v = ViewAt(static_cast<double>(state.range(0)));
    const TileFormat f = state.range(1) ? TileFormat::Jpeg : TileFormat::Png;
    for (auto _ : state) {
        QImage picture(kW, kH, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const TileWalk walk = WalkTiles(v, kW, kH, TileZoom(v.Zoom));
        for (size_t first = 0; first < walk.Tiles.size(); first += 32) {
            QStringList names;
            for (size_t i = first; i < std::min(walk.Tiles.size(), first + 32); ++i)
                names << cache.Name(walk.Tiles[i], f);
            std::vector<QImage> decoded = DecodeTileFiles(names, f);
            for (size_t j = 0; j < decoded.size(); ++j) {
                QImage& tile = decoded[j];
                if (tile.isNull()) tile = FallbackTile(PictureFilter::Pale);
                else FilterPicture(tile, PictureFilter::Pale);
                DrawTile(picture, tile, walk.Tiles[first + j], v);
            }
        }
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BuildOneByOne)->Args({51, 0})->Args({51, 1})->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void DrawOnly(benchmark::State& state)
{
    const ViewState v = ViewAt(static_cast<double>(state.range(0)));
    const TileWalk walk = WalkTiles(v, kW, kH, TileZoom(v.Zoom));
    std::vector<QImage> decoded;
    for (const TileIndex& t : walk.Tiles) decoded.push_back(MapLikeTile(t.X * 7 + t.Y));
    QImage picture(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        for (size_t i = 0; i < walk.Tiles.size(); ++i) DrawTile(picture, decoded[i], walk.Tiles[i], v);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["tiles"] = static_cast<double>(walk.Tiles.size());
}
BENCHMARK(DrawOnly)->Arg(51)->Arg(70)->Unit(benchmark::kMillisecond);

void ClearAndCopyBaseline(benchmark::State& state)
{
    QImage a(kW, kH, QImage::Format_RGB32), b(kW, kH, QImage::Format_RGB32);
    for (auto _ : state) {
        a.fill(0xFFFFFFFFu);
        std::memcpy(b.bits(), a.constBits(), static_cast<size_t>(a.sizeInBytes()));
        benchmark::DoNotOptimize(b.constBits());
    }
}
BENCHMARK(ClearAndCopyBaseline)->Unit(benchmark::kMillisecond);

// The painting without country texts.
struct NoCountries : CountryLookup {
    QString CountryText(int) const override { return QString(); }
};

struct Scene {
    ViewState view = ViewAt(51);
    ReceiverLocation receiver;
    MapLayers layers;
    NoCountries countries;
    TextOptions texts;
    benchsupport::UnshownMap host;
    TileBenchInfo info;
    std::unique_ptr<AircraftTable> planes = std::make_unique<AircraftTable>(256, benchsupport::UnknownAirframes(), benchsupport::UnknownCountries());
    std::unique_ptr<SituationDisplay> display;
    Scene()
    {
        planes->Clear();
        display = std::make_unique<SituationDisplay>(view, *planes, receiver, layers, countries, texts, host, info);
        display->MakeBitmaps(kW, kH);
        QImage picture(kW, kH, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (const TileIndex& t : WalkTiles(view, kW, kH, 8).Tiles) DrawTile(picture, MapLikeTile(t.X), t, view);
        display->Bitmaps.Tiles = picture;
        display->Bitmaps.TilesView.Lat = view.CenterLat;
        display->Bitmaps.TilesView.Lon = view.CenterLon;
        display->Bitmaps.TilesView.Zoom = view.Zoom;
        display->Repaint(true, true);
    }
};

void Repaint(benchmark::State& state)
{
    static Scene s;
    const bool on = state.range(0) != 0;
    s.display->Layers.TilePicture = on;
    s.display->Bitmaps.TilesPresent = on;
    for (auto _ : state) s.display->Repaint(false, true);
}
BENCHMARK(Repaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunRatioBenchmarks(argc, argv, [](RatioReporter& reporter) {
        for (const char* f : {"0", "1"}) {
            const std::string format = f[0] == '0' ? "PNG" : "JPEG";
            const std::string build = std::string("BuildFromCache/51/") + f + "/process_time/real_time";
            const std::string plain = std::string("BuildOneByOne/51/") + f + "/process_time/real_time";
            reporter.AddWallPair(build, plain, "build 51N from " + format + " against the simple build (one by one)");
            reporter.AddPair(build, plain, "the same by CPU time of the whole process, " + format);
            reporter.AddWallPair(build, "DrawOnly/51", "build 51N from " + format + " against the reprojection alone");
        }
        reporter.AddPair("DrawOnly/51", "ClearAndCopyBaseline", "reprojection 51N against clearing and copying the picture");
        reporter.AddPair("Repaint/1/min_time:0.200", "Repaint/0/min_time:0.200",
                         "repaint with the tile picture (without / with)");
    });
}
