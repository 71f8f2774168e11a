// Devices that go while the program reads them, inside the whole main
// window: a decoder box of each kind and the GPS receiver on a
// pseudo-terminal whose other side closes, as a pulled USB cable looks.
// The port is closed and told, the window shows what it shows after
// "disconnect" (or after a GPS port that would not open), and a box that
// comes back is connected again.  Every wait is bounded.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGroupBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <memory>

#include <sys/resource.h>

#include "intake/intake.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_menus.h"
#include "links/ui/gps_feature.h"
#include "sim/decoder_sim.h"
#include "sim/gps_sim.h"
#include "sim/pty.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

namespace {

// Descriptors of this process open on the device at path.
int DescriptorsOn(const QString& path)
{
    int n = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files))
        if (fd.symLinkTarget() == path)
            ++n;
    return n;
}

// CPU time of the calling thread, seconds.
double ThreadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the window's events for ms, waiting for them as the program does.
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct BoxKind {
    const char* name;
    const char* kindItem;   // the item of the "decoder" menu
    std::function<std::unique_ptr<sim::SimBox>()> make;
    bool startButton;       // the rxControl streams after "Start"
};

const BoxKind kKinds[] = {
    {"orvex", "Orvex2", [] { return std::make_unique<sim::OrvexBox>(); }, false},
    {"gns5890",
     "GNS58901",
     [] {
         auto b = std::make_unique<sim::OrvexBox>();
         b->SetGns5890(true);
         return b;
     },
     false},
    {"rxcontrol", "rxControl1", [] { return std::make_unique<sim::RxControlBox>(); }, true},
    {"beast", "Beast1", [] { return std::make_unique<sim::BeastBox>(); }, false},
};

