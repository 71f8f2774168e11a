#pragma once
// A drawing canvas over a QImage (RGB32, no antialiasing) whose pen, brush,
// font and pen position are state of the canvas itself: they last from one
// call to the next and from one painting to the next until someone changes
// them, whatever is drawn in between.  Colours are $00BBGGRR.
//
// Rules the map layers rely on:
// - SetBrushColor also makes a clear brush solid.
// - Text drawn while the brush is solid gets an opaque box in the brush
//   colour behind it; with a clear brush it is drawn transparently.
// - Ellipse and Rectangle are outlined with the pen and filled with the
//   brush when it is solid; hollow with a clear brush.
// - Text is placed by its top-left corner.
//
// A painting starts at the first drawing call, which opens a QPainter on
// the target; lines, kept texts, small shapes and filled boxes are set into
// the target's pixels by the canvas itself where that gives the painter's
// pixels.  Call End() before the image is read or drawn elsewhere.  The
// state survives End().
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/layer.h"
#include "platform/polyline_stroker.h"

class QPainter;

namespace korvantis::platform {

class TextImages;
class ShapeStamps;

// The window library's named colours, as $00BBGGRR.
namespace colours {
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x008000;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kPurple = 0x800080;
constexpr uint32_t kGrey = 0x808080;
} // namespace colours

// $00BBGGRR into a QColor / a QImage pixel (0xAARRGGBB) into $00BBGGRR.
QColor ColorFromBgr(uint32_t bgr);
uint32_t BgrFromRgb(QRgb rgb);
// $00BBGGRR into an opaque QImage pixel 0xFFRRGGBB.
inline uint32_t ArgbFromBgr(uint32_t bgr)
{
    return 0xFF000000u | ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

enum class PenStyle { Solid, Dot };

enum class BrushStyle { Solid, Clear };

class Canvas {
public:
    explicit Canvas(QImage* target = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The image drawn on (ends the painting under way).  Null: drawing does
    // nothing.
    void SetTarget(QImage* target);
    QImage* Target() const { return target_; }
    // Ends the painting: closes the painter if one was opened and lets go
    // of the target's pixels; the next drawing call starts a new painting.
    void End();
    // Everything through the painter, none of the canvas's own pixel paths
    // (polylines, texts, small shapes, filled boxes) and nothing left out
    // for lying off the target: for tests that compare the two.
    void SetPainterOnly(bool on)
    {
        End();
        painterOnly_ = on;
    }

    // ---- state --------------------------------------------------------
    void SetPenColor(uint32_t bgr);
    uint32_t PenColor() const { return penColor_; }
    void SetPenWidth(int width);
    int PenWidth() const { return penWidth_; }
    void SetPenStyle(PenStyle style);
    PenStyle GetPenStyle() const { return penStyle_; }
    void SetBrushColor(uint32_t bgr);   // also makes the brush solid
    uint32_t BrushColor() const { return brushColor_; }
    void SetBrushStyle(BrushStyle style);
    BrushStyle GetBrushStyle() const { return brushStyle_; }
    void SetFontColor(uint32_t bgr);
    uint32_t FontColor() const { return fontColor_; }
    void SetFontSize(int points);
    int FontSize() const { return fontSize_; }
    void SetFontFamily(const QString& family);
    const QFont& Font() const { return font_; }
    QPoint PenPos() const
    {
        ResolvePen();
        return penPos_;
    }
    // The target's pixels (the painting started) while Polyline strokes
    // solid lines into them itself with the present pen; null when it would
    // leave them to the painter.  Valid until End(), and while the image is
    // neither shared nor replaced.
    uint32_t* StrokePixels();
    int PixelsPerLine() const { return pixelsPerLine_; }

    // ---- drawing ------------------------------------------------------
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), which becomes the pen position.
    // Lines, shapes and texts wholly off the target are not drawn at all.
    void LineTo(int x, int y);
    // Lines through points[0..count-1] with the pen; the pen position ends
    // at the last point.
    void Polyline(const QPoint* points, int count);
    // Box (x1, y1)-(x2, y2), right and bottom edges exclusive as in a
    // rectangle fill.  Small ones with a thin solid pen are set from the
    // pixels kept for their size, pen and brush (see ShapeStamps).
    void Ellipse(int x1, int y1, int x2, int y2);
    void Rectangle(int x1, int y1, int x2, int y2);
    // Fills the box with the brush colour (whatever the brush style).
    void FillRect(int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    // Texts whose pixels are kept for the next TextOut; bounded, the texts
    // of the last paintings kept.
    size_t KeptTexts() const;
    // Draws an image (its alpha respected) with its top-left corner at (x, y).
    // Images wholly off the target are not drawn at all.
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const QRect& target, const QImage& image);

private:
    // Starts the painting (opens the painter, takes the target's pixels)
    // unless it is under way; false when there is nothing to draw on.
    bool Open();
    // The target's pixels for the canvas's own paths; none for formats or
    // pixel ratios they do not write, or with SetPainterOnly.
    void TakePixels();
    void ApplyPen();
    void ApplyBrush();
    // The pen position after a text drawn at (x, y): width < 0, the text's
    // advance is not known yet and is measured when the position is asked
    // for (most texts are followed by a MoveTo).
    void SetPenAfterText(int x, int y, const QString& text, int width);
    void SetPen(QPoint at)
    {
        penPos_ = at;
        penText_ = QString();
    }
    void ResolvePen() const;
    void FillPixels(int x1, int y1, int x2, int y2, uint32_t argb);
    // Whether whatever the pen draws within the box (x1, y1)-(x2, y2) lies
    // off the target: nothing needs drawing.
    bool OffImage(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const;
    // Whether a text drawn at (x, y) surely sets no pixel of the target,
    // told without measuring it.
    bool TextOffImage(int x, int y, const QString& text) const;
    // Sets the pixels of a kept text's ink image with its top-left corner
    // at (x, y), those on the target.
    void SetInk(int x, int y, const QImage& ink);
    // The font's metrics on the target, kept while neither changes.
    const QFontMetrics& Metrics() const;
    // Whether an image drawn into the box with corners (x1, y1), (x2, y2)
    // sets no pixel of the target (or there is none).
    bool ImageOffImage(const QImage& image, double x1, double y1, double x2, double y2) const;
    // Sets the shape (0: ellipse, 1: rectangle) in the box from its kept
    // pixels; false when it is left to the painter.
    bool Stamp(int shape, int x1, int y1, int x2, int y2);

    QImage* target_ = nullptr;
    std::unique_ptr<QPainter> painter_;
    uint32_t penColor_ = 0x000000;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    uint32_t brushColor_ = 0xFFFFFF;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    uint32_t fontColor_ = 0x000000;
    int fontSize_ = 8;
    QFont font_;
    // The pen position, less the advance of penText_ when that is not null.
    mutable QPoint penPos_;
    mutable QString penText_;
    // The target's pixels during a painting (formats the polyline stroker
    // writes), else null.
    uint32_t* pixels_ = nullptr;
    int pixelsPerLine_ = 0;
    int pixelsWide_ = 0, pixelsHigh_ = 0;
    bool painterOnly_ = false;
    bool penDirty_ = true;
    bool brushDirty_ = true;
    std::unique_ptr<TextImages> texts_;
    qreal textRatio_ = 1.0;   // the pixel ratio the kept texts were made for
    mutable std::unique_ptr<QFontMetrics> metrics_;
    mutable qreal metricsRatio_ = 1.0;
    std::unique_ptr<ShapeStamps> stamps_;
};

}  // namespace korvantis::platform
