// The main window's timer tick, end to end: the decoder port's read, the
// splitting, the decoding, the schedule and the lists.
//
// - A tick with a full 16384-byte read of binary frames, against a plain
//   loop that finds the records in the same bytes and copies their frames.
// - A tick with nothing received, against the same plain loop.
// - The longest tick while the decoded listing is shown at 2000 frames per
//   second (32 frames a tick), against appending the same lines to the list
//   one call per line.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "platform/ui/message_box.h"
#include "platform/programdir.h"
#include "intake/ui/lists_feature.h"
#include "links/ui/decoder_feature.h"
#include "shell/main_window.h"
#include "sim/fake_serial_port.h"
#include "sim/frame_builder.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
using namespace korvantis::shell;
namespace sim = korvantis::sim;

namespace {

std::vector<sim::Frame> Frames(int n)
{
    const uint8_t ident[7] = {0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0};
    const uint8_t velocity[7] = {0x99, 0x44, 0x09, 0x94, 0x08, 0x38, 0x17};
    const uint8_t posEven[7] = {0x58, 0xC3, 0x82, 0xD6, 0x90, 0xC8, 0xAC};
    const uint8_t posOdd[7] = {0x58, 0xC3, 0x86, 0x43, 0x5C, 0xC4, 0x12};
    std::vector<sim::Frame> v;
    for (int i = 0; i < n; ++i) {
        const uint32_t a = 0x400000 + static_cast<uint32_t>(i % 200) * 977;
        switch (i % 6) {
        case 0: v.push_back(sim::Df17(a, 5, ident)); break;
        case 1: v.push_back(sim::Df17(a, 5, velocity)); break;
        case 2: v.push_back(sim::Df17(a, 5, posEven)); break;
        case 3: v.push_back(sim::Df17(a, 5, posOdd)); break;
        case 4: v.push_back(sim::Df4(a, 0, 37000)); break;
        default: v.push_back(sim::Df11(a, 5)); break;
        }
    }
    return v;
}

// Exactly 16384 bytes of binary records (the last one cut short).
QByteArray FullRead()
{
    QByteArray s;
    uint64_t counter = 1000;
    for (const sim::Frame& f : Frames(2000)) {
        s += sim::BinaryRecord(f, sim::IsLong(f), counter, 0x40);
        counter += 12000;
        if (s.size() >= 16384)
            break;
    }
    s.truncate(16384);
    return s;
}

// The main window after start-up in a scratch program folder, reading from
// a fake decoder port.
struct Window {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> form;
    sim::FakeSerialPort* port = nullptr;

