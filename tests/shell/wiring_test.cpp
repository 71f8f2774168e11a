// The main window with its links live: a simulated decoder box on a
// pseudo-terminal, the RAW-data peer and a decoded-data client on loopback,
// and the links' settings through a save and a load.  Every wait is bounded.
#include <QTableWidget>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <ostream>
#include <functional>
#include <memory>
#include <vector>

#include "aircraftdata/ui/watch_feature.h"
#include "aircraftdata/ui/watch_list_window.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_menus.h"
#include "links/ui/network_feature.h"
#include "links/network_links.h"
#include "links/raw_client.h"
#include "platform/ui/message_box.h"
#include "platform/programdir.h"
#include "tests/shell/main_window_access.h"
#include "platform/settings_file.h"
#include "sim/decoder_sim.h"
#include "sim/pty.h"
#include "sim/raw_peer.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

namespace {

using testsupport::FreePort;

class WiringTest : public ShellFixture {
protected:
    // Settings lines as the writer makes them.
    void WriteInit(const QStringList& lines)
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#Korvantis-InitFile    x\r\n#software-generated, do not edit !\r\n");
        for (const QString& l : lines)
            f.write(l.toLatin1() + "\r\n");
        f.write("#end of ini-file\r\n");
    }
    // Runs the event loop (and so the main window's timer) until done() or ms.
    static bool RunUntil(const std::function<bool()>& done, int ms) { return testsupport::WaitFor(done, ms); }
    // Aircraft in the table, and those with a decoded position or ident.
    static int InUse(MainWindow& f)
    {
        int n = 0;
        for (int i = 0; i < (*f.Core().planes).Capacity(); ++i)
            n += (*f.Core().planes)[i].InUse ? 1 : 0;
        return n;
    }
    static int Decoded(MainWindow& f)
    {
        int n = 0;
        for (int i = 0; i < (*f.Core().planes).Capacity(); ++i) {
            const AircraftRecord& a = (*f.Core().planes)[i];
            if (a.InUse && (a.Lat != 0 || a.Lon != 0 || !a.Ident.IsEmpty()))
                ++n;
        }
        return n;
    }
};

// ---- decoder box on a pseudo-terminal ---------------------------------------

TEST_F(WiringTest, ConnectAtStartBringsDecodedAircraftFromTheBox)
{
    sim::TrafficOptions traffic;
    traffic.Aircraft = 4;
    sim::OrvexBox box(traffic);
    sim::PtyHarness pty;
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    WriteInit({WriteInitString(QStringLiteral("ComPort"), pty.SlavePath()),
               WriteInitBool(QStringLiteral("DecoderOrvex"), true)});

    auto f = Start({QStringLiteral("/A")});
    EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(DecoderOf(*f).Port().IsOpen()) << InfoText(*f).toStdString();
    EXPECT_EQ(LinkOf(*f).ComSettings.Port, pty.SlavePath());
    EXPECT_EQ(f->Core().box.DetectedDecoder, kOrvexKind);
    // The detection leaves the box streaming and the main timer running.
    EXPECT_TRUE(RunUntil([&] { return box.ModeNumber() >= 2; }, 5000)) << box.ModeNumber();
    EXPECT_TRUE(f->MainLoopTimer()->isActive());
    EXPECT_TRUE(MenusOf(*f).orvexMenu->menuAction()->isVisible());

    EXPECT_TRUE(RunUntil([&] { return Decoded(*f) >= 2; }, 8000))
        << "in use " << InUse(*f) << ", frames " << f->Core().intake.Counters().FrameCount;
    EXPECT_GT(f->Core().intake.Counters().FrameCount, 0);
    // Frames cut by the stream's start or by the command exchanges may count
    // as bad (a few, at the start); the rest are good.
    RunUntil([&] { return f->Core().intake.Counters().FrameCount >= 40; }, 8000);
    EXPECT_LE(f->Core().intake.Counters().BadFrameCount * 5, f->Core().intake.Counters().FrameCount)
        << f->Core().intake.Counters().BadFrameCount << " of " << f->Core().intake.Counters().FrameCount;
    // The receive lamp lit for the bytes that came.
    EXPECT_TRUE(MenusOf(*f).RxLamp->property("lit").isValid());

    // Closing stops the box and closes the port.
    f->close();
    EXPECT_FALSE(DecoderOf(*f).Port().IsOpen());
    // The box takes the commands on its own thread: waited for.
    EXPECT_TRUE(RunUntil([&] { return box.ModeNumber() == 0 && box.Resets() == 1; }, 5000))
        << "mode " << box.ModeNumber() << ", " << box.Resets() << " resets";
    EXPECT_EQ(box.Resets(), 1);
    EXPECT_FALSE(f->MainLoopTimer()->isActive());
    pty.Close();
    // The port and the kind are kept for the next start.
    const QByteArray init = InitText();
    EXPECT_TRUE(init.contains(WriteInitString(QStringLiteral("ComPort"), pty.SlavePath()).toLatin1() + "\r\n"));
    EXPECT_TRUE(init.contains("DecoderOrvex                  = 1\r\n"));
    EXPECT_TRUE(init.contains("AutoConnect                   = 1\r\n"));
}

