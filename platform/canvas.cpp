#include "platform/canvas.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <utility>

#include "platform/shape_stamps.h"

namespace korvantis::platform {

QColor ColorFromBgr(uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

uint32_t BgrFromRgb(QRgb rgb)
{
    return static_cast<uint32_t>(qRed(rgb)) | (static_cast<uint32_t>(qGreen(rgb)) << 8) |
           (static_cast<uint32_t>(qBlue(rgb)) << 16);
}


// ---- texts ---------------------------------------------------------------
//
// Map texts are drawn without antialiasing, so the pixels a text sets move
// with it by whole pixels: a text drawn a second time is drawn into a
// transparent image round its glyphs' ink, and that image is drawn at
// every later drawing.  A text seen for the first time is drawn by the
// painter (labels that change at every painting cost no more than that).
// Two generations are kept: texts drawn again are taken over into the
// present one, and the older one goes once the present one has grown past
// twice what a painting draws (and past kLeast), so that the texts of the
// last painting are always there for the next.  A text whose pixels are
// not all or nothing (a font drawn with grey levels anyway) is left to the
// painter.
class TextImages {
public:
    struct Text {
        QImage image;     // the ink; null for a text that sets no pixel
        QPoint offset;    // of the image from the text's top-left corner
        int advance = 0;
        int height = 0;
        bool exact = true;
        bool made = false;   // false: seen once, drawn by the painter
    };

    // The kept text, made now if it was seen before; null the first time
    // it is seen.
    const Text* Get(const QString& text, const QFont& font, uint32_t colour, const QPaintDevice& device)
    {
        ++drawn_;
        const Key key{text, colour};
        auto found = present_.find(key);
        if (found == present_.end()) {
            auto older = older_.find(key);
            if (older == older_.end()) {
                present_.insert(key, Text{});
                return nullptr;
            }
            found = present_.insert(key, std::move(*older));
            older_.erase(older);
        }
        if (!found->made) *found = Make(text, font, colour, device);
        return &*found;
    }
    void PaintingEnded()
    {
        if (static_cast<size_t>(present_.size()) >= std::max(kLeast, 2 * drawn_)) {
            older_ = std::move(present_);
            present_ = {};
        }
        drawn_ = 0;
    }
    void Clear()
    {
        present_.clear();
        older_.clear();
    }
    size_t Count() const { return static_cast<size_t>(present_.size() + older_.size()); }

private:
    static constexpr size_t kLeast = 4096;
    struct Key {
        QString text;
        uint32_t colour;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed = 0) { return qHashMulti(seed, k.text, k.colour); }
    };

    static Text Make(const QString& text, const QFont& font, uint32_t colour, const QPaintDevice& device)
    {
        const QFontMetrics fm(font, &device);
        Text t;
        t.made = true;
        t.advance = fm.horizontalAdvance(text);
        t.height = fm.height();
        const qreal ratio = device.devicePixelRatioF();
        // Drawn into a box well round what the metrics say of the ink, made
        // wider while the ink touches its border.
        QRect box = fm.boundingRect(text).translated(0, fm.ascent()) | QRect(0, 0, std::max(t.advance, 1), t.height);
        for (int margin = t.height / 2 + 2;; margin *= 2) {
            const QRect wide = box.adjusted(-margin, -margin, margin, margin);
            QImage probe((QSizeF(wide.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            probe.setDevicePixelRatio(ratio);
            probe.fill(0);
            {
                QPainter p(&probe);
                p.setRenderHint(QPainter::TextAntialiasing, false);
                p.setFont(font);
                p.setPen(ColorFromBgr(colour));
                p.drawText(-wide.left(), -wide.top() + fm.ascent(), text);
            }
            const QRect ink = Ink(probe, t.exact);
            if (ink.isEmpty()) return t;
            const bool touches = ink.left() == 0 || ink.top() == 0 || ink.right() == probe.width() - 1 ||
                                 ink.bottom() == probe.height() - 1;
            if (touches && margin < 4096) continue;
            // Cut to the ink on whole device-independent pixels.
            const int r = std::max(1, qRound(ratio));
            const QRect cut(ink.left() / r * r, ink.top() / r * r, 0, 0);
            const QRect keep(cut.left(), cut.top(), (ink.right() / r + 1) * r - cut.left(),
                             (ink.bottom() / r + 1) * r - cut.top());
            t.image = probe.copy(keep);
            t.image.setDevicePixelRatio(ratio);
            t.offset = QPoint(wide.left() + keep.left() / r, wide.top() + keep.top() / r);
            return t;
        }
    }
    // The box round the pixels set, in device pixels; exact false where one
    // is set only partly.
    static QRect Ink(const QImage& probe, bool& exact)
    {
        int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
        for (int y = 0; y < probe.height(); ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(probe.constScanLine(y));
            for (int x = 0; x < probe.width(); ++x) {
                if (row[x] == 0) continue;
                if (qAlpha(row[x]) != 255) exact = false;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    }

    QHash<Key, Text> present_, older_;
    size_t drawn_ = 0;
};

bool Canvas::Stamp(int shape, int x1, int y1, int x2, int y2)
{
    const int w = x2 - x1, h = y2 - y1;
    if (!pixels_ || penStyle_ != PenStyle::Solid || penWidth_ > 1 || w < 2 || h < 2 ||
        w > ShapeStamps::kLargest || h > ShapeStamps::kLargest)
        return false;
    const ShapeStamps::Stamp& s = stamps_->Get(shape, w, h, penWidth_, brushStyle_ == BrushStyle::Solid);
    if (!s.usable || x1 + s.left <= 0 || y1 + s.top <= 0 || x1 + s.right >= pixelsWide_ - 1 ||
        y1 + s.bottom >= pixelsHigh_ - 1)
        return false;
    const uint32_t pen = ArgbFromBgr(penColor_), brush = ArgbFromBgr(brushColor_);
    for (const ShapeStamps::Run& r : s.runs) {
        uint32_t* p = pixels_ + static_cast<ptrdiff_t>(y1 + r.dy) * pixelsPerLine_ + (x1 + r.dx);
        std::fill(p, p + r.length, r.pen ? pen : brush);
    }
    return true;
}


size_t Canvas::KeptTexts() const { return texts_->Count(); }

Canvas::Canvas(QImage* target)
    : target_(target), texts_(std::make_unique<TextImages>()), stamps_(std::make_unique<ShapeStamps>())
{
    font_.setPointSize(fontSize_);
    font_.setStyleStrategy(QFont::NoAntialias);
}

Canvas::~Canvas() { End(); }

void Canvas::SetTarget(QImage* target)
{
    ResolvePen();
    End();
    target_ = target;
    metrics_.reset();
}
uint32_t* Canvas::StrokePixels()
{
    if (painterOnly_ || penStyle_ != PenStyle::Solid || penWidth_ > 1 || !Open()) return nullptr;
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

bool Canvas::Open()
{
    if (painter_) return true;
    if (!target_ || target_->isNull()) return false;
    painter_ = std::make_unique<QPainter>(target_);
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_->setFont(font_);
    penDirty_ = brushDirty_ = true;
    TakePixels();
    return true;
}

void Canvas::TakePixels()
{
    pixels_ = nullptr;
    const QImage::Format f = target_->format();
    // The canvas's own paths write device pixels at the painter's
    // coordinates: only where the two are one.
    if (painterOnly_ || target_->devicePixelRatio() != 1.0 ||
        (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied))
        return;
    // The painter holds the image unshared until End(): its pixels stay
    // where they are, and a copy taken meanwhile is a copy of its own.
    pixels_ = reinterpret_cast<uint32_t*>(target_->bits());
    pixelsPerLine_ = static_cast<int>(target_->bytesPerLine() / 4);
    pixelsWide_ = target_->width();
    pixelsHigh_ = target_->height();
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
    ResolvePen();
    if (points < 1) points = 1;
    if (points != fontSize_) {
        texts_->Clear();
        metrics_.reset();
    }
    fontSize_ = points;
    font_.setPointSize(points);
    if (painter_) painter_->setFont(font_);
}

void Canvas::SetFontFamily(const QString& family)
{
    ResolvePen();
    if (family != font_.family()) {
        texts_->Clear();
        metrics_.reset();
    }
    font_.setFamily(family);
    if (painter_) painter_->setFont(font_);
}

void Canvas::MoveTo(int x, int y) { SetPen(QPoint(x, y)); }

bool Canvas::OffImage(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const
{
    if (painterOnly_) return false;
    const int64_t margin = penWidth_ + 2;
    return std::max(x1, x2) + margin < 0 || std::max(y1, y2) + margin < 0 ||
           std::min(x1, x2) - margin >= target_->width() || std::min(y1, y2) - margin >= target_->height();
}

void Canvas::LineTo(int x, int y)
{
    const QPoint to(x, y);
    if (Open()) {
        const QPoint from = PenPos();
        if (!OffImage(from.x(), from.y(), x, y)) {
            QPainter* p = painter_.get();
            ApplyPen();
            p->drawLine(from, to);
        }
    }
    SetPen(to);
}

void Canvas::Polyline(const QPoint* points, int count)
{
    if (count <= 0) return;
    if (Open()) {
        int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, points[i].x());
            right = std::max(right, points[i].x());
            top = std::min(top, points[i].y());
            bottom = std::max(bottom, points[i].y());
        }
        if (OffImage(left, top, right, bottom)) {
            SetPen(points[count - 1]);
            return;
        }
        const bool fast = penStyle_ == PenStyle::Solid && penWidth_ <= 1 && pixels_ &&
                          StrokeSolidPolyline(pixels_, pixelsPerLine_, pixelsWide_, pixelsHigh_, points,
                                              count, ArgbFromBgr(penColor_));
        if (!fast) {
            QPainter* p = painter_.get();
            ApplyPen();
            if (count == 1)
                p->drawPoint(points[0]);
            else
                p->drawPolyline(points, count);
        }
    }
    SetPen(points[count - 1]);
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (Open()) {
        if (OffImage(x1, y1, x2, y2) || Stamp(0, x1, y1, x2, y2)) return;
        QPainter* p = painter_.get();
        ApplyPen();
        ApplyBrush();
        p->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (Open()) {
        if (OffImage(x1, y1, x2, y2) || Stamp(1, x1, y1, x2, y2)) return;
        QPainter* p = painter_.get();
        ApplyPen();
        ApplyBrush();
        p->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    }
}

void Canvas::FillRect(int x1, int y1, int x2, int y2)
{
    if (!Open()) return;
    // An opaque colour in a box the right way round: the pixels inside it.
    if (pixels_ && x1 < x2 && y1 < y2) {
        FillPixels(x1, y1, x2, y2, ArgbFromBgr(brushColor_));
        return;
    }
    painter_->fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ColorFromBgr(brushColor_));
}

void Canvas::SetPenAfterText(int x, int y, const QString& text, int width)
{
    penPos_ = QPoint(x, y);
    penText_ = width < 0 ? text : QString();
    if (width >= 0) penPos_.rx() += width;
}

void Canvas::ResolvePen() const
{
    if (penText_.isNull()) return;
    penPos_.rx() += TextWidth(penText_);
    penText_ = QString();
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

void Canvas::SetInk(int x, int y, const QImage& ink)
{
    // A kept text's pixels are the font colour or nothing.
    const int x1 = std::max(x, 0), x2 = std::min(x + ink.width(), pixelsWide_);
    const int y1 = std::max(y, 0), y2 = std::min(y + ink.height(), pixelsHigh_);
    for (int py = y1; py < y2; ++py) {
        const uint32_t* from = reinterpret_cast<const uint32_t*>(ink.constScanLine(py - y)) - x;
        uint32_t* to = pixels_ + static_cast<ptrdiff_t>(py) * pixelsPerLine_;
        for (int px = x1; px < x2; ++px)
            if (from[px] != 0) to[px] = from[px];
    }
}

bool Canvas::TextOffImage(int x, int y, const QString& text) const
{
    if (painterOnly_) return false;
    // No glyph reaches farther than its line's height beyond its advance,
    // and no advance is wider than the font's widest.
    const QFontMetrics& fm = Metrics();
    const int64_t h = fm.height(), reach = 2 * h + 2;
    const int64_t wide = int64_t{text.size()} * fm.maxWidth();
    return int64_t{x} + wide + reach < 0 || int64_t{y} + 2 * h < 0 || int64_t{x} - reach >= target_->width() ||
           int64_t{y} - h >= target_->height();
}

void Canvas::TextOut(int x, int y, const QString& text)
{
    if (!Open()) return;
    if (TextOffImage(x, y, text)) {
        SetPenAfterText(x, y, text, -1);
        return;
    }
    if (textRatio_ != target_->devicePixelRatio()) {
        texts_->Clear();
        textRatio_ = target_->devicePixelRatio();
    }
    const TextImages::Text* t = painterOnly_ ? nullptr : texts_->Get(text, font_, fontColor_, *target_);
    if (t && t->exact) {
        if (brushStyle_ == BrushStyle::Solid) FillRect(x, y, x + t->advance, y + t->height);
        const QSizeF size = t->image.deviceIndependentSize();
        const int ix = x + t->offset.x(), iy = y + t->offset.y();
        if (!ImageOffImage(t->image, ix, iy, ix + size.width(), iy + size.height())) {
            if (pixels_ && t->image.devicePixelRatio() == 1.0)
                SetInk(ix, iy, t->image);
            else
                painter_->drawImage(ix, iy, t->image);
        }
        SetPenAfterText(x, y, text, t->advance);
        return;
    }
    const QFontMetrics& fm = Metrics();
    const int w = fm.horizontalAdvance(text);
    if (brushStyle_ == BrushStyle::Solid) FillRect(x, y, x + w, y + fm.height());
    painter_->setPen(ColorFromBgr(fontColor_));
    painter_->drawText(x, y + fm.ascent(), text);
    penDirty_ = true;
    SetPenAfterText(x, y, text, w);
}

const QFontMetrics& Canvas::Metrics() const
{
    const qreal ratio = target_ ? target_->devicePixelRatio() : 1.0;
    if (!metrics_ || metricsRatio_ != ratio) {
        metrics_ = std::make_unique<QFontMetrics>(font_, target_);
        metricsRatio_ = ratio;
    }
    return *metrics_;
}

int Canvas::TextWidth(const QString& text) const { return Metrics().horizontalAdvance(text); }

int Canvas::TextHeight(const QString& /*text*/) const { return Metrics().height(); }

bool Canvas::ImageOffImage(const QImage& image, double x1, double y1, double x2, double y2) const
{
    if (!target_ || target_->isNull()) return true;
    if (painterOnly_) return false;
    // The painter sets the pixels whose centres the box covers, and none of
    // a null image.
    return image.isNull() || std::max(x1, x2) <= 0 || std::max(y1, y2) <= 0 || std::min(x1, x2) >= target_->width() ||
           std::min(y1, y2) >= target_->height();
}

void Canvas::Draw(int x, int y, const QImage& image)
{
    // An image of another device pixel ratio is drawn in its size in
    // device-independent pixels.
    const QSizeF size = image.deviceIndependentSize();
    if (ImageOffImage(image, x, y, x + size.width(), y + size.height()) || !Open()) return;
    painter_->drawImage(x, y, image);
}

void Canvas::StretchDraw(const QRect& target, const QImage& image)
{
    // The box as the painter takes it, from its corner by its width and
    // height (either may be negative).
    const double x = target.x(), y = target.y();
    if (ImageOffImage(image, x, y, x + target.width(), y + target.height()) || !Open()) return;
    painter_->drawImage(target, image);
}

}  // namespace korvantis::platform
