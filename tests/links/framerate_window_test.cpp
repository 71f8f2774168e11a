// The frame-rate graph and window: ranges and grid, the curves, hour marks,
// the read-out under the mouse, and the single window of the main window
// redrawn by the main loop.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include "links/ui/framerate_window.h"
#include "links/framerate_plot.h"
#include "platform/tdatetime.h"
#include "tests/shell/main_window_access.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::links;
using namespace korvantis::links::ui;

namespace {

// Takes a colour packed with red in the lowest byte and blue in the highest, so 0xFF0000 gives
// qRgb(0, 0, 255); the constants below are the expected pixel colours in the plot image.
QRgb Rgb(uint32_t bgr) { return qRgb(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
const QRgb kFrameGrid = Rgb(0xFFC080);
const QRgb kOffsetGrid = Rgb(0x8080FF);
const QRgb kBlue = Rgb(0xFF0000);
const QRgb kRed = Rgb(0x0000FF);
const QRgb kGreen = Rgb(0x008000);
const QRgb kGrey = Rgb(0x808080);

// Fixed day that every sample time is built on, so the expected hours and read-outs do not depend
// on the real clock.
const TDateTime kDay = EncodeDateTime(2024, 3, 5);

// Builds one sample; the default time kDay + 0.5 is noon of that day, since a TDateTime counts
// whole days and their fractions. The offset is narrowed to a byte, so test values must stay in
// 0..255.
FramerateSample F(int fpm, int agc = 0, TDateTime t = kDay + 0.5, int fpa = 0)
{
    FramerateSample s;
    s.FramesPerMin = fpm;
    s.AgcOffset = static_cast<uint8_t>(agc);
    s.Time = t;
    s.FramesPerAircraft = fpa;
    return s;
}

// Turns a clock time into a day fraction; At(10, 59) is kDay + 39540 / 86400. dayOffset moves it
// to the next day, as the midnight case needs.
TDateTime At(int h, int m, int s = 0, int dayOffset = 0) { return kDay + dayOffset + (h * 3600 + m * 60 + s) / 86400.0; }

// Counts pixels of exactly colour c in r, both edges included, so QRect(100, 50, 600, 1) scans the
// single row 50. A null rect stands for the whole image.
int Count(const QImage& img, QRgb c, QRect r = QRect())
{
    if (r.isNull())
        r = img.rect();
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += img.pixel(x, y) == c;
    return n;
}

// ---- ranges --------------------------------------------------------------------

TEST(FramerateRange, RoundsOutwardAndPicksTheGridStep)
{
    struct Case {
        std::vector<int> fpm;
        int minF, maxF, step;
    };
    // Each case gives the frames per minute of the samples and the expected range and grid step.
    // For 1200..3400 the range rounds outward to whole steps of 2000, giving 0..4000. Both zeros
    // still give a range of 0..100, which keeps FrameScale finite.
    const Case cases[] = {
        {{1200, 3400}, 0, 4000, 2000},
        {{5200, 5900}, 4000, 6000, 1000},
        {{50, 80}, 0, 100, 100},
        {{0, 0}, 0, 100, 100},
        {{300, 800}, 0, 900, 250},
        {{300, 999}, 0, 1000, 500},
        {{1000, 1001}, 0, 2000, 1000},
        {{1001, 1500}, 0, 2000, 1000},
        {{20000, 30000}, 19000, 31000, 4000},
    };
    for (const Case& c : cases) {
        std::vector<FramerateSample> h;
        for (int v : c.fpm)
            h.push_back(F(v));
        // The third argument is the graph height in pixels. FrameScale is height / (max - min);
        // for 0..4000 that is 200 / 4000 = 0.05 pixel per frame.
        const FramerateRange r = FramerateRangeOf(h.data(), static_cast<int>(h.size()), 200);
        EXPECT_EQ(r.MinFrames, c.minF) << c.fpm[0];
        EXPECT_EQ(r.MaxFrames, c.maxF) << c.fpm[0];
        EXPECT_EQ(r.Step, c.step) << c.fpm[0];
        EXPECT_FALSE(r.Offsets);
        EXPECT_DOUBLE_EQ(r.FrameScale, 200.0 / (c.maxF - c.minF));
    }
    // Pairs of range and expected step: the step doubles through the thresholds up to 16000 for
    // ranges under 64000, and falls back to 5000 from 64000 up.
    const std::pair<int, int> steps[] = {{0, 100},      {499, 100},    {500, 250},     {999, 250},   {1999, 500},
                                         {3999, 1000},  {7999, 2000},  {15999, 4000},  {31999, 8000}, {63999, 16000},
                                         {64000, 5000}, {200000, 5000}};
    for (const auto& [r, step] : steps)
        EXPECT_EQ(FramerateGridStep(r), step) << r;
}

TEST(FramerateRange, OffsetsWidenByTwentyEachWay)
{
    // Offsets 100 and 140 widen by 20 on each side to 80..160. Samples whose offsets are all zero
    // leave Offsets false, so no offset axis is drawn.
    const FramerateSample h[] = {F(100, 100), F(100, 140)};
    const FramerateRange r = FramerateRangeOf(h, 2, 200);
    EXPECT_EQ(r.MinOffset, 80);
    EXPECT_EQ(r.MaxOffset, 160);
    EXPECT_TRUE(r.Offsets);
    const FramerateSample none[] = {F(100), F(100)};
    EXPECT_FALSE(FramerateRangeOf(none, 2, 200).Offsets);
}

// ---- the graph -----------------------------------------------------------------

TEST(FrameratePlotTest, FewerThanTwoSamplesLeaveItBlank)
{
    // With fewer than two samples Draw returns false and leaves an all-white 800 x 200 image,
    // empty labels and a zero Scale. The zero Scale is what later makes MouseMove refuse.
    FrameratePlot p;
    const FramerateSample h[] = {F(1000, 50)};
    for (int n : {0, 1}) {
        EXPECT_FALSE(p.Draw(h, n));
        EXPECT_EQ(p.Image.size(), QSize(800, 200));
        EXPECT_EQ(Count(p.Image, testsupport::kWhitePixel), 800 * 200);
        EXPECT_TRUE(p.SampleTimeLabel.isEmpty() && p.SampleRateLabel.isEmpty() && p.SampleOffsetLabel.isEmpty() && p.SamplePerAircraftLabel.isEmpty());
        EXPECT_EQ(p.Scale, 0);
    }
}

// Range 0..4000 at 0.05 pixel per frame puts 2000 on row 100 and 4000 on row 0. The 1200 samples
// lie on row 200 - 1200 * 0.05 = 140, and 3400 on row 30. Row 50 (3000) is no step, so it carries
// no grid.
TEST(FrameratePlotTest, FrameGridLinesAndTheirLabels)
{
    // 1200..3400: lines at 0 (the bottom edge, outside), 2000 and 4000.
    std::vector<FramerateSample> h(10, F(1200));
    h.back() = F(3400);
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h.data(), 10));
    for (int y : {100, 0}) {
        EXPECT_EQ(p.Image.pixel(300, y), kFrameGrid) << y;   // dotted: every other pixel
        EXPECT_EQ(p.Image.pixel(301, y), testsupport::kWhitePixel) << y;
    }
    EXPECT_EQ(Count(p.Image, kFrameGrid, QRect(100, 50, 600, 1)), 0);
    // The numbers in blue just below their lines, at the left.
    EXPECT_GT(Count(p.Image, kBlue, QRect(5, 101, 40, 14)), 0);   // "2000"
    EXPECT_GT(Count(p.Image, kBlue, QRect(5, 1, 40, 14)), 0);     // "4000"
    EXPECT_EQ(Count(p.Image, kBlue, QRect(5, 20, 40, 60)), 0);
    // The frames-per-minute curve: flat at 1200 (row 140), rising at the end.
    EXPECT_EQ(p.Image.pixel(400, 140), kBlue);
    EXPECT_EQ(p.Image.pixel(799, 30), kBlue);

    // 5200..5900: 4000..6000 with a line every 1000.
    const FramerateSample busy[] = {F(5200), F(5900)};
    ASSERT_TRUE(p.Draw(busy, 2));
    EXPECT_EQ(p.Image.pixel(300, 100), kFrameGrid);
    EXPECT_EQ(p.Image.pixel(300, 0), kFrameGrid);
    EXPECT_EQ(p.Image.pixel(0, 80), kBlue);     // 5200 at row 80
    EXPECT_EQ(p.Image.pixel(799, 10), kBlue);   // 5900 at row 10
}

TEST(FrameratePlotTest, NoOffsetGridOrCurveWithoutOffsets)
{
    // Offsets are all zero here, so neither red pixels nor the offset grid may appear anywhere.
    std::vector<FramerateSample> h;
    for (int i = 0; i < 50; ++i)
        h.push_back(F(500 + 10 * i));
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h.data(), 50));
    EXPECT_EQ(Count(p.Image, kRed), 0);
    EXPECT_EQ(Count(p.Image, kOffsetGrid), 0);

    // With offsets: a line every 20 mV labelled at the right, and the curve.
    for (int i = 0; i < 50; ++i)
        h[i].AgcOffset = i < 25 ? 100 : 140;
    // Offset range 80..160 over 200 rows is 2.5 pixels per millivolt: 100 lands on row 150, 120 on
    // row 100, 140 on row 50. Where the grid is checked, the x is picked away from the part of the
    // curve that lies on that row.
    ASSERT_TRUE(p.Draw(h.data(), 50));
    // minA 80, maxA 160: rows 200 - (v - 80) * 2.5.
    // (the offset curve covers the 100 line on the left, the 140 line on the right)
    const std::pair<int, int> lines[] = {{100, 600}, {120, 200}, {140, 200}};
    for (const auto& [v, x] : lines)
        EXPECT_EQ(p.Image.pixel(x, 200 - (v - 80) * 5 / 2), kOffsetGrid) << v;
    // The offset label sits at the right edge, just below its line at row 150.
    EXPECT_GT(Count(p.Image, kRed, QRect(760, 151, 40, 14)), 0);   // "100mV"
    EXPECT_EQ(p.Image.pixel(100, 150), kRed);                      // 100 mV
    EXPECT_EQ(p.Image.pixel(700, 50), kRed);                       // 140 mV
}

