// A table pass (the main table's pass and the big table's fill) with 256,
// 4096 and 16384 aircraft, sorted by each key, against a plain copy of the
// slots' values; and the exchange sort the pass does without, for the
// smaller tables.
#include <QApplication>
#include <cmath>
#include <memory>

#include "aircraftdata/aircraft_lifetime.h"
#include "aircraftdata/country_table.h"
#include "aircraftdata/ui/aircraft_grid_view.h"
#include "bench/bench_ratio.h"
#include "intake/aircraft_table.h"
#include "bench/no_lookups.h"

using namespace korvantis::intake;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;

namespace {

// Only CountryOfAddress does work; the other events do nothing, so no repaint, report or log is
// counted.
struct CountryEvents : TableEvents {
    CountryTable countries;   // the built-in blocks
    QString CountryOfAddress(int address) override { return countries.CountryName(address); }
    void ReportLost(const AircraftRecord&, const QString&) override {}
    void SetFilterAddress(int) override {}
    void RepaintMap() override {}
    void WriteErrorLog(const QString&) override {}
};

// A full table of n aircraft with varied values and many ties.
struct Traffic {
    // The table always has room for 16384 aircraft whatever n is; life is declared last, so the
    // counters, selection, events and texts it refers to are built before it.
    explicit Traffic(int n)
        : planes(16384, benchsupport::UnknownAirframes(), benchsupport::UnknownCountries()),
          life(planes, highlightCount, highlightPlane, selection, events, texts)
    {
        // The fake clock is installed before any aircraft is added and removed in the destructor,
        // so nothing keeps a pointer to it after it is gone.
        SetClock(&clock);
        planes.Clear();
        uint32_t x = 12345;
        // Fixed-seed linear congruential generator returning 24 bits, so every run gets the same
        // traffic.
        auto next = [&x] {
            x = x * 1103515245u + 12345u;
            return (x >> 8) & 0xFFFFFF;
        };
        for (int i = 0; i < n; ++i) {
            const int slot = planes.NewAircraft(static_cast<int>(next()));
            AircraftRecord& a = planes[slot];
            // Altitudes are multiples of 100 from 0 to 39900, only 400 values, giving many ties.
            a.Altitude = static_cast<int>(next() % 400) * 100;
            a.Lat = 45.0 + (next() % 1000) / 100.0;
            a.Lon = 5.0 + (next() % 1000) / 100.0;
            a.Speed = next() % 500;
            a.Heading = (next() % 360) * M_PI / 180.0;
            // 64 steps of 64 from -2048 to 1984.
            a.VertRate = static_cast<int>(next() % 64) * 64 - 2048;
            char id[9];
            // Three letters and a left-justified number padded to 8 characters, such as DLH42 with
            // three spaces; only 3000 numbers, so idents repeat.
            std::snprintf(id, sizeof id, "DLH%-5u", static_cast<unsigned>(next() % 3000));
            a.Ident.Set(id, 8);
            a.ModeA = static_cast<uint16_t>(next() & 0xFFF);
            // The 12-bit code as four octal digits: 8 gives 0010, 4095 gives 7777.
            a.ModeAText.Set(QByteArray::number(a.ModeA, 8).rightJustified(4, '0'));
            a.Distance = (next() % 3000) / 10.0;
            a.IffCode = static_cast<int>(next() % 80);
            // Every third aircraft gets a known database entry with registration and type texts.
            if (i % 3 == 0) {
                a.DbEntry.Known = 1;
                a.DbEntry.Registration.Set(QByteArray("D-A") + QByteArray::number(next() % 1000));
                a.DbEntry.TypeCode.Set(QByteArray("A3") + QByteArray::number(next() % 30));
                a.DbEntry.TypeText.Set(QByteArray("Airbus A3") + QByteArray::number(next() % 30));
            }
        }
        life.AircraftDrop = 0;
    }
    ~Traffic() { SetClock(nullptr); }

    // 1.6 s later, with most aircraft heard again since.
    void NextPass()
    {
        // The pass is timed with this step included, and WalkSlots does the same, so the baseline
        // pays it too; LastSeen becomes now minus 0 to 12 seconds by slot.
        clock.AdvanceSeconds(1.6);
        const TDateTime now = Now();
        for (int s = 0; s <= planes.MaxPlaneIndex; ++s)
            planes.Planes[s].LastSeen = now - SecondsToDays(s % 13);
    }

