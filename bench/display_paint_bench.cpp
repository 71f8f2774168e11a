// The map's painting with many aircraft, every one with a full track of 512
// points.  Tracks climb at 20 ft a point to a cruising level between
// 10000 and 38000 ft and stay there (a climb of 1200 ft/min with a point a
// second), so with colour by altitude the colour changes every few points
// while climbing.  WorstCase/N: the altitude changes by 70 ft at every
// point, a new colour at nearly every point, over the whole track.
//
// - AircraftOnly: the periodic repaint (false, false), the aircraft over
//   the cached static layers.
// - Full: re-projection of everything with a redraw (true, true).
//
// - FromPoints: the same repaint with the track cache off, every track
//   stroked from its points as at every painting before the cache.
// - Growing: 1024 aircraft, each gaining a point (a full track compressed
//   as the decoder does) before every repaint; GrowingFromPoints the same
//   without the track cache.
// - LabelsChanging/N: N aircraft whose altitude and speed change before
//   every repaint, so that the second line of every label is a text not
//   drawn before; LabelsSteady/N the same repaint with the labels as they
//   were (every text kept from the paintings before).
// - LabelsChangingRing/N/off: the changing labels on the small map with the
//   aircraft on a ring round its centre, on the map (0) or all of them off
//   it by hundreds of pixels (1), as the traffic of a feed far from the
//   view.
//
// Arguments: aircraft 256 / 1024 / 4096 / 16384, colour by altitude 0 / 1,
// map 0 = 633 x 663, 1 = 1920 x 1080.  Baselines in the same run: the same
// tracks drawn one segment at a time with a new pen per point
// (PerPointPenBaseline), the bare copy of the cache (CacheCopyBaseline),
// and the paintings without the track cache.
#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <memory>

#include "bench/bench_aircraft.h"
#include "bench/bench_ratio.h"
#include "display/altitude_colour.h"
#include "display/projection.h"
#include "display/situation_display.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/tdatetime.h"
#include "bench/no_lookups.h"
#include "bench/unshown_map.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;

namespace {

// The info list's lines are not looked at here.
struct PaintBenchInfo : InfoSink {
    void AddInfoLine(const QString&) override {}
};

// The painting without country texts.
struct NoCountries : CountryLookup {
    QString CountryText(int) const override { return QString(); }
};

struct Scene {
    ViewState view;
    ReceiverLocation receiver;
    MapLayers layers;
    NoCountries countries;
    TextOptions texts;
    benchsupport::UnshownMap host;
    PaintBenchInfo info;
    std::unique_ptr<AircraftTable> planes = std::make_unique<AircraftTable>(16384, benchsupport::UnknownAirframes(), benchsupport::UnknownCountries());
    std::unique_ptr<SituationDisplay> display;
    int filled = 0;

    Scene()
    {
        planes->Clear();
        display = std::make_unique<SituationDisplay>(view, *planes, receiver, layers, countries, texts, host, info);
        view.Zoom = 207.97;
    }

    bool worst = false;

    void Fill(int n, bool worstCase = false)
    {
        if (n == filled && worstCase == worst) return;
        worst = worstCase;
        planes->Clear();
        FillBenchAircraft(*planes, n, worst);
        planes->MaxPlaneIndex = std::max(1, n - 1);
        filled = n;
    }

