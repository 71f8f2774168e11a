// Splitting of the three stream formats, and the address lookup of the
// aircraft table against a plain scan of the slots.
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "intake/aircraft_table.h"
#include "intake/intake.h"
#include "bench/no_lookups.h"

using namespace korvantis::intake;

namespace {

// The info list's lines are not looked at here.
struct IntakeBenchInfo : InfoSink {
    void AddInfoLine(const QString&) override {}
};

// Builds at least `bytes` bytes by alternating 14-byte frames (even n) with 7-byte frames (odd n),
// each byte set to n*31 + i*7 and cut to 8 bits. Kind 0 writes "*HEX;\r\n", kind 1 adds "@" and
// twelve hex digits of n*1000 before the hex, and any other kind writes binary records. For
// example, n=1 gives a 7-byte frame, and in the binary kind its type byte is '2'.
QByteArray MakeStream(int kind, qsizetype bytes)
{
    QByteArray s;
    int n = 0;
    while (s.size() < bytes) {
        const bool lf = n % 2 == 0;
        const int len = lf ? 14 : 7;
        uint8_t f[14];
        for (int i = 0; i < len; ++i)
            f[i] = static_cast<uint8_t>(n * 31 + i * 7);
        const QByteArray raw(reinterpret_cast<const char*>(f), len);
        if (kind == 0) {
            s += "*" + raw.toHex().toUpper() + ";\r\n";
        } else if (kind == 1) {
            s += "@" + QByteArray::number(n * 1000, 16).rightJustified(12, '0') + raw.toHex().toUpper() + ";\r\n";
        } else {
            QByteArray rec("\x1A", 1);
            rec += lf ? '3' : '2';
            // The frame follows six zero bytes and one 0x40 byte.
            QByteArray body = QByteArray(6, '\0') + QByteArray(1, '\x40') + raw;
            for (char c : body) {
                rec += c;
                // A 0x1A inside the body is doubled, which tells it apart from the single 0x1A
                // that opens each record.
                if (c == 0x1A)
                    rec += c;
            }
            s += rec;
        }
        ++n;
    }
    return s;
}

void Split(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const QByteArray stream = MakeStream(kind, 1 << 20);
    IntakeBenchInfo info;
    AttachedBox box;
    Intake in{info, box};
    // The binary format is set only for kind 2, and the clock is non-zero only for the time-tagged
    // kind.
    in.Held().BinaryFormat = kind == 2;
    box.MlatClock = kind == 1 ? 12000000 : 0;
    long frames = 0;
    for (auto _ : state) {
        const int before = in.Counters().FrameCount;
        // The whole megabyte is handed over again on every iteration, so each pass splits the same
        // stream from its start.
        in.Held().Bytes = stream;
        // The first read and each later SplitWaiting report whether the ring filled. The ring is
        // drained before splitting resumes, and the loop stops at the first call that leaves it
        // not full.
        for (bool ringFull = in.ReadNetworkInput();; ringFull = in.SplitWaiting()) {
            while (in.Ring().Take()) {
            }
            if (!ringFull)
                break;
        }
        // FrameCount keeps growing across iterations, so only the difference is added.
        frames += in.Counters().FrameCount - before;
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(Split)->Arg(0)->Arg(1)->Arg(2)->ArgName("format")->Unit(benchmark::kMillisecond);

// Baseline: touching every byte of the same stream once.
void ScanBytes(benchmark::State& state)
{
    const QByteArray stream = MakeStream(0, 1 << 20);
    for (auto _ : state) {
        const char* p = stream.constData();
        int count = 0;
        for (qsizetype i = 0; i < stream.size(); ++i)
            count += p[i] == ';';
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * stream.size());
}
BENCHMARK(ScanBytes)->Unit(benchmark::kMillisecond);

struct Table {
    AircraftTable table{16384, benchsupport::UnknownAirframes(), benchsupport::UnknownCountries()};
    std::vector<int> probes;
    Table()
    {
        // Addresses are 0x400000 + i*977, so i=1 gives 0x4003D1.
        for (int i = 0; i < 2000; ++i)
            table.NewAircraft(0x400000 + i * 977);
        uint32_t seed = 1;
        for (int i = 0; i < 4096; ++i) {
            seed = seed * 1664525u + 1013904223u;
            // Half hits, half misses (address/parity frames from unknown or damaged replies).
            probes.push_back(i % 2 ? 0x400000 + static_cast<int>(seed % 2000) * 977 : static_cast<int>(seed >> 8));
        }
    }
};

void FindIndexed(benchmark::State& state)
{
    // Built once, on the first run of this benchmark, and kept for its later runs.
    static Table t;
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.table.FindAircraft(t.probes[k]));
        // The mask wraps k back to 0 after 4095; this works because there are exactly 4096 probes.
        k = (k + 1) & 4095;
    }
}
BENCHMARK(FindIndexed);

void FindLinearScan(benchmark::State& state)
{
    static Table t;
    size_t k = 0;
    for (auto _ : state) {
        const int address = t.probes[k];
        // Capacity() stands for not found.
        int found = t.table.Capacity();
        // Slots up to and including MaxPlaneIndex are scanned, and slots not in use are skipped.
        for (int i = 0; i <= t.table.MaxPlaneIndex; ++i) {
            if (t.table.Planes[i].InUse && t.table.Planes[i].Icao24 == address) {
                t.table.Planes[i].LastSeen = Now();
                found = i;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
        k = (k + 1) & 4095;
    }
}
BENCHMARK(FindLinearScan);

void Setup(RatioReporter& r)
{
    // Each pair sets a benchmark beside its baseline under a label.
    r.AddPair("Split/format:0", "ScanBytes", "text splitting vs one pass over the bytes");
    r.AddPair("Split/format:1", "ScanBytes", "time-tagged splitting vs one pass over the bytes");
    r.AddPair("Split/format:2", "ScanBytes", "binary splitting vs one pass over the bytes");
    r.AddPair("FindIndexed", "FindLinearScan", "FindAircraft (2000 aircraft) vs linear scan");
}

} // namespace

KV_BENCH_MAIN(Setup)
