// The decoder link against the simulated boxes on a pseudo-terminal, over
// the serial port class the decoder uses.  Every wait is for an event, bounded.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "links/decoder_link.h"
#include "links/ui/port_setup_dialog.h"
#include "platform/tty_serial_port.h"
#include "sim/decoder_sim.h"
#include "sim/pty.h"
#include "tests/links/link_menus_window.h"
#include "tests/links/link_test_support.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

namespace {

// Each test runs a simulated box behind a pseudo-terminal and talks to it through the real TTY
// serial port, the intake and the link, with a recording host in place of the dialogs and the main
// timer.
class PtyLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each warning box's caption is collected and answered with true, so the tests can expect
        // no boxes or exactly "OOPS".
        host.Warning = [this](bool, const QString& c, const QString&) {
            boxes << c;
            return true;
        };
    }
    void TearDown() override
    {
        // The order matters: the link stops and closes the port first, then the harness stops, and
        // only then is the box released, because the harness's worker uses it until Close.
        link.StopAndClosePort();
        pty.Close();
        box_.reset();
    }
    bool Start(sim::SimBox& box)
    {
        // False when no pseudo-terminal can be made; START_OR_SKIP then skips the test. On success
        // the link is pointed at the slave side.
        if (!pty.Start(&box)) {
            return false;
        }
        link.ComSettings.Port = pty.SlavePath();
        return true;
    }
    // Polls the port as the main loop does until pred holds, for at most
    // ms; answers pred.
    template <class Pred>
    bool PollUntil(Pred pred, int ms = 5000)
    {
        // Each round reads the port into the intake as the main loop would; without this, frames
        // would never reach the ring.
        return testsupport::WaitUntil(
            [&] {
                intake.ReadDecoderPort(port);
                return pred();
            },
            ms);
    }
    // The box's side runs on the harness's thread: waits for it.
    template <class Pred>
    bool BoxUntil(Pred pred, int ms = 5000)
    {
        // Only waits: the box changes its state on the harness's thread, with nothing to read on
        // this side.
        return testsupport::WaitUntil(pred, ms);
    }

    template <class T>
    T& Make()
    {
        // The fixture owns the box, so the reference stays valid until TearDown; a second Make
        // would destroy the first box.
        auto b = std::make_unique<T>();
        T& ref = *b;
        box_ = std::move(b);
        return ref;
    }

    // Declared before the harness, so it is destroyed after it, because members are destroyed in
    // reverse order.
    std::unique_ptr<sim::SimBox> box_;   // outlives the harness's worker
    sim::PtyHarness pty;
    TtySerialPort port;
    RecordingHost host;
    AttachedBox attached;
    // The intake and the link take references to members declared above them, so this order of
    // declaration must be kept.
    Intake intake{host, attached};
    RecordingLogs logs;
    DecoderLink link{port, intake, attached, host, host, logs};
    QStringList boxes;
};

// GTEST_SKIP returns from the test body, so no step after the macro runs without a
// pseudo-terminal.
#define START_OR_SKIP(box)                                  \
    if (!Start(box))                                        \
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();

