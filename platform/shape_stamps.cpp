/*
 * Draws the shape once into a transparent image, with the pen and brush in two colours of their
 * own, and records each horizontal run of pen or brush pixels relative to the box's top-left
 * corner. Get calls Make when no kept stamp matches. The stamp stays unusable when any drawn pixel
 * is neither colour or lies on the image's border.
 */
#include "platform/shape_stamps.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <climits>

namespace korvantis::platform {

ShapeStamps::Stamp ShapeStamps::Make(int shape, int w, int h, int penWidth, bool solidBrush)
{
    Stamp s;
    s.shape = shape;
    s.w = w;
    s.h = h;
    s.penWidth = penWidth;
    s.solidBrush = solidBrush;
    // Colours no pixel of the drawing has but the pen's or the brush's.
    const QColor penColour(0x20, 0x60, 0xA0), brushColour(0xC0, 0x80, 0x40);
    // The margin leaves room for a pen that spreads outward; w=10, h=10 and pen 1 give margin 5
    // and a 20x20 probe.
    const int margin = penWidth + 4;
    QImage probe(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    probe.fill(0);
    {
        QPainter p(&probe);
        p.setRenderHint(QPainter::Antialiasing, false);
        QPen pen(penColour);
        pen.setWidth(penWidth);
        pen.setStyle(Qt::SolidLine);
        p.setPen(pen);
        if (solidBrush)
            p.setBrush(QBrush(brushColour));
        else
            p.setBrush(Qt::NoBrush);
        const QRect box(margin, margin, w - 1, h - 1);
        if (shape == 0)
            p.drawEllipse(box);
        else
            p.drawRect(box);
    }
    // Both colours are opaque, so their premultiplied pixels equal rgba().
    const uint32_t penPixel = penColour.rgba(), brushPixel = brushColour.rgba();
    // Starting at the extremes lets the first run set every bound.
    s.left = s.top = INT_MAX;
    s.right = s.bottom = INT_MIN;
    for (int y = 0; y < probe.height(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width();) {
            const uint32_t v = row[x];
            if (v == 0) {
                ++x;
                continue;
            }
            // Returning here leaves usable false and any runs found so far unused.
            if ((v != penPixel && v != brushPixel) || x == 0 || y == 0 || y == probe.height() - 1)
                return s;   // not all pen or brush, or maybe reaching beyond the image: the painter's
            // The run reaching the right edge is also given up on.
            int e = x + 1;
            while (e < probe.width() && row[e] == v) ++e;
            if (e == probe.width()) return s;
            // Offsets drop the margin: pixels x=7..9 with margin 5 give dx 2, length 3.
            s.runs.push_back({static_cast<int16_t>(x - margin), static_cast<int16_t>(y - margin),
                              static_cast<int16_t>(e - x), v == penPixel});
            s.left = std::min(s.left, x - margin);
            s.right = std::max(s.right, e - 1 - margin);
            s.top = std::min(s.top, y - margin);
            s.bottom = std::max(s.bottom, y - margin);
            x = e;
        }
    }
    // A drawing that sets no pixel is never usable.
    s.usable = !s.runs.empty();
    return s;
}

}  // namespace korvantis::platform
