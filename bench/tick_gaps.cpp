// The longest gap between two ticks of the main loop while the map paints
// many aircraft with full tracks and a simulated Beast box saturates a
// 3 Mbaud line on a pseudo-terminal (binary records, about 13,000 frames a
// second), and the frames lost on the way, counted against what the box
// sent.  The whole program runs: the main window (offscreen), its timer,
// the decoder feature's port on the pseudo-terminal, the decoding, the
// lists and the map's periodic repaint.
//
// Runs (each prints one line):
//   - 16384 aircraft, every one with a full track of 512 points
//     (--seconds-16384, default 15 s);
//   - 1000 aircraft with full tracks (--seconds-1000, default 15 s; --full
//     makes it the minute the target names).
// --decoded-list runs them with the decoded-data list shown.
// The painted aircraft are made as in display_paint_bench.cpp, round the
// map's centre.  The box sends the records of 200 aircraft flying on the far
// side of the earth over and over, as many as the line carries, so they are
// decoded and kept in the table but not painted.  In the big run they fill
// the table: 16184 painted aircraft and the box's 200 make 16384.  (A full
// table with frames of aircraft it has no slot for costs a search of every
// slot per frame, which is another matter than the painting.)
//
// Frames lost: frames the box handed to the line minus frames the intake
// split, counted from a moment with nothing on its way; the
// pseudo-terminal's dropped bytes (unread bytes beyond its 16384-byte
// input, as a UART overruns) are shown as well.  KORVANTIS_TRACE shows the
// run's steps and what the event loop spent its time on (the first and
// the last third of each run), the lists' lines and the table's extent.  The frame-rate step is kept
// from running (it clears the frame counter), as main_loop_bench.cpp does.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_aircraft.h"
#include "display/situation_display.h"
#include "display/ui/map_feature.h"
#include "intake/ui/lists_feature.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_feature.h"
#include "platform/programdir.h"
#include "platform/ui/message_box.h"
#include "shell/main_window.h"
#include "shell/program_core.h"
#include "sim/frame_builder.h"
#include "sim/pty.h"
#include "sim/traffic.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::intake;
using namespace korvantis::intake::ui;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
using namespace korvantis::shell;
namespace sim = korvantis::sim;

namespace {

constexpr int kBaud = 3000000;
constexpr int kBoxAircraft = 200;

// A Beast box that fills its line: binary records of the traffic, made
// once and sent over and over, as many as the line carries.  It takes the
// setting letters and ignores them (the stream is binary from the start).
class SaturatingBeast : public sim::PtyDevice {
public:
    SaturatingBeast()
    {
        sim::TrafficOptions traffic;
        traffic.CentreLat = -51.0;   // the far side of the earth: not painted
        traffic.CentreLon = -174.0;
        traffic.Aircraft = kBoxAircraft;
        sim::TrafficGenerator gen(traffic);
        uint64_t counter = 0;
        for (int i = 0; i < 60000; ++i) {
            const sim::TrafficFrame f = gen.Next();
            bytes_ += sim::BinaryRecord(f.Data, f.Long, counter, 0x40);
            counter += 12000;
            ends_.push_back(bytes_.size());
        }
    }
    void Received(const char*, qint64, double) override {}
    QByteArray Produce(qint64 max, double) override
    {
        QByteArray out;
        while (out.size() < max) {
            // A stop comes between two records, never inside one.
            const bool stopping = stopped.load();
            if (stopping && (pos_ == 0 || ends_[next_ - 1] == pos_))
                break;
            const qsizetype until = stopping ? ends_[next_] : bytes_.size();
            const qsizetype take = std::min<qsizetype>(max - out.size(), until - pos_);
            out.append(bytes_.constData() + pos_, take);
            pos_ += take;
            while (next_ < ends_.size() && ends_[next_] <= pos_) {
                ++next_;
                sent.fetch_add(1);
            }
            if (pos_ == bytes_.size())
                pos_ = next_ = 0;
        }
        return out;
    }
    // Frames handed to the line (their last byte included).
    std::atomic<long> sent{0};
    std::atomic<bool> stopped{false};

private:
    QByteArray bytes_;
    std::vector<qsizetype> ends_;
    qsizetype pos_ = 0;
    size_t next_ = 0;
};

// n aircraft with full tracks round 51 N 6 E, as the paint bench makes them.
void FillAircraft(AircraftTable& planes, int n)
{
    FillBenchAircraft(planes, n);
    // Heard "in a day": never stale or dropped during the run, with no
    // work in the ticks to keep them so.
    const TDateTime now = Now();
    for (int i = 0; i < n; ++i) {
        planes.Planes[i].LastSeen = now + 1;
        planes.Planes[i].FirstSeen = now;
    }
    planes.MaxPlaneIndex = std::max(planes.MaxPlaneIndex, n - 1);
}

// Under KORVANTIS_TRACE: the time the event loop spends on each kind of
// event (receiver class and event type, outermost deliveries only), for
// the first and the last third of a run, to show what makes ticks late.
class TimingApp : public QApplication {
public:
    TimingApp(int& argc, char** argv) : QApplication(argc, argv), on_(qEnvironmentVariableIsSet("KORVANTIS_TRACE")) {}
    bool notify(QObject* receiver, QEvent* e) override
    {
        if (!on_ || depth_ > 0 || phase_ < 0)
            return QApplication::notify(receiver, e);
        // Named before the delivery, which may delete the receiver.
        std::string key = receiver->metaObject()->className();
        key += "/" + std::to_string(static_cast<int>(e->type()));
        if (receiver->objectName().size())
            key += "/" + receiver->objectName().toStdString();
        ++depth_;
        QElapsedTimer t;
        t.start();
        const bool r = QApplication::notify(receiver, e);
        const qint64 ns = t.nsecsElapsed();
        --depth_;
        Cost& c = costs_[phase_][key];
        ++c.count;
        c.totalNs += ns;
        c.maxNs = std::max(c.maxNs, ns);
        return r;
    }
    // -1: not measuring; 0: first third; 1: middle; 2: last third.
    void SetPhase(int phase) { phase_ = phase; }
    void Report(double seconds)
    {
        if (!on_)
            return;
        for (int p : {0, 2}) {
            std::vector<std::pair<std::string, Cost>> v(costs_[p].begin(), costs_[p].end());
            std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.second.totalNs > b.second.totalNs; });
            std::fprintf(stderr, "bench_tick_gaps: %s third of %.0f s, event costs (receiver/type: count, total ms, longest ms):\n",
                         p == 0 ? "first" : "last", seconds);
            for (size_t i = 0; i < v.size() && i < 12; ++i)
                std::fprintf(stderr, "  %-50s %8ld %9.1f %7.2f\n", v[i].first.c_str(), v[i].second.count, v[i].second.totalNs / 1e6,
                             v[i].second.maxNs / 1e6);
            costs_[p].clear();
        }
        costs_[1].clear();
    }

