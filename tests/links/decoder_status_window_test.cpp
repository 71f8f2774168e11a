// The decoder status plots and window: scales, voltage rows, the ring, the
// five images drawn pixel by pixel, and the window's place in the main
// window (menu item, remembered place, settings keys, status frames from
// the simulated decoder).
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QToolButton>

#include "intake/decoder.h"
#include "intake/intake.h"
#include "links/ui/decoder_status_window.h"
#include "links/heartbeat_plot.h"
#include "platform/qt_serial_port.h"
#include "tests/shell/main_window_access.h"
#include "sim/decoder_sim.h"
#include "sim/pty.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

namespace {

const QRgb kBlackRgb = qRgb(0, 0, 0);
const QRgb kRedRgb = qRgb(255, 0, 0);

HeartBeatSample S(uint16_t uRef, uint16_t uSignal, uint16_t header, uint16_t data, uint16_t frames,
                   uint16_t sent, uint16_t lost, uint8_t flag = 0)
{
    HeartBeatSample s{};
    s.URef = uRef;
    s.USignal = uSignal;
    s.HeaderErrors = header;
    s.DataErrors = data;
    s.Frames = frames;
    s.Sent = sent;
    s.Lost = lost;
    s.Flag = flag;
    return s;
}

// Rows of column x that have colour c.
std::vector<int> RowsOf(const QImage& img, int x, QRgb c)
{
    std::vector<int> rows;
    for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) == c)
            rows.push_back(y);
    return rows;
}

// ---- scales and rows --------------------------------------------------------

TEST(HeartBeatScale, NiceScaleIsTheNextStepAboveTheMaximum)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 10},       {9, 10},       {10, 20},      {99, 100},     {100, 200},     {999, 1000},
        {1000, 2000},  {1500, 2000},  {2500, 3000},  {9999, 10000}, {10000, 20000}, {59999, 60000},
        {60000, 70000}, {65535, 70000},
    };
    for (const auto& [m, want] : cases) {
        EXPECT_EQ(NiceScale(m), want) << m;
        EXPECT_GT(NiceScale(m), m) << m;
    }
}

// A raw reading of 1024 or more is drawn on the top row; below, three raw
// steps make a row with 614 on row 200, the bottom edge, so lower readings
// fall below the image.  (The rows were clamped to 1..199 before, which hid
// the jump at 1024 and drew low readings on the bottom row.)
TEST(HeartBeatScale, VoltageRowsFollowTheRowFormula)
{
    const std::pair<int, int> cases[] = {
        {614, 200}, {615, 200}, {616, 200}, {617, 199}, {620, 198}, {1022, 64}, {1023, 64},
        {1024, 1},  {1025, 1},  {1211, 1},  {4000, 1},  {65535, 1}, {613, 200}, {612, 200},
        {611, 201}, {600, 204}, {0, 404},
    };
    for (const auto& [v, y] : cases)
        EXPECT_EQ(VoltToY(v), y) << v;
    // Below 1024 one step of the reading moves the line by at most one row.
    for (int v = 0; v < 1023; ++v) {
        const int a = VoltToY(v), b = VoltToY(v + 1);
        EXPECT_TRUE(b == a || b == a - 1) << v;
    }
}

TEST(HeartBeatScale, CountRowsSpanTheCountPlots)
{
    EXPECT_EQ(HeartScaleY(0, 20), 99);
    EXPECT_EQ(HeartScaleY(20, 20), 1);
    EXPECT_EQ(HeartScaleY(10, 20), 50);
    EXPECT_EQ(HeartScaleY(65535, 70000), 7);
}

// ---- the ring and its plots ---------------------------------------------------

