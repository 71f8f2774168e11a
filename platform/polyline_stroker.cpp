#include "platform/polyline_stroker.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace korvantis::platform {

// ---- the polyline stroker ----------------------------------------------
//
// Lines are walked along their major axis in 26.6 fixed point, with the
// position on the minor axis in 16.16.  Square caps lengthen the first and
// last segment by half a pixel.  Between segments a pixel already set by the
// previous segment is not set again, and a pixel is added where a change of
// direction would leave a gap; these are the rules of the raster engine's
// cosmetic stroker, whose pixels the map's tests pin.

namespace {

enum StrokeCaps { kCapBegin = 1, kCapEnd = 2 };
enum StrokeDir { kDown = 1, kUp = 2, kRight = 4, kLeft = 8, kVertical = 3, kHorizontal = 12 };

int SwapCaps(int caps)
{
    return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1);
}

// Where the stroker's pixels go: into the image, or as offsets into a list.
struct PixelWriter {
    uint32_t* pixels;
    int ppl;
    uint32_t colour;
    void operator()(int x, int y) const { pixels[static_cast<ptrdiff_t>(y) * ppl + x] = colour; }
};

struct PixelRecorder {
    std::vector<uint32_t>* out;
    int ppl;
    void operator()(int x, int y) const { out->push_back(static_cast<uint32_t>(y * ppl + x)); }
};

template <class Sink>
struct Stroker {
    Sink sink;
    int width, height;
    int lastDir = 0;
    static constexpr int kNone = INT_MIN;
    int lastX = kNone, lastY = kNone;   // the last pixel set; x = kNone: none
    bool lastAxisAligned = false;

    void Plot(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        sink(x, y);
    }

    // One segment between pixel positions; major is the walked axis.
    template <bool Vertical>
    void Segment(int64_t a1, int64_t b1, int64_t a2, int64_t b2, int caps)
    {
        // a: the major axis, b: the minor one, both 26.6.
        int dir = Vertical ? kDown : kRight;
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = SwapCaps(caps);
            dir = Vertical ? kUp : kLeft;
        }
        const int64_t inc = ((b2 - b1) * 65536) / (a2 - a1);
        int64_t b = b1 * 1024;
        if ((lastDir ^ (Vertical ? kVertical : kHorizontal)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
        if (caps & kCapBegin) {
            a1 -= 32;
            b -= inc >> 1;
        }
        if (caps & kCapEnd) a2 += 32;

        int64_t a = (a1 + 32) >> 6;
        int64_t as = (a2 + 32) >> 6;
        const int64_t round = inc > 0 ? 32 : 0;
        // A cap at the low end that rounded the walk back onto the pixel the
        // segment before ended on starts one pixel later: the end of a
        // segment walked backwards lands on its own point.
        if ((caps & kCapBegin) && (Vertical ? lastY : lastX) == a + 1) ++a;
        if (a == as) return;
        b += (((a * 64) + round - a1) * inc) >> 6;
        Walk<Vertical>(a, as, b, inc, dir, swapped);
    }

    // The same for ends on whole pixels (no cut): the same steps without
    // the fixed point of the ends, and no division for a step of one pixel.
    template <bool Vertical>
    void PixelSegment(int a1, int b1, int a2, int b2, int caps)
    {
        int dir = Vertical ? kDown : kRight;
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = SwapCaps(caps);
            dir = Vertical ? kUp : kLeft;
        }
        const int da = a2 - a1, db = b2 - b1;
        const int64_t inc = da == 1 ? int64_t{db} * 65536 : (int64_t{db} * 65536) / da;
        int64_t b = int64_t{b1} * 65536;
        if ((lastDir ^ (Vertical ? kVertical : kHorizontal)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
        const bool capBegin = (caps & kCapBegin) != 0;
        int64_t a = a1;
        const int64_t as = a2 + ((caps & kCapEnd) ? 1 : 0);
        if (capBegin) {
            b -= inc >> 1;
            if ((Vertical ? lastY : lastX) == a + 1) ++a;
        }
        if (a == as) return;
        const int64_t round = inc > 0 ? 32 : 0;
        b += (((a - a1) * 64 + round + (capBegin ? 32 : 0)) * inc) >> 6;
        Walk<Vertical>(a, as, b, inc, dir, swapped);
    }

    // Sets the pixels a .. as - 1 along the major axis, b on the minor one
    // (16.16), after the rules for the pixel the segment before ended on.
    template <bool Vertical>
    void Walk(int64_t a, int64_t as, int64_t b, int64_t inc, int dir, bool swapped)
    {
        int firstA = static_cast<int>(a), firstB = static_cast<int>(b >> 16);
        int endA = static_cast<int>(as - 1), endB = static_cast<int>((b + (as - a - 1) * inc) >> 16);
        if (swapped) {
            std::swap(firstA, endA);
            std::swap(firstB, endB);
        }
        const int firstX = Vertical ? firstB : firstA, firstY = Vertical ? firstA : firstB;
        const bool axisAligned = (inc < 0 ? -inc : inc) < (1 << 14);
        if (lastX != kNone) {
            if (firstX == lastX && firstY == lastY) {
                // Set by the segment before.
                if (swapped) {
                    --as;
                } else {
                    ++a;
                    b += inc;
                }
            } else if (lastDir != dir &&
                       ((axisAligned && lastAxisAligned && lastX != firstX && lastY != firstY) ||
                        std::abs(lastX - firstX) > 1 || std::abs(lastY - firstY) > 1)) {
                // A gap at the turn: one pixel more.
                if (swapped) {
                    ++as;
                } else {
                    --a;
                    b -= inc;
                }
            } else if (lastDir == dir && std::abs(lastX - firstX) <= 1 && std::abs(lastY - firstY) > 1) {
                // Going on the same way after a jump (an end cut at the
                // margin): the walk moves half a step across.
                b += inc >> 1;
                endB = static_cast<int>((swapped ? b : b + (as - a - 1) * inc) >> 16);
            }
        }
        lastDir = dir;
        lastAxisAligned = axisAligned;
        do {
            if (Vertical)
                Plot(static_cast<int>(b >> 16), static_cast<int>(a));
            else
                Plot(static_cast<int>(a), static_cast<int>(b >> 16));
            b += inc;
        } while (++a < as);
        lastX = Vertical ? endB : endA;
        lastY = Vertical ? endA : endB;
    }

    // A segment with an end outside the bitmap's margin of one pixel is cut
    // to the margin first, in floating point as the raster engine does; the
    // cut end then lies between pixel positions.  An end that was cut joins
    // nothing: the segment starts without the pixel set before.
    bool Clip(double& x1, double& y1, double& x2, double& y2)
    {
        const double xmin = -1, xmax = width + 1, ymin = -1, ymax = height + 1;
        if (x1 < xmin) {
            if (x2 <= xmin) return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmin - x1);
            x1 = xmin;
        } else if (x1 > xmax) {
            if (x2 >= xmax) return false;
            y1 += (y2 - y1) / (x2 - x1) * (xmax - x1);
            x1 = xmax;
        }
        if (x2 < xmin) {
            lastX = kNone;
            y2 += (y2 - y1) / (x2 - x1) * (xmin - x2);
            x2 = xmin;
        } else if (x2 > xmax) {
            lastX = kNone;
            y2 += (y2 - y1) / (x2 - x1) * (xmax - x2);
            x2 = xmax;
        }
        if (y1 < ymin) {
            if (y2 <= ymin) return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymin - y1);
            y1 = ymin;
        } else if (y1 > ymax) {
            if (y2 >= ymax) return false;
            x1 += (x2 - x1) / (y2 - y1) * (ymax - y1);
            y1 = ymax;
        }
        if (y2 < ymin) {
            lastX = kNone;
            x2 += (x2 - x1) / (y2 - y1) * (ymin - y2);
            y2 = ymin;
        } else if (y2 > ymax) {
            lastX = kNone;
            x2 += (x2 - x1) / (y2 - y1) * (ymax - y2);
            y2 = ymax;
        }
        return true;
    }