TEST_F(PtyLinkTest, OwnDecoderFirmware12DetectStreamAndDisconnect)
{
    auto& box = Make<sim::OrvexBox>();
    box.SetFirmware(12);
    box.SetVoltage(1, 512);
    box.SetVoltage(0, 256);
    START_OR_SKIP(box);
    // Opening and detecting runs to the end before it returns, so the checks that follow see the
    // finished detection.
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen()) << host.memo.join("|").toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(attached.DetectedDecoder, kOrvexKind);
    // Every command the box received, in order, through the detection and the start of streaming;
    // a step added to or moved in the detection changes this list.
    const std::vector<QByteArray> expected = {
        QByteArray("\x43\x00", 2), QByteArray("\x00", 1),
        QByteArray("\x43\x00", 2), QByteArray("\x51\x01\x00", 3), QByteArray("\x37\x03", 2), QByteArray("\x43\x00", 2),
        QByteArray("\x43\x00", 2), QByteArray("\x51\x00\x00", 3), QByteArray("\x37\x03", 2), QByteArray("\x43\x00", 2),
        QByteArray("\x38", 1), QByteArray("\x5A\x05\x01\x03", 4),
        QByteArray("\x43\x00", 2), QByteArray("\x43\x80", 2), QByteArray("\x43\x82", 2)};
    EXPECT_EQ(box.Commands(), expected);
    EXPECT_EQ(link.intake().Voltages.Signal, "U-signal = 2500mV");
    EXPECT_EQ(link.intake().Voltages.Reference, "U-ref = 1250mV");
    EXPECT_EQ(box.ModeByte(), 0x82);
    EXPECT_TRUE(intake.PortBinary());
    EXPECT_TRUE(host.mainTimerOn);

    // Binary frames reach the ring, none of them bad.
    EXPECT_TRUE(PollUntil([&] { return intake.Ring().Count() >= 20; }));
    EXPECT_EQ(intake.Counters().BadFrameCount, 0);

    link.StopAndClosePort();
    EXPECT_FALSE(port.IsOpen());
    // The box handles the reset on its own thread, so both conditions are awaited before the count
    // is checked.
    EXPECT_TRUE(BoxUntil([&] { return box.Resets() == 1 && box.ModeNumber() == 0; }))
        << box.Resets() << " resets, mode " << box.ModeNumber();
    EXPECT_EQ(box.Resets(), 1);
    EXPECT_FALSE(host.mainTimerOn);
}

TEST_F(PtyLinkTest, Gns5890Firmware7TextFramesWithTimeTags)
{
    auto& box = Make<sim::OrvexBox>();
    box.SetFirmware(7);
    box.SetGns5890(true);
    START_OR_SKIP(box);
    // The kind and the clock are chosen before the connect, and the menus window is built before
    // the detection, so it shows the captions the detection sets.
    link.ChooseGns5890();
    link.ChooseClock20MHz();
    LinkMenusWindow shown(link);
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(shown.menus.orvexMenu->title(), "GNS5890");
    EXPECT_FALSE(link.Rs232MenusVisible);
    EXPECT_EQ(link.MlatClock(), 20000000);
    // Unlike the firmware 12 detection above, no command sent here starts with 0x5A.
    for (const QByteArray& c : box.Commands())
        EXPECT_NE(c.at(0), '\x5A');
    link.ToggleTimeTags();
    // The box applies the toggle on its own thread, so the new mode byte is awaited, not read at
    // once.
    EXPECT_TRUE(BoxUntil([&] { return box.ModeByte() == 0x12; })) << int(box.ModeByte());
    EXPECT_TRUE(PollUntil([&] { return intake.Ring().Count() > 0 && intake.Counters().TimeTagSeen > 0; }));
    EXPECT_GT(intake.Ring().Count(), 0);
    EXPECT_GT(intake.Counters().TimeTagSeen, 0);
}

TEST_F(PtyLinkTest, OwnDecoderCommandsThroughTheMenus)
{
    auto& box = Make<sim::OrvexBox>();
    box.SetFirmware(11);
    box.SetGain(1, 150);
    box.SetI2cResult(2);
    START_OR_SKIP(box);
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen());
    // The detection takes the checked offset item from the gain the box reports.
    EXPECT_EQ(link.OffsetItem, 11);   // 150 mV
    link.ChooseOffset(0);
    // Item 0 of the offsets reaches the box as 40 mV, and the gain byte stays unchanged until the
    // near-targets toggle below.
    EXPECT_TRUE(BoxUntil([&] { return box.OffsetMv() == 40; })) << box.OffsetMv();
    EXPECT_EQ(box.GainByte(), 1);
    link.ToggleNearTargets();
    EXPECT_TRUE(BoxUntil([&] { return box.GainByte() == 5; })) << box.GainByte();
    link.SetTestPwm(511);
    EXPECT_TRUE(BoxUntil([&] { return box.Pwm() == 511; })) << box.Pwm();
    // The box's answer for the RS232 speed is set before the change, so the link keeps item 1.
    box.SetRs232(1, 0);
    link.SetRs232Speed(1);
    EXPECT_EQ(link.Rs232SpeedItem, 1);
    // I2cCode starts with 2, followed by the two bytes the box is expected to receive.
    link.I2cCode[0] = 2;
    link.I2cCode[1] = 0xC2;
    link.I2cCode[2] = 0x30;
    // Cleared so that the memo check below sees only the line the I2C command produces from the
    // box's result 2.
    host.memo.clear();
    link.ChooseIndividualI2cCode();
    EXPECT_TRUE(BoxUntil([&] { return box.I2cCode() == QByteArray("\xC2\x30"); }));
    EXPECT_EQ(host.memo, QStringList{"I2C: ACK-error"});
    link.ToggleHeartBeat();
    // The restart is a command the box takes on its own thread.
    EXPECT_TRUE(testsupport::WaitFor([&] { return box.ModeByte() == 0x42; }, 5000)) << int(box.ModeByte());
}