TEST(HeartBeatPlotTest, StartAndEraseShowFlatLinesAtZero)
{
    HeartBeatPlot p;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(p.HeaderScaleLabel, "2000");
        EXPECT_EQ(p.DataScaleLabel, "20");
        EXPECT_EQ(p.FramesScaleLabel, "20");
        EXPECT_EQ(p.HeaderErrorsLabel, "0");
        EXPECT_EQ(p.DataErrorsLabel, "0");
        EXPECT_EQ(p.FramesLabel, "0");
        EXPECT_EQ(p.SentLabel, "0 send");
        EXPECT_EQ(p.LostLabel, "0 lost");
        EXPECT_EQ(p.VoltageImage.size(), QSize(512, 200));
        for (const QImage* img : {&p.HeaderErrorImage, &p.DataErrorImage, &p.SentLostImage, &p.FramesImage})
            EXPECT_EQ(img->size(), QSize(512, 100));
        for (int x : {0, 101, 300, 509}) {
            // Zero counts on the bottom row of every count plot, nothing
            // above; zero voltages lie below the voltage plot.
            EXPECT_TRUE(RowsOf(p.VoltageImage, x, kBlackRgb).empty()) << x;
            for (const QImage* img : {&p.HeaderErrorImage, &p.DataErrorImage, &p.SentLostImage, &p.FramesImage})
                EXPECT_EQ(RowsOf(*img, x, kBlackRgb), std::vector<int>{99}) << x;
        }
        // The newest lost-frames dot is the last thing drawn.
        EXPECT_EQ(p.SentLostImage.pixel(510, 99), kRedRgb);

        for (int i = 0; i < 40; ++i)
            p.AddHeartBeat(S(900, 800, 1500, 15, 30, 40, 5, 1));
        p.DrawHeartBeatChart();
        EXPECT_EQ(p.HeaderScaleLabel, "2000");
        EXPECT_EQ(p.DataScaleLabel, "20");
        EXPECT_EQ(p.FramesScaleLabel, "40");
        p.EraseHeartData();
        EXPECT_EQ(p.NextIndex, 0);
        EXPECT_EQ(p.Ring[39].HeaderErrors, 0);
    }
}

TEST(HeartBeatPlotTest, ScalesFollowTheLargestValueInTheRing)
{
    struct Case {
        uint16_t header, data, frames;
        const char *h, *d, *f;
    };
    const Case cases[] = {
        {250, 5, 9, "2000", "20", "20"},
        {1500, 10, 10, "2000", "20", "20"},
        {2500, 99, 100, "3000", "100", "200"},
        {999, 1000, 4095, "2000", "2000", "5000"},
        {65535, 65535, 60000, "70000", "70000", "70000"},
    };
    for (const Case& c : cases) {
        HeartBeatPlot p;
        p.AddHeartBeat(S(700, 700, c.header, c.data, c.frames, 0, 0));
        for (int i = 0; i < 10; ++i)
            p.AddHeartBeat(S(700, 700, 1, 1, 1, 0, 0));
        p.DrawHeartBeatChart();
        EXPECT_EQ(p.HeaderScaleLabel, c.h) << c.header;
        EXPECT_EQ(p.DataScaleLabel, c.d) << c.data;
        EXPECT_EQ(p.FramesScaleLabel, c.f) << c.frames;
    }
}

TEST(HeartBeatPlotTest, LargeValuesStayInsideTheirPlots)
{
    HeartBeatPlot p;
    for (int i = 0; i < 256; ++i)
        p.AddHeartBeat(S(1023, 2000, 65535, 65535, 4095, 65535, 0));
    p.DrawHeartBeatChart();
    // At the 70000 scale the maximum sits at row 7, not wrapped to the bottom.
    EXPECT_EQ(RowsOf(p.HeaderErrorImage, 201, kBlackRgb), std::vector<int>{7});
    EXPECT_EQ(RowsOf(p.SentLostImage, 201, kBlackRgb), std::vector<int>{7});
    // A busy period: the frames bar stands at 4095 of 5000.
    const int top = HeartScaleY(4095, 5000);
    EXPECT_EQ(top, 19);
    EXPECT_EQ(RowsOf(p.FramesImage, 201, kBlackRgb).front(), top);
    EXPECT_EQ(RowsOf(p.FramesImage, 201, kBlackRgb).size(), 81u);
    // Reference just below 1024, signal far above the top.
    EXPECT_EQ(RowsOf(p.VoltageImage, 201, kBlackRgb), (std::vector<int>{1, 64}));
}

TEST(HeartBeatPlotTest, LowVoltagesFallBelowThePlot)
{
    HeartBeatPlot p;
    for (int i = 0; i < 256; ++i)
        p.AddHeartBeat(S(500, 614, 0, 0, 0, 0, 0));
    p.DrawHeartBeatChart();
    EXPECT_TRUE(RowsOf(p.VoltageImage, 301, kBlackRgb).empty());
    // One step above row 200 is the bottom row of the image.
    for (int i = 0; i < 256; ++i)
        p.AddHeartBeat(S(617, 617, 0, 0, 0, 0, 0));
    p.DrawHeartBeatChart();
    EXPECT_EQ(RowsOf(p.VoltageImage, 301, kBlackRgb), std::vector<int>{199});
}

