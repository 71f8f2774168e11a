// The polyline stroker sets the pixels the painter sets for the same
// polyline: the map's tracks are drawn with it and their pixels must not
// depend on which of the two drew them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>
#include <vector>

#include "platform/canvas.h"

using namespace korvantis::platform;

namespace {

constexpr int kW = 61, kH = 47;

QImage White()
{
    QImage i(kW, kH, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

QImage ByPainter(const std::vector<QPoint>& pts)
{
    QImage i = White();
    QPainter p(&i);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(10, 20, 30), 1));
    p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
    return i;
}

// Null when the stroker leaves the polyline to the painter.
QImage ByStroker(const std::vector<QPoint>& pts)
{
    QImage i = White();
    if (!StrokeSolidPolyline(reinterpret_cast<uint32_t*>(i.bits()), static_cast<int>(i.bytesPerLine() / 4), kW, kH,
                             pts.data(), static_cast<int>(pts.size()), 0xFF0A141Eu))
        return QImage();
    return i;
}

std::string Describe(const std::vector<QPoint>& pts)
{
    std::string s;
    for (const QPoint& q : pts) s += "(" + std::to_string(q.x()) + "," + std::to_string(q.y()) + ")";
    return s;
}

} // namespace

TEST(PolylineStroker, SetsThePaintersPixelsForRandomPolylines)
{
    std::mt19937 rng(20261216);
    int handled = 0;
    for (int t = 0; t < 20000; ++t) {
        const int n = 2 + static_cast<int>(rng() % 12);
        const int step = rng() % 4 == 0 ? 25 : 3;   // track-like steps and long lines
        std::vector<QPoint> pts;
        int x = static_cast<int>(rng() % kW), y = static_cast<int>(rng() % kH);
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(x, y);
            x = std::clamp(x + static_cast<int>(rng() % (2 * step + 1)) - step, 0, kW - 1);
            y = std::clamp(y + static_cast<int>(rng() % (2 * step + 1)) - step, 0, kH - 1);
        }
        const QImage mine = ByStroker(pts);
        if (mine.isNull()) continue;
        ++handled;
        ASSERT_EQ(mine, ByPainter(pts)) << Describe(pts);
    }
    // Every polyline but the closed ones is the stroker's own.
    EXPECT_GT(handled, 19000);
}

TEST(PolylineStroker, SetsThePaintersPixelsForLongTracks)
{
    // Tracks: many points a pixel or a few apart, turning slowly or not at all.
    std::mt19937 rng(512);
    for (int t = 0; t < 3000; ++t) {
        const int n = 20 + static_cast<int>(rng() % 180);
        std::vector<QPoint> pts;
        int x = static_cast<int>(rng() % kW), y = static_cast<int>(rng() % kH);
        int sx = static_cast<int>(rng() % 5) - 2, sy = static_cast<int>(rng() % 5) - 2;
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(x, y);
            if (rng() % 8 == 0) {
                sx = static_cast<int>(rng() % 5) - 2;
                sy = static_cast<int>(rng() % 5) - 2;
            }
            x = std::clamp(x + sx + static_cast<int>(rng() % 3) - 1, 0, kW - 1);
            y = std::clamp(y + sy + static_cast<int>(rng() % 3) - 1, 0, kH - 1);
        }
        const QImage mine = ByStroker(pts);
        if (mine.isNull()) continue;
        ASSERT_EQ(mine, ByPainter(pts)) << Describe(pts);
    }
}

