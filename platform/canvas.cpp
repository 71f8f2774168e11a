#include "platform/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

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

Canvas::Canvas(QImage* target) : target_(target)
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

void Canvas::End()
{
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

QPainter* Canvas::Painter()
{
    if (!target_ || target_->isNull()) return nullptr;
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(target_);
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter_->setFont(font_);
        penDirty_ = brushDirty_ = true;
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
    fontSize_ = points;
    font_.setPointSize(points);
    if (painter_) painter_->setFont(font_);
}

void Canvas::SetFontFamily(const QString& family)
{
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
        ApplyPen();
        if (count == 1)
            p->drawPoint(points[0]);
        else
            p->drawPolyline(points, count);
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

void Canvas::TextOut(int x, int y, const QString& text)
{
    QPainter* p = Painter();
    if (!p) return;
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