TEST(HeartBeatPlotTest, VoltagesOf1024AndMoreAreOnTheTopRow)
{
    HeartBeatPlot p;
    for (int i = 0; i < 256; ++i)
        p.AddHeartBeat(S(1024, 1023, 0, 0, 0, 0, 0));
    p.DrawHeartBeatChart();
    EXPECT_EQ(RowsOf(p.VoltageImage, 301, kBlackRgb), (std::vector<int>{1, 64}));
}

TEST(HeartBeatPlotTest, ThePlotsShowTheNewestSampleAtTheRight)
{
    HeartBeatPlot p;
    for (int i = 0; i < 256; ++i)
        p.AddHeartBeat(S(614 + 3 * (i % 100), 700, 0, i % 2 ? 10 : 0, 0, 0, 0));
    p.DrawHeartBeatChart();
    // Data errors as bars two columns wide: odd samples full (row 50 of 20).
    for (int k : {1, 3, 255}) {
        EXPECT_EQ(RowsOf(p.DataErrorImage, 2 * k, kBlackRgb).front(), 50) << k;
        EXPECT_EQ(RowsOf(p.DataErrorImage, 2 * k + 1, kBlackRgb).front(), 50) << k;
    }
    EXPECT_EQ(RowsOf(p.DataErrorImage, 4, kBlackRgb), std::vector<int>{99});
    // The reference line through (2k, 200 - k % 100); at k = 0 that is row
    // 200, just below the image.
    for (int k : {1, 10, 99, 150})
        EXPECT_EQ(p.VoltageImage.pixel(2 * k, 200 - k % 100), kBlackRgb) << k;
    EXPECT_EQ(RowsOf(p.VoltageImage, 0, kBlackRgb), std::vector<int>{VoltToY(700)});   // the signal only
    EXPECT_EQ(p.DataErrorsLabel, "10");
}

TEST(HeartBeatPlotTest, TheRingWrapsAndThePlotStartsAfterTheOverwrittenSample)
{
    HeartBeatPlot p;
    for (int i = 1; i <= 257; ++i)
        p.AddHeartBeat(S(700, 700, static_cast<uint16_t>(10 * i), 0, 0, 0, 0));
    EXPECT_EQ(p.NextIndex, 1);
    EXPECT_EQ(p.Ring[0].HeaderErrors, 2570);   // the 257th took the first's place
    EXPECT_EQ(p.Sample(0).HeaderErrors, 20);
    EXPECT_EQ(p.Sample(255).HeaderErrors, 2570);
    p.DrawHeartBeatChart();
    EXPECT_EQ(p.HeaderScaleLabel, "3000");
    EXPECT_EQ(p.HeaderErrorsLabel, "2570");
    EXPECT_EQ(p.HeaderErrorImage.pixel(0, HeartScaleY(20, 3000)), kBlackRgb);
    EXPECT_EQ(p.HeaderErrorImage.pixel(510, HeartScaleY(2570, 3000)), kBlackRgb);
}

TEST(HeartBeatPlotTest, AFlaggedSampleIsRedInAllFivePlots)
{
    HeartBeatPlot p;
    const int k = 100;   // plot position of the flagged sample
    for (int i = 0; i < 256; ++i) {
        const bool flagged = i == k;
        p.AddHeartBeat(flagged ? S(800, 900, 2000, 20, 20, 20, 5, 3) : S(800, 900, 0, 0, 0, 0, 0));
    }
    p.DrawHeartBeatChart();
    // Bars: both columns of the sample, from its value down to the bottom.
    for (const QImage* img : {&p.DataErrorImage, &p.FramesImage})
        for (int x : {2 * k, 2 * k + 1}) {
            const std::vector<int> red = RowsOf(*img, x, kRedRgb);
            ASSERT_FALSE(red.empty()) << x;
            EXPECT_EQ(red.front(), HeartScaleY(20, 30));   // 20 of the scale 30
            EXPECT_EQ(red.back(), 99);
            EXPECT_TRUE(RowsOf(*img, x, kBlackRgb).empty());
        }
    // Lines: the segment that leads to the sample.
    for (const QImage* img : {&p.VoltageImage, &p.HeaderErrorImage, &p.SentLostImage})
        EXPECT_FALSE(RowsOf(*img, 2 * k - 1, kRedRgb).empty());
    EXPECT_EQ(RowsOf(p.VoltageImage, 2 * k - 1, kRedRgb), std::vector<int>{VoltToY(900)});
    // Its neighbours far away are black.
    for (const QImage* img : {&p.VoltageImage, &p.HeaderErrorImage, &p.SentLostImage, &p.DataErrorImage, &p.FramesImage})
        EXPECT_TRUE(RowsOf(*img, 2 * k + 9, kRedRgb).empty());
    // The lost frames on the sent frames' scale: 5 of 30.
    EXPECT_EQ(p.SentLostImage.pixel(2 * k, HeartScaleY(5, 30)), kRedRgb);
}