    bool InMargin(const QPoint& p) const
    {
        return p.x() >= -1 && p.y() >= -1 && p.x() <= width + 1 && p.y() <= height + 1;
    }

    void Line(const QPoint& p, const QPoint& q, int caps)
    {
        if (InMargin(p) && InMargin(q)) {
            PixelLine(p, q, caps);
            return;
        }
        double rx1 = p.x(), ry1 = p.y(), rx2 = q.x(), ry2 = q.y();
        if (!Clip(rx1, ry1, rx2, ry2)) {
            lastX = kNone;
            return;
        }
        const int64_t x1 = static_cast<int>(rx1 * 64.), y1 = static_cast<int>(ry1 * 64.);
        const int64_t x2 = static_cast<int>(rx2 * 64.), y2 = static_cast<int>(ry2 * 64.);
        const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
        const int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
        if (dx < dy)
            Segment<true>(y1, x1, y2, x2, caps);
        else if (dx != 0)
            Segment<false>(x1, y1, x2, y2, caps);
    }

    void PixelLine(const QPoint& p, const QPoint& q, int caps)
    {
        const int dx = std::abs(q.x() - p.x()), dy = std::abs(q.y() - p.y());
        if (dx < dy)
            PixelSegment<true>(p.y(), p.x(), q.y(), q.x(), caps);
        else if (dx != 0)
            PixelSegment<false>(p.x(), p.y(), q.x(), q.y(), caps);
    }
};

} // namespace

namespace {

// Whether a polyline's pixels all lie off the image: they lie within a
// pixel of the box round its points.
bool PolylineOffImage(int width, int height, const QPoint* points, int count)
{
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return right < -2 || bottom < -2 || left > width + 1 || top > height + 1;
}

template <class Sink>
void Stroke(Sink sink, int width, int height, const QPoint* points, int count)
{
    if (PolylineOffImage(width, height, points, count)) return;
    Stroker<Sink> s{sink, width, height};
    // The caps go with the first and the last call: a first segment of no
    // length takes the start's cap with it.
    int caps = kCapBegin;
    for (int i = 1; i < count; ++i) {
        if (i == count - 1) caps |= kCapEnd;
        s.Line(points[i - 1], points[i], caps);
        caps = 0;
    }
}

} // namespace

bool StrokeSolidPolyline(uint32_t* pixels, int pixelsPerLine, int width, int height, const QPoint* points,
                         int count, uint32_t argb)
{
    if (!pixels || count < 2 || points[0] == points[count - 1]) return false;
    Stroke(PixelWriter{pixels, pixelsPerLine, argb}, width, height, points, count);
    return true;
}

bool RecordSolidPolyline(std::vector<uint32_t>& out, int pixelsPerLine, int width, int height,
                         const QPoint* points, int count)
{
    if (count < 2 || points[0] == points[count - 1]) return false;
    Stroke(PixelRecorder{&out, pixelsPerLine}, width, height, points, count);
    return true;
}


}  // namespace korvantis::platform