TEST_F(WiringTest, AStartWithoutConnectLeavesThePortClosedAndTheMenusHidden)
{
    sim::OrvexBox box;
    sim::PtyHarness pty;
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    WriteInit({WriteInitString(QStringLiteral("ComPort"), pty.SlavePath())});
    auto f = Start();
    EXPECT_FALSE(DecoderOf(*f).Port().IsOpen());
    EXPECT_TRUE(box.Commands().empty());
    EXPECT_FALSE(MenusOf(*f).orvexMenu->menuAction()->isVisible());
    EXPECT_FALSE(MenusOf(*f).beastMenu->menuAction()->isVisible());
    EXPECT_FALSE(MenusOf(*f).ButtonStart->isVisibleTo(f.get()));
    EXPECT_FALSE(Child<QAction>(*f, "ConnectatStart1")->isChecked());
    // The item toggles the flag; it does not connect.
    Child<QAction>(*f, "ConnectatStart1")->trigger();
    EXPECT_TRUE(Child<QAction>(*f, "ConnectatStart1")->isChecked());
    EXPECT_TRUE(LinkOf(*f).ConnectAtStart);
    EXPECT_TRUE(LinkOf(*f).ConnectAtStart);
    EXPECT_FALSE(DecoderOf(*f).Port().IsOpen());
    Child<QAction>(*f, "ConnectatStart1")->trigger();
    EXPECT_FALSE(Child<QAction>(*f, "ConnectatStart1")->isChecked());
    EXPECT_FALSE(LinkOf(*f).ConnectAtStart);
    f->close();
    pty.Close();
}

// ---- network links on loopback ----------------------------------------------

