// The serial port with a reader thread of its own, against devices on a
// pseudo-terminal: what arrives while the caller is busy is kept, purges
// clear what the reader took, timed reads keep their bound, the reader
// survives closes and reopens, a device that goes away ends it with the
// device's error, a full buffer counts what it drops, and on a slow line
// the reader lets the bytes gather without holding any back from the
// caller.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/tty_serial_port.h"
#include "sim/pty.h"
#include "tests/sim/script_device.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
namespace sim = korvantis::sim;

namespace {

using testsupport::WaitFor;

// n bytes that show a lost, doubled or moved byte.
QByteArray Pattern(int n)
{
    QByteArray b(n, 0);
    for (int i = 0; i < n; ++i)
        b[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return b;
}

QByteArray ReadAll(SerialPort& port)
{
    QByteArray out(static_cast<qsizetype>(port.BytesWaiting()), 0);
    out.resize(port.Read(out.data(), out.size()));
    return out;
}

class TtyPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pty.SetBaudRate(3000000);
        ASSERT_TRUE(pty.Start(&dev)) << pty.ErrorString().toStdString();
        settings.Port = pty.SlavePath();
        settings.BaudRate = 3000000;
    }
    void TearDown() override
    {
        port.Close();
        pty.Close();
    }
    // The harness has sent this many bytes in all, and the port's side of
    // the line holds none of them unread.
    bool AllSent(qint64 total, int ms = 5000)
    {
        return WaitFor([&] { return pty.BytesOut() + pty.Overruns() >= total && pty.Unread() == 0; }, ms);
    }
    ScriptDevice dev;
    sim::PtyHarness pty;
    SerialSettings settings;
    TtySerialPort port;
};

TEST_F(TtyPortTest, BytesArrivingWhileTheCallerIsBlockedAreAllReceivedAfterwards)
{
    ASSERT_TRUE(port.Open(settings)) << port.ErrorString().toStdString();
    ASSERT_TRUE(port.ReaderRunning());
    // 180,000 bytes: 600 ms of a 3 Mbaud line, while this thread sleeps;
    // the line holds what a serial driver holds, some 84 KiB of it, about
    // 280 ms.  A burst the simulated line overran was one in which the
    // machine did not give the reader thread the processor for that long
    // (a loaded test run); it says nothing of the port and is sent again.
    // A port that does not read while its caller is blocked overruns every
    // burst.
    const QByteArray sent = Pattern(180000);
    qint64 overrun = 0;
    for (int burst = 0; burst < 4; ++burst) {
        const qint64 before = pty.Overruns();
        dev.Queue(sent);
        QThread::msleep(600);
        ASSERT_TRUE(AllSent(sent.size() * (burst + 1)));
        overrun = pty.Overruns() - before;
        if (overrun == 0)
            break;
        port.PurgeInput();
        port.TakeOverflow();
    }
    ASSERT_EQ(overrun, 0) << "the line overran in every burst";
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() >= sent.size(); }));
    EXPECT_EQ(ReadAll(port), sent);
    EXPECT_EQ(port.TakeOverflow(), 0);
}

TEST_F(TtyPortTest, ReadHandsOutTheBytesInOrderInPieces)
{
    ASSERT_TRUE(port.Open(settings));
    const QByteArray sent = Pattern(5000);
    dev.Queue(sent);
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == sent.size(); }));
    QByteArray got;
    char piece[333];
    while (port.BytesWaiting() > 0)
        got.append(piece, port.Read(piece, sizeof piece));
    EXPECT_EQ(got, sent);
    EXPECT_EQ(port.Read(piece, sizeof piece), 0);
}

TEST_F(TtyPortTest, PurgesClearWhatTheReaderHasBuffered)
{
    ASSERT_TRUE(port.Open(settings));
    dev.Queue(Pattern(1000));
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 1000; }));
    port.PurgeInput();
    EXPECT_EQ(port.BytesWaiting(), 0);
    dev.Queue("after the first purge");
    EXPECT_EQ(port.ReadTimed(21, 2000), "after the first purge");

    dev.Queue(Pattern(700));
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 700; }));
    port.Purge();
    EXPECT_EQ(port.BytesWaiting(), 0);
    dev.Queue("after the second");
    EXPECT_EQ(port.ReadTimed(16, 2000), "after the second");
    // The port still writes after the purges.
    ASSERT_TRUE(port.Write("#43-00-\r", 1000));
    EXPECT_TRUE(WaitFor([&] { return dev.Got() == "#43-00-\r"; }));
}

