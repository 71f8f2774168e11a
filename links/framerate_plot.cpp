/*
 * Draws the frame-rate history into a fixed-size white image and keeps text read-outs of one
 * sample. Draw first derives value ranges with FramerateRangeOf. It then paints the dotted frame
 * and offset grids with labels, marks hour changes, and lays the averaged frames-per-aircraft,
 * frames-per-minute and offset polylines over them. Draw stores the pixels-per-sample Scale that
 * MouseMove uses to map a column back to a sample index. Clear resets the image, scale, range and
 * every label.
 */
#include "links/framerate_plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/canvas.h"
#include "platform/rounding.h"
#include "platform/tdatetime.h"

namespace korvantis::links {

namespace {

using namespace colours;

constexpr uint32_t kFrameGrid = 0xFFC080;
constexpr uint32_t kOffsetGrid = 0x8080FF;

// Hour of the day of a time, as the clock shows it (milliseconds rounded).
int HourOf(TDateTime t)
{
    const double day = std::floor(t);
    // Rounding to whole milliseconds can reach 86400000 just before midnight; the min below keeps
    // that at hour 23 instead of 24.
    const int64_t ms = RoundHalfEven((t - day) * 86400000.0);
    return static_cast<int>(std::min<int64_t>(ms / 3600000, 23));
}

// A dotted horizontal line across the image: every other pixel.
void DottedLine(QImage& img, int y, uint32_t bgr)
{
    if (y < 0 || y >= img.height())
        return;
    const QRgb c = ColorFromBgr(bgr).rgb();
    for (int x = 0; x < img.width(); x += 2)
        img.setPixel(x, y, c);
}

// Text with its top-left corner at (x, y), on a transparent background.
void TextAt(QPainter& p, int x, int y, const QString& text, uint32_t bgr)
{
    p.setPen(ColorFromBgr(bgr));
    const QFontMetrics fm = p.fontMetrics();
    // drawText takes the baseline, so adding the ascent puts the top of the text at y.
    p.drawText(x, y + fm.ascent(), text);
}

class Polyline {
public:
    Polyline(QPainter& p, uint32_t bgr) : p_(p) { p_.setPen(QPen(ColorFromBgr(bgr), 0)); }
    void To(int x, int y)
    {
        const QPoint pt(x, y);
        // The first point only sets the start; each later point draws a segment from the previous
        // one.
        if (started_)
            p_.drawLine(at_, pt);
        at_ = pt;
        started_ = true;
    }

private:
    QPainter& p_;
    QPoint at_;
    bool started_ = false;
};

} // namespace

int FramerateGridStep(int r)
{
    // The step grows with the range to keep the grid sparse: a range of 800 gets 250, giving lines
    // at 0, 250, 500 and 750 above the minimum.
    if (r < 500) return 100;
    if (r < 1000) return 250;
    if (r < 2000) return 500;
    if (r < 4000) return 1000;
    if (r < 8000) return 2000;
    if (r < 16000) return 4000;
    if (r < 32000) return 8000;
    if (r < 64000) return 16000;
    return 5000;
}

FramerateRange FramerateRangeOf(const FramerateSample* h, int n, int height)
{
    FramerateRange r;
    int maxF = 0, minF = 1000000, maxA = 0, minA = 5000;
    for (int i = 0; i < n; ++i) {
        maxF = std::max(maxF, h[i].FramesPerMin);
        minF = std::min(minF, h[i].FramesPerMin);
        maxA = std::max<int>(maxA, h[i].AgcOffset);
        minA = std::min<int>(minA, h[i].AgcOffset);
    }
    // Frames are rounded outward: a maximum of 730 becomes 800 and 2340 becomes 3000. A minimum of
    // 2340 becomes 1000, and any minimum up to 1000 becomes 0.
    maxF = maxF < 1000 ? (maxF + 100) / 100 * 100 : (maxF + 1000) / 1000 * 1000;
    minF = minF > 1000 ? (minF - 1000) / 1000 * 1000 : 0;
    // Offsets get 20 mV of room at each end; Offsets below is true only when some sample's offset
    // was above 0, since maxA starts at 0.
    maxA += 20;
    minA -= 20;
    r.MaxFrames = maxF;
    r.MinFrames = minF;
    r.MaxOffset = maxA;
    r.MinOffset = minA;
    r.FrameScale = static_cast<double>(height) / (maxF - minF);
    r.OffsetScale = static_cast<double>(height) / (maxA - minA);
    r.Step = FramerateGridStep(maxF - minF);
    r.Offsets = maxA > 20;
    return r;
}

FrameratePlot::FrameratePlot()
{
    Clear();
}

void FrameratePlot::Clear()
{
    Image = QImage(kFramerateImageWidth, kFramerateImageHeight, QImage::Format_RGB32);
    Image.fill(Qt::white);
    Scale = 0;
    Range = FramerateRange{};
    SampleTimeLabel.clear();
    SampleRateLabel.clear();
    SampleOffsetLabel.clear();
    SamplePerAircraftLabel.clear();
}

bool FrameratePlot::Draw(const FramerateSample* h, int n)
{
    // At least two samples are needed, because Scale divides by n - 1.
    n = std::min(n, kFramerateHistorySize);
    if (n < 2)
        return false;
    const int W = Image.width();
    const int H = Image.height();
    Image.fill(Qt::white);
    const FramerateRange r = FramerateRangeOf(h, n, H);
    Range = r;

    QPainter p(&Image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setBackgroundMode(Qt::TransparentMode);

    // Grids, their labels at the left (frames) and right (offsets).
    for (int v = r.MinFrames; v <= r.MaxFrames; v += r.Step) {
        // Rows count up from the bottom: the minimum sits at row H, the maximum at row 0.
        const int y = H - RoundToInt((v - r.MinFrames) * r.FrameScale);
        DottedLine(Image, y, kFrameGrid);
        TextAt(p, 5, y + 1, QString::number(v), kBlue);
    }
    if (r.Offsets) {
        for (int v = r.MinOffset; v <= r.MaxOffset; v += 20) {
            const int y = H - RoundToInt((v - r.MinOffset) * r.OffsetScale);
            DottedLine(Image, y, kOffsetGrid);
            TextAt(p, W - 40, y + 1, QString::number(v) + QStringLiteral("mV"), kRed);
        }
    }

    // W - 1 over n - 1 puts sample 0 at column 0 and the newest sample at column W - 1.
    Scale = static_cast<double>(W - 1) / (n - 1);
    auto X = [this](int i) { return RoundToInt(i * Scale); };

    // A grey mark where a new hour began (not across midnight).
    p.setPen(QPen(ColorFromBgr(kGrey), 0));
    for (int i = 1; i < n; ++i) {
        // Only a rise of the hour counts, so 23 followed by 0 draws nothing.
        if (HourOf(h[i - 1].Time) < HourOf(h[i].Time))
            p.drawLine(X(i), 0, X(i), H - 1);
    }

    // Frames per aircraft, averaged over three samples, 500 at the top.
    {
        Polyline line(p, kGreen);
        // Starts at 2, the first sample with two before it; e.g. an average of 250 with H 200
        // lands at row 100, and 500 or more is held at row 1.
        for (int i = 2; i < n; ++i) {
            const double a = (h[i - 2].FramesPerAircraft + h[i - 1].FramesPerAircraft + h[i].FramesPerAircraft) / 3.0;
            line.To(X(i), std::max(1, H - RoundToInt(H * a / 500.0)));
        }
    }
    {
        Polyline line(p, kBlue);
        for (int i = 0; i < n; ++i)
            line.To(X(i), H - RoundToInt((h[i].FramesPerMin - r.MinFrames) * r.FrameScale));
    }
    if (r.Offsets) {
        Polyline line(p, kRed);
        for (int i = 0; i < n; ++i)
            line.To(X(i), H - RoundToInt((h[i].AgcOffset - r.MinOffset) * r.OffsetScale));
    }
    p.end();
    ReadOutSample(h, n - 1);
    return true;
}

void FrameratePlot::ReadOutSample(const FramerateSample* h, int i)
{
    const FramerateSample& s = h[i];
    SampleTimeLabel = FormatDateTime(kClockTimePattern, s.Time);
    SampleRateLabel = QString::number(s.FramesPerMin) + QStringLiteral(" fpm");
    // A zero offset leaves the previous offset label unchanged.
    if (s.AgcOffset != 0)
        SampleOffsetLabel = QString::number(s.AgcOffset) + QStringLiteral(" mV");
    if (i >= 2) {
        const double a = (h[i - 2].FramesPerAircraft + h[i - 1].FramesPerAircraft + s.FramesPerAircraft) / 3.0;
        SamplePerAircraftLabel = QString::number(RoundToInt(a)) + QStringLiteral(" fpma");
    } else {
        SamplePerAircraftLabel.clear();
    }
}

bool FrameratePlot::MouseMove(int x, const FramerateSample* h, int n)
{
    // Scale 0 means no graph has been drawn since construction or Clear.
    if (Scale == 0)
        return false;
    // Column to nearest sample, halves to even: with Scale 399.5, column 600 gives 1.5 and so
    // sample 2.
    const int64_t i = RoundHalfEven(x / Scale);
    if (i < 0 || i > 1000 || i >= n)
        return false;
    ReadOutSample(h, static_cast<int>(i));
    return true;
}

}  // namespace korvantis::links