TEST(HeartBeatPlotTest, TheReferenceLineKeepsThePenOfThePreviousDrawing)
{
    HeartBeatPlot p;
    for (int i = 0; i < 255; ++i)
        p.AddHeartBeat(S(800, 900, 0, 0, 0, 0, 0));
    p.AddHeartBeat(S(800, 900, 0, 0, 0, 0, 0, 1));   // the newest is flagged
    p.DrawHeartBeatChart();
    EXPECT_EQ(RowsOf(p.VoltageImage, 101, kBlackRgb), (std::vector<int>{VoltToY(900), VoltToY(800)}));
    p.DrawHeartBeatChart();
    EXPECT_EQ(RowsOf(p.VoltageImage, 101, kRedRgb), std::vector<int>{VoltToY(800)});
    EXPECT_EQ(RowsOf(p.VoltageImage, 101, kBlackRgb), std::vector<int>{VoltToY(900)});
}

// ---- the window ---------------------------------------------------------------

TEST(DecoderStatusWindowTest, ShowsThePlotsAndItsButtonsWork)
{
    DecoderStatusWindow f;
    EXPECT_EQ(f.windowTitle(), "HeartBeat - decoder status of the last 5 minutes");
    EXPECT_EQ(f.closeButton->text(), "Close");
    EXPECT_EQ(f.eraseButton->text(), "Erase Data");
    EXPECT_EQ(f.HeaderScaleLabel->text(), "2000");
    EXPECT_EQ(f.VoltageImage->pixmap().size(), QSize(512, 200));
    EXPECT_EQ(f.FramesImage->pixmap().size(), QSize(512, 100));
    for (const char* caption : {"1.2 V", "0.6 V", "U threshould", "U signal", "Header-Errors", "Data-Errors", "Frames"}) {
        bool found = false;
        for (const QLabel* l : f.findChildren<QLabel*>())
            found |= l->text() == QLatin1String(caption);
        EXPECT_TRUE(found) << caption;
    }

    f.AddHeartBeat(S(900, 800, 2500, 3, 17, 40, 2));
    f.DrawHeartBeatChart();
    EXPECT_EQ(f.HeaderScaleLabel->text(), "3000");
    EXPECT_EQ(f.HeaderErrorsLabel->text(), "2500");
    EXPECT_EQ(f.DataErrorsLabel->text(), "3");
    EXPECT_EQ(f.FramesLabel->text(), "17");
    EXPECT_EQ(f.SentLabel->text(), "40 send");
    EXPECT_EQ(f.LostLabel->text(), "2 lost");
    const QImage shown = f.HeaderErrorImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(510, HeartScaleY(2500, 3000)), kBlackRgb);

    f.eraseButton->click();
    EXPECT_EQ(f.HeaderScaleLabel->text(), "2000");
    EXPECT_EQ(f.HeaderErrorsLabel->text(), "0");
    EXPECT_EQ(f.Plot().NextIndex, 0);

    int closes = 0;
    QObject::connect(&f, &DecoderStatusWindow::closeClicked, [&] { ++closes; });
    f.closeButton->click();
    EXPECT_EQ(closes, 1);
}

TEST(DecoderStatusWindowTest, ClosingByTheFrameOnlyHides)
{
    std::vector<bool> seen;
    auto* f = new DecoderStatusWindow;
    QPointer<DecoderStatusWindow> alive(f);
    QObject::connect(f, &DecoderStatusWindow::visibilityChanged, [&](bool v) { seen.push_back(v); });
    f->show();
    EXPECT_TRUE(f->close());
    ASSERT_FALSE(alive.isNull());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    QObject::disconnect(f, &DecoderStatusWindow::visibilityChanged, nullptr, nullptr);
    delete f;
}