// Five samples spread over 799 pixels give Scale 199.75; sample 2 lands at x about 400, where the
// hour changes from 10 to 11. The mark fills that column in grey except row 100, where the 1000
// fpm curve (range 0..2000) is drawn over it.
TEST(FrameratePlotTest, HourMarksExceptAcrossMidnight)
{
    // Five samples: x = 0, 200, 400, 600, 799; the hour changes at the third.
    const FramerateSample h[] = {F(1000, 0, At(10, 59)), F(1000, 0, At(10, 59, 30)), F(1000, 0, At(11, 0)),
                                  F(1000, 0, At(11, 0, 30)), F(1000, 0, At(11, 1))};
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h, 5));
    EXPECT_DOUBLE_EQ(p.Scale, 799.0 / 4);
    for (int y : {0, 50, 150, 199})
        EXPECT_EQ(p.Image.pixel(400, y), kGrey) << y;
    EXPECT_EQ(Count(p.Image, kGrey), 199);   // the whole column but the curve's row
    EXPECT_EQ(p.Image.pixel(400, 100), kBlue);

    // Across midnight the hour goes from 23 to 0, and no grey mark is drawn at all.
    const FramerateSample night[] = {F(1000, 0, At(23, 59)), F(1000, 0, At(23, 59, 30)), F(1000, 0, At(0, 0, 0, 1)),
                                      F(1000, 0, At(0, 0, 30, 1)), F(1000, 0, At(0, 1, 0, 1))};
    ASSERT_TRUE(p.Draw(night, 5));
    EXPECT_EQ(Count(p.Image, kGrey), 0);
}

