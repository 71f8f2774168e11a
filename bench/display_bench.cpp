// Full re-projection of the map without aircraft but with two million
// border points, against a plain walk over the same points.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "bench_ratio.h"
#include "display/dead_reckoning.h"
#include "display/lat_long_grid.h"
#include "display/map_tables.h"
#include "display/projection.h"
#include "display/zoom.h"
#include "intake/receiver.h"

using namespace korvantis::intake;
using namespace korvantis::display;

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr int kBorderPoints = 2000000;

struct Scene {
    ViewState view;
    MapLayers layers;
    MapTables tables;
    LatLongGrid grid;
    RangeDiagram ranges;
    ReceiverLocation receiver;

    Scene()
    {
        // Borders over the whole globe as polylines of 100 points with a
        // pen-up between them, so that both drawable and hidden points are
        // walked; Europe gets a denser share as a loaded region would.
        uint32_t seed = 1;
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) / double(1 << 24);
        };
        GeoPoint p{};
        for (int i = 0; i < kBorderPoints; ++i) {
            if (i % 100 == 0) {
                p = MakeGeoPoint(0, 0);
            } else if (i % 3 == 0) {
                p = MakeGeoPoint((next() * 180 - 90) * kDeg, (next() * 360 - 180) * kDeg);
            } else {
                p = MakeGeoPoint((40 + next() * 25) * kDeg, (-10 + next() * 40) * kDeg);
            }
            p.Visible = true;
            tables.MapPoints.Append(p);
        }
        view.Zoom = ZoomForPosition(32, 1);   // 21.11: the detailed borders
        layers.Aircraft = false;
        layers.MaximumRange = true;
    }
};

Scene& TheScene()
{
    static std::unique_ptr<Scene> s(new Scene);
    return *s;
}

void BM_PlainLoopOverBorderPoints(benchmark::State& state)
{
    Scene& s = TheScene();
    const GeoPoint* pts = s.tables.MapPoints.Data();
    const int n = s.tables.MapPoints.Count();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < n; ++i) sum += pts[i].Lon + pts[i].SinLat;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlainLoopOverBorderPoints)->Unit(benchmark::kMillisecond);

// Default layers (grid rebuilt, range cells, receiver) without aircraft.
void BM_ReprojectAllLayers(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        Reproject(s.view, s.layers, s.tables, s.grid, s.ranges, s.receiver, nullptr);
        benchmark::DoNotOptimize(s.tables.MapPoints[12345].X);
    }
    state.SetItemsProcessed(state.iterations() * (s.tables.MapPoints.Count() + s.grid.Count));
}
BENCHMARK(BM_ReprojectAllLayers)->Unit(benchmark::kMillisecond);

// The borders alone.
void BM_ReprojectBordersOnly(benchmark::State& state)
{
    Scene& s = TheScene();
    MapLayers only;
    only.Aircraft = only.Grid = only.StateNames = only.Towns = only.Airports = false;
    for (auto _ : state) {
        Reproject(s.view, only, s.tables, s.grid, s.ranges, s.receiver, nullptr);
        benchmark::DoNotOptimize(s.tables.MapPoints[12345].X);
    }
    state.SetItemsProcessed(state.iterations() * s.tables.MapPoints.Count());
}
BENCHMARK(BM_ReprojectBordersOnly)->Unit(benchmark::kMillisecond);

void BM_MakeLatLongOneDegree(benchmark::State& state)
{
    Scene& s = TheScene();
    for (auto _ : state) {
        MakeLatLong(s.grid, 100);
        benchmark::DoNotOptimize(s.grid.Count);
    }
}
BENCHMARK(BM_MakeLatLongOneDegree)->Unit(benchmark::kMillisecond);

void Pairs(RatioReporter& r)
{
    r.AddPair("BM_ReprojectAllLayers", "BM_PlainLoopOverBorderPoints", "re-projection vs plain loop (2 M points)");
    r.AddPair("BM_ReprojectBordersOnly", "BM_PlainLoopOverBorderPoints", "borders only vs plain loop");
}

}  // namespace

KV_BENCH_MAIN(Pairs)