TEST(DecoderStatusWindowTest, ShowHideKeepsThePlaceButNotTheSize)
{
    DecoderStatusWindow f;
    WindowRect r;
    f.ShowOrHide(true, r);   // all 0: shown where it is
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(r.Width, 0);
    f.move(120, 80);
    f.resize(600, 700);
    const QPoint at = f.pos();
    f.ShowOrHide(false, r);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(r.Left, at.x());
    EXPECT_EQ(r.Top, at.y());
    EXPECT_EQ(r.Width, f.width());
    EXPECT_EQ(r.Height, f.height());
    f.move(300, 300);
    f.resize(640, 720);
    f.ShowOrHide(true, r);
    EXPECT_EQ(f.pos(), at);
    EXPECT_EQ(f.size(), QSize(640, 720));
}

// ---- in the main window -----------------------------------------------------------

class HeartBeatMain : public ::testing::Test {
protected:
    MainWindow f{256, QStringLiteral("small")};
};

TEST_F(HeartBeatMain, TheMenuItemTogglesTheWindowAndTheDecoderKnows)
{
    ASSERT_NE(StatusOf(f).StatusWindow(), nullptr);
    EXPECT_EQ(Child<QAction>(f, "decoderstatus1")->text(), "decoder status");
    EXPECT_EQ(Child<QAction>(f, "decoderstatus1")->statusTip(), "show the heartbeat-data");
    EXPECT_EQ(Child<QToolButton>(f, "ToolButton24")->toolTip(), "show Decoder status (hear beat)");
    EXPECT_FALSE(StatusOf(f).StatusWindow()->isVisible());
    EXPECT_FALSE(f.Core().decoder.StatusWindow().Shown);

    Child<QAction>(f, "decoderstatus1")->trigger();
    EXPECT_TRUE(Child<QAction>(f, "decoderstatus1")->isChecked());
    EXPECT_TRUE(StatusOf(f).StatusWindow()->isVisible());
    EXPECT_TRUE(f.Core().decoder.StatusWindow().Shown);
    StatusOf(f).StatusWindow()->move(150, 90);
    const QPoint at = StatusOf(f).StatusWindow()->pos();

    StatusOf(f).StatusWindow()->closeButton->click();   // "Close" is the toggle
    EXPECT_FALSE(Child<QAction>(f, "decoderstatus1")->isChecked());
    EXPECT_FALSE(StatusOf(f).StatusWindow()->isVisible());
    EXPECT_FALSE(f.Core().decoder.StatusWindow().Shown);
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Left, at.x());
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Top, at.y());

    StatusOf(f).StatusWindow()->move(400, 400);
    // The tool button is there once a decoder with status frames is found.
    LinkOf(f).DecoderStatusVisible = true;
    LinkOf(f).Changed();
    Child<QToolButton>(f, "ToolButton24")->click();
    EXPECT_TRUE(StatusOf(f).StatusWindow()->isVisible());
    EXPECT_EQ(StatusOf(f).StatusWindow()->pos(), at);

    // Closed by its frame: hidden, and the item follows (mended: it used to
    // stay checked, so the next click only unchecked it and showed nothing);
    // the place it had is kept, and the next click shows it there again.
    StatusOf(f).StatusWindow()->move(210, 120);
    const QPoint closedAt = StatusOf(f).StatusWindow()->pos();
    StatusOf(f).StatusWindow()->close();
    EXPECT_FALSE(StatusOf(f).StatusWindow()->isVisible());
    EXPECT_FALSE(f.Core().decoder.StatusWindow().Shown);
    EXPECT_FALSE(Child<QAction>(f, "decoderstatus1")->isChecked());
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Left, closedAt.x());
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Top, closedAt.y());
    StatusOf(f).StatusWindow()->move(0, 0);
    Child<QAction>(f, "decoderstatus1")->trigger();
    EXPECT_TRUE(Child<QAction>(f, "decoderstatus1")->isChecked());
    EXPECT_TRUE(StatusOf(f).StatusWindow()->isVisible());
    EXPECT_EQ(StatusOf(f).StatusWindow()->pos(), closedAt);
    Child<QAction>(f, "decoderstatus1")->trigger();
    EXPECT_FALSE(StatusOf(f).StatusWindow()->isVisible());
}

TEST_F(HeartBeatMain, StatusFramesReachTheRingShownOrNot)
{
    // The decoder tells its listeners, as a status frame does.
    const Decoder::Listeners& events = f.Core().decoder.listeners();
    events.Tell(&HeartBeatEvents::AddHeartBeat, S(900, 800, 3, 4, 5, 6, 7));
    EXPECT_EQ(StatusOf(f).StatusWindow()->Plot().NextIndex, 1);
    EXPECT_EQ(StatusOf(f).StatusWindow()->Plot().Ring[0].HeaderErrors, 3);
    EXPECT_EQ(StatusOf(f).StatusWindow()->HeaderErrorsLabel->text(), "0");   // not drawn while hidden
    events.Tell(&HeartBeatEvents::DrawHeartBeatChart);
    EXPECT_EQ(StatusOf(f).StatusWindow()->HeaderErrorsLabel->text(), "3");
}

