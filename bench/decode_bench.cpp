// Throughput of splitting plus decoding on a mixed stream of every downlink
// format, 2000 aircraft in the table, with the decoded listing off and on;
// against a plain copy-and-CRC loop over the same frames.
//
// Outside sanitizer builds the allocator is counted too: "allocs/frame" must
// stay 0 with the listing off.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/bench_ratio.h"
#include "intake/decoder.h"
#include "intake/modes_crc.h"
#include "sim/frame_builder.h"
#include "bench/no_lookups.h"

using namespace korvantis::intake;
namespace sim = korvantis::sim;

// AddressSanitizer replaces the allocator itself; clang says so only
// through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KV_BENCH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_BENCH_ASAN 1
#endif
#endif

#if !defined(KV_BENCH_ASAN) && defined(__GLIBC__)
// Counting wrappers around the C library's allocator.
extern "C" void* __libc_malloc(size_t);
// The C library's own entry points, used so the counting wrappers can forward without recursing
// into themselves.
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
static std::atomic<long> g_allocs{0};
extern "C" void* malloc(size_t n)
{
    // Relaxed ordering is enough; only the running total is read, between iterations.
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t a, size_t b)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(a, b);
}
extern "C" void* realloc(void* p, size_t n)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
// Frees are not counted; the benchmark measures allocations only.
extern "C" void free(void* p) { __libc_free(p); }
static long Allocations() { return g_allocs.load(std::memory_order_relaxed); }
#define KV_ALLOCS_COUNTED 1
#else
// Without the wrappers the count stays 0, and the "allocs/frame" counter is not reported.
static long Allocations() { return 0; }
#endif