    explicit Window(bool binary)
    {
        SetProgramDir(dir.path());
        SetMessageBoxHandler([](MsgKind, const QString&, const QString&) { return MsgButton::Ok; });
        form = std::make_unique<MainWindow>(16384, QStringLiteral("big"));
        form->Arguments = {QStringLiteral("korvantis")};
        form->RunStartup();
        port = new sim::FakeSerialPort;
        port->open = true;
        form->Find<DecoderFeature>()->ReplacePort(std::unique_ptr<SerialPort>(port));
        form->Core().box.DetectedDecoder = 3;
        form->Core().box.BeastBinaryFormat = binary;
    }
    ~Window()
    {
        form->close();
        form.reset();
        SetProgramDir(QString());
    }
};

// The plain loop: find each record's start and copy its frame bytes.
int PlainSplit(const QByteArray& bytes, uint8_t (*out)[14], int max)
{
    const char* d = bytes.constData();
    const qsizetype n = bytes.size();
    int frames = 0;
    for (qsizetype i = 0; i + 23 <= n && frames < max; ++i) {
        if (d[i] == 0x1A && (d[i + 1] == '2' || d[i + 1] == '3')) {
            std::memcpy(out[frames++], d + i + 9, 14);
            i += 22;
        }
    }
    return frames;
}

void FullReadTick(benchmark::State& state)
{
    Window w(true);
    const QByteArray bytes = FullRead();
    long frames = 0;
    for (auto _ : state) {
        w.port->Receive(bytes);
        const int before = w.form->Core().intake.Counters().FrameCount;
        w.form->Tick();
        frames += w.form->Core().intake.Counters().FrameCount - before;
        // Frame counts are reset every 1501 ticks; never let that happen here.
        w.form->Core().loop.RateTicks = 0;
    }
    state.counters["frames/tick"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullReadTick)->Unit(benchmark::kMicrosecond);

void PlainSplitBaseline(benchmark::State& state)
{
    const QByteArray bytes = FullRead();
    static uint8_t out[2048][14];
    for (auto _ : state) {
        benchmark::DoNotOptimize(PlainSplit(bytes, out, 2048));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(PlainSplitBaseline)->Unit(benchmark::kMicrosecond);

void IdleTick(benchmark::State& state)
{
    Window w(true);
    for (auto _ : state)
        w.form->Tick();
}
BENCHMARK(IdleTick)->Unit(benchmark::kMicrosecond);

// The decoded listing shown, 32 frames a tick (2000 a second at 62.5 ticks
// a second), for 3000 ticks: long enough for the lists to pass 20000 lines
// and be cleared.  Reports the longest tick.
void ListingTicks(benchmark::State& state)
{
    Window w(false);
    w.form->Core().intake.Listing().DecodedListVisible = true;
    w.form->Relayout();
    w.form->show();
    std::vector<QByteArray> chunks;
    const std::vector<sim::Frame> frames = Frames(32 * 100);
    for (int t = 0; t < 100; ++t) {
        QByteArray c;
        for (int k = 0; k < 32; ++k) {
            const sim::Frame& f = frames[t * 32 + k];
            c += sim::TextLine(f, sim::IsLong(f)) + "\r\n";
        }
        chunks.push_back(c);
    }
    double longest = 0, total = 0;
    long ticks = 0;
    int longestAt = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        for (int t = 0; t < 3000; ++t) {
            w.port->Receive(chunks[t % chunks.size()]);
            timer.start();
            w.form->Tick();
            const double us = timer.nsecsElapsed() / 1000.0;
            if (us > longest) {
                longest = us;
                longestAt = t + 1;
            }
            total += us;
            ++ticks;
        }
    }
    state.counters["longest_tick_us"] = longest;
    state.counters["longest_at"] = longestAt;
    state.counters["mean_tick_us"] = total / std::max<long>(ticks, 1);
    state.counters["memo2_lines"] = w.form->Find<korvantis::intake::ui::ListsFeature>()->DecodedLineCount();
}
BENCHMARK(ListingTicks)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same number of lines appended to a shown list one call per line,
// cleared at 20000 lines like the real one.
void ListingPerLineBaseline(benchmark::State& state)
{
    QPlainTextEdit memo;
    memo.resize(400, 300);
    memo.show();
    const QString line = QStringLiteral("DF17: 4840D6 Airborne position   lat 52.2572 lon 3.9194 alt 38000 ft");
    double longest = 0, total = 0;
    long ticks = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        for (int t = 0; t < 3000; ++t) {
            timer.start();
            for (int k = 0; k < 32; ++k)
                memo.appendPlainText(line);
            if (memo.document()->blockCount() > 20000)
                memo.clear();
            const double us = timer.nsecsElapsed() / 1000.0;
            longest = std::max(longest, us);
            total += us;
            ++ticks;
        }
    }
    state.counters["longest_tick_us"] = longest;
    state.counters["mean_tick_us"] = total / std::max<long>(ticks, 1);
}
BENCHMARK(ListingPerLineBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunRatioBenchmarks(argc, argv, [](RatioReporter& reporter) {
        reporter.AddPair("FullReadTick", "PlainSplitBaseline", "tick with a full 16384-byte read (plain split / tick)");
        reporter.AddPair("IdleTick", "PlainSplitBaseline", "tick with nothing received (plain split / idle tick)");
        reporter.AddPair("ListingTicks/iterations:1", "ListingPerLineBaseline/iterations:1",
                         "3000 listing ticks, 2000 frames/s (per-line appends / ticks)");
    });
}
