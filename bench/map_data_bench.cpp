// Loading the start-up map data: a world outline at its table's size, all
// sixteen region folders (600,000 border points and 250 labels in all),
// 4,000 towns and 5,200 airports with runways, generated into a temporary
// program folder; against reading the same files' bytes.  The whole load
// should stay under one second on one core.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "bench/bench_ratio.h"
#include "mapdata/map_regions.h"
#include "mapdata/outlines.h"
#include "mapdata/places.h"
#include "platform/programdir.h"

using namespace korvantis::platform;
using namespace korvantis::mapdata;

namespace {

// Drops every info line and warning; it hands itself to MapDataHost as the InfoSink, which works
// because InfoSink, listed first, is built before MapDataHost.
struct NoHost : InfoSink, MapDataHost {
    NoHost() : MapDataHost(static_cast<InfoSink&>(*this)) {}
    void AddInfoLine(const QString&) override {}
    void Warn(const QString&) override {}
};

// A polyline file of segments of 100 points each (total points in all).
QByteArray PolylineFile(const char* name, int total, double lon0, double lat0)
{
    // Layout: a name line, then per segment a number line cycling 1 to 9, a start point at
    // lon0/lat0, up to 100 points and an E line; a last E ends the file, and every line ends in CR
    // LF.
    QByteArray s = name;
    s += "\r\n";
    int written = 0, seg = 0;
    while (written < total) {
        s += QByteArray::number(seg % 9 + 1) + "\r\n";
        s += " " + QByteArray::number(lon0, 'f', 4) + " " + QByteArray::number(lat0, 'f', 4) + "\r\n";
        for (int i = 0; i < 100 && written < total; ++i, ++written)
            s += " " + QByteArray::number(lon0 + 0.013 * i + 0.1 * seg, 'f', 5) + " " +
                 QByteArray::number(lat0 + 0.007 * i, 'f', 5) + "\r\n";
        s += "E\r\n";
        // The three extra lines per segment count toward total: for 2500, 24 segments reach 2472,
        // the 25th adds 28 points to reach 2500, so the file has 25 segments and 2428 inner
        // points.
        written += 3;
        ++seg;
    }
    s += "E\r\n";
    return s;
}

void Write(const QString& path, const QByteArray& data)
{
    // QFile creates no folders, so the part before the last slash, such as base + maps/<folder>,
    // is made first.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// dir is built before the body runs and removes the folder when the static Folder is destroyed at
// exit.
struct Folder {
    Folder()
    {
        base = dir.path() + QLatin1Char('/');
        SetProgramDir(base);
        Write(base + "extra/world1.txt", PolylineFile("world", 19800, -170, -60));
        // 16 regions of 15 countries each.
        for (int r = 0; r < kMapRegionCount; ++r)
            for (int c = 0; c < 15; ++c)
                Write(base + "maps/" + kMapRegions[r].Folder + "/c" + QString::number(c) + "_pts.txt",
                      PolylineFile(("Country " + QByteArray::number(c)).constData(), 2500, -150 + 18 * r, -50 + 6 * c));
        // Town line for i = 0: A-179.0 -80.5 0 10.0000, a tab, Town number 0; the first number
        // steps by 7 within -179..178 and the 10.0000 falls by 0.002 per town.
        QByteArray towns;
        for (int i = 0; i < 4200; ++i)
            towns += "A" + QByteArray::number(-179 + (i * 7) % 358) + "." + QByteArray::number(i % 100) + " " +
                     QByteArray::number(-80 + (i * 13) % 160) + ".5 0 " + QByteArray::number(10.0 - i * 0.002, 'f', 4) +
                     "\tTown number " + QByteArray::number(i) + "\n";
        towns += "%\n";
        Write(base + "extra/citys.txt", towns);
        QByteArray ports, runways;
        for (int i = 0; i < 5200; ++i) {
            // K plus i in upper-case base 36, padded on the left with A to three characters: i = 0
            // gives KAA0, i = 5199 gives K40F.
            const QByteArray icao = "K" + QByteArray::number(i, 36).toUpper().rightJustified(3, 'A');
            ports += icao + ":" + icao.mid(1) + ":AIRPORT " + QByteArray::number(i) + ":CITY:COUNTRY:" +
                     QByteArray::number(1 + i % 89) + ":" + QByteArray::number(i % 60) + ":" + QByteArray::number(i % 59) +
                     ":" + (i % 2 ? "S" : "N") + ":" + QByteArray::number(i % 180) + ":" + QByteArray::number(i % 60) +
                     ":00:" + (i % 3 ? "E" : "W") + ":" + QByteArray::number(i % 4000) + "\r\n";
            // Only even i get a runway block, so 2600 airports have one.
            if (i % 2 == 0)
                runways += " " + icao + "   09L\r\n$TYPE=01\r\n+10.0+010.0\r\n+10.1+010.1\r\n+10.0+010.0\r\n";
        }
        Write(base + "extra/GlobalAirportDatabase_dos.txt", ports);
        Write(base + "ssb1/all_apt.out", runways);
    }
    QTemporaryDir dir;
    QString base;
};

// Function-static: the files are generated on the first call only, and every benchmark calls this
// before its timed loop, so generation is never timed.
Folder& TheFolder()
{
    static Folder f;
    return f;
}

// fresh: new tables every time, as at start-up, so the first writes into
// their memory are counted; else the tables of the last round are reused.
void LoadEverything(benchmark::State& state, bool fresh)
{
    TheFolder();
    NoHost host;
    // The grid is never replaced, and in reused mode neither are the tables.
    auto tables = std::make_unique<MapTables>();
    auto grid = std::make_unique<AirportGrid>();
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            tables = std::make_unique<MapTables>();
            state.ResumeTiming();
        }
        // Only these two lists are cleared between rounds; world points, airports and towns keep
        // what the last round loaded.
        tables->MapPoints.Clear();
        tables->StateNames.Clear();
        OutlineLoader loader(*tables, host);
        MapRegions regions(loader, *tables, nullptr);
        loader.LoadWorldOutline();
        for (int r = 0; r < kMapRegionCount; ++r) regions.LoadRegion(r);
        LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, *grid, host);
        LoadAllRunwayFiles(tables->Airports, host);
        LoadTowns(tables->Towns, 0.1, host);
        benchmark::DoNotOptimize(tables->MapPoints.Count());
    }
    // Read from the last round's tables; points sums region and world points.
    state.counters["points"] = tables->MapPoints.Count() + tables->WorldPoints.Count();
    state.counters["labels"] = tables->StateNames.Count();
    state.counters["airports"] = tables->Airports.Count();
    state.counters["towns"] = tables->Towns.Count();
}
BENCHMARK_CAPTURE(LoadEverything, fresh_tables, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadEverything, reused_tables, false)->Unit(benchmark::kMillisecond);