TEST_F(WiringTest, AFastRawDataPeerWakesTheTimerEverySecondTickAndItsTicksKeepTheClock)
{
    sim::TrafficOptions traffic;
    traffic.Aircraft = 20;
    sim::TrafficGenerator generator(traffic);
    sim::RawPeer peer;
    peer.SetSource(sim::TrafficSource(generator));
    ASSERT_TRUE(peer.Listen(0));
    WriteInit({WriteInitString(QStringLiteral("ClientHost"), QStringLiteral("127.0.0.1")),
               WriteInitInt(QStringLiteral("ClientPort"), peer.Port())});
    auto f = Start({QStringLiteral("/C")});
    ASSERT_TRUE(RunUntil([&] { return peer.ClientCount() == 1; }, 3000)) << InfoText(*f).toStdString();
    // About 150 KB a second: several KB a tick, far above a quiet line.
    peer.SetRate(5000);
    const qint64 bytesBefore = f->Core().intake.Counters().BytesTaken;
    ASSERT_TRUE(RunUntil([&] { return f->Core().intake.Counters().BytesTaken - bytesBefore > 20000; }, 5000));
    // Each wake-up as the counters and the intake saw it: the ticks it stood
    // for, the bytes it took, and how far the next periodic duty was then.
    struct Wake {
        int ticks;
        qint64 bytes;
        int ticksToNextDuty;
    };
    // What the window promises for the wake-up after w: while the client
    // alone brings more than kBusyBytesPerTick a tick, every second tick
    // (every tick once a read fills the client's input bound); while little
    // comes, up to kMaxTicksPerWake; never past the tick a duty falls due.
    // How much came in a wake-up is up to the machine; what follows from it
    // is not.
    const auto busy = [](const Wake& w) { return w.bytes > MainWindow::kBusyBytesPerTick * w.ticks; };
    const auto planned = [&](const Wake& w) {
        if (!busy(w))
            return std::min(MainWindow::kMaxTicksPerWake, w.ticksToNextDuty);
        if (w.bytes >= RawClient::kInputBound)
            return 1;
        return std::min(MainWindow::kBusyNetworkTicksPerWake, w.ticksToNextDuty);
    };
    QTimer* timer = f->MainLoopTimer();
    korvantis::intake::MainLoop& loop = f->Core().loop;
    std::vector<Wake> wakes;
    wakes.reserve(4096);
    // Wake-ups seen after a busy one, and after a busy one with a duty due
    // on the tick between.
    int busyFollowed = 0, dutyBetweenFollowed = 0;
    QElapsedTimer clock;
    qint64 ms = 0;
    loop.RateTicks = 0;
    qint64 bytesSeen = f->Core().intake.Counters().BytesTaken;
    // Connected after the window's own wake-up, so it sees each one done.
    const auto counting = QObject::connect(timer, &QTimer::timeout, [&] {
        const qint64 taken = f->Core().intake.Counters().BytesTaken;
        wakes.push_back({loop.RateTicks, taken - bytesSeen, loop.TicksToNextDuty()});
        loop.RateTicks = 0;
        bytesSeen = taken;
        if (wakes.size() == 1)
            clock.start();
        ms = clock.elapsed();
        if (wakes.size() >= 3 && busy(wakes[wakes.size() - 2])) {
            ++busyFollowed;
            if (wakes[wakes.size() - 2].ticksToNextDuty == 1)
                ++dutyBetweenFollowed;
        }
    });
    ASSERT_TRUE(RunUntil([&] { return busyFollowed >= 30 && dutyBetweenFollowed >= 1; }, 15000))
        << busyFollowed << " busy wake-ups followed in " << wakes.size() << ", " << dutyBetweenFollowed
        << " of them with a duty on the tick between";
    QObject::disconnect(counting);
    // The first wake-up only sets the start: the ticks it stood for were
    // planned before the counting began.
    int mismatches = 0, ticks = 0;
    for (size_t i = 2; i < wakes.size(); ++i) {
        const int expected = planned(wakes[i - 1]);
        if (wakes[i].ticks != expected && ++mismatches <= 5)
            ADD_FAILURE() << "wake-up " << i << " stood for " << wakes[i].ticks << " ticks, not " << expected
                          << ", after one of " << wakes[i - 1].ticks << " ticks that took " << wakes[i - 1].bytes
                          << " bytes with a duty " << wakes[i - 1].ticksToNextDuty << " ticks on";
    }
    EXPECT_EQ(mismatches, 0);
    for (size_t i = 1; i < wakes.size(); ++i)
        ticks += wakes[i].ticks;
    // The counters keep the clock's pace: no more ticks than the time had
    // since the first wake-up, less the one wake-up a timer that woke late
    // may catch up.
    EXPECT_LE(ticks, ms / MainWindow::kTickMs + MainWindow::kMaxTicksPerWake) << ticks << " ticks in " << ms << " ms";
    // And the traffic is taken all the while.
    const qint64 bytesAfter = f->Core().intake.Counters().BytesTaken;
    EXPECT_TRUE(RunUntil([&] { return f->Core().intake.Counters().BytesTaken > bytesAfter; }, 1000));
    EXPECT_GT(Decoded(*f), 0);
    peer.SetRate(0);
    f->close();
}

TEST_F(WiringTest, ABeastFeedWithoutTimeStampsLeavesTheInfoListQuiet)
{
    // A network-only receiver's Beast output: every time stamp is 0.  Its
    // frames take their arrival times; nothing anchors or corrects a zero
    // time, however long it runs.
    FakeClock fake{EncodeDateTime(2026, 3, 14, 12, 0, 0)};
    ScopedClock clock{&fake};
    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen(0));
    WriteInit({WriteInitString(QStringLiteral("ClientHost"), QStringLiteral("127.0.0.1")),
               WriteInitInt(QStringLiteral("ClientPort"), peer.Port()),
               WriteInitInt(QStringLiteral("NetUseBinFormat"), 1)});
    auto f = Start({QStringLiteral("/C")});
    ASSERT_TRUE(RunUntil([&] { return peer.ClientCount() == 1; }, 3000)) << InfoText(*f).toStdString();
    const sim::Frame frame = sim::FromHex("8D4840D6202CC371C32CE0576098");
    const QByteArray zeroStamped = sim::BinaryRecord(frame, true, 0, 0x40);
    int taken = 0;
    for (int second = 0; second < 8; ++second) {
        fake.AdvanceSeconds(1);
        peer.SendBytes(zeroStamped + zeroStamped);
        taken += 2;
        ASSERT_TRUE(RunUntil(
            [&] {
                f->Core().loop.RateTicks = 0;   // the frame count is kept from being cleared
                return f->Core().intake.Counters().FrameCount >= taken;
            },
            3000))
            << second;
    }
    const QString info = InfoText(*f);
    EXPECT_FALSE(info.contains(QStringLiteral("time out of range, fixed"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("adjust 0-time"))) << info.toStdString();
    EXPECT_FALSE(info.contains(QStringLiteral("initiate 0-time"))) << info.toStdString();
}

