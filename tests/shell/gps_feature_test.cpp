#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QApplication>
#include <QLabel>
#include <cmath>

#include "links/ui/gps_feature.h"
#include "links/ui/gps_window.h"
#include "platform/settings_file.h"
#include "sim/gps_sim.h"
#include "sim/pty.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using testsupport::WaitUntil;

namespace {

class GpsFeatureTest : public ShellFixture {
protected:
    GpsFeature& Gps(MainWindow& w) { return *w.Find<GpsFeature>(); }
};

}  // namespace

TEST_F(GpsFeatureTest, FollowsSimulatedReceiverOnPseudoTerminal)
{
    sim::GpsOptions o;
    o.Lat = 48.5;
    o.Lon = 9.25;
    o.SpeedKnots = 600;
    o.Talker = "GN";
    sim::GpsBox box(o);
    sim::PtyHarness pty;
    pty.SetBaudRate(4800);
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();

    auto w = Start();
    GpsFeature& gps = Gps(*w);
    gps.Receiver().Settings().Port = pty.SlavePath();
    Child(*w, "use1")->trigger();
    ASSERT_TRUE(gps.UseGpsItem()->isChecked());
    EXPECT_TRUE(gps.PollTimer()->isActive());

    const ViewState& view = w->Core().view;
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(view.CenterLat * 180 / M_PI - 48.5) < 0.05; }, 8000));
    EXPECT_NEAR(view.CenterLon * 180 / M_PI, 9.25, 0.05);
    // The receiver moves on: so does the map.
    const double firstLat = view.CenterLat;
    ASSERT_TRUE(WaitUntil([&] { return view.CenterLat != firstLat; }, 8000));
    EXPECT_TRUE(gps.Receiver().Data().Valid);

    GpsWindow* window = gps.ShowData();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "GPS Data");
    ASSERT_TRUE(WaitUntil([&] { return gps.Receiver().Data().FixType == 3; }, 5000));
    window->Redraw();
    EXPECT_EQ(Child<QLabel>(*window, "FixLabel")->text(), "3D");
    EXPECT_EQ(Child<QLabel>(*window, "ValidLabel")->text(), "VALID");
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gps.NewestWindow(), nullptr);   // closed windows are freed

    Child(*w, "use1")->trigger();
    EXPECT_FALSE(gps.UseGpsItem()->isChecked());
    EXPECT_FALSE(gps.PollTimer()->isActive());
    EXPECT_FALSE(gps.Receiver().Port().IsOpen());
    pty.Close();
}

TEST_F(GpsFeatureTest, PortThatCannotOpenShowsOneBoxAndSwitchesOff)
{
    auto w = Start();
    GpsFeature& gps = Gps(*w);
    gps.Receiver().Settings().Port = dir + QStringLiteral("no-such-port");
    Child(*w, "use1")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }, 3000));
    // Let further ticks pass: no second box.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Can not open the selected GPS-COM-port\rPlease check your COM-port-selection");
    EXPECT_FALSE(gps.UseGpsItem()->isChecked());
    EXPECT_FALSE(gps.PollTimer()->isActive());
}

TEST_F(GpsFeatureTest, PortSettingsKeys)
{
    auto w = Start();
    GpsFeature& gps = Gps(*w);
    const QString saved = QString::fromLatin1(w->Settings().Render(QStringLiteral("x")));
    EXPECT_TRUE(saved.contains(WriteInitString(QStringLiteral("ComPort2"), QStringLiteral("COM1")) + "\r\n"));
    EXPECT_TRUE(saved.contains(WriteInitInt(QStringLiteral("BaudRate2"), 6) + "\r\n"));
    QStringList info;
    w->Settings().ApplyLine(WriteInitInt(QStringLiteral("BaudRate2"), 9), info);
    EXPECT_EQ(gps.Receiver().Settings().BaudRate, 19200);
    EXPECT_TRUE(info.isEmpty());
    w->Settings().ApplyLine(WriteInitInt(QStringLiteral("BaudRate2"), 16), info);
    EXPECT_EQ(gps.Receiver().Settings().BaudRate, 19200);   // refused
    EXPECT_EQ(gps.BaudRateIndex(), 9);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].startsWith("##error init file:"));
}

TEST_F(GpsFeatureTest, SamePositionTwiceDoesNotRepaint)
{
    auto w = Start();
    GpsFeature& gps = Gps(*w);
    gps.MoveTo(48.1173, 11.5167);
    const ViewState& view = w->Core().view;
    EXPECT_NEAR(view.CenterLat * 180 / M_PI, 48.1173, 1e-9);
    const double lat = view.CenterLat;
    gps.MoveTo(48.1173 + 1e-4, 11.5167);   // within 0.0001 rad: nothing
    EXPECT_EQ(view.CenterLat, lat);
}
