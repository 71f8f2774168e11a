// Loading of a 200,000-entry aircraft database (a generated file written to
// a temporary folder) against reading the same bytes, and the lookup of a
// new aircraft in it.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <random>

#include "aircraftdata/aircraft_database.h"
#include "bench/bench_ratio.h"
#include "platform/programdir.h"

using namespace korvantis::platform;
using namespace korvantis::aircraftdata;

namespace {

// Discards info lines and warnings; the cast hands DataFileHost this object's InfoSink base.
struct NoHost : InfoSink, DataFileHost {
    NoHost() : DataFileHost(static_cast<InfoSink&>(*this)) {}
    void AddInfoLine(const QString&) override {}
    void Warn(const QString&) override {}
};

// A sorted database of n entries in the distributed file's layout.
QByteArray MakeDatabase(int n)
{
    QByteArray s;
    // Reserves about 48 bytes per line to avoid regrowing the array while building it.
    s.reserve(static_cast<qsizetype>(n) * 48);
    s += "000000\tgenerated database\r\n";
    for (int i = 0; i < n; ++i) {
        // Addresses step by 80 from 0x000100: entry 0 is "000100" and entry 1 is "000150", so the
        // file stays sorted.
        const int address = 0x000100 + i * 80;
        s += QByteArray::number(address, 16).toUpper().rightJustified(6, '0');
        // Base-36 index padded with 'A': entry 0 gets registration "D-AAA0".
        s += "\tD-" + QByteArray::number(i, 36).toUpper().rightJustified(4, 'A');
        // Every third entry is an A320, the rest 737s.
        s += (i % 3 == 0) ? "\tA320\tAirbus A320-214\r\n" : "\tB738\tBoeing 737-8AS\r\n";
    }
    return s;
}

struct Folder {
    Folder()
    {
        // Makes the program directory the temporary folder, so the database file is looked up
        // under it.
        SetProgramDir(dir.path() + QLatin1Char('/'));
        QDir().mkpath(dir.path() + QStringLiteral("/extra"));
        QFile f(dir.path() + QStringLiteral("/extra/icao24plus.txt"));
        f.open(QIODevice::WriteOnly);
        f.write(MakeDatabase(AircraftDatabase::kCapacity));
    }
    QTemporaryDir dir;
};

Folder& TheFolder()
{
    // Built on first use only, so the file is written once for all benchmarks.
    static Folder f;
    return f;
}

void ReadBytes(benchmark::State& state)
{
    const QString path = TheFolder().dir.path() + QStringLiteral("/extra/icao24plus.txt");
    qint64 bytes = 0;
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray b = f.readAll();
        benchmark::DoNotOptimize(b.constData());
        bytes += b.size();
    }
    state.SetBytesProcessed(bytes);
}

void LoadDatabase(benchmark::State& state)
{
    // Makes sure the file exists before the loader runs.
    TheFolder();
    AircraftDatabase db;
    NoHost host;
    for (auto _ : state) {
        db.LoadBoth(host);
        benchmark::DoNotOptimize(db.AirframeCount);
    }
    // A short load would make the timing meaningless, so the run is marked failed.
    if (db.AirframeCount != AircraftDatabase::kCapacity)
        state.SkipWithError("not every entry loaded");
    state.counters["entries"] = db.AirframeCount;
}

void FindAirframe(benchmark::State& state)
{
    AircraftDatabase db;
    db.AppendText(MakeDatabase(AircraftDatabase::kCapacity));
    std::mt19937 rng(1);
    long found = 0;
    for (auto _ : state) {
        Airframe a;
        // Random addresses span the whole generated range; only those landing exactly on a
        // multiple of 80 from 0x000100 can match, so most lookups miss.
        db.FindEntry(0x000100 + static_cast<int>(rng() % (AircraftDatabase::kCapacity * 80)), a);
        found += a.Known;
    }
    benchmark::DoNotOptimize(found);
}

} // namespace

BENCHMARK(ReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(FindAirframe);

static void Pairs(RatioReporter& r)
{
    r.AddPair("LoadDatabase", "ReadBytes", "database load vs reading its bytes");
}
KV_BENCH_MAIN(Pairs)