TEST_F(WiringTest, RawClientFramesAreDecodedAndServedAsAirLines)
{
    sim::TrafficOptions traffic;
    traffic.Aircraft = 3;
    sim::TrafficGenerator generator(traffic);
    sim::RawPeer peer;
    peer.SetSource(sim::TrafficSource(generator));
    ASSERT_TRUE(peer.Listen(0));
    const quint16 serverPort = FreePort();
    ASSERT_NE(serverPort, 0);
    WriteInit({WriteInitString(QStringLiteral("ClientHost"), QStringLiteral("127.0.0.1")),
               WriteInitInt(QStringLiteral("ClientPort"), peer.Port()),
               WriteInitInt(QStringLiteral("ServerPort"), serverPort)});

    auto f = Start({QStringLiteral("/S"), QStringLiteral("/C")});
    EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(NetOf(*f).ServerActive()) << InfoText(*f).toStdString();
    EXPECT_TRUE(NetOf(*f).RawClientActive());
    EXPECT_TRUE(Child<QAction>(*f, "Serveractive1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*f, "RAWClientactive1")->isChecked());
    EXPECT_EQ(Child<QToolButton>(*f, "ToolButton13")->toolTip(), QStringLiteral("stop RAW-data CLIENT"));
    EXPECT_TRUE(f->MainLoopTimer()->isActive());

    // A client of the decoded-data server, connected before any frame flows.
    QTcpSocket reader;
    reader.connectToHost(QHostAddress::LocalHost, serverPort);
    ASSERT_TRUE(RunUntil([&] { return reader.state() == QAbstractSocket::ConnectedState && peer.ClientCount() == 1 &&
                                      NetOf(*f).ServerSocket.ClientCount() == 1; },
                         3000));
    peer.SetRate(400);

    QByteArray got;
    ASSERT_TRUE(RunUntil(
        [&] {
            got += reader.readAll();
            return Decoded(*f) >= 1 && got.contains("AIR,");
        },
        6000))
        << "in use " << InUse(*f) << ", got " << got.left(300).toStdString();
    EXPECT_GT(f->Core().intake.Counters().FrameCount, 0);
    EXPECT_TRUE(InfoText(*f).contains(QStringLiteral("Client: connected")));

    // The menu item stops the client again.
    Child<QAction>(*f, "RAWClientactive1")->trigger();
    EXPECT_FALSE(NetOf(*f).RawClientActive());
    EXPECT_FALSE(Child<QAction>(*f, "RAWClientactive1")->isChecked());
    EXPECT_EQ(Child<QToolButton>(*f, "ToolButton13")->toolTip(), QStringLiteral("start RAW-data CLIENT"));
    f->close();
    EXPECT_FALSE(NetOf(*f).ServerActive());
    // The server ran at the end: the next start opens it again.
    EXPECT_TRUE(InitText().contains("ServerActive                  = 1\r\n"));
    auto g = Start();
    EXPECT_TRUE(NetOf(*g).ServerActive());
    EXPECT_EQ(NetOf(*g).ServerSocket.Port, serverPort);
    g->close();
}

// ---- the RAW-data client's state on its button -----------------------------

namespace {

// The lamp the client's button shows: its colour and whether it is a disc
// (filled at its middle) or a ring.
struct Lamp {
    QRgb colour = 0;
    bool disc = false;
    bool operator==(const Lamp&) const = default;
};

Lamp LampOn(QToolButton* button)
{
    const QImage shot = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb colours[] = {ClientStateColour::kOff, ClientStateColour::kOn, ClientStateColour::kReconnecting};
    for (QRgb c : colours) {
        QRect box;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) == c)
                    box |= QRect(x, y, 1, 1);
        if (box.width() >= 8 && box.height() >= 8)
            return {c, shot.pixel(box.center()) == c};
    }
    return {};
}

std::ostream& operator<<(std::ostream& o, const Lamp& l)
{
    return o << std::hex << l.colour << std::dec << (l.disc ? " disc" : " ring");
}

}  // namespace