// The frames-per-aircraft curve is the mean of three samples, so it starts at sample 2 (x about
// 400); x 399 is still white. The scale runs 0..500 over 200 rows, so 125 lands on row 150.
TEST(FrameratePlotTest, FramesPerAircraftAsAThreeSampleMean)
{
    // 125 frames per aircraft: row 200 - 200 * 125 / 500 = 150, from sample 2 on.
    std::vector<FramerateSample> h(5, F(1000, 0, kDay + 0.5, 125));
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h.data(), 5));
    EXPECT_EQ(p.Image.pixel(500, 150), kGreen);
    EXPECT_EQ(p.Image.pixel(399, 150), testsupport::kWhitePixel);
    // Far above the scale: kept on row 1.
    for (auto& s : h)
        s.FramesPerAircraft = 5000;
    // 5000 per aircraft lies far above 500 and is clamped to row 1 rather than drawn outside the
    // image.
    ASSERT_TRUE(p.Draw(h.data(), 5));
    EXPECT_EQ(p.Image.pixel(500, 1), kGreen);
}

// Four samples, so Scale is 799 / 3, about 266.33. After Draw the labels show the newest sample.
// Its offset is 0, so the offset text is empty, and the per-aircraft text is the rounded mean of
// the last three, (20 + 31 + 41) / 3 = 30.67, shown as 31.
TEST(FrameratePlotTest, ReadOutOfTheNewestAndUnderTheMouse)
{
    const FramerateSample h[] = {F(1200, 110, At(9, 0, 5), 10), F(1300, 0, At(9, 0, 29), 20),
                                  F(1400, 120, At(9, 0, 53), 31), F(1500, 0, At(9, 1, 17), 41)};
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h, 4));
    EXPECT_EQ(p.SampleTimeLabel, "09:01:17");
    EXPECT_EQ(p.SampleRateLabel, "1500 fpm");
    EXPECT_EQ(p.SampleOffsetLabel, "");         // the newest has no offset
    EXPECT_EQ(p.SamplePerAircraftLabel, "31 fpma");  // (20 + 31 + 41) / 3 = 30.67
    // Scale 799 / 3: x 0 is sample 0, the right end the newest.
    EXPECT_TRUE(p.MouseMove(0, h, 4));
    EXPECT_EQ(p.SampleTimeLabel, "09:00:05");
    EXPECT_EQ(p.SampleRateLabel, "1200 fpm");
    EXPECT_EQ(p.SampleOffsetLabel, "110 mV");
    EXPECT_EQ(p.SamplePerAircraftLabel, "");
    // 533 / 266.33 = 2.001 selects sample 2; its mean over samples 0..2 is 20.33, shown as 20.
    EXPECT_TRUE(p.MouseMove(533, h, 4));   // 533 / 266.33 = 2.001
    EXPECT_EQ(p.SampleRateLabel, "1400 fpm");
    EXPECT_EQ(p.SamplePerAircraftLabel, "20 fpma");        // (10 + 20 + 31) / 3 = 20.33
    // Sample 3 has offset 0, so the offset text keeps the 120 mV of the earlier read-out instead
    // of clearing.
    EXPECT_TRUE(p.MouseMove(799, h, 4));
    EXPECT_EQ(p.SampleRateLabel, "1500 fpm");
    EXPECT_EQ(p.SampleOffsetLabel, "120 mV");          // no offset: the earlier text stays
    // Beyond the last sample nothing changes.
    EXPECT_FALSE(p.MouseMove(1000, h, 4));
    EXPECT_FALSE(p.MouseMove(-300, h, 4));
    EXPECT_EQ(p.SampleRateLabel, "1500 fpm");
    // Before any graph the mouse reads nothing.
    FrameratePlot fresh;
    EXPECT_FALSE(fresh.MouseMove(0, h, 4));
    EXPECT_TRUE(fresh.SampleRateLabel.isEmpty());
}