    void Prepare(int n, bool colour, int size, bool worstCase = false, bool cached = true)
    {
        Fill(n, worstCase);
        display->UseTrackCache = cached;
        display->Layers.ColourByAltitude = colour;
        const int w = size ? 1920 : 633, h = size ? 1080 : 663;
        if (display->Bitmaps.Map.size() != QSize(w, h)) display->MakeBitmaps(w, h);
        display->Repaint(true, true);
    }
};

Scene& TheScene()
{
    static Scene s;
    return s;
}

void Args(benchmark::internal::Benchmark* b)
{
    for (int size : {0, 1})
        for (int colour : {0, 1})
            for (int n : {256, 1024, 4096, 16384}) b->Args({n, colour, size});
}

void AircraftOnly(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Prepare(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<int>(state.range(2)));
    for (auto _ : state) s.display->Repaint(false, false);
    state.counters["aircraft"] = static_cast<double>(state.range(0));
}
BENCHMARK(AircraftOnly)->Apply(Args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

void FromPoints(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Prepare(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<int>(state.range(2)), false, false);
    for (auto _ : state) s.display->Repaint(false, false);
    s.display->UseTrackCache = true;
}
BENCHMARK(FromPoints)->Args({1024, 1, 0})->Args({16384, 1, 1})->Args({16384, 0, 1})->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

// One more point on every track, projected as the decoder projects it;
// a full track first compressed as the decoder compresses it.
void GrowTracks(Scene& s, int n)
{
    constexpr double kDegree = M_PI / 180.0;
    for (int i = 0; i < n; ++i) {
        AircraftRecord& a = s.planes->Planes[i];
        if (a.TrackLast >= kTrackPoints - 1) {
            const int half = a.TrackLast / 2;
            for (int k = 1; k <= half; ++k) a.Track[k] = a.Track[2 * k];
            a.TrackLast = half;
        }
        const GeoPoint& last = a.Track[a.TrackLast];
        GeoPoint& p = a.Track[++a.TrackLast];
        p = MakeGeoPoint(last.Lat + std::cos(a.Heading) * 0.004 * kDegree,
                         last.Lon + std::sin(a.Heading) * 0.006 * kDegree);
        p.Altitude = last.Altitude + 20;
        ProjectPoint(p, s.view);
    }
}

void Growing(benchmark::State& state, bool cached)
{
    Scene& s = TheScene();
    s.Prepare(1024, state.range(0) != 0, 0, false, cached);
    for (auto _ : state) {
        GrowTracks(s, 1024);
        s.display->Repaint(false, false);
    }
    s.display->UseTrackCache = true;
    // The tracks are no longer the ones the other benchmarks draw.
    s.filled = 0;
}
void Growing(benchmark::State& state) { Growing(state, true); }
void GrowingFromPoints(benchmark::State& state) { Growing(state, false); }
BENCHMARK(Growing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(GrowingFromPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// A new flight level and speed for every aircraft: k counts the labels
// made, so no pair comes again for hundreds of thousands of labels.
void ChangeLabels(Scene& s, int n, long& k)
{
    for (int i = 0; i < n; ++i, ++k) {
        AircraftRecord& a = s.planes->Planes[i];
        a.Altitude = static_cast<int>(k % 400) * 100;
        a.Speed = 100 + static_cast<double>((k / 400) % 900);
    }
}

void Labels(benchmark::State& state, bool changing)
{
    Scene& s = TheScene();
    const int n = static_cast<int>(state.range(0));
    s.Prepare(n, true, 1);
    long k = 0;
    ChangeLabels(s, n, k);
    s.display->Repaint(false, false);
    for (auto _ : state) {
        if (changing) ChangeLabels(s, n, k);
        s.display->Repaint(false, false);
    }
    // The altitudes are no longer the ones the other benchmarks draw.
    s.filled = 0;
}
void LabelsChanging(benchmark::State& state) { Labels(state, true); }
void LabelsSteady(benchmark::State& state) { Labels(state, false); }
BENCHMARK(LabelsChanging)->Arg(200)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(LabelsSteady)->Arg(200)->Arg(1024)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// The aircraft moved onto a ring round the centre of the small map, each
// track cut to 64 points ending on the ring: radius 0.2 to 1.2 degrees, on
// the map; 3 to 4.8 degrees, off the map by hundreds of pixels but still
// drawn, as the traffic of a feed far from the view.
void MoveOntoRing(Scene& s, int n, bool offMap)
{
    constexpr double kDegree = M_PI / 180.0;
    for (int i = 0; i < n; ++i) {
        AircraftRecord& a = s.planes->Planes[i];
        a.TrackLast = 63;
        const GeoPoint& last = a.Track[a.TrackLast];
        const double angle = 2 * M_PI * i / n;
        const double r = (offMap ? 3.0 + 1.8 * (i * 7 % 10) / 9.0 : 0.2 + (i * 7 % 10) / 9.0) * kDegree;
        const double lat = 51.0 * kDegree + r * std::cos(angle);
        const double lon = 6.0 * kDegree + r * std::sin(angle) / std::cos(51.0 * kDegree);
        const double dLat = lat - last.Lat, dLon = lon - last.Lon;
        for (int j = 0; j <= a.TrackLast; ++j) {
            GeoPoint& p = a.Track[j];
            const int altitude = p.Altitude;
            p = MakeGeoPoint(p.Lat + dLat, p.Lon + dLon);
            p.Altitude = altitude;
        }
        a.Lat = lat / kDegree;
        a.Lon = lon / kDegree;
    }
}

// LabelsChanging on the small map with the aircraft on the ring: on the
// map (0) or all off it (1).
void LabelsChangingRing(benchmark::State& state)
{
    Scene& s = TheScene();
    const int n = static_cast<int>(state.range(0));
    s.filled = 0;
    s.Fill(n);
    MoveOntoRing(s, n, state.range(1) != 0);
    s.Prepare(n, true, 0);
    long k = 0;
    ChangeLabels(s, n, k);
    s.display->Repaint(false, false);
    for (auto _ : state) {
        ChangeLabels(s, n, k);
        s.display->Repaint(false, false);
    }
    s.filled = 0;
}
BENCHMARK(LabelsChangingRing)->Args({200, 0})->Args({200, 1})->Unit(benchmark::kMillisecond)->MinTime(0.2);

void Full(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Prepare(static_cast<int>(state.range(0)), state.range(1) != 0, static_cast<int>(state.range(2)));
    for (auto _ : state) s.display->Repaint(true, true);
}
BENCHMARK(Full)->Apply(Args)->Unit(benchmark::kMillisecond)->MinTime(0.2);

void WorstCase(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Prepare(static_cast<int>(state.range(0)), true, 0, true);
    for (auto _ : state) s.display->Repaint(false, false);
}
BENCHMARK(WorstCase)->Arg(1024)->Arg(16384)->Unit(benchmark::kMillisecond)->MinTime(0.2);

// The same 1024 tracks, coloured by altitude, one line and one new pen per
// point.
void PerPointPenBaseline(benchmark::State& state)
{
    Scene& s = TheScene();
    s.Prepare(1024, true, 0);
    QImage img(633, 663, QImage::Format_RGB32);
    const int cx = 633 / 2, cy = 663 / 2;
    for (auto _ : state) {
        QPainter p(&img);
        for (int i = 0; i < 1024; ++i) {
            const AircraftRecord& a = s.planes->Planes[i];
            for (int j = 1; j <= a.TrackLast; ++j) {
                const GeoPoint& q = a.Track[j - 1];
                const GeoPoint& r = a.Track[j];
                if (!q.Visible || !r.Visible) continue;
                p.setPen(QPen(ColorFromBgr(AltitudeColour(r.Altitude)), 1));
                p.drawLine(cx + q.X, cy + q.Y, cx + r.X, cy + r.Y);
            }
        }
    }
}
BENCHMARK(PerPointPenBaseline)->Unit(benchmark::kMillisecond)->MinTime(0.2);

void CacheCopyBaseline(benchmark::State& state)
{
    QImage a(1920, 1080, QImage::Format_RGB32), b(1920, 1080, QImage::Format_RGB32);
    a.fill(Qt::white);
    for (auto _ : state) {
        std::memcpy(b.bits(), a.constBits(), static_cast<size_t>(a.sizeInBytes()));
        benchmark::DoNotOptimize(b.constBits());
    }
}
BENCHMARK(CacheCopyBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RunRatioBenchmarks(argc, argv, [](RatioReporter& reporter) {
        reporter.AddPair("AircraftOnly/1024/1/0/min_time:0.200", "PerPointPenBaseline/min_time:0.200",
                         "1024 tracks by altitude: runs of one colour vs a pen per point");
        reporter.AddPair("AircraftOnly/16384/1/1/min_time:0.200", "CacheCopyBaseline",
                         "16384 aircraft-only repaint, 1920x1080 (cache copy / repaint)");
        reporter.AddPair("AircraftOnly/16384/1/1/min_time:0.200", "FromPoints/16384/1/1/min_time:0.200",
                         "16384 by altitude, 1920x1080: track cache vs from the points");
        reporter.AddPair("AircraftOnly/16384/0/1/min_time:0.200", "FromPoints/16384/0/1/min_time:0.200",
                         "16384 one colour, 1920x1080: track cache vs from the points");
        reporter.AddPair("AircraftOnly/1024/1/0/min_time:0.200", "FromPoints/1024/1/0/min_time:0.200",
                         "1024 by altitude, 633x663: track cache vs from the points");
        reporter.AddPair("Growing/1/min_time:0.200", "GrowingFromPoints/1/min_time:0.200",
                         "1024 growing tracks by altitude: track cache vs from the points");
        reporter.AddPair("Growing/0/min_time:0.200", "GrowingFromPoints/0/min_time:0.200",
                         "1024 growing tracks, one colour: track cache vs from the points");
        reporter.AddPair("LabelsChanging/200/min_time:0.200", "LabelsSteady/200/min_time:0.200",
                         "200 aircraft: labels made anew vs labels kept");
        reporter.AddPair("LabelsChanging/1024/min_time:0.200", "LabelsSteady/1024/min_time:0.200",
                         "1024 aircraft: labels made anew vs labels kept");
        reporter.AddPair("LabelsChangingRing/200/1/min_time:0.200", "LabelsChangingRing/200/0/min_time:0.200",
                         "200 aircraft, labels made anew, 633x663: all off the map vs on it");
    });
}