TEST_F(PtyLinkTest, RxControlDetectStartStreamAndStop)
{
    auto& box = Make<sim::RxControlBox>();
    START_OR_SKIP(box);
    // The kind is chosen before the connect, so the detection probes for this box.
    link.ChooseRxControl();
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(attached.DetectedDecoder, kRxControlKind);
    EXPECT_TRUE(BoxUntil([&] { return box.Streaming(); }));
    link.StartRxControl();
    EXPECT_TRUE(PollUntil([&] { return intake.Ring().Count() > 0; }));
    // A repeated connect stops the stream before the probe.
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen()) << host.memo.join("|").toStdString();
    EXPECT_EQ(attached.DetectedDecoder, kRxControlKind);
    link.StopAndClosePort();
    EXPECT_TRUE(BoxUntil([&] { return !box.Streaming(); }));
    // The last byte the box received is the stop.
    EXPECT_TRUE(box.Received().endsWith('\x13'));
    EXPECT_FALSE(box.Streaming());
}

TEST_F(PtyLinkTest, BeastLettersAndBinaryFrames)
{
    auto& box = Make<sim::BeastBox>();
    START_OR_SKIP(box);
    link.ChooseBeast();
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen());
    // The wait's result is not checked; the comparison below reports the letters that did arrive.
    BoxUntil([&] { return box.Letters().size() >= 9; });
    EXPECT_EQ(box.Letters(), QByteArray("Hijcdefge")) << host.memo.join("|").toStdString() << " received "
                                                       << box.Received().toHex().constData();
    link.ToggleBeastBinaryFormat();
    link.ToggleBeastTimeTags();
    EXPECT_TRUE(BoxUntil([&] { return box.Binary() && box.TimeTag(); }));
    EXPECT_TRUE(box.Binary());
    EXPECT_TRUE(box.TimeTag());
    // Old bytes in the intake and the port are dropped, so the frames checked next come after the
    // two toggles.
    intake.PortRx.Clear();
    port.Purge();
    EXPECT_TRUE(PollUntil([&] { return intake.Ring().Count() > 0 && intake.Counters().TimeTagSeen > 0; }));
    EXPECT_GT(intake.Ring().Count(), 0);
    EXPECT_GT(intake.Counters().TimeTagSeen, 0);
}

TEST_F(PtyLinkTest, DeafLateAndVanishedBoxes)
{
    auto& box = Make<sim::OrvexBox>();
    START_OR_SKIP(box);
    // A box that never answers: the detection fails and closes the port again.
    box.SetDeaf(true);
    link.OpenPortAndDetect();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(host.memo.last(), "### No Decoder detected !");
    EXPECT_EQ(attached.DetectedDecoder, kNoDecoder);

    box.SetDeaf(false);
    // A reply 250 ms late also makes the detection fail.
    box.SetReplyDelayMs(250);
    link.OpenPortAndDetect();
    EXPECT_FALSE(port.IsOpen());

    box.SetReplyDelayMs(0);
    box.SetFirmware(3);
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen());
    const QString label = link.intake().Voltages.Signal;
    // Once the box stops answering, each read gives up on its own: both return within 3 s
    // together, leave the label as it was and add one memo line each.
    box.SetVanished(true);
    QElapsedTimer t;
    t.start();
    host.memo.clear();
    link.ReadSignalVoltage();
    link.ReadAgcOffset();
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(link.intake().Voltages.Signal, label);
    ASSERT_EQ(host.memo.size(), 2);
    EXPECT_TRUE(host.memo[0].contains("did not answer"));
    link.StopAndClosePort();
    EXPECT_FALSE(port.IsOpen());
    // After the close the port controls are enabled again.
    EXPECT_TRUE(link.PortControlsEnabled);
}