TEST(PolylineStroker, LinesLeavingTheImage)
{
    // Ends just outside, far outside and on both sides: the painter cuts
    // them at a margin of one pixel, and a cut end joins nothing.
    const std::vector<std::vector<QPoint>> cases = {
        {{10, 10}, {kW, 10}},
        {{10, 10}, {-1, 10}},
        {{58, 29}, {64, 39}, {56, 48}},
        {{-20, 5}, {30, 20}, {80, 30}},
        {{30, -500}, {31, 20}, {2000, 21}, {40, 40}},
        {{-100000, -70000}, {100000, 80000}},
        {{5, 5}, {5, kH}, {6, kH + 1}, {7, kH + 2}, {20, 30}},
        // Wholly beyond one edge, at the margin and just past it, and beyond
        // two edges at once yet crossing the corner.
        {{-1, 5}, {-1, 40}},
        {{-2, 5}, {-2, 40}},
        {{-30, -3}, {-3, 60}, {-2, 10}},
        {{kW + 1, 0}, {kW + 1, kH}},
        {{kW + 2, 0}, {kW + 5, kH}, {kW + 400, -9}},
        {{0, -1}, {kW, -1}},
        {{0, -2}, {kW, -3}, {20, -40}},
        {{0, kH + 2}, {kW, kH + 2}},
        {{-5, 10}, {10, -5}},
        {{-3, kH - 2}, {3, kH + 3}},
    };
    for (const auto& pts : cases) {
        const QImage mine = ByStroker(pts);
        ASSERT_FALSE(mine.isNull()) << Describe(pts);
        EXPECT_EQ(mine, ByPainter(pts)) << Describe(pts);
    }
    std::mt19937 rng(404);
    for (int t = 0; t < 20000; ++t) {
        const int n = 2 + static_cast<int>(rng() % 12);
        const int step = t % 2 ? 30 : 3000;
        std::vector<QPoint> pts;
        int x = 10 + static_cast<int>(rng() % (kW - 20)), y = 10 + static_cast<int>(rng() % (kH - 20));
        for (int i = 0; i < n; ++i) {
            pts.emplace_back(x, y);
            x += static_cast<int>(rng() % (2 * step + 1)) - step;
            y += static_cast<int>(rng() % (2 * step + 1)) - step;
            if (rng() % 3 == 0) {
                x = 10 + static_cast<int>(rng() % (kW - 20));
                y = 10 + static_cast<int>(rng() % (kH - 20));
            }
        }
        const QImage mine = ByStroker(pts);
        if (mine.isNull()) continue;
        ASSERT_EQ(mine, ByPainter(pts)) << Describe(pts);
    }
}

TEST(PolylineStroker, TurnsAndRepeatedPoints)
{
    const std::vector<std::vector<QPoint>> cases = {
        {{10, 10}, {11, 10}, {12, 10}},            // right, one pixel a step
        {{10, 10}, {10, 11}, {10, 12}, {10, 13}},  // down
        {{10, 10}, {10, 10}, {13, 12}},            // a first segment of no length
        {{10, 10}, {15, 10}, {15, 14}},            // a right angle
        {{20, 20}, {15, 20}, {15, 25}},            // left, then down
        {{5, 5}, {9, 7}, {9, 7}, {14, 9}},         // a repeated point inside
        {{30, 30}, {20, 25}, {25, 40}},            // long lines across
        {{10, 10}, {15, 10}, {14, 10}},            // back along the last segment, leftwards
        {{10, 10}, {10, 15}, {10, 12}},            // back along the last segment, upwards
        {{43, 12}, {44, 12}, {42, 10}},            // a last segment ending left of the turn
        {{31, 36}, {30, 38}, {29, 39}},            // down, then a diagonal leftwards
        {{19, 18}, {20, 15}, {20, 14}},            // upwards twice
        {{40, 20}, {30, 22}, {20, 21}, {12, 25}},  // leftwards all the way
    };
    for (const auto& pts : cases) {
        const QImage mine = ByStroker(pts);
        ASSERT_FALSE(mine.isNull()) << Describe(pts);
        EXPECT_EQ(mine, ByPainter(pts)) << Describe(pts);
    }
}

TEST(PolylineStroker, LeavesToThePainterWhatItDoesNotDraw)
{
    // A closed polyline and a single point.  (Lines leaving the image and
    // last segments walked backwards are the stroker's own now: see
    // LinesLeavingTheImage and TurnsAndRepeatedPoints.)
    EXPECT_TRUE(ByStroker({{10, 10}, {15, 12}, {10, 10}}).isNull());
    EXPECT_TRUE(ByStroker({{10, 10}}).isNull());
}

TEST(PolylineStroker, CanvasPolylineGivesThePaintersPixels)
{
    // Through the canvas, in runs of colours, as the tracks are drawn.
    QImage a = White(), b = White();
    const std::vector<QPoint> pts = {{3, 3}, {6, 4}, {9, 6}, {12, 9}, {12, 14}, {20, 20}, {30, 21}};
    {
        Canvas c(&a);
        c.SetPenColor(0x0000FF);
        c.Polyline(pts.data(), 4);
        c.SetPenColor(0x00FF00);
        c.Polyline(pts.data() + 3, 4);
        c.End();
    }
    {
        QPainter p(&b);
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawPolyline(pts.data(), 4);
        p.setPen(QPen(QColor(0, 255, 0), 1));
        p.drawPolyline(pts.data() + 3, 4);
    }
    EXPECT_EQ(a, b);
}
