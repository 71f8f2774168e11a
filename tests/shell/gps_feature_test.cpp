/*
 * Drives GpsFeature inside a ShellFixture window. Most tests feed it NMEA sentences from a
 * simulated receiver (sim::GpsBox) through a pseudo-terminal (sim::PtyHarness), and they skip when
 * no terminal can be started. Each test points Receiver().Settings().Port at a device before
 * triggering the "use1" action, which opens the port and starts the poll timer; triggering it
 * again switches both off. The tests read the map centre from Core().view, the fixture's boxes
 * list of shown message texts, and the init file written on close.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cmath>

#include "links/ui/gps_feature.h"
#include "links/ui/gps_window.h"
#include "links/gps_sky_plot.h"
#include "links/ui/port_setup_dialog.h"
#include "platform/canvas.h"
#include "platform/settings_file.h"
#include "sim/gps_sim.h"
#include "sim/pty.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::platform;
using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

using testsupport::WaitUntil;

namespace {

// Adds helpers that reach the window's GPS feature and answer its port dialog.
class GpsFeatureTest : public ShellFixture {
protected:
    // Dereferences Find's result without a check, so every window from Start must hold a
    // GpsFeature.
    GpsFeature& Gps(MainWindow& w) { return *w.Find<GpsFeature>(); }

    // Opens "select GPS-COM-port"; inside the dialog, look sees it and
    // chooses a rate (or none), then "OK".
    static void ChooseRate(MainWindow& w, std::function<void(PortSetupDialog&)> look, const QString& rate)
    {
        bool seen = false;
        // The zero-delay timer is queued before the trigger. The dialog's modal loop then runs it
        // while the dialog is the active modal widget; with no such dialog it returns and seen
        // stays false.
        QTimer::singleShot(0, &w, [&] {
            auto* d = qobject_cast<PortSetupDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            seen = true;
            look(*d);
            // findText gives -1 for a rate that is not offered, and then the current selection is
            // kept before OK.
            const int at = d->BaudrateComboBox->findText(rate);
            if (at >= 0)
                d->BaudrateComboBox->setCurrentIndex(at);
            d->okButton->click();
        });
        Child(w, "selectCOMport1")->trigger();
        // Fails if the dialog never appeared.
        ASSERT_TRUE(seen);
    }
};

// The map centre in degrees.
std::pair<double, double> CentreOf(MainWindow& w)
{
    const ViewState& v = w.Core().view;
    // The view holds radians. For example, 0.8465 rad × 180 / π is about 48.5°.
    return {v.CenterLat * 180 / M_PI, v.CenterLon * 180 / M_PI};
}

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
    // The terminal's line rate matches the 4800 that the feature opens the port at by default
    // (checked again in the port-dialog test).
    pty.SetBaudRate(4800);
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();

    auto w = Start();
    GpsFeature& gps = Gps(*w);
    // Must be set before "use1", because the port is opened when the action is triggered.
    gps.Receiver().Settings().Port = pty.SlavePath();
    Child(*w, "use1")->trigger();
    ASSERT_TRUE(gps.UseGpsItem()->isChecked());
    EXPECT_TRUE(gps.PollTimer()->isActive());

    const ViewState& view = w->Core().view;
    // Waits up to 8 s for the centre to come within 0.05° of the simulated latitude.
    ASSERT_TRUE(WaitUntil([&] { return std::fabs(view.CenterLat * 180 / M_PI - 48.5) < 0.05; }, 8000));
    EXPECT_NEAR(view.CenterLon * 180 / M_PI, 9.25, 0.05);
    // The receiver moves on: so does the map.
    const double firstLat = view.CenterLat;
    // At 600 knots the receiver covers a sixth of a degree per minute along its track, so it
    // passes MoveTo's 0.0001 rad (about 0.0057°) threshold within seconds.
    ASSERT_TRUE(WaitUntil([&] { return view.CenterLat != firstLat; }, 8000));
    EXPECT_TRUE(gps.Receiver().Data().Valid);

    GpsWindow* window = gps.ShowData();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "GPS Data");
    // The window reads the receiver data when Redraw is called, so the test waits for a 3D fix
    // first and then redraws.
    ASSERT_TRUE(WaitUntil([&] { return gps.Receiver().Data().FixType == 3; }, 5000));
    window->Redraw();
    EXPECT_EQ(Child<QLabel>(*window, "FixLabel")->text(), "3D");
    EXPECT_EQ(Child<QLabel>(*window, "ValidLabel")->text(), "VALID");
    window->close();
    // Runs pending deleteLater calls, so the window closed above is actually destroyed before
    // NewestWindow is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(gps.NewestWindow(), nullptr);   // closed windows are freed

    // The second trigger switches GPS off. That must stop the timer and close the port, or the
    // terminal would still be held.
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
    // The first poll tick fails to open the missing device and shows a message box.
    ASSERT_TRUE(WaitUntil([&] { return !boxes.isEmpty(); }, 3000));
    // Let further ticks pass: no second box.
    QElapsedTimer t;
    t.start();
    // Further ticks get 1.2 s of event processing; if the feature stayed on, they would add more
    // boxes.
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
    // The fixed "x" date keeps the rendered text independent of the clock.
    const QString saved = QString::fromLatin1(w->Settings().Render(QStringLiteral("x")));
    EXPECT_TRUE(saved.contains(WriteInitString(QStringLiteral("ComPort2"), QStringLiteral("COM1")) + "\r\n"));
    // BaudRate2 stores an index, not a rate: 9 maps to 19200 below, and choosing 9600 in the
    // dialog writes 7.
    EXPECT_TRUE(saved.contains(WriteInitInt(QStringLiteral("BaudRate2"), 6) + "\r\n"));
    testsupport::RecordingInfoSink infoList;
    const QStringList& info = infoList.lines;
    // ApplyLine reports problems into infoList, whose lines are watched through info.
    w->Settings().ApplyLine(WriteInitInt(QStringLiteral("BaudRate2"), 9), infoList);
    EXPECT_EQ(gps.Receiver().Settings().BaudRate, 19200);
    EXPECT_TRUE(info.isEmpty());
    // An index outside the table is refused with one error line; both the rate and the index keep
    // their previous values.
    w->Settings().ApplyLine(WriteInitInt(QStringLiteral("BaudRate2"), 16), infoList);
    EXPECT_EQ(gps.Receiver().Settings().BaudRate, 19200);   // refused
    EXPECT_EQ(gps.BaudRateIndex(), 9);
    ASSERT_EQ(info.size(), 1);
    EXPECT_TRUE(info[0].startsWith("##error init file:"));
}

TEST_F(GpsFeatureTest, SamePositionTwiceDoesNotRepaint)
{
    auto w = Start();
    GpsFeature& gps = Gps(*w);
    // MoveTo takes degrees and centres the map.
    gps.MoveTo(48.1173, 11.5167);
    const ViewState& view = w->Core().view;
    EXPECT_NEAR(view.CenterLat * 180 / M_PI, 48.1173, 1e-9);
    const double lat = view.CenterLat;
    gps.MoveTo(48.1173 + 1e-4, 11.5167);   // within 0.0001 rad: nothing
    // The second call moves too little to reach the threshold, so the centre is left unchanged.
    EXPECT_EQ(view.CenterLat, lat);
}

TEST_F(GpsFeatureTest, ColdStartNeverSendsMapToInvalidPosition)
{
    // Three seconds without a fix (status "V", fix quality 0, 0/0), then the
    // second whose GLL still says "V" at 0/0 while RMC and GGA have the fix:
    // the receiver stops there at first.
    sim::GpsOptions o;
    o.Lat = 48.5;
    o.Lon = 9.25;
    // Three seconds without a fix; the box then stops after its fourth second (StopAfter = 4).
    o.ColdStart = 3;
    o.StopAfter = 4;
    sim::GpsBox box(o);
    sim::PtyHarness pty;
    pty.SetBaudRate(0);   // a second's sentences arrive together, in one poll
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();

    auto w = Start();
    GpsFeature& gps = Gps(*w);
    const auto start = CentreOf(*w);
    // The starting centre must be well away from 0/0, or the near-zero check below could not tell
    // a wrong move apart.
    ASSERT_GT(std::fabs(start.first) + std::fabs(start.second), 10.0);
    gps.Receiver().Settings().Port = pty.SlavePath();
    Child(*w, "use1")->trigger();
    ASSERT_TRUE(gps.PollTimer()->isActive());

    bool nearZero = false;
    // Wraps WaitUntil so that every check also samples the centre and records any moment within 1°
    // of 0/0.
    auto watch = [&](auto done, int ms) {
        return WaitUntil([&] {
            const auto c = CentreOf(*w);
            if (std::fabs(c.first) < 1 && std::fabs(c.second) < 1)
                nearZero = true;
            return done();
        }, ms);
    };
    // Waits until all four seconds are sent and the terminal has no unread bytes, which means the
    // feature has read them.
    ASSERT_TRUE(watch([&] { return box.SecondsSent() >= 4 && pty.Unread() == 0; }, 8000));
    watch([] { return false; }, 1500);   // a few more polls
    EXPECT_FALSE(nearZero);
    EXPECT_EQ(CentreOf(*w), start);   // no valid report: the map stays
    EXPECT_NEAR(gps.Receiver().Data().Lat, 0, 1e-9);   // what the receiver said, shown grey

    // The fix holds from here on: the map follows it, never by way of 0/0.
    box.SetStopAfter(-1);
    // The map must travel straight to the fix, and nearZero checks that it never passed 0/0 on the
    // way.
    ASSERT_TRUE(watch([&] { return std::fabs(CentreOf(*w).first - 48.5) < 0.05; }, 8000));
    EXPECT_NEAR(CentreOf(*w).second, 9.25, 0.05);
    EXPECT_FALSE(nearZero);
    Child(*w, "use1")->trigger();
    pty.Close();
}

TEST_F(GpsFeatureTest, PortDialogOffersReceiverRatesAppliedAtOnceAndKept)
{
    sim::GpsBox box;
    sim::PtyHarness pty;
    // With no rate set, the terminal reports the rate the feature opened it at.
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    {
        auto w = Start();
        GpsFeature& gps = Gps(*w);
        gps.Receiver().Settings().Port = pty.SlavePath();
        Child(*w, "use1")->trigger();
        ASSERT_TRUE(WaitUntil([&] { return gps.Receiver().Port().IsOpen(); }, 3000));
        EXPECT_EQ(pty.LineRate(), 4800);

        QStringList items;
        QString current;
        // Records the offered rates and the preselected one, then picks 9600.
        ChooseRate(*w, [&](PortSetupDialog& d) {
            for (int i = 0; i < d.BaudrateComboBox->count(); ++i)
                items << d.BaudrateComboBox->itemText(i);
            current = d.BaudrateComboBox->currentText();
        }, QStringLiteral("9600"));
        EXPECT_EQ(items, (QStringList{"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400",
                                      "56000", "57600", "115200", "128000", "256000"}));
        EXPECT_EQ(current, "4800");
        // The open port runs at the new rate now, with "use GPS" still on.
        EXPECT_TRUE(gps.Receiver().Port().IsOpen());
        // The new rate reaches the already open port without reopening it through "use1".
        EXPECT_EQ(pty.LineRate(), 9600);
        EXPECT_TRUE(gps.UseGpsItem()->isChecked());
        EXPECT_TRUE(boxes.isEmpty());
        // Closing the window writes the init file, which InitText reads afterwards.
        w->close();
    }
    const QByteArray init = InitText();
    EXPECT_TRUE(init.contains(WriteInitInt(QStringLiteral("BaudRate2"), 7).toLatin1() + "\r\n")) << init.constData();
    EXPECT_TRUE(init.contains(WriteInitString(QStringLiteral("ComPort2"), pty.SlavePath()).toLatin1() + "\r\n"));

    // The next start takes the rate again; the dialog shows it; Cancel or an
    // unchanged rate leaves the port alone.
    auto w = Start();
    GpsFeature& gps = Gps(*w);
    EXPECT_EQ(gps.Receiver().Settings().BaudRate, 9600);
    Child(*w, "use1")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return gps.Receiver().Port().IsOpen(); }, 3000));
    EXPECT_EQ(pty.LineRate(), 9600);
    QString current;
    // The dialog preselects the stored 9600, and choosing 19200 applies it at once.
    ChooseRate(*w, [&](PortSetupDialog& d) { current = d.BaudrateComboBox->currentText(); }, QStringLiteral("19200"));
    EXPECT_EQ(current, "9600");
    EXPECT_EQ(pty.LineRate(), 19200);
    w->close();
    // The stored index follows the new rate.
    EXPECT_TRUE(InitText().contains(WriteInitInt(QStringLiteral("BaudRate2"), 9).toLatin1() + "\r\n"));
    pty.Close();
}

TEST_F(GpsFeatureTest, SkyPlotOfMultiSignalReceiverShowsEachSatelliteOnce)
{
    // A receiver after NMEA 4.10: GSV sets closed by their signal ID, and an
    // L2 set for six of the GPS satellites, mostly without signal level.
    sim::GpsOptions o;
    o.Talker = "GN";
    o.SignalIds = true;
    sim::GpsBox box(o);
    sim::PtyHarness pty;
    pty.SetBaudRate(0);
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();

    auto w = Start();
    GpsFeature& gps = Gps(*w);
    gps.Receiver().Settings().Port = pty.SlavePath();
    Child(*w, "use1")->trigger();
    const GpsData& d = gps.Receiver().Data();
    // Waits until both watched satellite slots are filled, shown by a PRN that is not negative.
    ASSERT_TRUE(WaitUntil([&] { return d.Satellites[0][6][5].Prn >= 0 && d.Satellites[0][1][9].Prn >= 0; }, 8000));

    GpsWindow* window = gps.ShowData();
    window->Redraw();
    const QImage shown = Child<QLabel>(*window, "GpsImage")->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    // A sky plot drawn from empty data is the reference for pixels that no satellite may touch.
    QImage empty(kSkyPlotSize, kSkyPlotSize, QImage::Format_RGB32);
    DrawSkyPlot(empty, GpsData{});
    ASSERT_EQ(shown.size(), empty.size());
    // Around "N": only the letter and the axis, no satellite numbered by a
    // signal ID at the edge.
    for (int y = 0; y < 20; ++y)
        for (int x = 170; x < 215; ++x)
            ASSERT_EQ(shown.pixel(x, y), empty.pixel(x, y)) << x << "," << y;
    // Satellite 5 is in both sets; it is drawn with its L1 level, filled.
    const GpsSatellite* five = nullptr;
    for (const GpsSatellite& s : d.Satellites[0][1])
        if (s.Prn == 5)
            five = &s;
    ASSERT_NE(five, nullptr);
    ASSERT_EQ(five->Snr, 23);
    // SatellitePoint places a satellite by elevation and azimuth, in the same geometry the plot
    // uses.
    const QPoint at = SatellitePoint(shown, five->Elevation, five->Azimuth);
    // Masking with 0xFFFFFF compares only the RGB bits and ignores alpha, so the filled dot must
    // carry the colour for level 23.
    EXPECT_EQ(shown.pixel(at) & 0xFFFFFF, ColorFromBgr(SatelliteColour(23)).rgb() & 0xFFFFFF);
    window->close();
    // Switches GPS off before the terminal is closed.
    Child(*w, "use1")->trigger();
    pty.Close();
}