namespace {

// The info list's lines are not looked at here.
struct DecodeBenchInfo : InfoSink {
    void AddInfoLine(const QString&) override {}
};

constexpr int kAircraft = 2000;

struct Stream {
    std::vector<sim::Frame> frames;
    std::vector<uint32_t> addresses;
    QByteArray text;
};

// Built once with a fixed seed, so every benchmark and every run decodes the same frames.
const Stream& TheStream()
{
    static const Stream s = [] {
        Stream st;
        std::mt19937 rng(1234);
        // Addresses are spaced 1237 apart from 0x300000, giving 2000 distinct aircraft.
        for (int i = 0; i < kAircraft; ++i) st.addresses.push_back(0x300000 + static_cast<uint32_t>(i) * 1237);
        const uint8_t ident[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};
        const uint8_t velocity[7] = {0x99, 0x44, 0x09, 0x94, 0x08, 0x38, 0x17};
        const uint8_t posEven[7] = {0x58, 0xC3, 0x82, 0xD6, 0x90, 0xC8, 0xAC};
        const uint8_t posOdd[7] = {0x58, 0xC3, 0x86, 0x43, 0x5C, 0xC4, 0x12};
        const uint8_t status[7] = {0xF8, 0, 0, 0, 0, 0, 0};
        const uint8_t mb[7] = {0x10, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
        const uint8_t mv[7] = {0x30, 0x48, 0xD0, 0xA0, 0, 0, 0};
        const uint8_t body[11] = {0x10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        // 40000 frames cycling through 20 frame kinds, 2000 of each, each sent to a random
        // aircraft.
        for (int n = 0; n < 40000; ++n) {
            const uint32_t a = st.addresses[rng() % kAircraft];
            switch (n % 20) {
            case 0: st.frames.push_back(sim::Df11(a, 5)); break;
            case 1: st.frames.push_back(sim::Df0(a, 38000, 0, 0, 10)); break;
            case 2: st.frames.push_back(sim::Df4(a, 0, 37000, 1, 5)); break;
            case 3: st.frames.push_back(sim::Df5(a, 0, 01234, 0, 0)); break;
            case 4: st.frames.push_back(sim::Df16(a, 36000, mv)); break;
            case 5: st.frames.push_back(sim::Df17(a, 5, ident)); break;
            case 6: st.frames.push_back(sim::Df17(a, 5, velocity)); break;
            case 7: st.frames.push_back(sim::Df17(a, 5, posEven)); break;
            case 8: st.frames.push_back(sim::Df17(a, 5, posOdd)); break;
            case 9: st.frames.push_back(sim::Df18(a, 2, status)); break;
            case 10: st.frames.push_back(sim::Df19(a, 0, status)); break;
            case 11: st.frames.push_back(sim::Df20(a, 0, 35000, ident, 1, 0)); break;
            case 12: st.frames.push_back(sim::Df21(a, 0, 07700, mb)); break;
            case 13: st.frames.push_back(sim::Df24(a, body)); break;
            // Flipping the top address bit yields an address outside the table, to exercise the
            // unknown-aircraft path.
            case 14: st.frames.push_back(sim::Df4(a ^ 0x800000, 0, 37000)); break;   // unknown aircraft
            case 15: st.frames.push_back(sim::Df4(a, 1, 37000)); break;
            case 16: st.frames.push_back(sim::Df20(a, 0, 35000, mb)); break;
            case 17: st.frames.push_back(sim::Df17(a, 5, velocity)); break;
            case 18: st.frames.push_back(sim::Df5(a, 1, 01234)); break;
            default: st.frames.push_back(sim::Df11(a, 0)); break;
            }
        }
        // The text form feeds the splitter, with one line per frame ended by CR LF.
        for (const sim::Frame& f : st.frames) st.text += sim::TextLine(f, sim::IsLong(f)) + "\r\n";
        return st;
    }();
    return s;
}

// The decoder with every aircraft of the stream already in the table.
struct Setup {
    DecodeBenchInfo info;
    AttachedBox box;
    Intake in{info, box};
    // Table capacity well above the 2000 aircraft, so no allocation fails for lack of slots.
    AircraftTable table{16384, benchsupport::UnknownAirframes(), benchsupport::UnknownCountries()};
    bool groundRadarShown = false;
    PaintCounters paint;
    InterrogatorCounts interrogators;
    Decoder dec{in, table, groundRadarShown, benchsupport::UnknownCountries(), paint, interrogators, info,
                benchsupport::Unprojected()};
    RunLogs quiet;
    RxBuffer net_;   // the network input's buffer

    Setup()
    {
        // Decoder logging goes to a RunLogs object that is not looked at.
        dec.Logs = &quiet;
        // Every stream address is allocated up front, so timed frames hit known aircraft.
        for (uint32_t a : TheStream().addresses) table.NewAircraft(static_cast<int>(a));
    }

    // Splits the whole stream into the ring and decodes it; answers the
    // frames taken.
    long Run(const QByteArray& text)
    {
        RxBuffer& buf = net_;
        // Assignment shares the QByteArray's data, so each Run costs no copy of the stream.
        buf.Data = text;   // shared, no copy
        buf.Pos = 0;
        const int before = in.Counters().FrameCount;
        while (buf.Size() > 42) {
            // The ring is drained when full so that Buffer2Frames always has room for the next
            // frame.
            if (in.Ring().Full()) dec.Decode();
            in.Buffer2Frames(buf, 1);
        }
        // Decodes what the last splits left in the ring.
        dec.Decode();
        return in.Counters().FrameCount - before;
    }
};

void SplitAndDecode(benchmark::State& state)
{
    const bool listing = state.range(0) != 0;
    Setup s;
    s.in.Listing().DecodedListing = listing;
    s.in.Listing().DecodedListVisible = listing;
    const QByteArray& text = TheStream().text;
    // Run once before timing so the measured passes see aircraft that already have paired
    // positions and idents.
    s.Run(text);   // warm-up: positions paired, idents taken
    long frames = 0;
    long allocs = 0;
    for (auto _ : state) {
        // Allocations are sampled around each pass only, leaving setup and warm-up out of the
        // figure.
        const long a0 = Allocations();
        frames += s.Run(text);
        allocs += Allocations() - a0;
    }
    // kIsRate divides the frame total by the measured time, giving frames per second.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
#if defined(KV_ALLOCS_COUNTED)
    // Guarded against zero frames to avoid dividing by zero.
    state.counters["allocs/frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
#endif
}
BENCHMARK(SplitAndDecode)->Arg(0)->Arg(1)->ArgName("listing")->Unit(benchmark::kMillisecond);

// Baseline: copying every frame of the same stream and computing its CRC.
void CopyAndCrc(benchmark::State& state)
{
    const std::vector<sim::Frame>& frames = TheStream().frames;
    // One frame buffer reused for every copy, so the baseline itself allocates nothing.
    RawFrame f{};
    long n = 0;
    for (auto _ : state) {
        uint32_t sum = 0;
        for (const sim::Frame& fr : frames) {
            std::memcpy(f.Data, fr.data(), 14);
            benchmark::DoNotOptimize(f);
            // Folding every CRC into sum keeps the loop from being optimised away.
            sum ^= ModeSCrc(f.Data, f.Data[0] >> 3);
        }
        benchmark::DoNotOptimize(sum);
        n += static_cast<long>(frames.size());
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(CopyAndCrc)->Unit(benchmark::kMillisecond);

void Pairs(RatioReporter& r)
{
    // The names follow the ArgName("listing") form that SplitAndDecode's runs are reported under.
    r.AddPair("SplitAndDecode/listing:0", "CopyAndCrc", "split+decode, listing off, vs copy+CRC");
    r.AddPair("SplitAndDecode/listing:1", "CopyAndCrc", "split+decode, listing on, vs copy+CRC");
}

}  // namespace

KV_BENCH_MAIN(Pairs)