// The parts, for finding where the time goes.
void LoadRegionsOnly(benchmark::State& state)
{
    TheFolder();
    NoHost host;
    auto tables = std::make_unique<MapTables>();
    for (auto _ : state) {
        tables->MapPoints.Clear();
        tables->StateNames.Clear();
        OutlineLoader loader(*tables, host);
        MapRegions regions(loader, *tables, nullptr);
        for (int r = 0; r < kMapRegionCount; ++r) regions.LoadRegion(r);
    }
}
BENCHMARK(LoadRegionsOnly)->Unit(benchmark::kMillisecond);

void LoadAirportsOnly(benchmark::State& state)
{
    TheFolder();
    NoHost host;
    auto tables = std::make_unique<MapTables>();
    auto grid = std::make_unique<AirportGrid>();
    // Nothing is cleared here, so each round after the first loads into what the previous round
    // left.
    for (auto _ : state) {
        LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, *grid, host);
        LoadAllRunwayFiles(tables->Airports, host);
    }
}
BENCHMARK(LoadAirportsOnly)->Unit(benchmark::kMillisecond);

// Reading the same files' bytes only.
void ReadTheBytes(benchmark::State& state)
{
    Folder& f = TheFolder();
    // Built before timing: the same names Folder wrote, these four plus 15 country files per
    // region.
    QStringList files = {"extra/world1.txt", "extra/citys.txt", "extra/GlobalAirportDatabase_dos.txt",
                         "ssb1/all_apt.out"};
    for (int r = 0; r < kMapRegionCount; ++r)
        for (int c = 0; c < 15; ++c) files << QString("maps/") + kMapRegions[r].Folder + "/c" + QString::number(c) + "_pts.txt";
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QString& name : files) {
            QFile file(f.base + name);
            file.open(QIODevice::ReadOnly);
            // The summed size goes to DoNotOptimize so the reads are kept.
            n += file.readAll().size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(ReadTheBytes)->Unit(benchmark::kMillisecond);

} // namespace

// Pairs the fresh-table load with the plain read of the same files.
KV_BENCH_MAIN([](RatioReporter& r) { r.AddPair("LoadEverything/fresh_tables", "ReadTheBytes", "start-up map data load vs reading its bytes"); })