TEST_F(HeartBeatMain, SettingsKeysInTheirPlace)
{
    const QStringList keys = f.Settings().Keys();
    const qsizetype at = keys.indexOf("HeartBeatFormLeft");
    ASSERT_GE(at, 0);
    EXPECT_EQ(keys.mid(at, 4),
              (QStringList{"HeartBeatFormLeft", "HeartBeatFormTop", "HeartBeatFormWidth", "HeartBeatFormHeight"}));
    EXPECT_GT(at, keys.indexOf("WinMaximized"));
    EXPECT_LT(at, keys.indexOf("Memo1ListAllFrames"));

    testsupport::RecordingInfoSink memo;
    f.Settings().ApplyLine(WriteInitInt("HeartBeatFormLeft", 33), memo);
    f.Settings().ApplyLine(WriteInitInt("HeartBeatFormTop", 44), memo);
    f.Settings().ApplyLine(WriteInitInt("HeartBeatFormWidth", 550), memo);
    f.Settings().ApplyLine(InitKeyLine("HeartBeatFormHeight", "x"), memo);
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Left, 33);
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Top, 44);
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Width, 550);
    EXPECT_EQ(StatusOf(f).DecoderStatusPlace().Height, f.height());   // a parse error takes the main window's value
    EXPECT_EQ(memo.lines.size(), 1);

    // Placed in this run (moved while hidden), written from the window's bounds.
    StatusOf(f).StatusWindow()->move(71, 62);
    StatusOf(f).StatusWindow()->resize(700, 760);
    const QString text = QString::fromLatin1(f.Settings().Render("d"));
    const QString lines = WriteInitInt("HeartBeatFormLeft", StatusOf(f).StatusWindow()->x()) + "\r\n" +
                          WriteInitInt("HeartBeatFormTop", StatusOf(f).StatusWindow()->y()) + "\r\n" +
                          WriteInitInt("HeartBeatFormWidth", 700) + "\r\n" +
                          WriteInitInt("HeartBeatFormHeight", 760) + "\r\n";
    EXPECT_TRUE(text.contains(lines)) << text.toStdString();
}

TEST_F(HeartBeatMain, TheSimulatedDecodersStatusFramesAreDrawn)
{
    sim::TrafficOptions o;
    o.Aircraft = 4;
    o.Seed = 5;
    sim::OrvexBox box(o);
    box.SetModeByte(0x42);   // streaming with status frames
    box.SetStatusInterval(0.05);
    box.SetStatusValues(1000, 700, 0);
    sim::PtyHarness pty;
    ASSERT_TRUE(pty.Start(&box)) << pty.ErrorString().toStdString();
    QtSerialPort port;
    SerialSettings s;
    s.Port = pty.SlavePath();
    ASSERT_TRUE(port.Open(s)) << port.ErrorString().toStdString();

    Child<QAction>(f, "decoderstatus1")->trigger();
    ASSERT_TRUE(f.Core().decoder.StatusWindow().Shown);
    testsupport::WaitUntil(
        [&] {
            f.Core().intake.ReadDecoderPort(port);
            f.Core().decoder.Decode();
            return StatusOf(f).StatusWindow()->Plot().NextIndex >= 5;
        },
        5000);
    port.Close();
    pty.Close();
    const HeartBeatPlot& p = StatusOf(f).StatusWindow()->Plot();
    ASSERT_GE(p.NextIndex, 5);
    for (int i = 0; i < p.NextIndex; ++i) {
        EXPECT_EQ(p.Ring[i].URef, 1000) << i;
        EXPECT_EQ(p.Ring[i].USignal, 700) << i;
    }
    // Drawn at every frame while shown: the newest on the right.
    EXPECT_EQ(p.VoltageImage.pixel(510, VoltToY(700)), kBlackRgb);
    EXPECT_EQ(p.VoltageImage.pixel(508, VoltToY(1000)), kBlackRgb);
    EXPECT_EQ(StatusOf(f).StatusWindow()->FramesLabel->text(), QString::number(p.Sample(255).Frames));
    EXPECT_EQ(f.Core().intake.Voltages.Reference, "U-ref = 977mV");
}

} // namespace
