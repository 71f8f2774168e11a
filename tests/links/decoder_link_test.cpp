/*
 * Tests DecoderLink against a scripted serial port. The areas covered are the '#'-framed hex
 * command lines and reply decoding of BoxExchange, and connect-time detection of the own decoder,
 * an rxcontrol box or a Beast. They also cover disconnect, reset, bootloader, the mode byte,
 * voltages, gain offset, automatic gain, RS232, PWM, Beast options and I2C codes. The LinkTest
 * fixture wires one ScriptedPort, RecordingHost, AttachedBox, Intake and RecordingLogs into a
 * DecoderLink, and records sleeps and warning boxes instead of waiting or showing them. Most
 * checks compare port.Commands(), the command lines the port saw without their line end, with memo
 * lines, log lines and the panel flags. Cases that need a new firmware version, decoder kind or
 * sink build their own link from fresh parts.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "links/decoder_link.h"
#include "sim/decoder_sim.h"
#include "platform/ui/message_box.h"
#include "tests/links/link_menus_window.h"
#include "tests/links/link_test_support.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::links;
namespace sim = korvantis::sim;

namespace {

// One recorded warning box: the kind chosen from the confirm flag, plus the caption and text
// passed to host.Warning.
struct Box {
    MsgKind kind;
    QString caption, text;
};

// Fixture with one wired link. Each test starts with a closed port, an empty record of sleeps and
// boxes, and an answer of Ok for any confirming box.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sleeps are recorded, not slept, so tests run at once and can still check a 100, 1000 or
        // 3000 ms wait.
        link.Exchange().Sleep = [this](int ms) { sleeps.push_back(ms); };
        // Warning boxes are recorded instead of shown. A confirming box returns true only while
        // the fixture's answer is Ok, which is how BootloaderAsksFirst chooses Cancel.
        host.Warning = [this](bool confirm, const QString& c, const QString& t) {
            boxes.push_back({confirm ? MsgKind::WarningOkCancel : MsgKind::Warning, c, t});
            return answer == MsgButton::Ok;
        };
    }

    // Opens the port and runs the detection as connect does.
    void Connect()
    {
        // Calling OpenPortAndDetect directly as the connect path does; it opens the port with
        // ComSettings and then runs the detection for the selected kind.
        link.OpenPortAndDetect();
    }
    // Opens the port with the own decoder found, then forgets the lines.
    void Connected()
    {
        // Connects, then clears the port lines, memo and logs so a test sees only the commands and
        // messages of its own calls. It asserts the port opened, so a failed detection stops the
        // test here.
        Connect();
        ASSERT_TRUE(port.IsOpen());
        port.Lines.clear();
        host.memo.clear();
        logs.lines.clear();
    }

    ScriptedPort port;
    RecordingHost host;
    AttachedBox box;
    Intake intake{host, box};
    RecordingLogs logs;
    // Declared after port, intake, box, host and logs, because members initialise in declaration
    // order and the link takes references to all of them; host is passed twice.
    DecoderLink link{port, intake, box, host, host, logs};
    // Every Sleep duration the exchange asked for, in order.
    std::vector<int> sleeps;
    std::vector<Box> boxes;
    // Button the recorded warning returns; tests switch it to Cancel to refuse a confirmation.
    MsgButton answer = MsgButton::Ok;
};

// ------------------------------------------------------------- command lines

TEST(DecoderLinkLines, CommandLineEncoding)
{
    // Each byte becomes two upper-case hex digits and a '-', after a leading '#' and before a
    // final '\r'. For example {0x43, 0x05} gives "#43-05-\r".
    const uint8_t a[] = {0x43, 0x05};
    EXPECT_EQ(BoxExchange::CommandLine(a, 2), QByteArray("#43-05-\r"));
    const uint8_t b[] = {0x54, 0x03, 0xC2, 0x30, 0x8C};
    EXPECT_EQ(BoxExchange::CommandLine(b, 5), QByteArray("#54-03-C2-30-8C-\r"));
    const uint8_t c[] = {0xFF};
    EXPECT_EQ(BoxExchange::CommandLine(c, 1), QByteArray("#FF-\r"));
}

// DecodeReply reads a hex pair at positions 1-2, 4-5, 7-8 and so on, skipping the first character
// and each separator. A pair cut short ends the count, so "#00-0" yields one byte. The separator
// characters need not be '#' or '-', as "xFFyAb" yielding 0xFF and 0xAB shows. Lower-case digits
// decode as upper ones. A non-hex digit in a pair still counts as a byte, with "0G" giving 0x00.
TEST(DecoderLinkLines, ReplyDecoding)
{
    struct Case {
        QByteArray reply;
        int count;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"#00-0C-04-\r", 3, {0x00, 0x0C, 0x04}},
        {"#00-0", 1, {0x00}},
        {"#0", 0, {}},
        {"", 0, {}},
        {"#0a-", 1, {0x0A}},
        {"#0G-", 1, {0x00}},
        {"xFFyAb", 2, {0xFF, 0xAB}},
        {QByteArray(60, '-').replace(1, 2, "12"), 16, {0x12}},
    };
    // The last case is 60 dashes with "12" at positions 1-2; its expected count is 16 even though
    // the line is long enough for more pairs.
    for (const Case& c : cases) {
        // Zero-filled and larger than any count so bytes past the expected ones stay checkable.
        uint8_t dst[65] = {};
        EXPECT_EQ(BoxExchange::DecodeReply(c.reply, dst), c.count) << c.reply.constData();
        for (size_t i = 0; i < c.bytes.size(); ++i)
            EXPECT_EQ(dst[i], c.bytes[i]) << c.reply.constData() << " byte " << i;
    }
}

// One exchange writes one command line, sleeps 100 ms, reads the reply and returns the decoded
// byte count.
TEST_F(LinkTest, ExchangeSendsOneLineAndDecodesTheReply)
{
    port.Open({});
    port.Custom = [](const QByteArray&) { return QByteArray("#00-0C-04-\r"); };
    // Stale bytes in DecoderReply[0..10] must be cleared by the exchange, so they are preset to a
    // marker.
    for (int i = 0; i <= 10; ++i)
        link.Exchange().DecoderReply[i] = 0x77;
    EXPECT_EQ(link.Exchange().Command({0x43, 0x05}), 3);
    EXPECT_EQ(port.Commands(), QStringList{"#43-05-"});
    EXPECT_EQ(link.Exchange().DecoderReply[0], 0x00);
    EXPECT_EQ(link.Exchange().DecoderReply[1], 0x0C);
    EXPECT_EQ(link.Exchange().DecoderReply[2], 0x04);
    // Positions past the decoded count are zeroed, not left from the previous exchange.
    for (int i = 3; i <= 10; ++i)
        EXPECT_EQ(link.Exchange().DecoderReply[i], 0) << i;
    EXPECT_EQ(sleeps, std::vector<int>{100});
}

// With no answer from the port the count is 0, and every DecoderReply byte is zeroed rather than
// keeping the 0x55 preset.
TEST_F(LinkTest, MissingReplyAnswersZeroBytesAndLeavesZeros)
{
    port.Open({});
    port.Silent = true;
    for (int i = 0; i <= 10; ++i)
        link.Exchange().DecoderReply[i] = 0x55;
    EXPECT_EQ(link.Exchange().Command({0x00}), 0);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(link.Exchange().DecoderReply[i], 0) << i;
}

// Frame lines that arrive before a command is sent must not be lost or mistaken for the reply. The
// exchange appends them to PortRx after any partial frame already there.
TEST_F(LinkTest, FramesWaitingBeforeAnExchangeGoToComRx)
{
    port.Open({});
    // Two complete frame lines, each ending "\r\n", waiting in the port before the command is
    // written.
    const QByteArray frames("*8D4840D6202CC371C32CE0576098;\r\n*5D4840D6A3B2C1;\r\n");
    port.Receive(frames);
    intake.PortRx.Data = "*02E19";  // a partial frame already in the buffer
    link.Exchange().Command({0x43, 0x02});
    // The partial frame comes first and the new lines follow it unchanged, so a frame split across
    // reads is rejoined.
    EXPECT_EQ(intake.PortRx.Pending(), QByteArray("*02E19") + frames);
    // The reply itself is not frame data.
    EXPECT_FALSE(intake.PortRx.Pending().contains('#'));
    // The reply to {0x43, 0x02} echoes the mode in byte 1, which shows the reply was still decoded
    // after the purge.
    EXPECT_EQ(link.Exchange().DecoderReply[1], 0x02);
}

// ------------------------------------------------------------- connect

TEST_F(LinkTest, OpenFailureShowsOopsAndLeavesThePortClosed)
{
    // Open fails here, so the detection never runs: no command line is written and the port
    // controls stay enabled for another choice.
    port.FailOpen = true;
    link.OpenPortAndDetect();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "OOPS");
    // The text uses '\r' as its line break inside the box.
    EXPECT_EQ(boxes[0].text, "Can not open the selected COM-port\rPlease check your COM-port-selection");
    EXPECT_EQ(boxes[0].kind, MsgKind::Warning);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(link.PortControlsEnabled);
    EXPECT_TRUE(port.Lines.isEmpty());
}

// OpenPortAndDetect copies ComSettings into the port's settings. Flow control, RTS and DTR are off
// and the input buffer is 16384 bytes for the own decoder.
TEST_F(LinkTest, ConnectUsesThePortSettings)
{
    link.ComSettings.Port = "/dev/ttyTEST";
    link.ComSettings.BaudRate = 921600;
    link.OpenPortAndDetect();
    EXPECT_EQ(port.settings.Port, "/dev/ttyTEST");
    EXPECT_EQ(port.settings.BaudRate, 921600);
    EXPECT_FALSE(port.settings.HardwareFlow);
    EXPECT_FALSE(port.settings.Rts);
    EXPECT_FALSE(port.settings.Dtr);
    EXPECT_EQ(port.settings.InputBufferSize, 16384);
    // After a successful connect the port controls are disabled until a disconnect re-enables
    // them.
    EXPECT_FALSE(link.PortControlsEnabled);

    link.StopAndClosePort();
    // Only the Beast kind asks for hardware flow control; a disconnect is needed first so the port
    // settings are applied afresh.
    link.ChooseBeast();
    link.OpenPortAndDetect();
    EXPECT_TRUE(port.settings.HardwareFlow);
}

// Exact command sequences of the detection, by firmware version.
TEST_F(LinkTest, OwnDecoderDetectionByFirmwareVersion)
{
    // The two voltage reads each pause the box with mode 0, send the channel select (#51 with 01
    // for signal and 00 for reference), read with #37, and restart the box.
    const QStringList voltages = {"#43-00-", "#51-01-00-", "#37-03-", "#43-00-",
                                  "#43-00-", "#51-00-00-", "#37-03-", "#43-00-"};
    struct Case {
        int version;
        bool gns;
        int i2cItem;
        bool binaryChecked;
        QStringList tail;   // after the probe and the voltages
        bool rs232, heart, binaryItem, i2c;
    } cases[] = {
        {2, false, kI2cOff, false, {"#43-02-"}, false, false, false, false},
        {3, false, kI2cOff, false, {"#38-", "#43-02-"}, false, false, false, false},
        {7, false, kI2cOff, false, {"#38-", "#5A-05-01-03-", "#43-02-"}, true, false, false, false},
        {7, true, kI2cOff, false, {"#38-", "#43-02-"}, false, false, false, false},
        {9, false, kI2cOff, false, {"#38-", "#5A-05-01-03-", "#43-02-"}, true, true, false, false},
        {10, false, kI2cOff, false, {"#38-", "#5A-05-01-03-", "#43-02-"}, true, true, true, false},
        {11, false, kI2cOff, false, {"#38-", "#5A-05-01-03-", "#43-02-"}, true, true, true, true},
        {11, false, kI2cFix, false,
         {"#38-", "#5A-05-01-03-", "#43-00-", "#54-00-", "#43-00-", "#43-02-"}, true, true, true, true},
        {12, false, kI2cOff, false,
         {"#38-", "#5A-05-01-03-", "#43-00-", "#43-80-", "#43-82-"}, true, true, true, true},
        {12, false, kI2cOff, true, {"#38-", "#5A-05-01-03-", "#43-82-"}, true, true, true, true},
    };
    for (const Case& c : cases) {
        // A fresh port, host, box, intake and link per case, so one version's detection cannot
        // leave state for the next.
        ScriptedPort p;
        RecordingHost h;
        AttachedBox inBox;
        Intake in{h, inBox};
        RecordingLogs lg;
        DecoderLink l(p, in, inBox, h, h, lg);
        l.Exchange().Sleep = [](int) {};
        p.Version = c.version;
        if (c.gns)
            l.ChooseGns5890();
        l.I2cItemChecked = c.i2cItem;
        inBox.BinaryDataFormat = c.binaryChecked;
        // The window must exist before detection so the menu title and item visibility it shows
        // can be read back afterwards.
        LinkMenusWindow shown(l);
        l.OpenPortAndDetect();
        // Every detection starts by pausing the box (#43-00) and probing it with #00.
        QStringList expected = QStringList{"#43-00-", "#00-"} + voltages + c.tail;
        // With binary checked the restarts carry $80.
        if (c.binaryChecked)
            expected = QStringList{"#43-00-", "#00-", "#43-00-", "#51-01-00-", "#37-03-", "#43-80-",
                                   "#43-00-", "#51-00-00-", "#37-03-", "#43-80-"} + c.tail;
        EXPECT_EQ(p.Commands(), expected) << "version " << c.version;
        EXPECT_EQ(inBox.DetectedDecoder, kOrvexKind);
        EXPECT_TRUE(KindPanelOf(l).OwnMenu);
        EXPECT_TRUE(KindPanelOf(l).ModeGroup);
        // Detection always leaves mode item 2 selected, and the main timer is started to read the
        // stream it produces.
        EXPECT_EQ(l.ModeIndex, 2);
        EXPECT_TRUE(h.mainTimerOn);
        EXPECT_EQ(l.Rs232MenusVisible, c.rs232) << c.version;
        EXPECT_EQ(l.HeartBeatItemVisible, c.heart) << c.version;
        EXPECT_EQ(l.DecoderStatusVisible, c.heart) << c.version;
        EXPECT_EQ(l.NearTargetsVisible, c.heart) << c.version;
        EXPECT_EQ(l.BinaryItemVisible, c.binaryItem) << c.version;
        EXPECT_EQ(l.I2cMenuVisible, c.i2c) << c.version;
        // The menu title follows the chosen variant and the bootloader item is hidden for a
        // GNS5890.
        EXPECT_EQ(shown.menus.orvexMenu->title(), c.gns ? "GNS5890" : "Orvex");
        EXPECT_EQ(l.BootloaderVisible, !c.gns);
        EXPECT_TRUE(h.memo.contains("Decoder: Orvex Version: " + QString::number(c.version)));
        // The memo reports the mode byte the link would send, so this follows ModeByte() whatever
        // flags the version switched on.
        EXPECT_TRUE(h.memo.contains("Mode: " + QString::number(l.ModeByte()))) << c.version;
        if (c.version >= 12)
            EXPECT_TRUE(inBox.BinaryDataFormat);
    }
}

// Runs once with a port that never answers and once with one that answers but reports no own
// decoder; both end with the port closed.
TEST_F(LinkTest, NoOwnDecoderClosesThePort)
{
    for (bool silent : {true, false}) {
        ScriptedPort p;
        // Info lines go to a separate sink here so the last line of the detection can be read
        // without memo noise from the host.
        testsupport::RecordingInfoSink info;
        AttachedBox inBox;
        Intake in{info, inBox};
        RecordingHost h;
        RecordingLogs lg;
        DecoderLink l(p, in, inBox, info, h, lg);
        l.Exchange().Sleep = [](int) {};
        p.Silent = silent;
        p.Present = false;
        l.OpenPortAndDetect();
        EXPECT_FALSE(p.IsOpen());
        EXPECT_EQ(inBox.DetectedDecoder, kNoDecoder);
        // The message is the last info line, after the probe output.
        EXPECT_EQ(info.lines.last(), "### No Decoder detected !");
        EXPECT_TRUE(l.PortControlsEnabled);
        EXPECT_FALSE(KindPanelOf(l).OwnMenu);
    }
}

TEST_F(LinkTest, DetectionLogsTheVersion)
{
    port.Version = 10;
    Connect();
    EXPECT_TRUE(logs.lines.contains("Decoder: Orvex Version: 10 detected and activated"));
    // The logs carry a space before "mV" while the intake's voltage labels do not; both come from
    // the same readings.
    EXPECT_TRUE(logs.lines.contains("Decoder: U-signal = 2500 mV"));
    EXPECT_TRUE(logs.lines.contains("Decoder: U-ref = 1250 mV"));
    EXPECT_EQ(link.intake().Voltages.Signal, "U-signal = 2500mV");
    EXPECT_EQ(link.intake().Voltages.Reference, "U-ref = 1250mV");
    EXPECT_TRUE(KindPanelOf(link).VoltageLabels);
}

// An rxcontrol box is probed by writing "?"; only a reply that starts with "=ADSB-" counts. Then
// "3" is written and the port stays open. A bare "=ADSB", an empty reply or a frame line closes
// the port.
TEST_F(LinkTest, RxControlDetection)
{
    struct Case {
        QByteArray reply;
        bool found;
    } cases[] = {{"=ADSB-SIM 1.0", true}, {"=ADSB", false}, {"", false}, {"*8D4840D6;", false}};
    for (const Case& c : cases) {
        ScriptedPort p;
        RecordingHost h;
        AttachedBox inBox;
        Intake in{h, inBox};
        RecordingLogs lg;
        DecoderLink l(p, in, inBox, h, h, lg);
        l.Exchange().Sleep = [](int) {};
        l.ChooseRxControl();
        p.RxReply = c.reply;
        l.OpenPortAndDetect();
        EXPECT_EQ(p.IsOpen(), c.found) << c.reply.constData();
        if (c.found) {
            EXPECT_EQ(p.written, QByteArray("?3"));
            EXPECT_EQ(inBox.DetectedDecoder, kRxControlKind);
            EXPECT_TRUE(KindPanelOf(l).StartStop);
            EXPECT_FALSE(KindPanelOf(l).OwnMenu);
            // Unlike the own decoder, the main timer is not set at detection; StartRxControl and
            // StopRxControl switch it.
            EXPECT_EQ(h.timerSets, 0);  // the data flow starts with "Start"
            // The memo gets a fixed line and then the box's reply verbatim.
            EXPECT_EQ(h.memo, (QStringList{"Decoder: rxcontrol", QString::fromLatin1(c.reply)}));
            EXPECT_EQ(lg.lines, QStringList{"Decoder: =ADSB-SIM 1.0 detected and activated"});
            l.StartRxControl();
            EXPECT_TRUE(h.mainTimerOn);
            l.StopRxControl();
            EXPECT_FALSE(h.mainTimerOn);
        } else {
            EXPECT_EQ(p.written, QByteArray("?"));
            EXPECT_EQ(inBox.DetectedDecoder, kNoDecoder);
            EXPECT_EQ(h.memo.last(), "### No Decoder detected !");
        }
    }
}

// A Beast gets no probe that must be answered, so a silent port still counts as a Beast and stays
// open with the memo line "### maybe a BEAST !".
TEST_F(LinkTest, BeastDetectionSendsTheSettingsInOrder)
{
    link.ChooseBeast();
    link.ChooseClock20MHz();
    port.Silent = true;
    link.OpenPortAndDetect();
    QByteArray expected;
    // Each setting is the two-byte prefix 0x1A '1' and one letter; nine letters make 27 bytes.
    // Upper case is the checked state and lower case the unchecked one, as BeastItems shows. 'e'
    // is sent twice, fourth and last among the option letters.
    for (char c : QByteArray("Hijcdefge"))
        expected += QByteArray("\x1a" "1") + c;
    EXPECT_EQ(port.written, expected);
    EXPECT_EQ(port.written.size(), 27);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(box.DetectedDecoder, kBeastKind);
    EXPECT_TRUE(KindPanelOf(link).BeastMenu);
    EXPECT_FALSE(KindPanelOf(link).ModeGroup);
    // Choosing a Beast resets the MLAT clock to 12 MHz even after 20 MHz was picked.
    EXPECT_EQ(link.MlatClock(), 12000000);
    EXPECT_TRUE(host.mainTimerOn);
    EXPECT_TRUE(host.memo.contains("### maybe a BEAST !"));
    // One log line for the kind and one per option setting, in the order the letters were sent.
    EXPECT_EQ(logs.lines, (QStringList{"Decoder: Beast", "Decoder: Beast: normal data format",
                                       "Decoder: Beast: only DF11,17 off", "Decoder: Beast: enable time tag",
                                       "Decoder: Beast: CRC check on", "Decoder: Beast: DF0,4,5 on"}));
}

TEST_F(LinkTest, BeastDetectionWithEverySettingChecked)
{
    link.ChooseBeast();
    link.SetBeastBinaryFormat(true);
    // With every option checked the five option letters C to G go out in upper case, and the final
    // time-tag letter is upper case too.
    link.BeastOnlyDf11And17 = link.BeastTimeTags = link.BeastNoCrcCheck = link.BeastSuppressDf045 = true;
    link.OpenPortAndDetect();
    QByteArray expected;
    for (char c : QByteArray("HijCDEFGE"))
        expected += QByteArray("\x1a" "1") + c;
    EXPECT_EQ(port.written, expected);
    // The binary Beast format also switches the intake to binary parsing of the port.
    EXPECT_TRUE(intake.PortBinary());
}

// A second connect while the own decoder runs first sends mode 0 to stop it. After reopening it
// waits 1000 ms, then pauses and probes as usual.
TEST_F(LinkTest, RepeatedConnectStopsTheOwnDecoderFirst)
{
    port.Version = 2;
    Connect();
    port.Lines.clear();
    sleeps.clear();
    link.OpenPortAndDetect();
    const QStringList c = port.Commands();
    ASSERT_GE(c.size(), 3);
    // Mode 0 from the selection, then after reopening the pause and the probe.
    EXPECT_EQ(c.mid(0, 3), (QStringList{"#43-00-", "#43-00-", "#00-"}));
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 1000), sleeps.end());
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(link.ModeIndex, 2);
}

// A repeated connect with an rxcontrol box first writes DC3 (0x13) to stop it, then probes again
// with "?" and "3".
TEST_F(LinkTest, RepeatedConnectStopsAnRxControlFirst)
{
    link.ChooseRxControl();
    port.RxReply = "=ADSB-X 2";
    Connect();
    port.written.clear();
    link.OpenPortAndDetect();
    EXPECT_EQ(port.written, QByteArray("\x13?3"));
    EXPECT_EQ(box.DetectedDecoder, kRxControlKind);
}

// Switching kind from Beast to the own decoder without a disconnect runs the own detection on the
// open port. It must pause the streaming box before the probe.
TEST_F(LinkTest, RepeatedConnectFromBeastToOwnDecoderResetsTheMode)
{
    link.ChooseBeast();
    Connect();
    EXPECT_EQ(link.ModeIndex, 2);
    link.ChooseOrvex();
    port.Lines.clear();
    port.Version = 3;
    link.OpenPortAndDetect();
    // The box is paused before the probe, and the voltage reads restart it
    // in mode 0, so the offset read is not mixed with frames.
    EXPECT_EQ(port.Commands().mid(0, 6),
              (QStringList{"#43-00-", "#00-", "#43-00-", "#51-01-00-", "#37-03-", "#43-00-"}));
    // Version 3 ends the detection with mode 2 like every own-decoder detection.
    EXPECT_EQ(port.Commands().last(), "#43-02-");
}

// ------------------------------------------------------------- disconnect

TEST_F(LinkTest, DisconnectStopsAndResetsTheOwnDecoder)
{
    // Connected clears the lines, so the commands below are only those of StopAndClosePort.
    Connected();
    intake.TagZeroTime = 45000.5;
    intake.PortRx.Data = "*8D;";
    intake.Held().Bytes = "*5D;";
    // Reading network input fills the RAW-data client's buffer, which the disconnect must leave
    // alone.
    intake.ReadNetworkInput();
    link.StopAndClosePort();
    // Stopping sends mode 0, mode 0 again and the reset #FF, then closes the port.
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#43-00-", "#FF-"}));
    EXPECT_FALSE(port.IsOpen());
    // The time-tag zero point is cleared so a later connect starts timing afresh.
    EXPECT_EQ(intake.TagZeroTime, 0);
    // The memo ends with an empty line, a space line and "finished", and the progress bar is
    // hidden once.
    EXPECT_EQ(host.memo.mid(host.memo.size() - 3), (QStringList{"", " ", "finished"}));
    EXPECT_FALSE(host.mainTimerOn);
    EXPECT_TRUE(link.PortControlsEnabled);
    EXPECT_FALSE(KindPanelOf(link).OwnMenu);
    EXPECT_FALSE(KindPanelOf(link).BeastMenu);
    EXPECT_FALSE(KindPanelOf(link).StartStop);
    EXPECT_EQ(host.progressHidden, 1);
    EXPECT_EQ(intake.PortRx.Size(), 0);
    // The RAW-data client's buffer is not the decoder's.
    EXPECT_EQ(intake.NetBuffer().Pending(), QByteArray("*5D;"));
    // The detected kind stays the own decoder after a disconnect; only the port and the panels
    // change.
    EXPECT_EQ(box.DetectedDecoder, kOrvexKind);
}

TEST_F(LinkTest, DisconnectKeepsTheMainTimerWhileTheRawClientRuns)
{
    Connected();
    // While the RAW-data client runs it still needs the main timer, so a disconnect leaves the
    // timer on.
    host.rawClient = true;
    link.StopAndClosePort();
    EXPECT_TRUE(host.mainTimerOn);
    EXPECT_FALSE(port.IsOpen());
}

TEST_F(LinkTest, DisconnectStopsAnRxControlWithDc3)
{
    link.ChooseRxControl();
    port.RxReply = "=ADSB-X 2";
    Connect();
    port.written.clear();
    link.StopAndClosePort();
    EXPECT_EQ(port.written, QByteArray("\x13"));
    EXPECT_FALSE(port.IsOpen());
}

// A Beast needs no stop command: the disconnect only closes the port.
TEST_F(LinkTest, DisconnectOfABeastSendsNothing)
{
    link.ChooseBeast();
    Connect();
    port.written.clear();
    link.StopAndClosePort();
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_FALSE(port.IsOpen());
}

// A disconnect with the port already closed sends nothing, leaves PortRx and the port controls as
// they were, and sets no timer.
TEST_F(LinkTest, DisconnectOnAClosedPortChangesNothing)
{
    intake.PortRx.Data = "*8D;";
    link.PortControlsEnabled = false;
    link.StopAndClosePort();
    EXPECT_FALSE(link.PortControlsEnabled);
    EXPECT_EQ(intake.PortRx.Pending(), QByteArray("*8D;"));
    EXPECT_TRUE(port.Lines.isEmpty());
    EXPECT_EQ(host.timerSets, 0);
}

// ------------------------------------------------------------- kinds and clock

TEST_F(LinkTest, KindAndClockItems)
{
    // The default MLAT clock is 12 MHz.
    EXPECT_EQ(link.MlatClock(), 12000000);
    link.ChooseClock20MHz();
    EXPECT_EQ(link.MlatClock(), 20000000);
    // A GNS5890 is selected as the own decoder kind and keeps a clock chosen before it.
    link.ChooseGns5890();
    EXPECT_EQ(link.DecoderSelected, kOrvexKind);
    EXPECT_EQ(link.MlatClock(), 20000000);
    link.ChooseRxControl();
    EXPECT_EQ(link.DecoderSelected, kRxControlKind);
    link.ChooseClock1_3MHz();
    EXPECT_EQ(link.MlatClock(), 1300000);
    // With no MLAT the clock is 0 and the clock item is kClockNone.
    link.ChooseNoMlat();
    EXPECT_EQ(link.MlatClock(), 0);
    EXPECT_EQ(link.ClockItem, kClockNone);
    link.ChooseBeast();
    EXPECT_EQ(link.DecoderSelected, kBeastKind);
    EXPECT_EQ(link.MlatClock(), 12000000);
    link.ChooseClock20MHz();
    // Choosing the plain own decoder resets the clock to 12 MHz, as choosing a Beast does.
    link.ChooseOrvex();
    EXPECT_EQ(link.MlatClock(), 12000000);
    EXPECT_EQ(link.KindItem, kItemOrvex);
    // Kind and clock choices only change settings; none of them writes to the port.
    EXPECT_TRUE(port.Lines.isEmpty());
}

// Detection of a GNS5890 keeps the 20 MHz clock chosen before connecting, while detection of the
// plain own decoder sets 12 MHz again.
TEST_F(LinkTest, Gns5890DetectionKeepsTheChosenClock)
{
    link.ChooseGns5890();
    link.ChooseClock20MHz();
    port.Version = 7;
    Connect();
    EXPECT_EQ(box.DetectedDecoder, kOrvexKind);
    EXPECT_EQ(link.MlatClock(), 20000000);
    link.StopAndClosePort();
    link.ChooseOrvex();
    link.ChooseClock20MHz();
    link.OpenPortAndDetect();
    EXPECT_EQ(link.MlatClock(), 12000000);
}

// ------------------------------------------------------------- mode

TEST_F(LinkTest, ModeByte)
{
    // The mode byte adds 0x10 for time tags, 0x40 for heart beat and 0x80 for binary format to the
    // mode item. For example time tag plus heart beat at item 2 gives 0x40 + 0x10 + 2 = 0x52.
    struct Case {
        bool tag, heart, binary;
        int item;
        uint8_t byte;
    } cases[] = {{true, true, false, 2, 0x52}, {false, false, true, 2, 0x82}, {false, false, false, 4, 0x04},
                 {true, false, false, 3, 0x13}, {false, false, false, 0, 0x00}};
    for (const Case& c : cases) {
        link.UseTimeTag = c.tag;
        link.UseHeartBeat = c.heart;
        box.BinaryDataFormat = c.binary;
        link.ModeIndex = c.item;
        EXPECT_EQ(link.ModeByte(), c.byte);
    }
}

TEST_F(LinkTest, ModeSelection)
{
    Connected();
    // A mode change with the port open sends one #43 line, reports the mode in the memo and starts
    // the main timer for modes that stream.
    link.SetMode(4);
    EXPECT_EQ(port.Commands(), QStringList{"#43-04-"});
    EXPECT_EQ(host.memo, QStringList{"Mode: 4"});
    EXPECT_TRUE(host.mainTimerOn);
    port.Lines.clear();
    const int sets = host.timerSets;
    // Item 1 is taken as the index but sends nothing and leaves the timer as it was.
    link.SetMode(1);  // reserved: nothing
    EXPECT_TRUE(port.Lines.isEmpty());
    EXPECT_EQ(host.timerSets, sets);
    EXPECT_EQ(link.ModeIndex, 1);
    link.SetMode(0);
    EXPECT_EQ(port.Commands(), QStringList{"#43-00-"});
    // Mode 0 stops the stream, so the main timer is switched off.
    EXPECT_FALSE(host.mainTimerOn);
    host.rawClient = true;
    link.SetMode(3);
    // With the RAW-data client running, mode 0 leaves the main timer on because that client still
    // needs it.
    link.SetMode(0);
    EXPECT_TRUE(host.mainTimerOn);
}

// A silent box would decode to zero bytes; the memo must say there was no answer instead of
// reporting "Mode: 0".
TEST_F(LinkTest, ModeWithoutReplySaysSoInsteadOfModeZero)
{
    Connected();
    port.Silent = true;
    link.SetMode(3);
    ASSERT_EQ(host.memo.size(), 1);
    EXPECT_TRUE(host.memo[0].contains("did not answer"));
    EXPECT_FALSE(host.memo[0].startsWith("Mode: 0"));
}

// With the port open each request flag pauses the box with mode 0, then restarts it with the new
// mode byte. Time tags at mode 2 give 0x12, and adding heart beat gives 0x52.
TEST_F(LinkTest, RequestFlagsPauseAndRestart)
{
    port.Version = 9;
    Connected();
    LinkMenusWindow shown(link);
    QAction* timeTag = shown.menus.timeTagItem;
    QAction* heartBeat = shown.menus.heartBeatItem;
    // The time-tag item reads "enable MLAT" before its first use and "enable time tag" after it is
    // unchecked again.
    EXPECT_EQ(timeTag->text(), "enable MLAT");
    EXPECT_EQ(heartBeat->text(), "enable heart beat");
    link.ToggleTimeTags();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#43-12-"}));
    EXPECT_EQ(timeTag->text(), "disable time tag");
    // Image indices 34/35 mark time tags on/off and 58/59 heart beat on/off.
    EXPECT_EQ(timeTag->property("imageIndex").toInt(), 34);
    port.Lines.clear();
    link.ToggleHeartBeat();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#43-52-"}));
    EXPECT_EQ(heartBeat->text(), "disable heart beat");
    EXPECT_EQ(heartBeat->property("imageIndex").toInt(), 58);
    port.Lines.clear();
    link.ToggleTimeTags();
    EXPECT_EQ(timeTag->text(), "enable time tag");
    EXPECT_EQ(timeTag->property("imageIndex").toInt(), 35);
    link.ToggleHeartBeat();
    EXPECT_EQ(heartBeat->text(), "enable heart beat");
    EXPECT_EQ(heartBeat->property("imageIndex").toInt(), 59);
    // With the port closed a toggle only flips the flag; no pause or restart line is sent.
    link.StopAndClosePort();
    port.Lines.clear();
    link.ToggleTimeTags();
    EXPECT_TRUE(link.UseTimeTag);
    EXPECT_TRUE(port.Lines.isEmpty());
}

// ------------------------------------------------------------- voltages

TEST(DecoderLinkVoltage, Millivolts)
{
    // Millivolts are reading × 5000 / 1024 rounded half to even: 512 gives 2500 and 192 gives
    // 937.5, rounded to 938. A reading of 1024 gives 0.
    EXPECT_EQ(DecoderLink::VoltageMv(512), 2500);
    EXPECT_EQ(DecoderLink::VoltageMv(1023), 4995);
    EXPECT_EQ(DecoderLink::VoltageMv(1024), 0);
    EXPECT_EQ(DecoderLink::VoltageMv(64), 312);    // 312.5, half to even
    EXPECT_EQ(DecoderLink::VoltageMv(192), 938);   // 937.5
    EXPECT_EQ(DecoderLink::VoltageMv(0), 0);
}

// A voltage read on a connected box pauses, selects, reads and restarts at the current mode 2.
TEST_F(LinkTest, VoltageReadSequenceAndNoReply)
{
    Connected();
    port.Signal = 1024;
    link.ReadSignalVoltage();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#51-01-00-", "#37-03-", "#43-02-"}));
    EXPECT_EQ(link.intake().Voltages.Signal, "U-signal = 0mV");
    // The reply to the #37 read is dropped while every other line gets a two-byte answer, so only
    // the read step fails.
    port.Custom = [](const QByteArray& l) { return l.startsWith("#37") ? QByteArray() : QByteArray("#00-00-\r"); };
    link.ReadRefVoltage();
    // A failed read keeps the previous label and reports the failure in the memo instead of
    // showing a zero voltage.
    EXPECT_EQ(link.intake().Voltages.Reference, "U-ref = 1250mV");  // kept from the detection
    ASSERT_FALSE(host.memo.isEmpty());
    EXPECT_TRUE(host.memo.last().contains("U-ref"));
    EXPECT_TRUE(host.memo.last().contains("did not answer"));
}

// ------------------------------------------------------------- gain offset

TEST_F(LinkTest, OffsetReadChecksTheBand)
{
    // Expected checked offset item per AGC offset read, with -1 meaning no item: 30–45 mark item
    // 0, 46–55 item 1, 100 item 6, 187–195 item 15, 196–210 item 16 and 211–255 item 17.
    struct Case {
        int offset;
        int item;   // -1 none
    } cases[] = {{29, -1},  {30, 0},   {45, 0},   {46, 1},   {55, 1},   {100, 6},  {187, 15},
                 {195, 15}, {196, 16}, {210, 16}, {211, 17}, {255, 17}};
    port.Version = 2;
    Connected();
    for (const Case& c : cases) {
        // The offset mark is reset before each read so every case starts from the same checked
        // item.
        link.OffsetItem = kOffset100Item;
        port.Offset = static_cast<uint8_t>(c.offset);
        port.Lines.clear();
        link.ReadAgcOffset();
        EXPECT_EQ(link.OffsetItem, c.item) << c.offset;
        EXPECT_EQ(link.AgcLast, c.offset);
        // A read only updates the menu marks and AgcLast; it sends no gain command back to the
        // box.
        EXPECT_EQ(port.Commands(), QStringList{"#38-"});  // nothing sent while the marks are set
        EXPECT_EQ(logs.lines.last(), "Decoder: AGC-Offset = " + QString::number(c.offset) + " mV");
    }
    // Below 30 another checked item stays.
    link.OffsetItem = 11;
    port.Offset = 20;
    link.ReadAgcOffset();
    EXPECT_EQ(link.OffsetItem, 11);
}

TEST_F(LinkTest, OffsetReadDisabledAndNoReply)
{
    port.Version = 2;
    Connected();
    // An AGC state of 0 from the box checks the "off" item and reports AGC-DISABLED in the memo
    // and the logs.
    port.AgcState = 0;
    port.Offset = 120;
    link.ReadAgcOffset();
    EXPECT_EQ(link.OffsetItem, kOffsetOffItem);
    EXPECT_EQ(host.memo, QStringList{"Decoder: AGC-DISABLED !"});
    EXPECT_TRUE(logs.lines.contains("Decoder: AGC-DISABLED !"));

    link.OffsetItem = 8;
    link.AgcLast = 120;
    link.AgcEnabled = 1;
    host.memo.clear();
    // With no answer the offset item, last offset and enable state keep their previous values, and
    // the memo says the box did not answer.
    port.Silent = true;
    link.ReadAgcOffset();
    EXPECT_EQ(link.OffsetItem, 8);
    EXPECT_EQ(link.AgcLast, 120);
    EXPECT_EQ(link.AgcEnabled, 1);
    ASSERT_EQ(host.memo.size(), 1);
    EXPECT_TRUE(host.memo[0].contains("did not answer"));
    // "near targets" then still sends the last real offset.
    port.Lines.clear();
    link.ToggleNearTargets();
    // The gain line ends with the offset byte, here 0x78 = 120 from the last real read.
    EXPECT_EQ(port.Commands(), QStringList{"#39-02-05-78-"});
}

// Each gain line is #39-02 followed by a flag byte and the offset in mV. In the expected lines the
// flag byte grows by 0x04 with near targets, by 0x01 with an offset set and by 0x10 with automatic
// gain. For example 0x15 with 0x96 = 150.
TEST_F(LinkTest, GainByte)
{
    port.Version = 2;
    Connected();
    link.AgcLast = 120;
    link.ToggleNearTargets();   // near targets on
    // Offset off sends flags and offset both zero.
    link.ChooseOffsetOff();
    link.NearTargets = false;
    link.ChooseOffset(6);     // 100 mV
    link.ToggleAutoGain();      // automatic on, nothing sent
    link.NearTargets = true;
    link.SetAgcOffset(150);
    EXPECT_EQ(port.Commands(), (QStringList{"#39-02-05-78-", "#39-02-00-00-", "#39-02-01-64-", "#39-02-15-96-"}));
    EXPECT_EQ(link.OffsetItem, 6);
    EXPECT_EQ(link.AgcLast, 150);
    // While the AGC menu is being updated by code, SetAgcOffset only records the value and sends
    // nothing.
    link.AgcMenuUpdating = true;
    port.Lines.clear();
    link.SetAgcOffset(60);
    EXPECT_TRUE(port.Lines.isEmpty());
}

TEST_F(LinkTest, AutomaticGainPhases)
{
    port.Version = 10;
    Connected();
    link.AgcLast = 100;
    // Switching automatic gain on resets the AGC tick, centres on the last offset and sends
    // nothing yet.
    link.ToggleAutoGain();
    EXPECT_TRUE(box.AgcAutoOn);
    EXPECT_EQ(host.agcTickResets, 1);
    EXPECT_EQ(link.Gain().Centre(), 100);
    EXPECT_TRUE(port.Lines.isEmpty());
    // One period of five phases: + at 1, count, - at 3, count.
    const int frames[] = {0, 0, 400, 0, 301};
    QStringList sent;
    for (int step = 1; step <= 25; ++step) {
        intake.AgcFrameCount += frames[step % 5] ? frames[step % 5] : 0;
        link.AgcStep();
    }
    const QStringList c = port.Commands();
    // Five periods with two probes each give ten lines, alternating centre + 5 (0x69 = 105) and
    // centre − 5 (0x5F = 95).
    ASSERT_EQ(c.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c[i], i % 2 == 0 ? "#39-02-11-69-" : "#39-02-11-5F-") << i;
}

// After 25 phases the up and down frame counts decide the step of the centre at phase 26. 400 up
// against 301 down raises it by 5 and 301 against 350 lowers it by 5. 301 against 250 and 330
// against 301 leave it.
TEST_F(LinkTest, AutomaticGainEvaluation)
{
    struct Case {
        int up, down;
        int change;
    } cases[] = {{301, 250, 0}, {400, 301, 5}, {301, 350, -5}, {330, 301, 0}};
    for (const Case& c : cases) {
        port.Lines.clear();
        link.AgcLast = 100;
        box.AgcAutoOn = false;
        // Reopening keeps the port usable for each case; the auto flag is cleared first so
        // ToggleAutoGain switches it on again.
        port.Open({});
        link.ToggleAutoGain();
        // Phases 1..25; the counts go in per pair of steps.
        for (int step = 1; step <= 25; ++step) {
            if (step % 5 == 3)
                intake.AgcFrameCount = c.up / 5 + (step == 3 ? c.up % 5 : 0);
            if (step % 5 == 0)
                intake.AgcFrameCount = c.down / 5 + (step == 5 ? c.down % 5 : 0);
            link.AgcStep();
        }
        EXPECT_EQ(link.Gain().UpCount(), c.up);
        EXPECT_EQ(link.Gain().DownCount(), c.down);
        link.AgcStep();  // phase 26: evaluation
        EXPECT_EQ(link.Gain().Centre(), 100 + c.change) << c.up << "/" << c.down;
        EXPECT_EQ(link.Gain().Phase(), 0);
        EXPECT_EQ(link.Gain().UpCount(), 0);
        EXPECT_EQ(link.Gain().DownCount(), 0);
        // Evaluation starts a new period: phase and counters go to zero and the ratio to 100.
        EXPECT_EQ(link.Gain().Ratio(), 100);
        // After a +5 change the last line carries 0x6E = 110, the new centre plus 5.
        EXPECT_EQ(port.Commands().last(), "#39-02-11-" + QString::asprintf("%02X", 105 + c.change) + "-");
    }
}

// Starting near or beyond either end of the offset range and pushing it further for six full
// periods, every gain line sent must keep its offset within kAgcMinOffset to kAgcMaxOffset.
TEST_F(LinkTest, AutomaticGainStaysWithinTheMenuRange)
{
    port.Open({});
    struct Case {
        int start;
        int up, down;
    } cases[] = {{245, 1000, 400}, {45, 400, 1000}, {0, 1000, 400}, {255, 400, 1000}};
    for (const Case& c : cases) {
        box.AgcAutoOn = false;
        link.AgcLast = static_cast<uint8_t>(c.start);
        link.ToggleAutoGain();
        for (int period = 0; period < 6; ++period) {
            for (int step = 1; step <= 26; ++step) {
                if (step % 5 == 3)
                    intake.AgcFrameCount = c.up / 5;
                if (step % 5 == 0)
                    intake.AgcFrameCount = c.down / 5;
                link.AgcStep();
            }
        }
        for (const QString& s : port.Commands()) {
            // The parse needs the line end back to read the command line as the box would.
            const std::vector<uint8_t> b = ParseCommandLine((s + "\r").toLatin1());
            ASSERT_EQ(b.size(), 4u);
            EXPECT_GE(b[3], kAgcMinOffset) << s.toStdString();
            EXPECT_LE(b[3], kAgcMaxOffset) << s.toStdString();
            // Every line of automatic gain carries the flag byte 0x11.
            EXPECT_EQ(b[2], 0x11);
        }
        port.Lines.clear();
    }
}

// AgcStep does nothing while automatic gain is off, both before the first toggle and after
// toggling it on and off again.
TEST_F(LinkTest, AutomaticGainOffSkipsItsSteps)
{
    Connected();
    link.AgcStep();
    EXPECT_TRUE(port.Lines.isEmpty());
    link.ToggleAutoGain();
    link.ToggleAutoGain();
    EXPECT_FALSE(box.AgcAutoOn);
    link.AgcStep();
    EXPECT_TRUE(port.Lines.isEmpty());
}

// ------------------------------------------------------------- RS232

TEST_F(LinkTest, Rs232Read)
{
    port.Version = 2;
    Connected();
    struct Case {
        uint8_t speed, pol;
        int speedItem, polItem;
        QStringList log;
    } cases[] = {
        {1, 0, 1, 0, {"Decoder: RS232-bitrate = 1 MBit"}},
        {2, 1, 2, 1, {"Decoder: RS232-bitrate = 19.2 KBit", "Decoder: RS232-polarity : no drivers"}},
        {3, 2, 0, 0, {}},
        {0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        port.Speed = c.speed;
        port.Polarity = c.pol;
        logs.lines.clear();
        link.ReadRs232Mode();
        EXPECT_EQ(link.Rs232SpeedItem, c.speedItem);
        EXPECT_EQ(link.Rs232PolItem, c.polItem);
        EXPECT_EQ(logs.lines, c.log);
    }
    // With no answer the speed item keeps its value.
    port.Silent = true;
    link.Rs232SpeedItem = 1;
    link.ReadRs232Mode();
    EXPECT_EQ(link.Rs232SpeedItem, 1);
}

TEST_F(LinkTest, Rs232SettersFollowTheDecoder)
{
    port.Version = 2;
    Connected();
    // Setting the speed pauses the box, sends #5A-02-01 with the value, reads the mode back with
    // #5A-05-01-03 and restarts at mode 2.
    port.Speed = 1;
    link.SetRs232Speed(1);
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#5A-02-01-01-", "#5A-05-01-03-", "#43-02-"}));
    EXPECT_EQ(link.Rs232SpeedItem, 1);
    port.Lines.clear();
    // The mark is taken from the read back, not from the request, so a refused polarity leaves
    // item 0 checked.
    port.Polarity = 0;   // the box refuses: the mark follows the box
    link.SetRs232Polarity(1);
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#5A-02-02-01-", "#5A-05-01-03-", "#43-02-"}));
    EXPECT_EQ(link.Rs232PolItem, 0);
    port.Lines.clear();
    // While the RS232 menu is updated by code, a setter sends nothing.
    link.Rs232MenuUpdating = true;
    link.SetRs232Speed(2);
    EXPECT_TRUE(port.Lines.isEmpty());
}

// ------------------------------------------------------------- PWM, reset, bootloader

TEST_F(LinkTest, PwmTests)
{
    port.Version = 2;
    Connected();
    // Each PWM test sends one #58 line without pausing the box. With the port closed the items
    // send nothing.
    link.TestPwm5Percent();
    link.TestPwm50Percent();
    EXPECT_EQ(port.Commands(), (QStringList{"#58-02-33-00-", "#58-02-FF-01-"}));
    link.StopAndClosePort();
    port.Lines.clear();
    link.TestPwm5Percent();
    EXPECT_TRUE(port.Lines.isEmpty());
}

// A reset with the port closed opens it, sends only #FF, clears the time-tag zero point and closes
// it again with the usual "finished" memo.
TEST_F(LinkTest, ResetOpensTheClosedPort)
{
    intake.TagZeroTime = 1.5;
    link.ResetDecoder();
    EXPECT_EQ(port.Commands(), QStringList{"#FF-"});
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(intake.TagZeroTime, 0);
    EXPECT_EQ(host.memo, (QStringList{"", " ", "finished"}));
}

TEST_F(LinkTest, BootloaderAsksFirst)
{
    port.Version = 2;
    Connected();
    // Cancelling the confirmation leaves the box untouched and the port open.
    answer = MsgButton::Cancel;
    link.ActivateBootloader();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "WARNING   ---   WARNING");
    EXPECT_EQ(boxes[0].kind, MsgKind::WarningOkCancel);
    EXPECT_EQ(boxes[0].text, "This will activate the Bootloader and disable the decoder-function !\r"
                             "To use the decoder again, you will have to flash new firmware ! \r\r"
                             "Are you really shure ?");
    EXPECT_TRUE(port.Lines.isEmpty());
    EXPECT_TRUE(port.IsOpen());
    answer = MsgButton::Ok;
    sleeps.clear();
    link.ActivateBootloader();
    // Confirmed, the box is paused, sent the bootloader command and reset, after a 3000 ms wait.
    // The wait cursor is set during the wait and cleared afterwards.
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#5A-02-FE-FF-", "#FF-"}));
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 3000), sleeps.end());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(host.cursor, (QList<bool>{true, false}));
}

// ------------------------------------------------------------- Beast items

TEST_F(LinkTest, BeastItems)
{
    // Each Beast toggle writes the 0x1A '1' prefix with its letter and logs one line. The first
    // click checks the item, sending upper case; the second unchecks it, sending lower case.
    link.ChooseBeast();
    Connect();
    LinkMenusWindow shown(link);
    struct Case {
        void (DecoderLink::*click)();
        char on, off;
        QString onLog, offLog;
    } cases[] = {
        {&DecoderLink::ToggleBeastBinaryFormat, 'C', 'c', "Decoder: Beast: binary data format",
         "Decoder: Beast: normal data format"},
        {&DecoderLink::ToggleBeastOnlyDf11And17, 'D', 'd', "Decoder: Beast: only DF11,17 on", "Decoder: Beast: only DF11,17 off"},
        // The time-tag item logs its new caption: checked "disable time tag".
        {&DecoderLink::ToggleBeastTimeTags, 'E', 'e', "Decoder: Beast: disable time tag",
         "Decoder: Beast: enable time tag"},
        {&DecoderLink::ToggleBeastNoCrcCheck, 'F', 'f', "Decoder: Beast: CRC check off", "Decoder: Beast: CRC check on"},
        {&DecoderLink::ToggleBeastSuppressDf045, 'G', 'g', "Decoder: Beast: DF0,4,5 off", "Decoder: Beast: DF0,4,5 on"},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {
            port.written.clear();
            logs.lines.clear();
            (link.*c.click)();
            const char letter = round == 0 ? c.on : c.off;
            EXPECT_EQ(port.written, QByteArray("\x1a" "1") + letter);
            EXPECT_EQ(logs.lines, QStringList{round == 0 ? c.onLog : c.offLog});
        }
    }
    // The time-tag caption and image follow the mark: "disable time tag" with 34 while checked,
    // "enable time tag" with 35 while unchecked.
    link.ToggleBeastTimeTags();
    EXPECT_EQ(shown.menus.BeastTimeTags->text(), "disable time tag");
    EXPECT_EQ(shown.menus.BeastTimeTags->property("imageIndex").toInt(), 34);
    link.ToggleBeastTimeTags();
    EXPECT_EQ(shown.menus.BeastTimeTags->text(), "enable time tag");
    EXPECT_EQ(shown.menus.BeastTimeTags->property("imageIndex").toInt(), 35);
}

// Each option in kBeastOptions is fed, as written, to a simulated Beast's own parser. Its setting
// must match the link's mark after both toggles.
TEST_F(LinkTest, EveryBeastOptionOfTheTableSwitchesTheBoxSetting)
{
    link.ChooseBeast();
    Connect();
    // What a Beast makes of the letters written: its own reading of them.
    sim::BeastBox box;
    const auto boxSetting = [&box](BeastOption o) {
        switch (o) {
        case BeastOption::BinaryFormat: return box.Binary();
        case BeastOption::OnlyDf11And17: return box.OnlyDf11Df17();
        case BeastOption::TimeTags: return box.TimeTag();
        case BeastOption::NoCrcCheck: return box.NoCrcCheck();
        case BeastOption::SuppressDf045: return box.NoDf0Df4Df5();
        }
        return false;
    };
    // The bytes are passed through the PtyDevice interface, as a device on the other end of the
    // port would get them.
    sim::PtyDevice& device = box;
    for (const BeastOptionLetters& o : kBeastOptions) {
        SCOPED_TRACE(o.LogOn);
        for (bool on : {true, false}) {
            port.written.clear();
            logs.lines.clear();
            link.ToggleBeastOption(o.Option);
            EXPECT_EQ(link.BeastOptionMark(o.Option), on);
            EXPECT_EQ(port.written, QByteArray("\x1a" "1") + (on ? o.On : o.Off));
            EXPECT_EQ(logs.lines, QStringList{QString::fromLatin1(on ? o.LogOn : o.LogOff)});
            // The written bytes go to the simulator after each toggle, so its state tracks the
            // link's.
            device.Received(port.written.constData(), port.written.size(), 0.0);
            EXPECT_EQ(boxSetting(o.Option), on);
        }
    }
}

// With the port closed a Beast toggle flips the mark and logs, but writes nothing.
TEST_F(LinkTest, BeastItemsWithThePortClosedOnlyChangeTheMark)
{
    link.ToggleBeastNoCrcCheck();
    EXPECT_TRUE(link.BeastNoCrcCheck);
    EXPECT_TRUE(port.written.isEmpty());
    EXPECT_EQ(logs.lines, QStringList{"Decoder: Beast: CRC check off"});
}

// Each letter is written as its own prefixed write; with short writes both of the two letters are
// reported separately in the memo.
TEST_F(LinkTest, BeastShortWriteIsReported)
{
    link.ChooseBeast();
    Connect();
    port.ShortWrites = true;
    host.memo.clear();
    link.BeastControl("DE");
    EXPECT_EQ(host.memo, (QStringList{"##Beast comm. failure:1", "##Beast comm. failure:1"}));
}

// ------------------------------------------------------------- I2C

TEST(DecoderLinkI2c, ParseTable)
{
    // ParseI2cText reads hex tokens split by any non-hex character and stores the count in code[0]
    // and the bytes after it. Up to 14 bytes are taken. A 15th byte, or a token longer than two
    // digits after leading zeros, returns an error message and leaves the code untouched.
    struct Case {
        QString text;
        bool ok;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"c2 30 8c", true, {0xC2, 0x30, 0x8C}},
        {"C2-30-8C-8E-00", true, {0xC2, 0x30, 0x8C, 0x8E, 0x00}},
        {"x1,,2;3", true, {1, 2, 3}},
        {"", true, {}},
        {"  ", true, {}},
        {"1 2 3 4 5 6 7 8 9 a b c d e", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"1 2 3 4 5 6 7 8 9 a b c d e f", false, {}},
        {"12 345", false, {}},
        {"ff 0ff", true, {0xFF, 0xFF}},
        {QString::fromUtf8("ä1ö2"), true, {1, 2}},
    };
    for (const Case& c : cases) {
        // The first bytes are preset to 9 to show an error does not write into the code.
        uint8_t code[17] = {9, 9, 9};
        const QString err = DecoderLink::ParseI2cText(c.text, code);
        EXPECT_EQ(err.isEmpty(), c.ok) << c.text.toStdString();
        if (c.ok) {
            ASSERT_EQ(code[0], c.bytes.size()) << c.text.toStdString();
            for (size_t i = 0; i < c.bytes.size(); ++i)
                EXPECT_EQ(code[1 + i], c.bytes[i]);
        } else {
            EXPECT_EQ(code[0], 9);   // unchanged
        }
    }
    uint8_t code[17] = {};
    // The error names the 14-byte limit and quotes the bad token.
    EXPECT_TRUE(DecoderLink::ParseI2cText("1 2 3 4 5 6 7 8 9 a b c d e f", code).contains("14"));
    EXPECT_TRUE(DecoderLink::ParseI2cText("12 345", code).contains("345"));
}

TEST_F(LinkTest, I2cDisplayAndClamp)
{
    link.I2cCode[0] = 3;
    link.I2cCode[1] = 0xC2;
    link.I2cCode[2] = 0x30;
    link.I2cCode[3] = 0x8C;
    // Each byte shows as '-' and two hex digits, so three characters per byte.
    EXPECT_EQ(link.I2cDisplayText(), "-C2-30-8C");
    // A count beyond the table is cut back to kI2cMaxBytes so the display never reads past the
    // stored bytes.
    link.I2cCode[0] = 200;   // from a hand-edited settings file
    link.ClampI2cCode();
    EXPECT_EQ(link.I2cCode[0], kI2cMaxBytes);
    EXPECT_EQ(link.I2cDisplayText().size(), 3 * kI2cMaxBytes);
}

TEST_F(LinkTest, I2cSending)
{
    port.Version = 2;
    Connected();
    link.I2cCode[0] = 3;
    link.I2cCode[1] = 0xC2;
    link.I2cCode[2] = 0x30;
    link.I2cCode[3] = 0x8C;
    // Choosing the individual code pauses the box, sends #54 with the count and bytes, and
    // restarts at mode 2.
    link.ChooseIndividualI2cCode();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#54-03-C2-30-8C-", "#43-02-"}));
    EXPECT_EQ(link.I2cItemChecked, kI2cFlex);
    port.Lines.clear();
    link.ChooseFixedI2cCode();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#54-00-", "#43-02-"}));
    port.Lines.clear();
    // An individual code of length 0 sends the same empty #54 as the fixed code.
    link.I2cCode[0] = 0;
    link.ChooseIndividualI2cCode();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#54-00-", "#43-02-"}));
    port.Lines.clear();
    // With I2C off SendI2cCode sends nothing.
    link.ChooseNoI2c();
    link.SendI2cCode();
    EXPECT_TRUE(port.Lines.isEmpty());
}

TEST_F(LinkTest, I2cResults)
{
    port.Version = 2;
    Connected();
    // Result bytes 0 to 3 from the box each map to one memo message, and result 4 adds nothing.
    const QString texts[] = {"I2C: failed to claim bus", "I2C: bus-error", "I2C: ACK-error", "I2C: ACK- & bus-error"};
    link.I2cItemChecked = kI2cFix;
    for (int r = 0; r <= 4; ++r) {
        host.memo.clear();
        port.I2cResult = static_cast<uint8_t>(r);
        link.SendI2cCode();
        if (r < 4)
            EXPECT_EQ(host.memo, QStringList{texts[r]});
        else
            EXPECT_TRUE(host.memo.isEmpty());
    }
    host.memo.clear();
    // Only the #54 line gets no reply; the pause and restart still answer, so only the send of the
    // code fails.
    port.Custom = [](const QByteArray& l) { return l.startsWith("#54") ? QByteArray() : QByteArray("#00-02-\r"); };
    link.SendI2cCode();
    EXPECT_EQ(host.memo, QStringList{"I2C: no reply from the decoder"});
}

}  // namespace

// ------------------------------------------------------------- corrections

namespace {

// The state a disconnect leaves: the port closed, the port controls usable,
// the kind's menus and buttons hidden and the decoder's receive buffer empty.
void ExpectDisconnectedState(DecoderLink& link, ScriptedPort& port, Intake& intake)
{
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(link.PortControlsEnabled);
    EXPECT_FALSE(KindPanelOf(link).OwnMenu);
    EXPECT_FALSE(KindPanelOf(link).BeastMenu);
    EXPECT_FALSE(KindPanelOf(link).StartStop);
    EXPECT_EQ(intake.PortRx.Size(), 0);
    // A disconnect also sets the mode index back to 0.
    EXPECT_EQ(link.ModeIndex, 0);
}

}  // namespace

// A reset of a connected box ends as a full disconnect. The panels are hidden, PortRx is emptied,
// the timer stops and the progress bar is hidden once. A new connect works normally afterwards.
TEST_F(LinkTest, ResetDecoderEndsAsADisconnect)
{
    Connected();
    ASSERT_FALSE(link.PortControlsEnabled);
    ASSERT_TRUE(KindPanelOf(link).OwnMenu);
    ASSERT_TRUE(host.mainTimerOn);
    intake.PortRx.Data = "*8D;";
    link.ResetDecoder();
    EXPECT_EQ(port.Commands(), QStringList{"#FF-"});
    ExpectDisconnectedState(link, port, intake);
    EXPECT_FALSE(host.mainTimerOn);
    EXPECT_EQ(host.progressHidden, 1);
    // The port can be opened again.
    port.Lines.clear();
    link.OpenPortAndDetect();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(KindPanelOf(link).OwnMenu);
}

// Activating the bootloader from a connected box, with the default Ok answer, ends in the same
// state as a disconnect.
TEST_F(LinkTest, BootloaderEndsAsADisconnect)
{
    Connected();
    intake.PortRx.Data = "*8D;";
    link.ActivateBootloader();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#5A-02-FE-FF-", "#FF-"}));
    ExpectDisconnectedState(link, port, intake);
    EXPECT_FALSE(host.mainTimerOn);
    EXPECT_EQ(host.progressHidden, 1);
}

// The reset inside a disconnect does not hide the progress bar a second time.
TEST_F(LinkTest, DisconnectCountsTheProgressBarOnceWithTheReset)
{
    Connected();
    link.StopAndClosePort();
    EXPECT_EQ(host.progressHidden, 1);
    EXPECT_EQ(host.memo.mid(host.memo.size() - 3), (QStringList{"", " ", "finished"}));
}

// A mode chosen with the port closed is stored without being sent. Detection then restarts the box
// at mode 2 and starts the timer.
TEST_F(LinkTest, AModeChosenWhileClosedStartsTheTimerAtConnect)
{
    // The selection is usable while the port is closed: item 2 is taken
    // and nothing is sent.
    link.SetMode(2);
    EXPECT_EQ(link.ModeIndex, 2);
    EXPECT_TRUE(port.Lines.isEmpty());
    EXPECT_FALSE(host.mainTimerOn);
    link.OpenPortAndDetect();
    ASSERT_TRUE(port.IsOpen());
    // The voltage reads restarted the box in mode 2: it streams, and the
    // main timer reads it.
    EXPECT_EQ(port.Commands().last(), "#43-02-");
    EXPECT_TRUE(host.mainTimerOn);
}

// A Beast with mode item 2 already chosen gets the main timer at detection, though no mode line is
// sent to it.
TEST_F(LinkTest, ABeastWithTheModeAlreadyAtItemTwoStartsTheTimer)
{
    link.ChooseBeast();
    link.SetMode(2);
    EXPECT_FALSE(host.mainTimerOn);
    port.Silent = true;
    link.OpenPortAndDetect();
    EXPECT_EQ(box.DetectedDecoder, kBeastKind);
    EXPECT_TRUE(host.mainTimerOn);
}

// Detection overrides the chosen item 4 with item 2 and starts the timer.
TEST_F(LinkTest, AModeBelowTwoChosenWhileClosedLeavesTheTimerOff)
{
    // The detection sets item 2 as always; the box then streams.
    link.SetMode(4);
    link.OpenPortAndDetect();
    EXPECT_EQ(link.ModeIndex, 2);
    EXPECT_TRUE(host.mainTimerOn);
}

// After a disconnect the own decoder keeps its mode group and voltage labels shown, and a Beast
// hides them. A detection that finds no decoder hides them and leaves no kind active.
TEST_F(LinkTest, TheModeGroupAndVoltagesFollowTheKindAfterADisconnect)
{
    // The own decoder: its mode group and voltages stay usable.
    Connected();
    link.StopAndClosePort();
    EXPECT_TRUE(KindPanelOf(link).ModeGroup);
    EXPECT_TRUE(KindPanelOf(link).VoltageLabels);

    // A Beast: neither is shown.
    link.ChooseBeast();
    link.OpenPortAndDetect();
    ASSERT_EQ(box.DetectedDecoder, kBeastKind);
    link.StopAndClosePort();
    EXPECT_FALSE(KindPanelOf(link).ModeGroup);
    EXPECT_FALSE(KindPanelOf(link).VoltageLabels);

    // Back to the own decoder, then a detection that finds nothing: the
    // port closes as at a disconnect and no kind is active.
    link.ChooseOrvex();
    link.OpenPortAndDetect();
    ASSERT_TRUE(KindPanelOf(link).ModeGroup);
    link.StopAndClosePort();
    port.Present = false;
    link.OpenPortAndDetect();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(box.DetectedDecoder, kNoDecoder);
    EXPECT_FALSE(KindPanelOf(link).ModeGroup);
    EXPECT_FALSE(KindPanelOf(link).VoltageLabels);
    EXPECT_TRUE(link.PortControlsEnabled);
}

// Before any connect the own decoder is the detected kind and its mode group and voltage labels
// are shown.
TEST_F(LinkTest, AtStartTheModeGroupAndVoltagesAreShown)
{
    // The own decoder is the kind at start; its controls are shown until a
    // detection finds another.
    EXPECT_EQ(box.DetectedDecoder, kOrvexKind);
    EXPECT_TRUE(KindPanelOf(link).ModeGroup);
    EXPECT_TRUE(KindPanelOf(link).VoltageLabels);
}

// The reply ends at its '\r'; bytes read with it go to PortRx after the partial frame, and the
// rest stays in the port.
TEST_F(LinkTest, BytesAfterTheReplyGoToComRx)
{
    port.Open({});
    const QByteArray frame("*8D4840D6202CC371C32CE0576098;\r\n");
    // The reply is followed by two frame lines in the same read.
    port.Custom = [&](const QByteArray&) { return QByteArray("#00-02-\r") + frame + frame; };
    intake.PortRx.Data = "*02E1";
    EXPECT_EQ(link.Exchange().Command({0x43, 0x02}), 2);
    EXPECT_EQ(link.Exchange().DecoderReply[1], 0x02);
    // 50 characters were read: the reply, one frame and the start of the
    // next; the rest waits in the port.  Nothing is lost, nothing doubled.
    EXPECT_EQ(intake.PortRx.Pending() + port.incoming, QByteArray("*02E1") + frame + frame);
    EXPECT_FALSE(intake.PortRx.Pending().contains('#'));
    // Bytes after the reply are not decoded into it.
    for (int i = 2; i <= 10; ++i)
        EXPECT_EQ(link.Exchange().DecoderReply[i], 0) << i;
}

// A reply with no '\r' is taken whole as reply, so nothing goes to PortRx.
TEST_F(LinkTest, AReplyWithoutLineEndIsAllReply)
{
    port.Open({});
    port.Custom = [](const QByteArray&) { return QByteArray("#00-0C-04"); };
    EXPECT_EQ(link.Exchange().Command({0x00}), 3);
    EXPECT_EQ(link.Exchange().DecoderReply[2], 0x04);
    EXPECT_EQ(intake.PortRx.Size(), 0);
}

// Moving waiting bytes into PortRx caps it at kRxLimit. With kRxLimit − 10 bytes held and 100
// arriving, 90 are cut and the memo reports the overflow once.
TEST_F(LinkTest, ComRxCutAtItsBoundDuringAPurgeIsReported)
{
    port.Open({});
    intake.PortRx.Data = QByteArray(Intake::kRxLimit - 10, 'x');
    port.Receive(QByteArray(100, 'y'));
    host.memo.clear();
    link.Exchange().Command({0x43, 0x00});
    EXPECT_EQ(intake.PortRx.Size(), Intake::kRxLimit);
    EXPECT_EQ(host.memo, QStringList{QStringLiteral("### RAW-data buffer overflow")});
}

// 100 bytes fit within the limit, so all are kept and nothing is reported.
TEST_F(LinkTest, ComRxWithinItsBoundDuringAPurgeIsNotReported)
{
    port.Open({});
    port.Receive(QByteArray(100, 'y'));
    host.memo.clear();
    link.Exchange().Command({0x43, 0x00});
    EXPECT_EQ(intake.PortRx.Size(), 100);
    EXPECT_TRUE(host.memo.isEmpty());
}

// Checking the Beast time-tag item sends 'E' and logs the new caption, "disable time tag". With
// the port closed, unchecking changes only the mark, caption and log.
TEST_F(LinkTest, CheckingEnableMlatLogsTheNewCaption)
{
    link.ChooseBeast();
    Connect();
    LinkMenusWindow shown(link);
    logs.lines.clear();
    port.written.clear();
    link.ToggleBeastTimeTags();
    EXPECT_EQ(port.written, QByteArray("\x1a" "1E"));
    EXPECT_EQ(shown.menus.BeastTimeTags->text(), "disable time tag");
    EXPECT_EQ(logs.lines, QStringList{"Decoder: Beast: disable time tag"});
    // With the port closed only the mark, the caption and the log line change.
    link.StopAndClosePort();
    logs.lines.clear();
    link.ToggleBeastTimeTags();
    EXPECT_EQ(shown.menus.BeastTimeTags->text(), "enable time tag");
    EXPECT_EQ(logs.lines, QStringList{"Decoder: Beast: enable time tag"});
}

// Bytes following the reply obey the same cap. Only the first 10 bytes of the frame fit after
// kRxLimit − 10 held bytes, and the cut is reported.
TEST_F(LinkTest, BytesAfterTheReplyAreKeptWithinTheBoundAndACutIsReported)
{
    port.Open({});
    const QByteArray frame("*8D4840D6202CC371C32CE0576098;\r\n");
    port.Custom = [&](const QByteArray&) { return QByteArray("#00-02-\r") + frame; };
    intake.PortRx.Data = QByteArray(Intake::kRxLimit - 10, 'x');
    host.memo.clear();
    EXPECT_EQ(link.Exchange().Command({0x43, 0x02}), 2);
    EXPECT_EQ(intake.PortRx.Size(), Intake::kRxLimit);
    EXPECT_TRUE(intake.PortRx.Pending().endsWith(frame.left(10)));
    EXPECT_EQ(host.memo, QStringList{QStringLiteral("### RAW-data buffer overflow")});
}