TEST_F(WiringTest, TheRawClientsButtonShowsRefusedReconnectingAndConnected)
{
    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen(0));
    peer.Refuse();
    WriteInit({WriteInitString(QStringLiteral("ClientHost"), QStringLiteral("127.0.0.1")),
               WriteInitInt(QStringLiteral("ClientPort"), peer.Port())});
    auto f = Start({QStringLiteral("/C")});
    f->show();
    QToolButton* button = Child<QToolButton>(*f, "ToolButton13");
    EXPECT_EQ(button->text(), QStringLiteral("RAW-Client"));

    // Refused: where it tried to go and the system's reason, once; the lamp a
    // ring in the colour of trying again, as no connection was ever made.
    const QString refused = QStringLiteral("Client: 127.0.0.1   port: %1   Connection refused").arg(peer.Port());
    ASSERT_TRUE(RunUntil([&] { return InfoText(*f).contains(refused); }, 5000)) << InfoText(*f).toStdString();
    EXPECT_FALSE(InfoText(*f).contains(QStringLiteral("Fehler")));
    EXPECT_EQ(button->property("imageIndex").toInt(), 67);
    EXPECT_EQ(LampOn(button), (Lamp{ClientStateColour::kReconnecting, false}));
    ASSERT_TRUE(RunUntil([&] { return NetOf(*f).ClientSocket.ReconnectAttempts >= 2; }, 5000));
    EXPECT_EQ(InfoText(*f).count(refused), 1);

    // The peer answers: connected, a green disc.
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(RunUntil([&] { return InfoText(*f).contains(QStringLiteral("Client: reconnected")); }, 5000));
    EXPECT_EQ(button->property("imageIndex").toInt(), 20);
    EXPECT_EQ(LampOn(button), (Lamp{ClientStateColour::kOn, true}));

    // The peer goes: a disc in the colour of trying again, until it is back.
    peer.Refuse();
    peer.DropClients();
    ASSERT_TRUE(RunUntil([&] { return InfoText(*f).contains(QStringLiteral("Client: lost connection")); }, 5000));
    EXPECT_EQ(LampOn(button), (Lamp{ClientStateColour::kReconnecting, true}));
    ASSERT_TRUE(RunUntil([&] { return NetOf(*f).ClientSocket.ReconnectAttempts >= 3; }, 5000));
    EXPECT_EQ(InfoText(*f).count(refused), 1);

    // Switched off: grey; on again, a green ring until it connects.
    Child<QAction>(*f, "RAWClientactive1")->trigger();
    EXPECT_EQ(LampOn(button), (Lamp{ClientStateColour::kOff, true}));
    ASSERT_TRUE(peer.Accept());
    Child<QAction>(*f, "RAWClientactive1")->trigger();
    EXPECT_EQ(LampOn(button), (Lamp{ClientStateColour::kOn, false}));
    ASSERT_TRUE(RunUntil([&] { return InfoText(*f).count(QStringLiteral("Client: connected")) == 1; }, 5000));
    EXPECT_EQ(LampOn(button), (Lamp{ClientStateColour::kOn, true}));
    f->close();
}

// ---- a new aircraft reaches every listener ----------------------------------

TEST_F(WiringTest, ANewAircraftReachesTheServersClientAndTheWatchList)
{
    const quint16 serverPort = FreePort();
    ASSERT_NE(serverPort, 0);
    WriteInit({WriteInitInt(QStringLiteral("ServerPort"), serverPort)});
    auto f = Start({QStringLiteral("/S")});
    ASSERT_TRUE(NetOf(*f).ServerActive()) << InfoText(*f).toStdString();
    QTcpSocket reader;
    reader.connectToHost(QHostAddress::LocalHost, serverPort);
    ASSERT_TRUE(RunUntil([&] { return reader.state() == QAbstractSocket::ConnectedState &&
                                      NetOf(*f).ServerSocket.ClientCount() == 1; },
                         3000));
    // The welcome text, before any aircraft.
    RunUntil([&] { return reader.bytesAvailable() > 0; }, 500);
    reader.readAll();

    // The watch list follows the address.
    WatchListWindow& win = *f->Find<WatchFeature>()->WatchWindow();
    win.CellClicked(1, 2);
    win.AddressField()->setText(QStringLiteral("4840D6"));
    win.AddressLeft();
    ASSERT_EQ(win.Grid()->item(0, 2)->text(), QStringLiteral("4840D6"));
    ASSERT_TRUE(win.Grid()->item(0, 5) == nullptr || win.Grid()->item(0, 5)->text().isEmpty());

    // The aircraft enters the table, as the decoding's first frame of it does.
    const int slot = f->Core().planes->NewAircraft(0x4840D6);
    ASSERT_LT(slot, f->Core().planes->Capacity());

    // The lines a tick made go out at its end.
    f->Tick();
    QByteArray got;
    ASSERT_TRUE(RunUntil(
        [&] {
            got += reader.readAll();
            return got.contains("\r\n");
        },
        3000));
    EXPECT_TRUE(got.startsWith(QByteArray("AIR,0,0,") + QByteArray::number(slot) + ",4840D6," +
                               QByteArray::number(slot) + ","))
        << got.toStdString();
    EXPECT_EQ(win.Grid()->item(0, 5)->text(), QStringLiteral("present"));
    EXPECT_EQ(win.Grid()->item(0, 6)->text(), QString::number(slot));
    f->close();
}

// ---- settings --------------------------------------------------------------

