#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <climits>
#include <unordered_map>
#include <vector>
#include <cstdlib>
#include <utility>

namespace korvantis::platform {

QColor ColorFromBgr(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

uint32_t ArgbFromBgr(uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

uint32_t BgrFromRgb(QRgb rgb)
{
    return static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<uint32_t>(qBlue(rgb)) << 16);
}

// ---- texts ---------------------------------------------------------------
//
// Map texts are drawn without antialiasing: the painter sets each pixel of a
// glyph to the pen colour or leaves it, and the pixels it sets for a text
// move with the text by whole pixels.  So the pixels are found once per text
// and font, by drawing it into a transparent image, and set directly at
// every later drawing.  A text whose pixels are not all or nothing (a font
// the painter draws with grey levels anyway) is left to the painter.

struct TextSpan {
    int16_t dx, dy, length;   // from the text's top-left corner
};

struct TextMask {
    int width = 0;   // the advance, as the font metrics give it
    int height = 0;  // the line height
    bool exact = true;
    std::vector<TextSpan> spans;
};

class TextMaskCache {
public:
    // Texts kept in each of the two generations.  The texts of the present
    // generation and those of the one before are kept; a text of the one
    // before that is used again moves to the present one.  When the present
    // one is full it becomes the one before, and the texts not used since
    // go: the texts of the last paintings stay, and labels that change at
    // every painting (altitudes, speeds) keep the cache at its size rather
    // than filling it for minutes.
    //
    // A generation holds at least kGeneration texts, and a quarter more
    // than a painting draws: with more labels on the map than a generation
    // holds, each text would be gone before the next painting asks for it
    // again, and every label would be made anew at every painting.  The
    // room a painting of many labels made shrinks again slowly once the
    // paintings draw fewer, down to kGeneration; it never passes
    // kLargestGeneration (five label lines of 16384 aircraft and a
    // quarter).
    static constexpr size_t kGeneration = 4096;
    static constexpr size_t kLargestGeneration = 102400;

    const TextMask& Get(const QString& text, const QFont& font, const QImage& target)
    {
        if (target.dotsPerMeterX() != dpmX_ || target.dotsPerMeterY() != dpmY_) {
            Clear();
            dpmX_ = target.dotsPerMeterX();
            dpmY_ = target.dotsPerMeterY();
        }
        ++drawn_;
        auto it = masks_.find(text);
        if (it != masks_.end()) return it->second;
        // The painting under way makes room for itself as it draws: its
        // first texts stay for the next one.
        if (masks_.size() >= std::max(generation_, Wanted(drawn_))) {
            older_ = std::move(masks_);
            masks_.clear();
        }
        if (auto node = older_.extract(text)) return masks_.insert(std::move(node)).position->second;
        return masks_.emplace(text, Make(text, font)).first->second;
    }

    // The end of a painting (the painter closed): the texts drawn since the
    // last one size the generations.
    void PaintingEnded()
    {
        generation_ = std::max({kGeneration, Wanted(drawn_), generation_ - generation_ / 64});
        drawn_ = 0;
    }

    void Clear()
    {
        masks_.clear();
        older_.clear();
    }
    size_t Count() const { return masks_.size() + older_.size(); }

private:
    struct Hash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };

    // The room a painting of that many texts needs in a generation.
    static size_t Wanted(size_t drawn) { return std::min(drawn + drawn / 4, kLargestGeneration); }

    // The font the kept texts are in, with its metrics and a transparent
    // image the texts are drawn into to find their pixels.
    struct Probe {
        QFont font;
        std::unique_ptr<QImage> image;
        std::unique_ptr<QFontMetrics> metrics;
        std::unique_ptr<QPainter> painter;
        int margin = 0;
    };

    void Prepare(const QFont& font, int width)
    {
        const bool newFont = !probe_.metrics || !(probe_.font == font) ||
                             probe_.image->dotsPerMeterX() != dpmX_ || probe_.image->dotsPerMeterY() != dpmY_;
        if (newFont) {
            probe_.font = font;
            probe_.painter.reset();
            QImage dpi(1, 1, QImage::Format_ARGB32_Premultiplied);
            dpi.setDotsPerMeterX(dpmX_);
            dpi.setDotsPerMeterY(dpmY_);
            probe_.metrics = std::make_unique<QFontMetrics>(font, &dpi);
            // Glyphs may reach beyond the advance and the line height.
            probe_.margin = 2 * probe_.metrics->height() + 4;
        }
        const int w = width + 2 * probe_.margin, h = probe_.metrics->height() + 2 * probe_.margin;
        if (newFont || !probe_.image || probe_.image->width() < w || probe_.image->height() < h) {
            probe_.painter.reset();
            const QSize old = probe_.image ? probe_.image->size() : QSize(0, 0);
            probe_.image = std::make_unique<QImage>(std::max(w, old.width()), std::max(h, old.height()),
                                                    QImage::Format_ARGB32_Premultiplied);
            probe_.image->setDotsPerMeterX(dpmX_);
            probe_.image->setDotsPerMeterY(dpmY_);
            probe_.image->fill(0);
        }
        if (!probe_.painter) {
            probe_.painter = std::make_unique<QPainter>(probe_.image.get());
            probe_.painter->setRenderHint(QPainter::Antialiasing, false);
            probe_.painter->setRenderHint(QPainter::TextAntialiasing, false);
            probe_.painter->setFont(font);
            probe_.painter->setPen(QColor(0, 0, 0));
        }
    }

    TextMask Make(const QString& text, const QFont& font)
    {
        TextMask m;
        if (!probe_.metrics || !(probe_.font == font)) Prepare(font, 0);
        m.width = probe_.metrics->horizontalAdvance(text);
        const int h = probe_.metrics->height();
        m.height = h;
        const int margin = probe_.margin;
        const int w = m.width + 2 * margin, hh = h + 2 * margin;
        if (w > 30000 || hh > 30000) {
            m.exact = false;
            return m;
        }
        Prepare(font, m.width);
        // Only the box is looked at, so only the box is drawn in; a text
        // that reaches its border may reach beyond and is left to the
        // painter.
        probe_.painter->setClipRect(0, 0, w, hh);
        probe_.painter->drawText(margin, margin + probe_.metrics->ascent(), text);
        // The image is transparent again after each text: the pixels found
        // are cleared as they are read.
        QImage& img = *probe_.image;
        const int stride = static_cast<int>(img.bytesPerLine() / 4);
        uint32_t* bits = reinterpret_cast<uint32_t*>(img.bits());
        for (int y = 0; y < hh; ++y) {
            uint32_t* row = bits + static_cast<ptrdiff_t>(y) * stride;
            // Most of the box is margin: a row with no pixel set is passed
            // over in one sweep.
            uint64_t any = 0;
            int x0 = 0;
            for (; x0 + 4 <= w; x0 += 4) {
                uint64_t two[2];
                std::memcpy(two, row + x0, sizeof two);
                any |= two[0] | two[1];
            }
            for (; x0 < w; ++x0) any |= row[x0];
            if (any == 0) continue;
            for (int x = 0; x < w;) {
                const uint32_t a = row[x] >> 24;
                if (a == 0) {
                    ++x;
                    continue;
                }
                if (a != 255) m.exact = false;
                int e = x + 1;
                while (e < w && (row[e] >> 24) == 255) ++e;
                if (y == 0 || y == hh - 1 || x == 0 || e == w) m.exact = false;
                m.spans.push_back({static_cast<int16_t>(x - margin), static_cast<int16_t>(y - margin),
                                   static_cast<int16_t>(e - x)});
                std::fill(row + x, row + e, 0u);
                x = e;
            }
        }
        if (!m.exact) m.spans.clear();
        return m;
    }

    Probe probe_;
    std::unordered_map<QString, TextMask, Hash> masks_;   // the present generation
    std::unordered_map<QString, TextMask, Hash> older_;   // the one before
    int dpmX_ = -1, dpmY_ = -1;
    size_t generation_ = kGeneration;   // texts a generation holds
    size_t drawn_ = 0;                  // texts drawn since the last painting ended
};

size_t Canvas::KeptTexts() const { return texts_->Count(); }

Canvas::Canvas(QImage* target) : target_(target), texts_(std::make_unique<TextMaskCache>())
{
    font_.setPointSize(fontSize_);
    font_.setStyleStrategy(QFont::NoAntialias);
}

Canvas::~Canvas() { End(); }

void Canvas::SetTarget(QImage* target)
{
    End();
    target_ = target;
}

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

template <class Sink>
void Stroke(Sink sink, int width, int height, const QPoint* points, int count)
{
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

uint32_t* Canvas::StrokePixels()
{
    if (painterOnly_ || penStyle_ != PenStyle::Solid || penWidth_ > 1 || !Painter()) return nullptr;
    return pixels_;
}

// ---- the canvas ------------------------------------------------------------

void Canvas::End()
{
    pixels_ = nullptr;
    if (painter_) {
        painter_->end();
        painter_.reset();
        texts_->PaintingEnded();
    }
}

QPainter* Canvas::Painter()
{
    if (painter_) return painter_.get();
    if (!target_ || target_->isNull()) return nullptr;
    {
        painter_ = std::make_unique<QPainter>(target_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_->setFont(font_);
        penDirty_ = brushDirty_ = true;
        // The painter holds the image unshared until End(): its pixels stay
        // where they are.
        const QImage::Format f = target_->format();
        if (!painterOnly_ && (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied)) {
            pixels_ = reinterpret_cast<uint32_t*>(target_->bits());
            pixelsPerLine_ = static_cast<int>(target_->bytesPerLine() / 4);
            pixelsWide_ = target_->width();
            pixelsHigh_ = target_->height();
        }
    }
    return painter_.get();
}

void Canvas::ApplyPen()
{
    if (!penDirty_) return;
    QPen pen(ColorFromBgr(penColor_));
    pen.setWidth(penWidth_);
    pen.setStyle(penStyle_ == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    painter_->setPen(pen);
    penDirty_ = false;
}

void Canvas::ApplyBrush()
{
    if (!brushDirty_) return;
    if (brushStyle_ == BrushStyle::Solid)
        painter_->setBrush(QBrush(ColorFromBgr(brushColor_)));
    else
        painter_->setBrush(Qt::NoBrush);
    brushDirty_ = false;
}

void Canvas::SetPenColor(uint32_t bgr)
{
    bgr &= 0xFFFFFF;
    if (bgr != penColor_) penDirty_ = true;
    penColor_ = bgr;
}

void Canvas::SetPenWidth(int width)
{
    width = std::max(width, 0);
    if (width != penWidth_) penDirty_ = true;
    penWidth_ = width;
}

void Canvas::SetPenStyle(PenStyle style)
{
    if (style != penStyle_) penDirty_ = true;
    penStyle_ = style;
}

void Canvas::SetBrushColor(uint32_t bgr)
{
    bgr &= 0xFFFFFF;
    if (bgr != brushColor_ || brushStyle_ != BrushStyle::Solid) brushDirty_ = true;
    brushColor_ = bgr;
    brushStyle_ = BrushStyle::Solid;
}

void Canvas::SetBrushStyle(BrushStyle style)
{
    if (style != brushStyle_) brushDirty_ = true;
    brushStyle_ = style;
}

void Canvas::SetFontColor(uint32_t bgr) { fontColor_ = bgr & 0xFFFFFF; }

void Canvas::SetFontSize(int points)
{
    if (points < 1) points = 1;
    if (points != fontSize_) texts_->Clear();
    fontSize_ = points;
    font_.setPointSize(points);
    if (painter_) painter_->setFont(font_);
}

void Canvas::SetFontFamily(const QString& family)
{
    if (family != font_.family()) texts_->Clear();
    font_.setFamily(family);
    if (painter_) painter_->setFont(font_);
}

void Canvas::MoveTo(int x, int y) { penPos_ = QPoint(x, y); }

void Canvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    if (QPainter* p = Painter()) {
        ApplyPen();
        p->drawLine(penPos_, to);
    }
    penPos_ = to;
}

void Canvas::Polyline(const QPoint* points, int count)
{
    if (count <= 0) return;
    if (QPainter* p = Painter()) {
        const bool fast = penStyle_ == PenStyle::Solid && penWidth_ <= 1 && pixels_ &&
                          StrokeSolidPolyline(pixels_, pixelsPerLine_, pixelsWide_, pixelsHigh_, points,
                                              count, ArgbFromBgr(penColor_));
        if (!fast) {
            ApplyPen();
            if (count == 1)
                p->drawPoint(points[0]);
            else
                p->drawPolyline(points, count);
        }
    }
    penPos_ = points[count - 1];
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (QPainter* p = Painter()) {
        ApplyPen();
        ApplyBrush();
        p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (QPainter* p = Painter()) {
        ApplyPen();
        ApplyBrush();
        p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void Canvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (QPainter* p = Painter()) p->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ColorFromBgr(brushColor_));
}

const TextMask* Canvas::Mask(const QString& text)
{
    if (!pixels_) return nullptr;
    const TextMask& m = texts_->Get(text, font_, *target_);
    return m.exact ? &m : nullptr;
}

void Canvas::FillPixels(int x1, int y1, int x2, int y2, uint32_t argb)
{
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, pixelsWide_);
    y2 = std::min(y2, pixelsHigh_);
    if (x1 >= x2) return;
    for (int y = y1; y < y2; ++y) std::fill(pixels_ + static_cast<ptrdiff_t>(y) * pixelsPerLine_ + x1,
                                            pixels_ + static_cast<ptrdiff_t>(y) * pixelsPerLine_ + x2, argb);
}

void Canvas::TextOut(int x, int y, const QString& text)
{
    QPainter* p = Painter();
    if (!p) return;
    if (const TextMask* m = Mask(text)) {
        if (brushStyle_ == BrushStyle::Solid) FillPixels(x, y, x + m->width, y + m->height, ArgbFromBgr(brushColor_));
        const uint32_t colour = ArgbFromBgr(fontColor_);
        const int w = pixelsWide_, h = pixelsHigh_;
        for (const TextSpan& s : m->spans) {
            const int py = y + s.dy;
            if (py < 0 || py >= h) continue;
            const int x1 = std::max(x + s.dx, 0), x2 = std::min(x + s.dx + s.length, w);
            if (x1 < x2) std::fill(pixels_ + static_cast<ptrdiff_t>(py) * pixelsPerLine_ + x1,
                                   pixels_ + static_cast<ptrdiff_t>(py) * pixelsPerLine_ + x2, colour);
        }
        penPos_ = QPoint(x + m->width, y);
        return;
    }
    const QFontMetrics fm(font_, target_);
    const int w = fm.horizontalAdvance(text);
    if (brushStyle_ == BrushStyle::Solid) p->fillRect(QRect(x, y, w, fm.height()), ColorFromBgr(brushColor_));
    p->setPen(ColorFromBgr(fontColor_));
    p->drawText(x, y + fm.ascent(), text);
    penDirty_ = true;
    penPos_ = QPoint(x + w, y);
}

int Canvas::TextWidth(const QString& text) const
{
    return QFontMetrics(font_, target_).horizontalAdvance(text);
}

int Canvas::TextHeight(const QString& /*text*/) const
{
    return QFontMetrics(font_, target_).height();
}

void Canvas::Draw(int x, int y, const QImage& image)
{
    if (QPainter* p = Painter()) p->drawImage(x, y, image);
}

void Canvas::StretchDraw(const QRect& target, const QImage& image)
{
    if (QPainter* p = Painter()) p->drawImage(target, image);
}

}  // namespace korvantis::platform