private:
    struct Cost {
        long count = 0;
        qint64 totalNs = 0, maxNs = 0;
    };
    bool on_;
    int depth_ = 0;
    int phase_ = -1;
    std::map<std::string, Cost> costs_[3];
};

struct Result {
    bool ok = false;
    std::string error;
    long ticks = 0;
    double longestGapMs = 0, meanGapMs = 0;
    long gapsOver50Ms = 0;
    long framesSent = 0, framesTaken = 0;
    long long droppedBytes = 0;
    int badFrames = 0;
};

// Where a run stands, on standard error when KORVANTIS_TRACE is set.
void Trace(const char* what)
{
    if (qEnvironmentVariableIsSet("KORVANTIS_TRACE"))
        std::fprintf(stderr, "bench_tick_gaps: %s\n", what);
}

// --decoded-list: the decoded-data list shown, as a user may keep it, so
// that a line of every decoded frame goes to it.
bool showDecodedList = false;

Result Run(int inTable, double seconds)
{
    // Room in the table for the box's aircraft.
    const int aircraft = std::min(inTable, 16384 - kBoxAircraft);
    Result r;
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    SetMessageBoxHandler([](MsgKind, const QString&, const QString&) { return MsgButton::Ok; });
    auto form = std::make_unique<MainWindow>(16384, QStringLiteral("big"));
    form->Arguments = {QStringLiteral("korvantis")};
    Trace("start-up");
    form->RunStartup();
    form->show();
    QApplication::processEvents();

    ProgramCore& core = form->Core();
    if (showDecodedList && !core.intake.Listing().DecodedListVisible)
        form->Find<ListsFeature>()->ToggleDecodedList();
    core.planes->Clear();
    FillAircraft(*core.planes, aircraft);
    // Project the tracks once, as a zoom or a pan would.
    form->Find<MapFeature>()->RepaintMap(true, true);

    Trace("aircraft filled");
    SaturatingBeast box;
    sim::PtyHarness pty;
    pty.SetBaudRate(kBaud);
    if (!pty.Start(&box)) {
        r.error = "no pseudo-terminal: " + pty.ErrorString().toStdString();
        SetProgramDir(QString());
        return r;
    }
    DecoderLink& link = form->Find<DecoderFeature>()->Link();
    link.ComSettings.Port = pty.SlavePath();
    link.ComSettings.BaudRate = kBaud;
    link.ChooseBeast();
    Trace("connect");
    link.OpenPortAndDetect();
    if (!link.PortOpen()) {
        r.error = "the decoder port did not open: " +
                  form->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().toStdString();
        pty.Close();
        SetProgramDir(QString());
        return r;
    }
    if (!link.BeastBinaryFormat())
        link.ToggleBeastBinaryFormat();
    QTimer* timer = form->MainLoopTimer();
    if (!timer->isActive())
        timer->start();

    // The count starts with nothing on its way: the box pauses, at the end
    // of a record, until the ticks have taken all it sent, so that frames
    // sent equals frames taken when none is lost.
    box.stopped = true;
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    // Each tick's end: the gap since the last one, the frames taken.
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    double totalGap = 0;
    long taken = 0;
    int lastCount = core.intake.Counters().FrameCount;
    const long sentAtStart = box.sent.load();
    const qint64 droppedAtStart = pty.Overruns();
    const int badAtStart = core.intake.Counters().BadFrameCount;
    bool counting = true;
    box.stopped = false;
    QObject::connect(timer, &QTimer::timeout, form.get(), [&] {
        const qint64 now = clock.nsecsElapsed();
        if (counting && last >= 0) {
            const double gap = (now - last) / 1e6;
            r.longestGapMs = std::max(r.longestGapMs, gap);
            if (gap > 50)
                ++r.gapsOver50Ms;
            totalGap += gap;
            ++r.ticks;
        }
        last = now;
        taken += core.intake.Counters().FrameCount - lastCount;
        lastCount = core.intake.Counters().FrameCount;
        // The frame-rate step would clear the counter.
        core.loop.RateTicks = 0;
    });

    Trace("running");
    auto* app = static_cast<TimingApp*>(QCoreApplication::instance());
    QElapsedTimer run;
    run.start();
    while (run.elapsed() < seconds * 1000) {
        app->SetPhase(static_cast<int>(std::min<qint64>(2, run.elapsed() * 3 / static_cast<qint64>(seconds * 1000))));
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    app->SetPhase(-1);
    app->Report(seconds);
    counting = false;
    // The box stops; what it sent is worked off.
    box.stopped = true;
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    r.framesSent = box.sent.load() - sentAtStart;
    r.framesTaken = taken;
    r.droppedBytes = pty.Overruns() - droppedAtStart;
    r.badFrames = core.intake.Counters().BadFrameCount - badAtStart;
    r.meanGapMs = r.ticks ? totalGap / r.ticks : 0;
    r.ok = true;

    if (qEnvironmentVariableIsSet("KORVANTIS_TRACE")) {
        ListsFeature* lists = form->Find<ListsFeature>();
        std::fprintf(stderr, "bench_tick_gaps: info list %d lines, decoded list %d lines, highest aircraft slot %d\n",
                     lists->InfoLineCount(), lists->DecodedLineCount(), core.planes->MaxPlaneIndex);
    }
    Trace("closing");
    link.StopAndClosePort();
    pty.Close();
    form->close();
    form.reset();
    SetProgramDir(QString());
    Trace("closed");
    return r;
}

void Print(const char* what, int inTable, double seconds, const Result& r)
{
    if (!r.ok) {
        std::printf("%s: %s\n", what, r.error.c_str());
        return;
    }
    const long lost = std::max(0L, r.framesSent - r.framesTaken);
    std::printf("%s: %d aircraft with full tracks painted, %.0f s, %ld ticks: longest tick gap %.1f ms (mean %.1f ms, %ld over 50 ms); "
                "frames sent %ld (%.0f/s), taken %ld, lost %ld; bytes the pseudo-terminal dropped unread %lld; "
                "bad frames %d\n",
                what, std::min(inTable, 16384 - kBoxAircraft), seconds, r.ticks, r.longestGapMs, r.meanGapMs, r.gapsOver50Ms, r.framesSent,
                r.framesSent / seconds, r.framesTaken, lost, r.droppedBytes, r.badFrames);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    double big = 15, small = 15;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--full")
            small = 60;
        else if (a == "--decoded-list")
            showDecodedList = true;
        else if (a == "--seconds-16384" && i + 1 < argc)
            big = std::atof(argv[++i]);
        else if (a == "--seconds-1000" && i + 1 < argc)
            small = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_tick_gaps [--full] [--decoded-list] [--seconds-16384 S] [--seconds-1000 S]\n");
            return 2;
        }
    }
    TimingApp app(argc, argv);
    if (big > 0)
        Print("tick gaps, 16384 aircraft in the table", 16384, big, Run(16384, big));
    if (small > 0)
        Print("tick gaps, 1000 aircraft", 1000, small, Run(1000, small));
    return 0;
}