TEST(FrameratePlotTest, TheTimeTextLeavesOtherTimeTextsAlone)
{
    // The same time is formatted with a short pattern before and after Draw, which formats its own
    // time as hh:nn:ss; equal results show that Draw does not alter what other formatting calls
    // produce.
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn"), At(7, 5, 9)), "7:05");
    const FramerateSample h[] = {F(100, 0, At(7, 5, 9)), F(100, 0, At(17, 45, 3))};
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h, 2));
    EXPECT_EQ(p.SampleTimeLabel, "17:45:03");
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn"), At(7, 5, 9)), "7:05");
}

TEST(FrameratePlotTest, AFullHistoryIsDrawnAcrossTheWholeImage)
{
    // Five samples more than the history holds: Draw caps the count at the history size before
    // scaling. As in the cases above, Scale is 799 / (count - 1), which gives the expected 799 /
    // 1000.
    std::vector<FramerateSample> h(kFramerateHistorySize + 5, F(3000));
    FrameratePlot p;
    ASSERT_TRUE(p.Draw(h.data(), kFramerateHistorySize + 5));   // more than the history holds: its size
    EXPECT_DOUBLE_EQ(p.Scale, 799.0 / 1000);
    EXPECT_EQ(p.Image.pixel(799, 100), kBlue);   // 3000 in 2000..4000
}

// ---- the window ----------------------------------------------------------------

class FramerateFormTest : public ::testing::Test {
protected:
    // Sample i gets 1000 + 100 * i fpm, a time 24 s after the previous one from 12:00, and 50
    // frames per aircraft. index is set to n, the number of filled samples, which the window reads
    // as the count.
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            history[i] = F(1000 + 100 * i, 0, At(12, 0, i * 24), 50);
        index = n;
    }
    // Shared by reference with the window under test, the way the main loop's own history and
    // index would be.
    FramerateSample history[kFramerateHistorySize] = {};
    int index = 0;
    // Set by the window while it is open and cleared when it closes; the tests read it after each
    // step.
    bool open = false;
};