TEST_F(WiringTest, LinkSettingsSurviveASaveAndALoad)
{
    const quint16 serverPort = FreePort();
    const quint16 rawPort = FreePort();
    ASSERT_NE(serverPort, 0);
    ASSERT_NE(rawPort, 0);
    {
        auto f = Start();
        DecoderLink& l = LinkOf(*f);
        l.ComSettings.Port = QStringLiteral("/dev/ttyS7");
        l.ComSettings.BaudRate = 921600;
        l.ChooseRxControl();
        l.ChooseClock20MHz();
        l.ToggleTimeTags();
        l.ToggleHeartBeat();
        l.ToggleBeastTimeTags();
        l.BeastOnlyDf11And17 = true;
        l.BeastNoCrcCheck = true;
        l.BeastSuppressDf045 = true;
        l.SetBeastBinaryFormat(true);
        l.I2cItemChecked = kI2cFlex;
        const uint8_t code[] = {3, 0xC2, 0x30, 0x8C};
        std::copy(std::begin(code), std::end(code), l.I2cCode);
        Child<QAction>(*f, "ConnectatStart1")->trigger();

        NetworkLinks& n = NetOf(*f);
        n.ServerSocket.Port = serverPort;
        n.RawServerSocket.Port = rawPort;
        n.ClientSocket.Port = 7900;
        n.NetUseBinFormat = true;
        n.LocalRawOnly = false;
        n.ClientSocket.DefaultPeer = QStringLiteral("mine.invalid");
        n.ClientSocket.Host = QStringLiteral("peer.invalid");
        NetworkOf(*f).ServerStartStop();
        NetworkOf(*f).RawServerStartStop();
        ASSERT_TRUE(NetOf(*f).ServerActive());
        f->close();
    }
    const QByteArray init = InitText();
    for (const char* line : {"Tag20MHz                      = 1\r\n", "TagActive                     = 1\r\n",
                             "TagActiveBeast                = 1\r\n", "HeartBeatActive               = 1\r\n",
                             "DecoderRxcontrol              = 1\r\n", "BeastMLAT                     = 1\r\n",
                             "BeastBinary                   = 1\r\n", "AutoConnect                   = 1\r\n",
                             "ComPort                       = \"/dev/ttyS7\"\r\n",
                             "CustomBaudRate                = 921600\r\n", "NetUseBinFormat               = 1\r\n",
                             "ClientPort                    = 7900\r\n",
                             "RawPeerHost                   = \"mine.invalid\"\r\n",
                             "ClientHost                    = \"peer.invalid\"\r\n",
                             "LocalRawOnly                  = 0\r\n", "I2C_flex                      = 1\r\n",
                             "I2C_Data0                     = $03\r\n", "I2C_Data3                     = $8C\r\n"})
        EXPECT_TRUE(init.contains(line)) << line;
    EXPECT_FALSE(init.contains("I2C_Data4"));
    EXPECT_FALSE(init.contains("DecoderOrvex"));
    EXPECT_FALSE(init.contains("Tag12MHz"));
    // The keys come in the file's order.
    const char* const order[] = {"Tag20MHz", "TagActive ", "TagActiveBeast", "HeartBeatActive", "DecoderRxcontrol",
                                 "BeastMLAT", "BeastBinary", "AutoConnect", "ComPort ", "CustomBaudRate",
                                 "ServerPort", "RAWServerPort", "NetUseBinFormat", "ClientPort", "RawPeerHost",
                                 "ClientHost", "ServerActive", "RAWServerActive", "LocalRawOnly", "I2C_flex",
                                 "I2C_Data0", "HtmlPath"};
    qsizetype at = -1;
    for (const char* key : order) {
        const qsizetype next = init.indexOf(key);
        EXPECT_GT(next, at) << key;
        at = next;
    }

    auto g = Start();
    DecoderLink& l = LinkOf(*g);
    EXPECT_EQ(l.ComSettings.Port, QStringLiteral("/dev/ttyS7"));
    EXPECT_EQ(l.ComSettings.BaudRate, 921600);
    EXPECT_EQ(l.KindItem, kItemRxControl);
    EXPECT_EQ(l.ClockItem, kClock20MHz);
    EXPECT_EQ(g->Core().box.MlatClock, 20000000);
    EXPECT_TRUE(l.UseTimeTag);
    EXPECT_TRUE(l.UseHeartBeat);
    EXPECT_TRUE(l.BeastTimeTags);
    EXPECT_TRUE(l.BeastOnlyDf11And17);
    EXPECT_TRUE(l.BeastNoCrcCheck);
    EXPECT_TRUE(l.BeastSuppressDf045);
    EXPECT_TRUE(l.BeastBinaryFormat());
    EXPECT_EQ(l.I2cItemChecked, kI2cFlex);
    EXPECT_EQ(l.I2cCode[0], 3);
    EXPECT_EQ(l.I2cCode[1], 0xC2);
    EXPECT_EQ(l.I2cCode[3], 0x8C);
    EXPECT_TRUE(Child<QAction>(*g, "ConnectatStart1")->isChecked());
    EXPECT_TRUE(l.ConnectAtStart);
    EXPECT_TRUE(MenusOf(*g).rxControlItem->isChecked());
    EXPECT_TRUE(MenusOf(*g).clock20MHzItem->isChecked());

    NetworkLinks& n = NetOf(*g);
    EXPECT_EQ(n.ServerSocket.Port, serverPort);
    EXPECT_EQ(n.RawServerSocket.Port, rawPort);
    EXPECT_EQ(n.ClientSocket.Port, 7900);
    EXPECT_TRUE(n.NetUseBinFormat);
    EXPECT_FALSE(n.LocalRawOnly);
    EXPECT_EQ(n.ClientSocket.DefaultPeer, QStringLiteral("mine.invalid"));
    EXPECT_EQ(n.ClientSocket.Host, QStringLiteral("peer.invalid"));
    EXPECT_FALSE(n.RawClientHostIsDefault());
    // Both servers ran at the end and run again.
    EXPECT_TRUE(n.ServerActive());
    EXPECT_TRUE(n.RawServerActive());
    EXPECT_TRUE(Child<QAction>(*g, "RAWServeractive1")->isChecked());
    EXPECT_TRUE(g->Core().decoder.RawForwarding().ServerActive);
    g->close();
}

