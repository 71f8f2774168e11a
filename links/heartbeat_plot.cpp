/*
 * Keeps the last 256 decoder status samples in a ring and redraws five plots and their label texts
 * from it on demand. AddHeartBeat only stores a sample, so DrawHeartBeatChart must follow before
 * the sample shows. Drawing reads the ring oldest first through Sample, so sample k lands at x =
 * 2k. A first pass finds each count plot's maximum and draws the reference voltage, and a second
 * draws the scaled bars, lines and lost-frame dots. The reference line's colour carries over from
 * one drawing to the next through voltagePen_.
 */
#include "links/heartbeat_plot.h"

#include <QPainter>
#include <algorithm>

#include "platform/canvas.h"
#include "platform/rounding.h"

namespace korvantis::links {

namespace {

using namespace colours;

QImage WhiteImage(int h)
{
    QImage img(kHeartBeatPlotWidth, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// A polyline drawn point by point; each segment takes the pen set before it.
class Trace {
public:
    // With antialiasing off and zero-width pens, each trace stays one pixel wide.
    explicit Trace(QImage& img) : p_(&img) { p_.setRenderHint(QPainter::Antialiasing, false); }
    void Pen(uint32_t bgr) { p_.setPen(QPen(ColorFromBgr(bgr), 0)); }
    void MoveTo(int x, int y) { at_ = QPoint(x, y); }
    void LineTo(int x, int y)
    {
        const QPoint to(x, y);
        p_.drawLine(at_, to);
        at_ = to;
    }
    void Bar(int x, int y, uint32_t bgr)
    {
        // Columns x and x+1 from row y down to the bottom row.
        const int bottom = p_.device()->height() - 1;
        // When y lies below the bottom row, no bar is drawn.
        if (y <= bottom)
            p_.fillRect(QRect(x, y, 2, bottom - y + 1), ColorFromBgr(bgr));
    }
    // Dot leaves its own colour as the pen, so a caller drawing further segments must set the pen
    // again.
    void Dot(int x, int y, uint32_t bgr)
    {
        p_.setPen(QPen(ColorFromBgr(bgr), 0));
        p_.drawPoint(x, y);
    }
    QPainter& Painter() { return p_; }

private:
    QPainter p_;
    QPoint at_;
};

} // namespace

int VoltToY(int v)
{
    // 1024 and more on the top row; below, three raw steps a row with 614 on
    // row 200, the bottom edge (the division truncates toward zero).  Lower
    // readings fall below the image and are clipped.
    if (v >= 1024)
        return 1;
    // For example, 617 gives row 199; 614 gives row 200, just outside the 200-row image; 611 gives
    // row 201.
    return 200 - (v - 614) / 3;
}

uint32_t NiceScale(uint32_t m)
{
    // An exact step still moves up: 10 gives 20, 1000 gives 2000 and 12345 gives 20000.
    if (m < 100)
        return (m / 10 + 1) * 10;
    if (m < 1000)
        return (m / 100 + 1) * 100;
    if (m < 10000)
        return (m / 1000 + 1) * 1000;
    return (m / 10000 + 1) * 10000;
}

int HeartScaleY(int v, uint32_t m)
{
    // 0 maps to row 99 and m to row 1. For example, with m 20 and v 5, 5/20*98 = 24.5 rounds
    // half-even to 24, giving row 75.
    return 99 - static_cast<int>(RoundHalfEven(static_cast<double>(v) / m * 98.0));
}

HeartBeatPlot::HeartBeatPlot()
{
    // Erasing also draws, so the images and labels exist from construction on.
    EraseHeartData();
}

void HeartBeatPlot::AddHeartBeat(const HeartBeatSample& sample)
{
    Ring[NextIndex] = sample;
    // Once the ring is full, the newest sample overwrites the oldest.
    NextIndex = (NextIndex + 1) % kHeartBeatRingSize;
}

void HeartBeatPlot::EraseHeartData()
{
    std::fill(std::begin(Ring), std::end(Ring), HeartBeatSample{});
    NextIndex = 0;
    DrawHeartBeatChart();
}

void HeartBeatPlot::DrawHeartBeatChart()
{
    VoltageImage = WhiteImage(kHeartBeatVoltageHeight);
    HeaderErrorImage = WhiteImage(kHeartBeatPlotHeight);
    DataErrorImage = WhiteImage(kHeartBeatPlotHeight);
    SentLostImage = WhiteImage(kHeartBeatPlotHeight);
    FramesImage = WhiteImage(kHeartBeatPlotHeight);
    Trace u(VoltageImage), h(HeaderErrorImage), d(DataErrorImage), f2(SentLostImage), f(FramesImage);

    // These floors keep the scales at 2000 or more for header errors and 20 or more for the
    // others, whatever the samples hold.
    uint32_t header = 1000, data = 10, frames = 10, sent = 10;
    // URef is drawn in the first pass, with the pen the previous drawing's newest sample left.
    u.Pen(voltagePen_);
    for (int k = 0; k < kHeartBeatRingSize; ++k) {
        const HeartBeatSample& s = Sample(k);
        const int x = 2 * k;
        header = std::max<uint32_t>(header, s.HeaderErrors);
        data = std::max<uint32_t>(data, s.DataErrors);
        frames = std::max<uint32_t>(frames, s.Frames);
        sent = std::max<uint32_t>(sent, s.Sent);
        if (k == 0)
            u.MoveTo(x, VoltToY(s.URef));
        else
            u.LineTo(x, VoltToY(s.URef));
    }
    HeaderMax = NiceScale(header);
    DataMax = NiceScale(data);
    FramesMax = NiceScale(frames);
    SentMax = NiceScale(sent);
    HeaderScaleLabel = QString::number(HeaderMax);
    DataScaleLabel = QString::number(DataMax);
    FramesScaleLabel = QString::number(FramesMax);

    for (int k = 0; k < kHeartBeatRingSize; ++k) {
        const HeartBeatSample& s = Sample(k);
        const int x = 2 * k;
        // A sample with a nonzero Flag is drawn red. Every trace takes the colour, so the segment
        // ending at this sample shows it.
        const uint32_t pen = s.Flag == 0 ? kBlack : kRed;
        for (Trace* t : {&u, &h, &d, &f2, &f})
            t->Pen(pen);
        d.Bar(x, HeartScaleY(s.DataErrors, DataMax), pen);
        f.Bar(x, HeartScaleY(s.Frames, FramesMax), pen);
        const int yu = VoltToY(s.USignal);
        const int yh = HeartScaleY(s.HeaderErrors, HeaderMax);
        const int ys = HeartScaleY(s.Sent, SentMax);
        if (k == 0) {
            u.MoveTo(x, yu);
            h.MoveTo(x, yh);
            f2.MoveTo(x, ys);
        } else {
            u.LineTo(x, yu);
            h.LineTo(x, yh);
            f2.LineTo(x, ys);
        }
        // Lost frames share the sent frames' scale.
        f2.Dot(x, HeartScaleY(s.Lost, SentMax), kRed);
        // Dot left the pen red, so the sample's pen is set again for the next sent-frames segment.
        f2.Pen(pen);
        // The newest sample sets the labels and the reference pen for the next drawing.
        if (k == kHeartBeatRingSize - 1) {
            voltagePen_ = pen;
            HeaderErrorsLabel = QString::number(s.HeaderErrors);
            DataErrorsLabel = QString::number(s.DataErrors);
            FramesLabel = QString::number(s.Frames);
            SentLabel = QString::number(s.Sent) + QStringLiteral(" send");
            LostLabel = QString::number(s.Lost) + QStringLiteral(" lost");
        }
    }
}

}  // namespace korvantis::links