TEST_F(FramerateFormTest, CreatedRegisteredAndBlankWithoutData)
{
    // The constructor sets open, and with index 0 it shows a blank graph and empty labels.
    FramerateWindow f(history, index, open);
    EXPECT_EQ(f.windowTitle(), "Framerate");
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(open);
    EXPECT_EQ(f.closeButton->text(), "Close");
    EXPECT_EQ(f.eraseButton->text(), "erase stats.");
    EXPECT_EQ(f.graphImage->size(), QSize(800, 200));
    EXPECT_EQ(Count(f.Plot().Image, testsupport::kWhitePixel), 800 * 200);
    for (QLabel* l : {f.SampleTimeLabel, f.SampleRateLabel, f.SampleOffsetLabel, f.SamplePerAircraftLabel})
        EXPECT_TRUE(l->text().isEmpty());

    // After three samples the newest is sample 2: 1200 fpm at 12:00:48, with the three-sample mean
    // of 50 per aircraft.
    Fill(3);
    f.UpdateFramerateChart();
    EXPECT_EQ(f.SampleRateLabel->text(), "1200 fpm");
    EXPECT_EQ(f.SamplePerAircraftLabel->text(), "50 fpma");
    EXPECT_EQ(f.SampleTimeLabel->text(), "12:00:48");
    // The label's pixmap is converted to RGB32 so it can be compared pixel for pixel with the plot
    // image.
    const QImage shown = f.graphImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, f.Plot().Image);
}