    FakeClock clock;
    AircraftTable planes;
    int highlightCount = 0;
    int highlightPlane = -1;
    SelectedAircraft selection;
    CountryEvents events;
    TextOptions texts;
    AircraftLifetime life;
};

void TablePass(benchmark::State& state)
{
    Traffic t(static_cast<int>(state.range(0)));
    // Key 0 to 14 is used as the sort column, so 3 sizes by 15 keys give 45 runs named like
    // TablePass/n:256/key:2.
    t.life.SortColumn = static_cast<int>(state.range(1));
    for (auto _ : state) {
        t.NextPass();
        benchmark::DoNotOptimize(t.life.RefreshTable());
        benchmark::DoNotOptimize(t.life.FillTableAfterPass());
    }
}
BENCHMARK(TablePass)
    ->ArgNames({"n", "key"})
    ->ArgsProduct({{256, 4096, 16384}, benchmark::CreateDenseRange(0, 14, 1)})
    ->Unit(benchmark::kMillisecond);

// The same pass with both tables shown in views (offscreen).
void TablePassWithViews(benchmark::State& state)
{
    Traffic t(static_cast<int>(state.range(0)));
    t.life.SortColumn = kSortCountry;
    // Sorted by country, the key Setup compares against the runs with views.
    AircraftGridView mainView(t.life.MainModel(), t.life.Selection);
    AircraftGridView bigView(t.life.BigModel(), t.life.Selection);
    mainView.resize(600, 500);
    bigView.resize(1200, 700);
    mainView.show();
    bigView.show();
    for (auto _ : state) {
        t.NextPass();
        benchmark::DoNotOptimize(t.life.RefreshTable());
        benchmark::DoNotOptimize(t.life.FillTableAfterPass());
        // Lets the shown views process pending events, painting included, before the next round.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(TablePassWithViews)->ArgName("n")->Arg(256)->Arg(16384)->Unit(benchmark::kMillisecond);

// Baseline: the walk over the slots alone, a few values of each in use
// copied out (no texts, no sort, no model).
void WalkSlots(benchmark::State& state)
{
    Traffic t(static_cast<int>(state.range(0)));
    struct Few {
        int slot, address, altitude;
        double lastSeen;
    };
    std::vector<Few> out;
    // Reserved to the table's capacity so the timed loop never reallocates.
    out.reserve(16384);
    for (auto _ : state) {
        t.NextPass();
        out.clear();
        // Walks down from MaxPlaneIndex, skipping free slots, as the exchange sort does.
        for (int s = t.planes.MaxPlaneIndex; s >= 0; --s) {
            const AircraftRecord& a = t.planes.Planes[s];
            if (a.InUse)
                out.push_back({s, a.Icao24, a.Altitude, a.LastSeen});
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(WalkSlots)->ArgName("n")->Arg(256)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

// The exchange sort by country text, the text made on every comparison.
void ExchangeSortByCountry(benchmark::State& state)
{
    Traffic t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<int> list;
        for (int s = t.planes.MaxPlaneIndex; s >= 0; --s)
            if (t.planes.Planes[s].InUse)
                list.push_back(s);
        // Swaps when the first name is less, so the list ends in descending name order; both names
        // are rebuilt for every comparison and up to one pass per row may be needed, so the cost
        // grows with the square of n.
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (size_t k = 0; k + 1 < list.size(); ++k) {
                const QString a = t.events.countries.CountryName(t.planes.Planes[list[k]].Icao24);
                const QString b = t.events.countries.CountryName(t.planes.Planes[list[k + 1]].Icao24);
                if (a < b) {
                    std::swap(list[k], list[k + 1]);
                    swapped = true;
                }
            }
        }
        benchmark::DoNotOptimize(list.data());
    }
}
// Fixed at three iterations, which adds /iterations:3 to the names Setup uses.
BENCHMARK(ExchangeSortByCountry)->ArgName("n")->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(3);

void Setup(RatioReporter& r)
{
    for (const char* n : {"256", "4096", "16384"}) {
        const std::string s(n);
        r.AddPair("TablePass/n:" + s + "/key:0", "WalkSlots/n:" + s,
                  "pass sorted by slot vs the walk over the slots alone, n=" + s + " (below 1: pass slower)");
        r.AddPair("TablePass/n:" + s + "/key:2", "WalkSlots/n:" + s,
                  "pass sorted by country vs the walk over the slots alone, n=" + s);
    }
    r.AddPair("TablePass/n:256/key:2", "TablePass/n:16384/key:2", "16384 vs 256 aircraft, by country (64x the rows)");
    r.AddPair("TablePass/n:256/key:2", "ExchangeSortByCountry/n:256/iterations:3",
              "pass vs exchange sort by country, 256");
    r.AddPair("TablePass/n:4096/key:2", "ExchangeSortByCountry/n:4096/iterations:3",
              "pass vs exchange sort by country, 4096");
    r.AddPair("TablePass/n:16384/key:2", "TablePassWithViews/n:16384", "pass with views vs without, 16384");
}

} // namespace

// The views need an application object; it ends before the process does,
// so Qt's own statics are still there when it is destroyed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return RunRatioBenchmarks(argc, argv, Setup);
}