TEST_F(TtyPortTest, ReadTimedWaitsNoLongerThanItsTimeOut)
{
    ASSERT_TRUE(port.Open(settings));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.ReadTimed(10, 150), QByteArray());
    qint64 ms = t.elapsed();
    EXPECT_GE(ms, 140);
    EXPECT_LT(ms, 1500);

    // Fewer bytes than asked for: they come when the time is up.
    dev.Queue("abc");
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 3; }));
    t.restart();
    EXPECT_EQ(port.ReadTimed(10, 150), "abc");
    ms = t.elapsed();
    EXPECT_GE(ms, 140);
    EXPECT_LT(ms, 1500);

    // As many as asked for: no wait for the rest of the time.
    dev.Queue("0123456789");
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 10; }));
    t.restart();
    EXPECT_EQ(port.ReadTimed(10, 5000), "0123456789");
    EXPECT_LT(t.elapsed(), 2500);

    // Bytes that come during the wait end it as soon as there are enough.
    std::thread later([&] {
        QThread::msleep(50);
        dev.Queue("late");
    });
    t.restart();
    const QByteArray got = port.ReadTimed(4, 5000);
    later.join();
    EXPECT_EQ(got, "late");
    EXPECT_LT(t.elapsed(), 2500);
}

TEST_F(TtyPortTest, ThePortClosesAndReopensWhileTheReaderRuns)
{
    dev.Endless = true;
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(port.Open(settings)) << "round " << round << ": " << port.ErrorString().toStdString();
        EXPECT_TRUE(port.ReaderRunning());
        ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() > 1000; })) << "round " << round;
        if (round % 2 == 1) {
            // Open again without a close: the old reader goes first.
            ASSERT_TRUE(port.Open(settings));
            EXPECT_TRUE(port.ReaderRunning());
        }
        port.Close();
        EXPECT_FALSE(port.IsOpen());
        EXPECT_FALSE(port.ReaderRunning());
        EXPECT_EQ(port.BytesWaiting(), 0);
    }
    // The device falls silent; what it sent while the port was closed
    // goes with a purge.
    dev.Endless = false;
    testsupport::Spin(100);
    ASSERT_TRUE(port.Open(settings));
    port.PurgeInput();
    dev.Queue("still here");
    EXPECT_EQ(port.ReadTimed(10, 2000), "still here");
    EXPECT_TRUE(pty.Running());
}

TEST_F(TtyPortTest, AClosedPortAnswersNothingAndDoesNothing)
{
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.BytesWaiting(), 0);
    char c;
    EXPECT_EQ(port.Read(&c, 1), 0);
    EXPECT_EQ(port.ReadTimed(1, 50), QByteArray());
    EXPECT_FALSE(port.Write("x", 50));
    EXPECT_EQ(port.WriteCount("x", 50), 0);
    port.Purge();
    port.PurgeInput();
    port.Close();
    EXPECT_FALSE(port.ReaderRunning());
}

TEST_F(TtyPortTest, AMissingDeviceIsRefusedWithTheSystemsReason)
{
    SerialSettings s = settings;
    s.Port = QStringLiteral("/dev/korvantis-no-such-port");
    EXPECT_FALSE(port.Open(s));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.ErrorString(), "No such file or directory");
    // A bare name is a device below /dev.
    s.Port = QStringLiteral("korvantis-no-such-port");
    EXPECT_FALSE(port.Open(s));
    EXPECT_EQ(port.ErrorString(), "No such file or directory");
    // The right one opens after the failures.
    EXPECT_TRUE(port.Open(settings)) << port.ErrorString().toStdString();
}

TEST_F(TtyPortTest, AnyBaudRateIsTakenAsACustomRate)
{
    for (int baud : {9600, 115200, 921600, 1000000, 3000000, 250000, 12345}) {
        SerialSettings s = settings;
        s.BaudRate = baud;
        s.HardwareFlow = baud == 3000000;
        ASSERT_TRUE(port.Open(s)) << baud << ": " << port.ErrorString().toStdString();
        port.Close();
    }
    SerialSettings s = settings;
    s.BaudRate = 0;
    EXPECT_FALSE(port.Open(s));
}

TEST_F(TtyPortTest, AGoneDeviceEndsTheReaderAndReportsItsError)
{
    ASSERT_TRUE(port.Open(settings));
    dev.Queue("kept");
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 4; }));
    EXPECT_EQ(port.LossReason(), QString());

    // The other side of the pseudo-terminal closes, as a box unplugged.
    pty.Close();
    ASSERT_TRUE(WaitFor([&] { return !port.ReaderRunning(); }));
    // Still open until closed, as the Qt port stays; what came before the
    // loss can still be read; the error is the one the last read met.
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.ErrorString(), "Input/output error");
    EXPECT_EQ(port.LossReason(), "Input/output error");
    EXPECT_EQ(port.ReadTimed(10, 50), "kept");
    // A timed read does not wait for a reader that is gone.
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.ReadTimed(10, 3000), QByteArray());
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_FALSE(port.Write("x", 100));
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LossReason(), QString());
    // A port opened again on a new line reads again.
    ScriptDevice other;   // outlives the harness's worker
    sim::PtyHarness again;
    ASSERT_TRUE(again.Start(&other));
    SerialSettings s = settings;
    s.Port = again.SlavePath();
    ASSERT_TRUE(port.Open(s)) << port.ErrorString().toStdString();
    EXPECT_EQ(port.ErrorString(), "No error");
    EXPECT_EQ(port.LossReason(), QString());
    other.Queue("new");
    EXPECT_EQ(port.ReadTimed(3, 2000), "new");
    port.Close();
    again.Close();
}