TEST_F(WiringTest, SettingsDefaultsAndBadValues)
{
    WriteInit({QStringLiteral("CustomBaudRate                = fast"), QStringLiteral("ServerPort                    = x"),
               QStringLiteral("I2C_Data0                     = 300"),
               QStringLiteral("RawPeerHost                   = \"other.invalid\"")});
    auto f = Start();
    const QString memo = InfoText(*f);
    EXPECT_TRUE(memo.contains(QStringLiteral("##error init file:CustomBaudRate=fast")));
    EXPECT_TRUE(memo.contains(QStringLiteral("##error init file:ServerPort=x")));
    EXPECT_TRUE(memo.contains(QStringLiteral("##error init file:I2C_Data0=300")));
    EXPECT_EQ(LinkOf(*f).ComSettings.BaudRate, 115200);
    EXPECT_EQ(NetOf(*f).ServerSocket.Port, 30003);
    EXPECT_EQ(LinkOf(*f).I2cCode[0], 0);
    EXPECT_EQ(NetOf(*f).RawServerSocket.Port, 7777);
    EXPECT_EQ(NetOf(*f).ClientSocket.Port, 7777);
    EXPECT_TRUE(f->Core().decoder.RawForwarding().LocalOnly);
    // A host that was the default follows a new default peer.
    EXPECT_EQ(NetOf(*f).ClientSocket.DefaultPeer, QStringLiteral("other.invalid"));
    EXPECT_TRUE(NetOf(*f).RawClientHostIsDefault());
    EXPECT_FALSE(NetOf(*f).ServerActive());
    f->close();
}

TEST_F(WiringTest, ServersSetActiveOnATakenPortStillStartToTheLastStep)
{
    // Something else listens on the port the settings give both servers.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, 0));
    const quint16 taken = other.serverPort();
    WriteInit({WriteInitInt(QStringLiteral("ServerPort"), taken), WriteInitInt(QStringLiteral("RAWServerPort"), taken),
               WriteInitBool(QStringLiteral("ServerActive"), true),
               WriteInitBool(QStringLiteral("RAWServerActive"), true)});
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("/S"), QStringLiteral("/R")}}) {
        auto f = Start(args);
        EXPECT_TRUE(StartedUp(*f)) << f->LastStartStep() << " " << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
        EXPECT_FALSE(NetOf(*f).ServerActive());
        EXPECT_FALSE(NetOf(*f).RawServerActive());
        EXPECT_FALSE(f->Core().decoder.RawForwarding().ServerActive);
        EXPECT_FALSE(Child<QAction>(*f, "Serveractive1")->isChecked());
        EXPECT_FALSE(Child<QAction>(*f, "RAWServeractive1")->isChecked());
        const QString memo = InfoText(*f);
        EXPECT_TRUE(memo.contains(QStringLiteral("Server: cannot open port ") + QString::number(taken)))
            << memo.toStdString();
        EXPECT_TRUE(memo.contains(QStringLiteral("RAW-Server: cannot open port ") + QString::number(taken)))
            << memo.toStdString();
        // The rest of the program works: the main loop's timer and the
        // close with its settings.
        EXPECT_EQ(NetOf(*f).ServerSocket.Port, taken);
        EXPECT_TRUE(f->close());
        EXPECT_TRUE(InitText().endsWith("#end of ini-file\r\n"));
        // Neither server ran at the end: the next start does not try again.
        EXPECT_FALSE(InitText().contains("ServerActive                  = 1"));
        WriteInit({WriteInitInt(QStringLiteral("ServerPort"), taken),
                   WriteInitInt(QStringLiteral("RAWServerPort"), taken),
                   WriteInitBool(QStringLiteral("ServerActive"), true),
                   WriteInitBool(QStringLiteral("RAWServerActive"), true)});
    }
    EXPECT_TRUE(other.isListening());
}

