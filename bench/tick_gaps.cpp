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
// The painted aircraft are made as in display_paint_bench.cpp, round the
// map's centre.  The box's traffic (2500 aircraft, enough to fill the line)
// flies on the far side of the earth, so it is decoded and kept in the
// table but not painted; with 16384 painted aircraft the table is full and
// the box's frames are decoded without a slot.
//
// Frames lost: frames the box sent minus frames the intake split, less at
// most the box's 512-byte output queue still under way at the end; the
// pseudo-terminal's dropped bytes (unread bytes beyond its 16384-byte
// input, as a UART overruns) are shown as well.  The frame-rate step is kept
// from running (it clears the frame counter), as main_loop_bench.cpp does.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "display/situation_display.h"
#include "display/ui/map_feature.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_feature.h"
#include "platform/programdir.h"
#include "platform/ui/message_box.h"
#include "shell/main_window.h"
#include "shell/program_core.h"
#include "sim/decoder_sim.h"
#include "sim/pty.h"

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr int kBaud = 3000000;
constexpr int kBoxAircraft = 2500;

// n aircraft with full tracks round 51 N 6 E, as the paint bench makes them.
void FillAircraft(AircraftTable& planes, int n)
{
    const TDateTime now = Now();
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int i = 0; i < n; ++i) {
        AircraftRecord& a = planes.Planes[i];
        a.InUse = 1;
        a.Airborne = 1;
        a.Icao24 = 0x400000 + i;
        a.Colour = SlotColour(i);
        a.IffCode = -1;
        a.SymbolClass = i % 4;
        a.Speed = 250 + 200 * rnd();
        a.Heading = 2 * M_PI * rnd();
        a.VertRate = 0;
        a.LastPosTime = now;
        a.LastSeen = now;
        a.FirstSeen = now;
        a.PosQuality = 3;
        double lat = 51.0 + (rnd() - 0.5) * 3.0, lon = 6.0 + (rnd() - 0.5) * 5.0;
        const double dlat = std::cos(a.Heading) * 0.004, dlon = std::sin(a.Heading) * 0.006;
        const int cruise = 10000 + static_cast<int>(28000 * rnd());
        for (int j = 0; j < kTrackPoints; ++j) {
            GeoPoint& p = a.Track[j];
            p = MakeGeoPoint(lat * kDeg, lon * kDeg);
            p.Altitude = std::min(2000 + j * 20, cruise);
            lat += dlat;
            lon += dlon;
        }
        a.TrackLast = kTrackPoints - 1;
        a.Lat = lat;
        a.Lon = lon;
        a.Altitude = a.Track[kTrackPoints - 1].Altitude;
    }
    planes.MaxPlaneIndex = std::max(planes.MaxPlaneIndex, n - 1);
}

struct Result {
    bool ok = false;
    std::string error;
    long ticks = 0;
    double longestGapMs = 0, meanGapMs = 0;
    double longestPaintTickMs = 0;
    long framesSent = 0, framesTaken = 0;
    long long droppedBytes = 0;
    int badFrames = 0;
};

Result Run(int aircraft, double seconds)
{
    Result r;
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    SetMessageBoxHandler([](MsgKind, const QString&, const QString&) { return MsgButton::Ok; });
    auto form = std::make_unique<MainWindow>(16384, QStringLiteral("big"));
    form->Arguments = {QStringLiteral("korvantis")};
    form->RunStartup();
    form->show();
    QApplication::processEvents();

    ProgramCore& core = form->Core();
    core.planes->Clear();
    FillAircraft(*core.planes, aircraft);
    // Project the tracks once, as a zoom or a pan would.
    form->Find<MapFeature>()->RepaintMap(true, true);

    sim::TrafficOptions traffic;
    traffic.CentreLat = -51.0;   // the far side of the earth: not painted
    traffic.CentreLon = -174.0;
    traffic.Aircraft = kBoxAircraft;
    sim::BeastBox box(traffic);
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
    link.connect();
    if (!link.PortOpen()) {
        r.error = "the decoder port did not open: " + link.InfoLines.join(QStringLiteral(" | ")).toStdString();
        pty.Close();
        SetProgramDir(QString());
        return r;
    }
    if (!link.BeastBinaryFormat())
        link.ToggleBeastBinaryFormat();
    // Until the box streams binary records; what came before is not counted.
    QElapsedTimer wait;
    wait.start();
    while (!box.Binary() && wait.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTimer* timer = form->MainLoopTimer();
    if (!timer->isActive())
        timer->start();

    // Each tick's end: the gap since the last one, the frames taken.
    QElapsedTimer clock;
    clock.start();
    qint64 last = -1;
    double totalGap = 0;
    long taken = 0;
    int lastCount = core.intake.FrameCount;
    const int sentAtStart = box.FramesSent();
    const qint64 droppedAtStart = pty.Overruns();
    const int badAtStart = core.intake.BadFrameCount;
    bool counting = true;
    QObject::connect(timer, &QTimer::timeout, form.get(), [&] {
        const qint64 now = clock.nsecsElapsed();
        if (counting && last >= 0) {
            const double gap = (now - last) / 1e6;
            r.longestGapMs = std::max(r.longestGapMs, gap);
            totalGap += gap;
            ++r.ticks;
        }
        last = now;
        taken += core.intake.FrameCount - lastCount;
        lastCount = core.intake.FrameCount;
        // The frame-rate step would clear the counter.
        core.loop.RateTicks = 0;
        // The painted aircraft stay current.
        const TDateTime t = Now();
        for (int i = 0; i < aircraft; ++i)
            core.planes->Planes[i].LastSeen = t;
    });

    QElapsedTimer run;
    run.start();
    while (run.elapsed() < seconds * 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    counting = false;
    // The box stops; what it sent is worked off.
    box.SetVanished(true);
    QElapsedTimer drain;
    drain.start();
    while (drain.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    r.framesSent = box.FramesSent() - sentAtStart;
    r.framesTaken = taken;
    r.droppedBytes = pty.Overruns() - droppedAtStart;
    r.badFrames = core.intake.BadFrameCount - badAtStart;
    r.meanGapMs = r.ticks ? totalGap / r.ticks : 0;
    r.ok = true;

    link.disconnect();
    pty.Close();
    form->close();
    form.reset();
    SetProgramDir(QString());
    return r;
}

void Print(const char* what, int aircraft, double seconds, const Result& r)
{
    if (!r.ok) {
        std::printf("%s: %s\n", what, r.error.c_str());
        return;
    }
    const long lost = std::max(0L, r.framesSent - r.framesTaken);
    std::printf("%s: %d aircraft painted, %.0f s, %ld ticks: longest tick gap %.1f ms (mean %.1f ms); "
                "frames sent %ld (%.0f/s), taken %ld, lost %ld; bytes the pseudo-terminal dropped unread %lld; "
                "bad frames %d\n",
                what, aircraft, seconds, r.ticks, r.longestGapMs, r.meanGapMs, r.framesSent,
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
        else if (a == "--seconds-16384" && i + 1 < argc)
            big = std::atof(argv[++i]);
        else if (a == "--seconds-1000" && i + 1 < argc)
            small = std::atof(argv[++i]);
        else {
            std::fprintf(stderr, "usage: bench_tick_gaps [--full] [--seconds-16384 S] [--seconds-1000 S]\n");
            return 2;
        }
    }
    QApplication app(argc, argv);
    if (big > 0)
        Print("tick gaps, 16384 aircraft", 16384, big, Run(16384, big));
    if (small > 0)
        Print("tick gaps, 1000 aircraft", 1000, small, Run(1000, small));
    return 0;
}
