// The terrain picture's resampling at 1920 x 1080 from a stitched bitmap of
// 6 x 4 degrees at 600 pixels a degree (3600 x 2400), the largest density:
// the fast path (its bands of rows side by side: wall-clock time and the CPU
// time of the whole process) against the same picture made with one
// PixelToGeo per pixel on one thread (PlainBaseline), and the stitching of one tile decoded from JPEG.
#include <QBuffer>
#include <QGuiApplication>
#include <cmath>

#include "bench/bench_ratio.h"
#include "display/terrain_background.h"

using namespace korvantis::display;

namespace {

constexpr double kDeg = M_PI / 180.0;

struct Scene {
    TerrainArea area;
    QImage stitched;
    ViewState view;

    Scene()
    {
        area = TerrainAreaOf({7.2 * kDeg, 12.8 * kDeg, 46.3 * kDeg, 49.7 * kDeg});
        stitched = NewStitchedBitmap(area);
        for (int y = 0; y < stitched.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(stitched.scanLine(y));
            for (int x = 0; x < stitched.width(); ++x) line[x] = qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF);
        }
        view.SetCenter(48.0 * kDeg, 10.0 * kDeg);
        // 1920 pixels across about 5 degrees of longitude at 48 N.
        view.Zoom = 1920.0 / 2 / (60.07 * 2.5 * kDeg * std::cos(48.0 * kDeg));
    }
};

Scene& TheScene()
{
    static Scene s;
    return s;
}

void Resample(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        QImage p = ResampleTerrain(s.stitched, s.area, s.view, 1920, 1080, PictureFilter::Pale);
        benchmark::DoNotOptimize(p.constBits());
    }
}
BENCHMARK(Resample)->Unit(benchmark::kMillisecond)->MinTime(0.5)->MeasureProcessCPUTime()->UseRealTime();

void PlainBaseline(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        QImage p = ResampleTerrainPlain(s.stitched, s.area, s.view, 1920, 1080, PictureFilter::Pale);
        benchmark::DoNotOptimize(p.constBits());
    }
}
BENCHMARK(PlainBaseline)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void StitchOneTile(benchmark::State& state)
{
    Scene& s = TheScene();
    QImage tile(1201, 1201, QImage::Format_RGB32);
    for (int y = 0; y < tile.height(); ++y)
        for (int x = 0; x < tile.width(); ++x) tile.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 90));
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    tile.save(&b, "JPEG", 85);
    for (auto _ : state) {
        const QImage cell = DecodeTerrainJpeg(jpeg, QSize(s.area.PxLon, s.area.PxLat));
        StitchTerrainTile(s.stitched, s.area, {8, 47, 8}, cell);
        benchmark::DoNotOptimize(s.stitched.constBits());
    }
}
BENCHMARK(StitchOneTile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunRatioBenchmarks(argc, argv, [](RatioReporter& reporter) {
        const std::string fast = "Resample/min_time:0.500/process_time/real_time";
        reporter.AddWallPair(fast, "PlainBaseline/min_time:0.500",
                             "terrain resampling 1920x1080: PixelToGeo per pixel / fast path");
        reporter.AddPair(fast, "PlainBaseline/min_time:0.500",
                         "the same by CPU time of the whole process (the fast path's rows run side by side)");
    });
}