TEST_F(WiringTest, PortsOutsideTheRangeInTheSettingsAreRefused)
{
    struct Case {
        const char* value;
        bool taken;
    };
    const Case cases[] = {{"0", false},     {"-1", false},    {"65536", false}, {"70000", false},
                          {"$10000", false}, {"-65535", false}, {"1", true},     {"65535", true}};
    for (const Case& c : cases) {
        const QString v = QString::fromLatin1(c.value);
        WriteInit({InitKeyLine(QStringLiteral("ServerPort"), v), InitKeyLine(QStringLiteral("RAWServerPort"), v),
                   InitKeyLine(QStringLiteral("ClientPort"), v)});
        auto f = Start();
        EXPECT_TRUE(StartedUp(*f)) << c.value;
        const NetworkLinks& n = NetOf(*f);
        const int want = v.startsWith(QLatin1Char('$')) ? 0 : v.toInt();
        EXPECT_EQ(n.ServerSocket.Port, c.taken ? want : 30003) << c.value;
        EXPECT_EQ(n.RawServerSocket.Port, c.taken ? want : 7777) << c.value;
        EXPECT_EQ(n.ClientSocket.Port, c.taken ? want : 7777) << c.value;
        EXPECT_FALSE(n.ServerActive()) << c.value;
        EXPECT_TRUE(f->close());
        // What is written back is a port the program can use.
        const QByteArray init = InitText();
        const QByteArray server = QByteArray::number(c.taken ? want : 30003);
        EXPECT_TRUE(init.contains("ServerPort                    = " + server + "\r\n")) << c.value;
        EXPECT_TRUE(init.contains("ClientPort                    = " + QByteArray::number(c.taken ? want : 7777) + "\r\n"))
            << c.value;
    }
}

TEST_F(WiringTest, TheNetworkSetupWindowIsNewOnEveryClick)
{
    auto f = Start();
    Child<QAction>(*f, "Networksetting1")->trigger();
    Child<QAction>(*f, "Networksetting1")->trigger();
    const auto windows = f->findChildren<QWidget*>();
    int setups = 0;
    for (QWidget* w : windows)
        setups += w->windowTitle() == QStringLiteral("Network setup") && w->isVisible() ? 1 : 0;
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(Child<QAction>(*f, "Networksetting1")->text(), QStringLiteral("Network setup"));
    EXPECT_EQ(Child<QAction>(*f, "Serveractive1")->statusTip(), QStringLiteral("start/stop server for decoded data (port 30003)"));
    EXPECT_EQ(Child<QToolButton>(*f, "ToolButton10")->toolTip(), QStringLiteral("start SERVER (decoded data)"));
    f->close();
}

// The RTL1090 preset of the network setup window also turns the decoder's
// time-tag clock off, and the time-tag menu shows it.
TEST_F(WiringTest, TheRtl1090PresetTurnsTheMlatClockOff)
{
    auto f = Start();
    LinkOf(*f).ChooseClock12MHz();
    LinkOf(*f).Changed();
    ASSERT_NE(LinkOf(*f).MlatClock(), 0);
    ASSERT_FALSE(Child<QAction>(*f, "donotuseMLAT1")->isChecked());
    Child<QAction>(*f, "Networksetting1")->trigger();
    QPushButton* rtl = nullptr;
    for (QWidget* w : f->findChildren<QWidget*>())
        if (w->windowTitle() == QStringLiteral("Network setup") && w->isVisible())
            rtl = w->findChild<QPushButton*>(QStringLiteral("rtlButton"));
    ASSERT_NE(rtl, nullptr);
    rtl->click();
    EXPECT_EQ(LinkOf(*f).MlatClock(), 0);
    EXPECT_TRUE(Child<QAction>(*f, "donotuseMLAT1")->isChecked());
    EXPECT_EQ(NetOf(*f).ClientSocket.Port, 31001);
    f->close();
}

} // namespace