TEST_F(PtyLinkTest, MissingPortShowsOops)
{
    // A path where no device exists: the open fails and the host's warning gets the caption
    // "OOPS".
    link.ComSettings.Port = "/dev/korvantis-no-such-port";
    link.OpenPortAndDetect();
    EXPECT_EQ(boxes, QStringList{"OOPS"});
    EXPECT_FALSE(port.IsOpen());
}

}  // namespace

// The simulators serve a pseudo-terminal that the system's port list does
// not show: its path is typed into "Setup Com-Port" and the link connects.
TEST_F(PtyLinkTest, APseudoTerminalTypedIntoThePortDialogIsConnected)
{
    auto& box = Make<sim::OrvexBox>();
    box.SetFirmware(9);
    // Started directly, not with Start, because the port path must reach the link through the
    // dialog.
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    // A different port first, so that accepting the dialog visibly changes the setting.
    link.ComSettings.Port = QStringLiteral("/dev/ttyUSB0");
    PortSetupDialog dialog(link.ComSettings);
    // The list of port names offered does not contain the pseudo-terminal, so its path must be
    // typed into the editable combo box.
    dialog.PortNames = [] { return QStringList{QStringLiteral("/dev/ttyS0")}; };
    dialog.UpdateLists();
    ASSERT_TRUE(dialog.PortComboBox->isEditable());
    dialog.PortComboBox->lineEdit()->setText(pty.SlavePath());
    // The dialog was built on link.ComSettings, and accepting writes the typed path there.
    dialog.AcceptSettings();
    EXPECT_EQ(link.ComSettings.Port, pty.SlavePath());
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen()) << host.memo.join("|").toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(attached.DetectedDecoder, kOrvexKind);
    EXPECT_TRUE(BoxUntil([&] { return box.ModeNumber() == 2; })) << box.ModeNumber();
}

// A typed path that is no port is checked when the port opens.
TEST_F(PtyLinkTest, ATypedPathThatIsNoPortFailsWhenThePortOpens)
{
    // No box and no pseudo-terminal are needed: the failure comes from the open.
    PortSetupDialog dialog(link.ComSettings);
    dialog.PortNames = [] { return QStringList(); };
    dialog.UpdateLists();
    ASSERT_TRUE(dialog.PortComboBox->isEditable());
    dialog.PortComboBox->lineEdit()->setText(QStringLiteral("/nonexistent/ttyNONE"));
    dialog.AcceptSettings();
    EXPECT_EQ(link.ComSettings.Port, QStringLiteral("/nonexistent/ttyNONE"));
    link.OpenPortAndDetect();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("OOPS")});
    EXPECT_TRUE(link.PortControlsEnabled);
}

// The mode chosen before the connect: the box streams in it after the
// detection and the main timer reads it.
TEST_F(PtyLinkTest, AModeChosenBeforeTheConnectStreamsAndTheTimerRuns)
{
    auto& box = Make<sim::OrvexBox>();
    box.SetFirmware(9);
    START_OR_SKIP(box);
    // Choosing the mode while not connected leaves the main timer off; the timer starts with the
    // connect.
    link.SetMode(2);
    EXPECT_FALSE(host.mainTimerOn);
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen()) << host.memo.join("|").toStdString();
    EXPECT_TRUE(BoxUntil([&] { return box.ModeNumber() == 2; })) << box.ModeNumber();
    EXPECT_TRUE(host.mainTimerOn);
    EXPECT_TRUE(PollUntil([&] { return intake.Ring().Count() > 0; }));
}