// What the user sees of the decoder: the lamp, the port controls, the
// kinds' menus and buttons, the panel and whether the main loop runs.
struct Controls {
    bool lampLit, selectPortEnabled, connectEnabled, ownMenuShown, beastMenuShown, startStopShown, modeGroupShown,
        voltagesShown, voltagesText, timerRunning;
    bool operator==(const Controls&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Controls& c)
{
    return os << "lamp " << c.lampLit << " select " << c.selectPortEnabled << " connect " << c.connectEnabled
              << " own menu " << c.ownMenuShown << " beast menu " << c.beastMenuShown << " start/stop "
              << c.startStopShown << " modes " << c.modeGroupShown << " voltages " << c.voltagesShown << "/"
              << c.voltagesText << " timer " << c.timerRunning;
}

Controls Seen(MainWindow& w)
{
    DecoderMenus& m = MenusOf(w);
    auto* signal = Child<QLabel>(w, "Label3");
    return {m.ComLamp->property("lit").toBool(),
            Child<QAction>(w, "selcetCOMport1")->isEnabled(),
            Child<QAction>(w, "connect1")->isEnabled(),
            m.orvexMenu->menuAction()->isVisible(),
            m.beastMenu->menuAction()->isVisible(),
            m.ButtonStart->isVisibleTo(&w),
            m.modeGroup->isVisibleTo(&w),
            signal->isVisibleTo(&w),
            signal->text() != QStringLiteral("U-signal ="),
            w.MainLoopTimer()->isActive()};
}

class UnpluggedDeviceTest : public ShellFixture {
protected:
    QString ErrorLog()
    {
        QString all;
        for (const QString& f : QDir(dir + "log").entryList({"errorlog*"}, QDir::Files))
            all += QString::fromUtf8(testsupport::ReadAll(dir + "log/" + f));
        return all;
    }
    // Chooses the port as the port dialog would, connects, and waits for
    // frames.
    static bool ConnectAndTakeFrames(MainWindow& w, const BoxKind& kind, const QString& port)
    {
        LinkOf(w).ComSettings.Port = port;
        Child<QAction>(w, "connect1")->trigger();
        if (!DecoderOf(w).Port().IsOpen())
            return false;
        if (kind.startButton)
            MenusOf(w).ButtonStart->click();
        const int before = w.Core().intake.Counters().FrameCount;
        return testsupport::WaitFor([&] { return w.Core().intake.Counters().FrameCount > before + 5; }, 8000);
    }
};

TEST_F(UnpluggedDeviceTest, ABoxThatGoesIsDisconnectedAndTold)
{
    for (const BoxKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<sim::SimBox> box = kind.make();
        sim::PtyHarness pty;
        if (!pty.Start(box.get()))
            GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
        const QString path = pty.SlavePath();
        // With the error log ("/E").
        auto w = Start({QStringLiteral("/E")});
        Child<QAction>(*w, kind.kindItem)->trigger();
        ASSERT_TRUE(ConnectAndTakeFrames(*w, kind, path)) << InfoText(*w).toStdString();
        // What "disconnect" leaves, for the box that goes to leave as well.
        Child<QAction>(*w, "disconnect1")->trigger();
        const Controls disconnected = Seen(*w);
        ASSERT_TRUE(ConnectAndTakeFrames(*w, kind, path)) << InfoText(*w).toStdString();
        ASSERT_TRUE(Seen(*w).lampLit);
        const QStringList linesBefore = InfoListLines(*w);
        const QString line = "Decoder: lost the COM-port " + path + ": Input/output error";
        const qsizetype loggedBefore = ErrorLog().count(line);

        pty.Close();
        ASSERT_TRUE(testsupport::WaitFor([&] { return !DecoderOf(*w).Port().IsOpen(); }, 5000));
        EXPECT_EQ(DescriptorsOn(path), 0);
        const QStringList lines = InfoListLines(*w).mid(linesBefore.size());
        EXPECT_EQ(lines, QStringList{line});
        EXPECT_EQ(ErrorLog().count(line), loggedBefore + 1) << ErrorLog().toStdString();
        EXPECT_EQ(Seen(*w), disconnected);
        EXPECT_FALSE(Seen(*w).lampLit);

        // The box is back under another name: chosen, it connects.
        std::unique_ptr<sim::SimBox> again = kind.make();
        sim::PtyHarness back;
        ASSERT_TRUE(back.Start(again.get()));
        EXPECT_TRUE(ConnectAndTakeFrames(*w, kind, back.SlavePath())) << InfoText(*w).toStdString();
        EXPECT_TRUE(Seen(*w).lampLit);
        Child<QAction>(*w, "disconnect1")->trigger();
        w->close();
        back.Close();
    }
}

TEST_F(UnpluggedDeviceTest, AGpsReceiverThatGoesSwitchesUseGpsOffWithoutSpinning)
{
    sim::GpsOptions o;
    o.Lat = 48.5;
    o.Lon = 9.25;
    sim::GpsBox box(o);
    sim::PtyHarness pty;
    pty.SetBaudRate(4800);
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    const QString path = pty.SlavePath();
    auto w = Start();
    GpsFeature& gps = *w->Find<GpsFeature>();
    gps.Receiver().Settings().Port = path;
    Child<QAction>(*w, "use1")->trigger();
    ASSERT_TRUE(gps.UseGpsItem()->isChecked());
    ASSERT_TRUE(testsupport::WaitFor([&] { return gps.Receiver().Data().Valid; }, 8000));

    pty.Close();
    const double cpuBefore = ThreadCpuSeconds();
    RunEvents(1000);
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    // A thread spinning on the hung-up line takes the whole second.
    EXPECT_LT(cpu, 0.5);
    EXPECT_FALSE(gps.UseGpsItem()->isChecked());
    EXPECT_FALSE(gps.PollTimer()->isActive());
    EXPECT_FALSE(gps.Receiver().Port().IsOpen());
    EXPECT_EQ(DescriptorsOn(path), 0);
    EXPECT_EQ(InfoText(*w).count("GPS: lost the GPS-COM-port " + path + ": Input/output error"), 1)
        << InfoText(*w).toStdString();
    // No box: the receiver was there and went.
    EXPECT_TRUE(boxes.isEmpty());

    // Back, and switched on again, it is read.
    sim::GpsBox again(o);
    sim::PtyHarness back;
    back.SetBaudRate(4800);
    ASSERT_TRUE(back.Start(&again));
    gps.Receiver().Settings().Port = back.SlavePath();
    gps.Receiver().Data().Valid = false;
    Child<QAction>(*w, "use1")->trigger();
    EXPECT_TRUE(testsupport::WaitFor([&] { return gps.Receiver().Data().Valid; }, 8000));
    // And when it goes again, it is told with the same reason, not with an
    // error number left over from an earlier read.
    const QString backPath = back.SlavePath();
    back.Close();
    const QString lostAgain = "GPS: lost the GPS-COM-port " + backPath + ": ";
    EXPECT_TRUE(testsupport::WaitFor([&] { return !gps.UseGpsItem()->isChecked(); }, 8000));
    // Two losses in all (the terminal may come back under the same name).
    EXPECT_EQ(InfoText(*w).count(QStringLiteral("GPS: lost the GPS-COM-port ")), 2) << InfoText(*w).toStdString();
    EXPECT_TRUE(InfoText(*w).contains(lostAgain + "Input/output error")) << InfoText(*w).toStdString();
    EXPECT_FALSE(InfoText(*w).contains(QStringLiteral("Resource temporarily unavailable"))) << InfoText(*w).toStdString();
    w->close();
}

}  // namespace
