// The map in the main window as the main loop paints it: at each tick 300
// aircraft move and the loop and the decoder each ask for a painting, then
// the event loop runs as after the tick.
//
// - LoopTicks/shown: the window shown; the paintings of a tick are painted
//   once and shown by one paint event.
// - LoopTicks/hidden: the window never shown (a headless run): nothing is
//   painted.
// - LoopTicks/minimised: the window shown, then minimised.
// Baseline in the same run: an empty widget of the map's size updated and
// painted once a tick (EmptyWidgetBaseline), what any shown window pays.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "bench/bench_ratio.h"
#include "display/ui/map_feature.h"
#include "intake/aircraft_table.h"
#include "platform/programdir.h"
#include "platform/ui/message_box.h"
#include "shell/main_window.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::intake;
using namespace korvantis::shell;

namespace {

constexpr int kAircraft = 300;

enum class Shown { Shown, Hidden, Minimised };

void LoopTicks(benchmark::State& state)
{
    QTemporaryDir dir;
    SetProgramDir(dir.path());
    SetMessageBoxHandler([](MsgKind, const QString&, const QString&) { return MsgButton::Ok; });
    auto form = std::make_unique<MainWindow>(16384, QStringLiteral("big"));
    form->Arguments = {QStringLiteral("korvantis")};
    form->RunStartup();
    const auto how = static_cast<Shown>(state.range(0));
    if (how != Shown::Hidden) form->show();
    if (how == Shown::Minimised) form->showMinimized();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    MapFeature& map = *form->Find<MapFeature>();
    AircraftTable& planes = *form->Core().planes;
    for (int i = 0; i < kAircraft; ++i) {
        AircraftRecord& a = planes[planes.NewAircraft(0x400000 + i)];
        a.Airborne = 1;
        a.Altitude = 30000;
        a.TrackLast = 0;
        a.Track[0].Visible = true;
        a.Track[0].X = (i * 37) % 600 - 300;
        a.Track[0].Y = (i * 53) % 600 - 300;
    }
    int step = 0;
    const int paintings = map.Display().Paintings;
    for (auto _ : state) {
        ++step;
        for (int i = 0; i <= planes.MaxPlaneIndex; ++i) planes.Planes[i].Track[0].X += (step % 2) ? 1 : -1;
        map.RepaintMap(false, false);
        map.RepaintMap(false, false);
        QApplication::processEvents();
    }
    state.counters["paintings/tick"] =
        benchmark::Counter(map.Display().Paintings - paintings, benchmark::Counter::kAvgIterations);
    form->close();
    form.reset();
    SetProgramDir(QString());
}
BENCHMARK(LoopTicks)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

class EmptyWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(this);
        p.fillRect(e->rect(), Qt::white);
    }
};

void EmptyWidgetBaseline(benchmark::State& state)
{
    EmptyWidget w;
    w.setAttribute(Qt::WA_OpaquePaintEvent);
    w.resize(633, 663);
    w.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    for (auto _ : state) {
        w.update();
        QApplication::processEvents();
    }
}
BENCHMARK(EmptyWidgetBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RunRatioBenchmarks(argc, argv, [](RatioReporter& reporter) {
        reporter.AddPair("LoopTicks/0", "EmptyWidgetBaseline", "map shown, 300 aircraft moving (empty widget / tick)");
        reporter.AddPair("LoopTicks/1", "EmptyWidgetBaseline", "map hidden (empty widget / tick)");
        reporter.AddPair("LoopTicks/2", "EmptyWidgetBaseline", "map minimised (empty widget / tick)");
    });
}