TEST_F(TtyPortTest, AFullBufferDropsWhatComesAndCountsIt)
{
    settings.ReaderBufferSize = 4096;
    ASSERT_TRUE(port.Open(settings));
    const QByteArray sent = Pattern(20000);
    dev.Queue(sent);
    ASSERT_TRUE(AllSent(sent.size()));
    ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == 4096; }));
    // The count is complete once the reader took the last byte.
    qint64 dropped = 0;
    ASSERT_TRUE(WaitFor([&] {
        dropped += port.TakeOverflow();
        return dropped + 4096 >= sent.size();
    }));
    EXPECT_EQ(pty.Overruns(), 0);
    EXPECT_EQ(dropped, sent.size() - 4096);
    EXPECT_EQ(port.TakeOverflow(), 0);
    // The oldest bytes are kept; room again takes new ones.
    EXPECT_EQ(ReadAll(port), sent.left(4096));
    dev.Queue("room again");
    EXPECT_EQ(port.ReadTimed(10, 2000), "room again");
    EXPECT_EQ(port.TakeOverflow(), 0);
}

TEST_F(TtyPortTest, TheRingWrapsRoundWithoutLosingOrder)
{
    settings.ReaderBufferSize = 1000;
    ASSERT_TRUE(port.Open(settings));
    const QByteArray sent = Pattern(30000);
    QByteArray got;
    // Fed and drained in pieces that do not divide the ring's size.
    for (int at = 0; at < sent.size(); at += 700) {
        const QByteArray piece = sent.mid(at, 700);
        dev.Queue(piece);
        ASSERT_TRUE(WaitFor([&] { return port.BytesWaiting() == piece.size(); })) << at;
        char buf[450];
        while (port.BytesWaiting() > 0)
            got.append(buf, port.Read(buf, sizeof buf));
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(port.TakeOverflow(), 0);
}

TEST_F(TtyPortTest, OnASlowSteadyLineTheReaderWakesOncePerGatheringAndLosesNothing)
{
    // 115200 baud: the harness hands over a few dozen bytes every couple
    // of milliseconds, and a reader that woke for each piece would wake
    // hundreds of times a second.
    pty.SetBaudRate(115200);
    settings.BaudRate = 115200;
    ASSERT_TRUE(port.Open(settings));
    const QByteArray sent = Pattern(12000);   // about a second of the line
    const qint64 wakesBefore = port.ReaderWakeups();
    const qint64 piecesBefore = pty.Writes();
    QElapsedTimer t;
    t.start();
    // The port is left alone meanwhile: the reader alone takes the bytes.
    dev.Queue(sent);
    ASSERT_TRUE(AllSent(sent.size()));
    const qint64 ms = t.elapsed();
    const qint64 wakes = port.ReaderWakeups() - wakesBefore;
    const qint64 pieces = pty.Writes() - piecesBefore;
    EXPECT_GT(pieces, 100);
    EXPECT_LT(wakes * 4, pieces) << wakes << " wake-ups for " << pieces << " pieces in " << ms << " ms";
    // A gathering lasts 64 ms at least.
    EXPECT_LE(wakes, ms / 64 + 3) << ms << " ms";
    EXPECT_EQ(pty.Overruns(), 0);
    EXPECT_EQ(ReadAll(port), sent);
    EXPECT_EQ(port.TakeOverflow(), 0);
}

TEST_F(TtyPortTest, WhileTheReaderLetsBytesGatherTheCallerGetsThemAtOnceAndACloseIsNotKeptWaiting)
{
    // A slow line and a long gathering, so that a caller kept waiting by
    // it would wait for seconds.
    pty.SetBaudRate(9600);
    settings.BaudRate = 9600;
    settings.ReaderGatherMs = 1500;
    ASSERT_TRUE(port.Open(settings));
    // One byte the reader takes; it then lets the next ones gather.
    auto gathering = [&] {
        const qint64 before = port.ReaderWakeups();
        dev.Queue("x");
        return WaitFor([&] { return port.ReaderWakeups() > before && pty.Unread() == 0; }, 5000);
    };

    // Bytes the reader has not taken yet are waiting all the same.
    ASSERT_TRUE(gathering());
    dev.Queue("abc");
    ASSERT_TRUE(WaitFor([&] { return pty.Unread() == 3; }));
    EXPECT_EQ(port.BytesWaiting(), 4);
    EXPECT_EQ(ReadAll(port), "xabc");

    // A timed read gets the bytes as they come.
    ASSERT_TRUE(gathering());
    std::thread later([&] {
        QThread::msleep(50);
        dev.Queue("late");
    });
    QElapsedTimer t;
    t.start();
    const QByteArray got = port.ReadTimed(5, 5000);
    const qint64 ms = t.elapsed();
    later.join();
    EXPECT_EQ(got, "xlate");
    EXPECT_LT(ms, 1000);

    // A close stops the reader at once.
    ASSERT_TRUE(gathering());
    t.restart();
    port.Close();
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_FALSE(port.ReaderRunning());
}

}  // namespace
