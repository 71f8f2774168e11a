#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QElapsedTimer>
#include <QThread>
#include <mutex>

#include "platform/qt_serial_port.h"
#include "platform/tty_serial_port.h"
#include "sim/pty.h"
#include "tests/sim/script_device.h"
#include "tests/test_support.h"
#include "tests/sim/port_reading.h"

using namespace korvantis::platform;
namespace sim = korvantis::sim;

namespace {

using testsupport::WaitFor;

// Both serial port classes go through the same cases.
template <class Port>
class PtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(this->pty.Start(&this->dev)) << this->pty.ErrorString().toStdString();
        this->settings.Port = this->pty.SlavePath();
    }
    ScriptDevice dev;
    sim::PtyHarness pty;
    SerialSettings settings;
};

using PortKinds = ::testing::Types<QtSerialPort, TtySerialPort>;
TYPED_TEST_SUITE(PtyTest, PortKinds);

TYPED_TEST(PtyTest, BytesGoBothWaysUnchanged)
{
    TypeParam port;
    ASSERT_TRUE(port.Open(this->settings)) << port.ErrorString().toStdString();
    // Every byte value, CR and LF included, arrives as sent (raw mode: no
    // echo, no line-end conversion).
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    ASSERT_TRUE(port.Write(all, 1000));
    ASSERT_TRUE(WaitFor([&] { return this->dev.Got().size() >= 256; }, 2000));
    EXPECT_EQ(this->dev.Got(), all);

    this->dev.Queue(all);
    EXPECT_EQ(ReadFor(port, 2000, 256), all);
    // Nothing came back as an echo of what the port wrote: no event to
    // wait for, a short window in which none may come.
    EXPECT_TRUE(testsupport::HoldsFor([&] { return port.BytesWaiting() == 0; }, 30));
    EXPECT_EQ(port.BytesWaiting(), 0);
    EXPECT_EQ(this->pty.BytesIn(), 256);
    EXPECT_EQ(this->pty.BytesOut(), 256);
}

TYPED_TEST(PtyTest, OutputIsPacedAtTheLineRate)
{
    this->pty.SetBaudRate(9600);   // 960 bytes a second
    TypeParam port;
    ASSERT_TRUE(port.Open(this->settings));
    this->dev.Queue(QByteArray(480, 'x'));
    QElapsedTimer t;
    t.start();
    const QByteArray got = ReadFor(port, 3000, 480);
    const qint64 ms = t.elapsed();
    EXPECT_EQ(got.size(), 480);
    // 0.5 s of line time, give or take the scheduler.
    EXPECT_GE(ms, 400);
    EXPECT_LE(ms, 1500);
}

TYPED_TEST(PtyTest, ThePortMayBeClosedAndOpenedAgain)
{
    for (int round = 0; round < 3; ++round) {
        TypeParam port;
        ASSERT_TRUE(port.Open(this->settings)) << "round " << round;
        const QByteArray msg = "round " + QByteArray::number(round);
        ASSERT_TRUE(port.Write(msg, 1000));
        ASSERT_TRUE(WaitFor([&] { return this->dev.Got().endsWith(msg); }, 2000));
        this->dev.Queue("ok" + msg);
        EXPECT_EQ(ReadFor(port, 2000, msg.size() + 2), "ok" + msg);
        port.Close();
    }
    EXPECT_TRUE(this->pty.Running());
}

// The harness alone: no port reads.
using PtyAlone = PtyTest<QtSerialPort>;

TEST_F(PtyAlone, OutputNobodyReadsIsDroppedAndCounted)
{
    this->pty.SetBaudRate(0);   // as fast as the pty takes it
    this->dev.Queue(QByteArray(200000, 'z'));
    const auto accounted = [&] { return this->pty.Overruns() + this->pty.BytesOut() + this->pty.Held(); };
    ASSERT_TRUE(WaitFor([&] { return accounted() >= 200000 && this->pty.Overruns() > 0; }, 5000));
    EXPECT_EQ(this->dev.Left(), 0);
    EXPECT_GT(this->pty.Overruns(), 100000);
    EXPECT_EQ(accounted(), 200000);
    // The line holds what a serial driver holds, the program's side never
    // much more than the limit.
    EXPECT_LE(this->pty.Held(), 65536);
    EXPECT_LT(this->pty.Unread(), 100000);
}

TEST_F(PtyAlone, WhatTheLineCarriesWhileNobodyReadsWaitsUpToWhatADriverHolds)
{
    // 3 Mbaud for 250 ms (75,000 bytes) with nobody reading, more than the
    // pty itself holds: it waits, and a read afterwards takes all of it.
    this->pty.SetBaudRate(3000000);
    QtSerialPort port;   // reads only when asked: no events run meanwhile
    ASSERT_TRUE(port.Open(this->settings));
    QByteArray sent(75000, 0);
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<char>((i * 13 + i / 253) & 0xFF);
    this->dev.Queue(sent);
    QElapsedTimer t;
    t.start();
    while (this->dev.Left() > 0 && t.elapsed() < 5000)
        QThread::msleep(5);
    ASSERT_EQ(this->dev.Left(), 0);
    EXPECT_GT(this->pty.Held(), 0);
    EXPECT_EQ(this->pty.Overruns(), 0);
    EXPECT_EQ(ReadFor(port, 5000, sent.size()), sent);
    EXPECT_EQ(this->pty.Overruns(), 0);
}

TEST(PtyHarness, StopAndCloseAreSafeInAnyOrder)
{
    ScriptDevice dev;
    sim::PtyHarness a;
    a.Stop();
    a.Close();
    ASSERT_TRUE(a.Start(&dev));
    EXPECT_TRUE(a.Running());
    EXPECT_TRUE(a.SlavePath().startsWith("/dev/"));
    a.Stop();
    EXPECT_FALSE(a.Running());
    a.Close();
    EXPECT_FALSE(a.IsOpen());
}

}  // namespace