TEST_F(FramerateFormTest, MouseOverTheImageReadsOut)
{
    Fill(5);
    FramerateWindow f(history, index, open);
    f.show();
    // A real mouse-move event sent to the image label must reach the same read-out as the direct
    // call further down: x 0 is sample 0, with no three-sample mean yet.
    QMouseEvent move(QEvent::MouseMove, QPointF(0, 50), QPointF(0, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.graphImage, &move);
    EXPECT_EQ(f.SampleRateLabel->text(), "1000 fpm");
    EXPECT_EQ(f.SamplePerAircraftLabel->text(), "");
    // x 799 is the right end, the newest of five samples: 1000 + 4 * 100 = 1400 fpm.
    f.GraphMouseMove(799, 10);
    EXPECT_EQ(f.SampleRateLabel->text(), "1400 fpm");
}

TEST_F(FramerateFormTest, CloseStopsTheUpdatesAndEraseStartsAgain)
{
    Fill(4);
    FramerateWindow f(history, index, open);
    f.show();
    const QImage before = f.Plot().Image;
    // Erase sets the shared index to 0. The redraw then has fewer than two samples, so Draw leaves
    // the old image in place.
    f.eraseButton->click();   // "erase stats."
    EXPECT_EQ(index, 0);
    EXPECT_EQ(f.Plot().Image, before);   // fewer than two samples: nothing drawn
    Fill(2);
    f.UpdateFramerateChart();
    EXPECT_EQ(f.SampleRateLabel->text(), "1100 fpm");

    // Close clears open and hides the window. UpdateFramerateChart then draws nothing, so the
    // labels keep the two-sample read-out even after six samples arrive.
    f.closeButton->click();   // "Close"
    EXPECT_FALSE(open);
    EXPECT_FALSE(f.isVisible());
    Fill(6);
    f.UpdateFramerateChart();
    EXPECT_EQ(f.SampleRateLabel->text(), "1100 fpm");   // a closed window is not redrawn
}

TEST_F(FramerateFormTest, ClosedByItsFrameItTakesNoMoreUpdates)
{
    Fill(3);
    FramerateWindow f(history, index, open);
    f.show();
    // Closing through the window frame must have the same effect as the Close button: open
    // cleared, and no redraw on later updates.
    EXPECT_TRUE(f.close());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(open);
    Fill(8);
    f.UpdateFramerateChart();
    EXPECT_EQ(f.SampleRateLabel->text(), "1200 fpm");
}

// ---- in the main window ------------------------------------------------------

class FramerateMain : public ::testing::Test {
protected:
    // Counts the frame-rate windows that are still children of the main window; windows freed by
    // deferred delete drop out of the count.
    int Windows() { return static_cast<int>(f.findChildren<FramerateWindow*>().size()); }
    ScopedClock clock{&fake};
    // The fake clock starts at 14:00 on kDay. The sampling lambda moves it forward 24 s per
    // period.
    FakeClock fake{At(14, 0)};
    MainWindow f{256, QStringLiteral("small")};
};

TEST_F(FramerateMain, ANewWindowPerRequestTheNewestRedrawnByTheMainLoop)
{
    EXPECT_EQ(Child<QAction>(f, "frameratehistory1")->text(), "Famerate history");
    EXPECT_EQ(Child<QAction>(f, "frameratehistory1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(Child<QAction>(f, "frameratehistory1")->statusTip(), "show a diagram of the framerate ");
    EXPECT_EQ(Child<QToolButton>(f, "ToolButton11")->toolTip(), "show frame-rate-diagram");
    EXPECT_EQ(StatusOf(f).RateWindow(), nullptr);
    EXPECT_FALSE(StatusOf(f).FramerateWindowOpen());

    // Samples from the main loop before any window exists.
    MainLoop& loop = f.Core().loop;
    // The rate period is measured from RateStart, so it is set to the fake clock's time before the
    // first sample.
    loop.RateStart = fake.Now();
    // Each call stores the given number of raw frames and takes each one off the ring, moves the
    // clock 24 s and lets the main loop record one frame-rate sample.
    auto sample = [&](int frames) {
        // The frames of the period, split and decoded.
        Intake& in = f.Core().intake;
        for (int i = 0; i < frames; ++i) {
            in.StoreFrame(RawFrame{});
            in.Ring().Take();
        }
        fake.AdvanceSeconds(24);
        loop.FramerateStep();
    };
    // Three samples of 400, 800 and 1200 frames fill history entries 0..2.
    for (int i = 0; i < 3; ++i) sample(400 * (i + 1));
    ASSERT_EQ(loop.FramerateIndex, 3);

    // The first request creates and shows a window, registers it and draws the samples that
    // already exist, so it reads out entry 2.
    Child<QAction>(f, "frameratehistory1")->trigger();
    ASSERT_NE(StatusOf(f).RateWindow(), nullptr);
    QPointer<FramerateWindow> first = StatusOf(f).RateWindow();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(StatusOf(f).FramerateWindowOpen());
    EXPECT_EQ(first->SampleRateLabel->text(), QString::number(loop.FramerateHistory[2].FramesPerMin) + " fpm");
    EXPECT_EQ(first->SampleTimeLabel->text(), FormatDateTime("hh:nn:ss", loop.FramerateHistory[2].Time));

    // The main loop's next sample redraws the shown window.
    sample(100000);
    EXPECT_EQ(first->SampleRateLabel->text(), QString::number(loop.FramerateHistory[3].FramesPerMin) + " fpm");

    // Asked for again: a second window, which takes the updates over.
    Child<QToolButton>(f, "ToolButton11")->click();
    QPointer<FramerateWindow> second = StatusOf(f).RateWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(Windows(), 2);
    const QString firstShows = first->SampleRateLabel->text();
    sample(7);
    EXPECT_EQ(second->SampleRateLabel->text(), QString::number(loop.FramerateHistory[4].FramesPerMin) + " fpm");
    EXPECT_EQ(first->SampleRateLabel->text(), firstShows);

    // The older one closed by its frame is freed; the newest stays registered.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(StatusOf(f).RateWindow(), second);
    EXPECT_TRUE(StatusOf(f).FramerateWindowOpen());
    sample(9);
    EXPECT_EQ(second->SampleRateLabel->text(), QString::number(loop.FramerateHistory[5].FramesPerMin) + " fpm");

    // "Close" on the newest: freed, nobody takes updates, and the main loop
    // calls into no freed window.
    second->closeButton->click();
    EXPECT_FALSE(StatusOf(f).FramerateWindowOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(StatusOf(f).RateWindow(), nullptr);
    EXPECT_EQ(Windows(), 0);
    sample(5);
    for (int i = 0; i < 3; ++i) f.Core().loop.Tick();

    // Asked for again: a fresh window, registered and drawn.
    Child<QAction>(f, "frameratehistory1")->trigger();
    ASSERT_NE(StatusOf(f).RateWindow(), nullptr);
    EXPECT_TRUE(StatusOf(f).RateWindow()->isVisible());
    EXPECT_TRUE(StatusOf(f).FramerateWindowOpen());
    EXPECT_EQ(StatusOf(f).RateWindow()->SampleRateLabel->text(),
              QString::number(loop.FramerateHistory[6].FramesPerMin) + " fpm");
}

} // namespace
