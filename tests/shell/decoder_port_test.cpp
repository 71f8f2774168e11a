// The decoder's serial port inside the whole main window: a Beast box that
// fills a 3 Mbaud line on a pseudo-terminal loses no frame while the main
// thread is blocked, and a box that goes away leaves the window running
// with the port closed and its error told.  Every wait is bounded.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <vector>

#include "intake/intake.h"
#include "intake/ui/lists_feature.h"
#include "links/decoder_link.h"
#include "sim/frame_builder.h"
#include "sim/pty.h"
#include "sim/traffic.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::intake;
using namespace korvantis::intake::ui;
using namespace korvantis::links;
namespace sim = korvantis::sim;

namespace {

constexpr int kBaud = 3000000;

// A Beast that sends binary records of a little traffic, as many as the
// line carries, and counts the frames it handed to the line.
class SaturatingBeast : public sim::PtyDevice {
public:
    SaturatingBeast()
    {
        sim::TrafficOptions traffic;
        traffic.Aircraft = 20;
        sim::TrafficGenerator gen(traffic);
        uint64_t counter = 0;
        for (int i = 0; i < 5000; ++i) {
            const sim::TrafficFrame f = gen.Next();
            bytes_ += sim::BinaryRecord(f.Data, f.Long, counter, 0x40);
            counter += 12000;
            ends_.push_back(bytes_.size());
        }
    }
    void Received(const char*, qint64, double) override {}
    QByteArray Produce(qint64 max, double) override
    {
        QByteArray out;
        if (stopped.load())
            return out;
        // Whole records only, so that a stop leaves no piece of one.
        while (out.size() < max) {
            const qsizetype end = ends_[next_];
            const qsizetype start = next_ == 0 ? 0 : ends_[next_ - 1];
            if (out.size() + (end - start) > max)
                break;
            out.append(bytes_.constData() + start, end - start);
            sent.fetch_add(1);
            next_ = (next_ + 1) % ends_.size();
        }
        return out;
    }
    std::atomic<long> sent{0};
    std::atomic<bool> stopped{false};

private:
    QByteArray bytes_;
    std::vector<qsizetype> ends_;
    size_t next_ = 0;
};

class DecoderPortTest : public ShellFixture {
protected:
    void TearDown() override
    {
        pty.Close();
        ShellFixture::TearDown();
    }
    // A window whose decoder streams from the box.
    std::unique_ptr<MainWindow> Connected()
    {
        pty.SetBaudRate(kBaud);
        if (!pty.Start(&box))
            return nullptr;
        auto f = Start();
        DecoderLink& link = LinkOf(*f);
        link.ComSettings.Port = pty.SlavePath();
        link.ComSettings.BaudRate = kBaud;
        link.ChooseBeast();
        link.OpenPortAndDetect();
        if (!link.BeastBinaryFormat())
            link.ToggleBeastBinaryFormat();
        if (!f->MainLoopTimer()->isActive())
            f->MainLoopTimer()->start();
        return f;
    }
    // Frames the intake split so far.  The frame-rate step clears the
    // counter: it is kept from running, as the tests run short.
    static int Taken(MainWindow& f)
    {
        f.Core().loop.RateTicks = 0;
        return f.Core().intake.Counters().FrameCount;
    }
    SaturatingBeast box;
    sim::PtyHarness pty;
};

TEST_F(DecoderPortTest, NoFrameIsLostWhileTheMainThreadIsBlocked)
{
    auto f = Connected();
    if (!f)
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    ASSERT_TRUE(DecoderOf(*f).Port().IsOpen()) << InfoText(*f).toStdString();
    // The stream runs: frames come in.
    ASSERT_TRUE(testsupport::WaitFor([&] { return Taken(*f) > 1000; }, 5000));
    testsupport::WaitFor([&] { return Taken(*f) < 0; }, 200);

    const long sentBefore = box.sent.load();
    const int takenBefore = Taken(*f);
    const qint64 droppedBefore = pty.Overruns();
    // A second without a tick: about 13,000 frames, 300 KB, more than three
    // times what the line holds while nobody reads (as a serial driver,
    // some 84 KiB): only a reader that takes them meanwhile loses none.
    QThread::msleep(1000);
    testsupport::WaitFor([&] { return Taken(*f) < 0; }, 300);
    box.stopped = true;
    // What the box sent is worked off: every frame it handed to the line
    // reaches the intake (frames on their way at the start are taken as
    // well).  A lost one keeps the count short until the deadline.
    EXPECT_TRUE(testsupport::WaitFor([&] { return Taken(*f) - takenBefore >= box.sent.load() - sentBefore; }, 20000))
        << Taken(*f) - takenBefore << " of " << box.sent.load() - sentBefore << " frames taken";
    const long sent = box.sent.load() - sentBefore;
    const long taken = Taken(*f) - takenBefore;
    EXPECT_GT(sent, 5000);   // more than the line holds, even on a loaded machine
    EXPECT_EQ(pty.Overruns() - droppedBefore, 0);
    EXPECT_GE(taken, sent);
    EXPECT_FALSE(InfoText(*f).contains(QString::fromLatin1(kRingOverflowText)));
    f->close();
}

TEST_F(DecoderPortTest, TheTimerWakesAtEveryTickWhileTheLineIsFullAndSleepsLongerOnceItIsQuiet)
{
    auto f = Connected();
    if (!f)
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    QTimer* timer = f->MainLoopTimer();
    ASSERT_TRUE(testsupport::WaitFor([&] { return Taken(*f) > 1000; }, 5000));
    MainLoop& loop = f->Core().loop;
    // A full line: a wake-up at every 16 ms tick.  Judged over half a
    // second, not at one moment: on a loaded machine a tick in which the
    // line's sender got no processor is a quiet one, and the timer rightly
    // sleeps after it.
    {
        testsupport::WaitFor([&] { return Taken(*f) < 0; }, 200);
        int wakes = 0;
        const auto counting = QObject::connect(timer, &QTimer::timeout, [&] { ++wakes; });
        loop.RateTicks = 0;
        testsupport::WaitFor([] { return false; }, 500);
        QObject::disconnect(counting);
        const int ticks = loop.RateTicks;
        EXPECT_GT(wakes, 0);
        EXPECT_LT(ticks, 2 * wakes) << wakes << " wake-ups for " << ticks << " ticks";
    }

    // Quiet: the wake-ups come a few ticks apart, each counting the ticks
    // it stood for, so the loop's counters keep the pace of the clock.
    box.stopped = true;
    testsupport::WaitFor([&] { return Taken(*f) < 0; }, 300);
    int wakes = 0;
    const auto counting = QObject::connect(timer, &QTimer::timeout, [&] { ++wakes; });
    loop.RateTicks = 0;
    QElapsedTimer clock;
    clock.start();
    testsupport::WaitFor([] { return false; }, 800);
    const qint64 ms = clock.elapsed();
    QObject::disconnect(counting);
    const int ticks = loop.RateTicks;
    EXPECT_GT(timer->interval(), MainWindow::kTickMs);
    EXPECT_LE(timer->interval(), MainWindow::kMaxTicksPerWake * MainWindow::kTickMs);
    EXPECT_GT(wakes, 0);
    EXPECT_GE(ticks, 2 * wakes) << wakes << " wake-ups for " << ticks << " ticks";
    // No more ticks counted than the time had (a late wake-up counts less).
    EXPECT_LE(ticks, ms / MainWindow::kTickMs + MainWindow::kMaxTicksPerWake);
    EXPECT_GT(ticks, 0);
    f->close();
}

TEST_F(DecoderPortTest, ABoxThatGoesAwayLeavesTheWindowRunningWithThePortClosedAndTold)
{
    auto f = Connected();
    if (!f)
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    SerialPort& port = DecoderOf(*f).Port();
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(testsupport::WaitFor([&] { return Taken(*f) > 100; }, 5000));

    const QString path = pty.SlavePath();
    pty.Close();
    // The next tick finds the device gone: the port is closed with the
    // device's error, the main loop stops, and nothing more is taken.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !port.IsOpen(); }, 3000));
    EXPECT_FALSE(f->MainLoopTimer()->isActive());
    EXPECT_TRUE(InfoText(*f).contains("Decoder: lost the COM-port " + path + ": Input/output error"));
    const int taken = Taken(*f);
    testsupport::WaitFor([&] { return Taken(*f) < 0; }, 200);
    EXPECT_EQ(Taken(*f), taken);
    f->close();
}

}  // namespace
