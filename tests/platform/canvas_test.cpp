#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/canvas.h"

using namespace korvantis::platform;

namespace {

constexpr uint32_t kRed = 0x0000FF;     // $00BBGGRR
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

struct CanvasFixture : ::testing::Test {
    QImage image{100, 80, QImage::Format_RGB32};
    Canvas canvas{&image};

    void SetUp() override
    {
        canvas.SetBrushColor(kWhite);
        canvas.FillRect(0, 0, 100, 80);
    }
    uint32_t At(int x, int y)
    {
        canvas.End();
        return BgrFromRgb(image.pixel(x, y));
    }
};

TEST(CanvasColours, BgrConversions)
{
    EXPECT_EQ(ColorFromBgr(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromBgr(0x408020), QColor(0x20, 0x80, 0x40));
    EXPECT_EQ(BgrFromRgb(qRgb(0x20, 0x80, 0x40)), 0x408020u);
    EXPECT_EQ(BgrFromRgb(0xFFFF0000), 0x0000FFu);
}

TEST_F(CanvasFixture, LinesInThePenColourWithoutAntialiasing)
{
    canvas.SetPenColor(kRed);
    canvas.MoveTo(10, 10);
    canvas.LineTo(60, 35);
    EXPECT_EQ(canvas.PenPos(), QPoint(60, 35));
    canvas.End();
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t c = BgrFromRgb(image.pixel(x, y));
            EXPECT_TRUE(c == kRed || c == kWhite) << x << "," << y << " " << std::hex << c;
        }
    EXPECT_EQ(At(10, 10), kRed);
    EXPECT_EQ(At(34, 22), kRed);
}

TEST_F(CanvasFixture, StateLastsAcrossPaintings)
{
    canvas.SetPenColor(kBlue);
    canvas.SetBrushColor(kGreen);
    canvas.SetPenWidth(3);
    canvas.End();   // one painting ends
    EXPECT_EQ(canvas.PenColor(), kBlue);
    EXPECT_EQ(canvas.BrushColor(), kGreen);
    EXPECT_EQ(canvas.PenWidth(), 3);
    // The next painting draws with what was left set.
    canvas.Ellipse(20, 20, 60, 60);
    EXPECT_EQ(At(40, 40), kGreen);   // filled by the solid brush
    EXPECT_EQ(At(40, 21), kBlue);    // outlined by the pen
    canvas.MoveTo(0, 70);
    canvas.LineTo(99, 70);
    EXPECT_EQ(At(50, 71), kBlue);    // 3 pixels wide
}

TEST_F(CanvasFixture, ClearBrushMakesHollowShapesAndBrushColourMakesItSolid)
{
    canvas.SetPenColor(kBlack);
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.Ellipse(10, 10, 50, 50);
    canvas.Rectangle(55, 10, 95, 50);
    EXPECT_EQ(At(30, 30), kWhite);
    EXPECT_EQ(At(75, 30), kWhite);
    EXPECT_EQ(At(55, 30), kBlack);
    EXPECT_EQ(At(94, 30), kBlack);
    EXPECT_EQ(At(95, 30), kWhite);
    EXPECT_EQ(canvas.GetBrushStyle(), BrushStyle::Clear);
    canvas.SetBrushColor(kRed);
    EXPECT_EQ(canvas.GetBrushStyle(), BrushStyle::Solid);
    canvas.Rectangle(55, 10, 95, 50);
    EXPECT_EQ(At(75, 30), kRed);
}

TEST_F(CanvasFixture, TextBoxOpaqueUnderASolidBrushTransparentUnderAClearOne)
{
    canvas.SetFontColor(kBlack);
    canvas.SetBrushColor(kGreen);
    canvas.TextOut(5, 5, QStringLiteral("W"));
    const int w = canvas.TextWidth(QStringLiteral("W"));
    const int h = canvas.TextHeight(QStringLiteral("W"));
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(canvas.PenPos(), QPoint(5 + w, 5));
    // The corners of the text box are in the brush colour.
    EXPECT_EQ(At(5, 5), kGreen);
    EXPECT_EQ(At(5 + w - 1, 5 + h - 1), kGreen);
    EXPECT_EQ(At(5 + w, 5), kWhite);
    int inkBlack = 0;
    for (int y = 5; y < 5 + h; ++y)
        for (int x = 5; x < 5 + w; ++x) inkBlack += At(x, y) == kBlack;
    EXPECT_GT(inkBlack, 0);

    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.TextOut(5, 40, QStringLiteral("W"));
    int green = 0, black = 0;
    for (int y = 40; y < 40 + h; ++y)
        for (int x = 5; x < 5 + w; ++x) {
            green += At(x, y) == kGreen;
            black += At(x, y) == kBlack;
        }
    EXPECT_EQ(green, 0);
    EXPECT_GT(black, 0);
    // Text does not change the pen: a line after it is in the pen colour.
    canvas.SetPenColor(kBlue);
    canvas.TextOut(50, 40, QStringLiteral("x"));
    canvas.MoveTo(0, 78);
    canvas.LineTo(99, 78);
    EXPECT_EQ(At(50, 78), kBlue);
}

TEST_F(CanvasFixture, DottedPenAndPolyline)
{
    canvas.SetPenColor(kBlack);
    canvas.SetPenStyle(PenStyle::Dot);
    canvas.MoveTo(0, 10);
    canvas.LineTo(99, 10);
    int black = 0;
    for (int x = 0; x < 99; ++x) black += At(x, 10) == kBlack;
    EXPECT_GT(black, 10);
    EXPECT_LT(black, 90);
    canvas.SetPenStyle(PenStyle::Solid);
    const QPoint pts[] = {{0, 30}, {50, 30}, {50, 60}};
    canvas.Polyline(pts, 3);
    EXPECT_EQ(canvas.PenPos(), QPoint(50, 60));
    EXPECT_EQ(At(25, 30), kBlack);
    EXPECT_EQ(At(50, 45), kBlack);
}

TEST_F(CanvasFixture, NewTargetKeepsTheState)
{
    canvas.SetPenColor(kRed);
    QImage other(20, 20, QImage::Format_RGB32);
    other.fill(Qt::white);
    canvas.SetTarget(&other);
    canvas.MoveTo(0, 5);
    canvas.LineTo(19, 5);
    canvas.End();
    EXPECT_EQ(BgrFromRgb(other.pixel(10, 5)), kRed);
    canvas.SetTarget(nullptr);
    canvas.LineTo(3, 3);   // no target: nothing happens
    EXPECT_EQ(canvas.PenPos(), QPoint(3, 3));
}

}  // namespace

// Small circles and boxes are set from the pixels kept for their size, pen
// and brush: they must be the pixels the painter sets, wherever the shape
// lands on a map-sized image (near its edges and partly off it too), in
// any colours, with a clear or a solid brush, on both formats the map
// draws on; the shapes the canvas leaves to the painter (wide or dotted
// pens, large or empty boxes) come out the same as well.
TEST(CanvasShapes, SmallShapesSetThePaintersPixels)
{
    std::mt19937 rng(4711);
    constexpr int kW = 1920, kH = 1080;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage mine(kW, kH, format);
        mine.fill(QColor(200, 220, 240));
        QImage theirs = mine.copy();
        Canvas c(&mine);
        QPainter p(&theirs);
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int n = 0; n < 3000; ++n) {
            const bool ellipse = rng() % 3 != 0;
            // Mostly the sizes the map draws, some larger and some empty.
            const int sizes[] = {1, 2, 3, 4, 6, 10, 30};
            int w = rng() % 4 ? sizes[rng() % 7] : static_cast<int>(rng() % 72);
            int h = rng() % 5 ? w : static_cast<int>(rng() % 72);
            int x1, y1;
            switch (rng() % 4) {
            case 0:   // touching or crossing an edge
                x1 = rng() % 2 ? static_cast<int>(rng() % (w + 4)) - w - 1 : kW - w + static_cast<int>(rng() % (w + 4)) - 2;
                y1 = static_cast<int>(rng() % (kH + 20)) - 10;
                break;
            case 1:
                x1 = static_cast<int>(rng() % (kW + 20)) - 10;
                y1 = rng() % 2 ? static_cast<int>(rng() % (h + 4)) - h - 1 : kH - h + static_cast<int>(rng() % (h + 4)) - 2;
                break;
            default:
                x1 = static_cast<int>(rng() % kW) - 5;
                y1 = static_cast<int>(rng() % kH) - 5;
                break;
            }
            const uint32_t pen = rng() & 0xFFFFFF, brush = rng() % 8 ? rng() & 0xFFFFFF : pen;
            const int penWidths[] = {1, 1, 1, 0, 2, 3};
            const int penWidth = penWidths[rng() % 6];
            const bool dotted = rng() % 10 == 0, solid = rng() % 2;
            c.SetPenColor(pen);
            c.SetPenWidth(penWidth);
            c.SetPenStyle(dotted ? PenStyle::Dot : PenStyle::Solid);
            if (solid)
                c.SetBrushColor(brush);
            else
                c.SetBrushStyle(BrushStyle::Clear);
            if (ellipse)
                c.Ellipse(x1, y1, x1 + w, y1 + h);
            else
                c.Rectangle(x1, y1, x1 + w, y1 + h);
            c.End();
            QPen qpen(ColorFromBgr(pen));
            qpen.setWidth(penWidth);
            qpen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
            p.setPen(qpen);
            if (solid)
                p.setBrush(QBrush(ColorFromBgr(brush)));
            else
                p.setBrush(Qt::NoBrush);
            if (ellipse)
                p.drawEllipse(QRect(x1, y1, w - 1, h - 1));
            else
                p.drawRect(QRect(x1, y1, w - 1, h - 1));
            // The shape's surroundings, row by row.
            const int left = std::max(0, x1 - 6), right = std::min(kW, x1 + w + 6);
            for (int y = std::max(0, y1 - 6); y < std::min(kH, y1 + h + 6); ++y) {
                if (left >= right) break;
                const uint32_t* a = reinterpret_cast<const uint32_t*>(mine.constScanLine(y)) + left;
                const uint32_t* b = reinterpret_cast<const uint32_t*>(theirs.constScanLine(y)) + left;
                ASSERT_TRUE(std::equal(a, a + (right - left), b))
                    << (ellipse ? "ellipse " : "rectangle ") << w << "x" << h << " at " << x1 << "," << y1
                    << " pen width " << penWidth << (dotted ? " dotted" : "") << (solid ? " solid brush" : " clear brush")
                    << " format " << format << " row " << y;
            }
        }
        p.end();
        EXPECT_EQ(mine, theirs);
    }
}

// Lines, polylines and shapes near the image, crossing its edges or far
// off it (where the canvas draws nothing at all) leave the pixels the
// painter leaves, whatever the pen.
TEST(CanvasShapes, DrawingsOffAndAcrossTheEdgesAsThePainterDrawsThem)
{
    std::mt19937 rng(99);
    constexpr int kW = 300, kH = 200;
    QImage mine(kW, kH, QImage::Format_RGB32);
    mine.fill(QColor(250, 250, 250));
    QImage theirs = mine.copy();
    Canvas c(&mine);
    QPainter p(&theirs);
    auto coordinate = [&](int size) {
        // Within a few pixels of an edge, inside, or far off.
        switch (rng() % 4) {
        case 0: return static_cast<int>(rng() % 12) - 6;
        case 1: return size + static_cast<int>(rng() % 12) - 6;
        case 2: return static_cast<int>(rng() % size);
        default: return static_cast<int>(rng() % 8000) - 4000;
        }
    };
    for (int n = 0; n < 4000; ++n) {
        const uint32_t pen = rng() & 0xFFFFFF;
        const int widths[] = {0, 1, 1, 2, 3};
        const int width = widths[rng() % 5];
        const bool dotted = rng() % 3 == 0;
        c.SetPenColor(pen);
        c.SetPenWidth(width);
        c.SetPenStyle(dotted ? PenStyle::Dot : PenStyle::Solid);
        c.SetBrushColor(rng() & 0xFFFFFF);
        QPen qpen(ColorFromBgr(pen));
        qpen.setWidth(width);
        qpen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
        p.setPen(qpen);
        p.setBrush(QBrush(ColorFromBgr(c.BrushColor())));
        const int x1 = coordinate(kW), y1 = coordinate(kH);
        switch (rng() % 3) {
        case 0: {
            const int x2 = coordinate(kW), y2 = coordinate(kH);
            c.MoveTo(x1, y1);
            c.LineTo(x2, y2);
            p.drawLine(x1, y1, x2, y2);
            break;
        }
        case 1: {
            QPoint points[4];
            const int count = 2 + static_cast<int>(rng() % 3);
            for (int i = 0; i < count; ++i) points[i] = QPoint(coordinate(kW), coordinate(kH));
            c.Polyline(points, count);
            p.drawPolyline(points, count);
            break;
        }
        default: {
            const int w = 2 + static_cast<int>(rng() % 40), h = 2 + static_cast<int>(rng() % 40);
            c.Ellipse(x1, y1, x1 + w, y1 + h);
            p.drawEllipse(QRect(x1, y1, w - 1, h - 1));
            break;
        }
        }
        if (n % 50 == 49) {
            c.End();
            ASSERT_EQ(mine, theirs) << "drawing " << n;
        }
    }
}

// Texts are drawn from the pixels kept for each text; they must be the
// pixels the painter sets, wherever the text lands (partly off the image
// too), with an opaque box or without, in every font size the map uses.
TEST(CanvasTexts, KeptTextsSetThePaintersPixels)
{
    std::mt19937 rng(77);
    const char* const texts[] = {"12345", "F350+  450", "<4B1A2C>", "INT=IC12", "Sqk: 7000", "ground-",
                                 " W", "Wy|gj\xC3\x84\xC3\x96", "0", "FL: 35", "250NM", ""};
    for (int size : {8, 16}) {
        for (int t = 0; t < 1500; ++t) {
            QImage mine(120, 60, QImage::Format_RGB32);
            mine.fill(QColor(200, 220, 240));
            QImage theirs = mine.copy();
            QString text = QString::fromUtf8(texts[rng() % 12]);
            if (rng() % 3 == 0) text += QString::number(rng() % 100000);
            const int x = static_cast<int>(rng() % 160) - 30, y = static_cast<int>(rng() % 90) - 20;
            const bool solid = rng() % 2;
            {
                Canvas c(&mine);
                c.SetFontSize(size);
                c.SetFontColor(0x102030);
                if (solid)
                    c.SetBrushColor(0x00FF00);
                else
                    c.SetBrushStyle(BrushStyle::Clear);
                c.TextOut(x, y, text);
                c.TextOut(x + 3, y + 1, text);   // the second time from the kept pixels
                c.End();
            }
            {
                QPainter p(&theirs);
                QFont f;
                f.setPointSize(size);
                f.setStyleStrategy(QFont::NoAntialias);
                p.setFont(f);
                p.setRenderHint(QPainter::TextAntialiasing, false);
                const QFontMetrics fm(f, &theirs);
                for (int k = 0; k < 2; ++k) {
                    if (solid)
                        p.fillRect(QRect(x + 3 * k, y + k, fm.horizontalAdvance(text), fm.height()),
                                   QColor(0, 255, 0));
                    p.setPen(QColor(0x30, 0x20, 0x10));
                    p.drawText(x + 3 * k, y + k + fm.ascent(), text);
                }
            }
            ASSERT_EQ(mine, theirs) << text.toStdString() << " at " << x << "," << y << " size " << size;
        }
    }
}

// Texts are read back only round the ink their glyphs are expected to
// have: glyphs that reach out of the line box (descenders left of the
// start, accents above the ascent, script overhangs), kerned pairs that
// move the glyphs after them, and texts wider than a row is read at once
// must still come out as the painter draws them, in other families too;
// the pen ends one advance on, whether the advance was needed for a box or
// not.
TEST(CanvasTexts, TextsOfEveryShapeSetThePaintersPixels)
{
    const char* const families[] = {"", "DejaVu Serif", "URW Gothic", "Z003", "DejaVu Sans Mono", "C059"};
    const char* const texts[] = {"jjj", "_x_", "\xC3\x85\xC3\x89\xC3\x96 \xC3\x82\xC3\x8E", "AVAVAVAVAV", "T.T.LTY Yo",
                                 "ff fi ffl", "(|){}[]", "W", "Wy|gj\xC3\x84\xC3\x96\xC2\xB0",
                                 "DLH4AB  A320 F350+  450 <4B1A2C> Sqk: 7000 INT=IC12", " ", "", "fjord,fy/f"};
    for (const char* family : families) {
        for (int size : {8, 16}) {
            for (const char* t : texts) {
                const QString text = QString::fromUtf8(t);
                QImage mine(700, 90, QImage::Format_RGB32);
                mine.fill(QColor(200, 220, 240));
                QImage theirs = mine.copy();
                QFont f;
                if (*family) f.setFamily(QString::fromLatin1(family));
                f.setPointSize(size);
                f.setStyleStrategy(QFont::NoAntialias);
                const QFontMetrics fm(f, &theirs);
                const int advance = fm.horizontalAdvance(text);
                {
                    Canvas c(&mine);
                    if (*family) c.SetFontFamily(QString::fromLatin1(family));
                    c.SetFontSize(size);
                    c.SetFontColor(0x102030);
                    c.SetBrushStyle(BrushStyle::Clear);
                    c.TextOut(30, 10, text);
                    EXPECT_EQ(c.PenPos(), QPoint(30 + advance, 10)) << family << " " << size << " " << t;
                    c.SetBrushColor(0x00FF00);
                    c.TextOut(40, 45, text);   // from the kept pixels, in a box
                    EXPECT_EQ(c.PenPos(), QPoint(40 + advance, 45)) << family << " " << size << " " << t;
                    c.End();
                }
                {
                    QPainter p(&theirs);
                    p.setFont(f);
                    p.setRenderHint(QPainter::TextAntialiasing, false);
                    p.setPen(QColor(0x30, 0x20, 0x10));
                    p.drawText(30, 10 + fm.ascent(), text);
                    p.fillRect(QRect(40, 45, advance, fm.height()), QColor(0, 255, 0));
                    p.drawText(40, 45 + fm.ascent(), text);
                }
                ASSERT_EQ(mine, theirs) << family << " " << size << " " << t;
            }
        }
    }
}

// Texts first drawn off the image (far off on every side, just off an
// edge, with a box that reaches onto the image while the text does not)
// and then on it: each comes out as the painter draws it, and the pen ends
// one advance on either way.
TEST(CanvasTexts, TextsOffTheImageAndThenOnItAsThePainterDrawsThem)
{
    const char* const texts[] = {"F350+  450", "jjj", "\xC3\x85\xC3\x89 Wy|gj", "12345", "T.T.LTY Yo", ""};
    constexpr int kW = 160, kH = 90;
    const QPoint offs[] = {{-3000, 40}, {5000, 40}, {40, -2000}, {40, 3000}, {-70, 30}, {kW + 1, 30},
                           {30, -16}, {30, kH + 1}, {-40000, -40000}, {2000000000, 5}};
    for (const int size : {8, 16}) {
        for (const char* t : texts) {
            const QString text = QString::fromUtf8(t);
            QImage mine(kW, kH, QImage::Format_RGB32);
            mine.fill(QColor(200, 220, 240));
            QImage theirs = mine.copy();
            QFont f;
            f.setPointSize(size);
            f.setStyleStrategy(QFont::NoAntialias);
            const QFontMetrics fm(f, &theirs);
            const int advance = fm.horizontalAdvance(text);
            Canvas c(&mine);
            c.SetFontSize(size);
            c.SetFontColor(0x102030);
            QPainter p(&theirs);
            p.setFont(f);
            p.setRenderHint(QPainter::TextAntialiasing, false);
            auto draw = [&](QPoint at, bool solid) {
                if (solid)
                    c.SetBrushColor(0x00FF00);
                else
                    c.SetBrushStyle(BrushStyle::Clear);
                c.TextOut(at.x(), at.y(), text);
                EXPECT_EQ(c.PenPos(), QPoint(at.x() + advance, at.y())) << t << " at " << at.x() << "," << at.y();
                if (solid) p.fillRect(QRect(at.x(), at.y(), advance, fm.height()), QColor(0, 255, 0));
                p.setPen(QColor(0x30, 0x20, 0x10));
                p.drawText(at.x(), at.y() + fm.ascent(), text);
            };
            for (const QPoint at : offs) draw(at, false);
            for (const QPoint at : offs) draw(at, true);
            // Now on the image, then partly off it again.
            draw(QPoint(10, 10), false);
            draw(QPoint(20, 40), true);
            draw(QPoint(-advance / 2, 60), false);
            draw(QPoint(kW - advance / 2, 5), true);
            c.End();
            p.end();
            ASSERT_EQ(mine, theirs) << size << " " << t;
        }
    }
}

TEST(CanvasTexts, ANewFontSizeDrawsTheTextInThatSize)
{
    QImage a(200, 60, QImage::Format_RGB32), b(200, 60, QImage::Format_RGB32);
    a.fill(Qt::white);
    b.fill(Qt::white);
    Canvas c(&a);
    c.SetBrushStyle(BrushStyle::Clear);
    c.TextOut(5, 5, QStringLiteral("F350"));
    c.SetFontSize(16);
    c.TextOut(5, 5, QStringLiteral("F350"));
    c.End();
    Canvas d(&b);
    d.SetBrushStyle(BrushStyle::Clear);
    d.SetFontSize(16);
    d.TextOut(5, 5, QStringLiteral("F350"));
    d.SetFontSize(8);
    d.TextOut(5, 5, QStringLiteral("F350"));
    d.End();
    EXPECT_EQ(a, b);
    EXPECT_EQ(c.PenPos(), QPoint(5 + QFontMetrics(c.Font(), &a).horizontalAdvance(QStringLiteral("F350")), 5));
}

// Labels that change at every painting (altitudes, speeds) among steady
// ones: the kept pixels stay bounded, and a text drawn again long after it
// was let go comes out as it did.
TEST_F(CanvasFixture, KeptTextsStayBoundedAndTextsComeOutTheSameAfterwards)
{
    canvas.SetFontColor(kBlack);
    canvas.TextOut(5, 5, QStringLiteral("DLH4AB"));
    canvas.End();
    const QImage first = image.copy();
    size_t most = 0;
    for (int painting = 0; painting < 400; ++painting) {
        canvas.TextOut(5, 40, QStringLiteral("KLM12"));
        for (int label = 0; label < 100; ++label)
            canvas.TextOut(50, 40, QString::number(painting * 100 + label));
        canvas.End();
        most = std::max(most, canvas.KeptTexts());
    }
    EXPECT_LE(most, size_t(8192));
    EXPECT_GE(most, size_t(4096));
    canvas.SetBrushColor(kWhite);
    canvas.FillRect(0, 0, 100, 80);
    canvas.TextOut(5, 5, QStringLiteral("DLH4AB"));
    canvas.End();
    EXPECT_EQ(image, first);
}

// A map with more labels than a generation holds (thousands of aircraft):
// every label of one painting, the first one included, is still kept at
// the next, which draws them again from the kept pixels instead of making
// each anew; labels that then change at every painting keep the cache
// bounded by what a painting draws.
TEST_F(CanvasFixture, EveryLabelOfAPaintingWithThousandsOfAircraftIsKeptForTheNext)
{
    constexpr int kLabels = 12000;
    canvas.SetBrushStyle(BrushStyle::Clear);
    auto paint = [&](int from) {
        for (int label = 0; label < kLabels; ++label) canvas.TextOut(label % 90, label % 70, QString::number(from + label));
        canvas.End();
    };
    paint(0);
    const size_t kept = canvas.KeptTexts();
    EXPECT_GE(kept, size_t(kLabels));
    for (int painting = 0; painting < 5; ++painting) {
        paint(0);
        EXPECT_EQ(canvas.KeptTexts(), kept) << "painting " << painting << " made texts it had drawn before";
    }
    size_t most = 0;
    for (int painting = 1; painting <= 30; ++painting) {
        paint(painting * 1000);
        most = std::max(most, canvas.KeptTexts());
    }
    EXPECT_LE(most, size_t(3 * kLabels));
}

// Labels of aircraft beyond the map's edges are drawn off the image; a text
// just outside still sets the pixels its overhanging glyphs reach, one well
// clear sets none, and either way the pen ends one advance on.
TEST(CanvasTexts, TextsAtAndBeyondTheEdgesSetThePaintersPixels)
{
    const char* const families[] = {"", "DejaVu Serif", "Z003"};
    const char* const texts[] = {"jjj", "F350+  450", "Wy|gj\xC3\x84\xC3\x96\xC2\xB0", "fjord,fy/f", "W"};
    for (const char* family : families) {
        for (int size : {8, 16}) {
            QFont f;
            if (*family) f.setFamily(QString::fromLatin1(family));
            f.setPointSize(size);
            f.setStyleStrategy(QFont::NoAntialias);
            for (const char* t : texts) {
                const QString text = QString::fromUtf8(t);
                QImage mine(200, 80, QImage::Format_RGB32);
                mine.fill(QColor(200, 220, 240));
                QImage theirs = mine.copy();
                const QFontMetrics fm(f, &theirs);
                const int advance = fm.horizontalAdvance(text), hgt = fm.height();
                // Positions leaving the image on each side, from overlapping
                // by a few pixels to far beyond.
                std::vector<QPoint> at;
                for (int d : {-3, 0, 1, 2, 5, 9, 20, 60, 400}) {
                    at.push_back({-advance - d, 30});
                    at.push_back({200 + d, 30});
                    at.push_back({80, -hgt - d});
                    at.push_back({80, 80 + d});
                    at.push_back({-advance - d, -hgt - d});
                    at.push_back({200 + d, 80 + d});
                }
                const bool solid = text.size() % 2 == 0;
                {
                    Canvas c(&mine);
                    if (*family) c.SetFontFamily(QString::fromLatin1(family));
                    c.SetFontSize(size);
                    c.SetFontColor(0x102030);
                    if (solid)
                        c.SetBrushColor(0x00FF00);
                    else
                        c.SetBrushStyle(BrushStyle::Clear);
                    for (const QPoint& p : at) {
                        c.TextOut(p.x(), p.y(), text);
                        EXPECT_EQ(c.PenPos(), QPoint(p.x() + advance, p.y())) << family << " " << size << " " << t;
                    }
                    c.End();
                }
                {
                    QPainter p(&theirs);
                    p.setFont(f);
                    p.setRenderHint(QPainter::TextAntialiasing, false);
                    for (const QPoint& q : at) {
                        if (solid) p.fillRect(QRect(q.x(), q.y(), advance, hgt), QColor(0, 255, 0));
                        p.setPen(QColor(0x30, 0x20, 0x10));
                        p.drawText(q.x(), q.y() + fm.ascent(), text);
                    }
                }
                ASSERT_EQ(mine, theirs) << family << " " << size << " " << t;
            }
        }
    }
}

// A painting of the canvas sets the pixels of lines, texts, small shapes and
// filled boxes itself and opens a painter only for what it leaves to it.
// Whatever the mix and order of the two, the pixels come out as the painter
// alone sets them; the image read or copied after End() holds all of it;
// the canvas writes into its target only, never into an image sharing its
// pixels, and follows its target when it is changed between paintings;
// images off and across each edge come out as the painter draws them, and
// those wholly off open no painter.
// The paintings' own namespace: helpers named as those above.
namespace canvas_painting {
namespace {

constexpr int kW = 160, kH = 100;

QImage Blank(int w = kW, int h = kH, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    image.fill(QColor(200, 220, 240));
    return image;
}

// A symbol as the aircraft layer draws one: transparent round an
// antialiased silhouette, so that its edge pixels are blended.
QImage Symbol(int w = 13, int h = 11)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(20, 40, 160), 1.5));
    p.setBrush(QColor(230, 60, 20, 200));
    p.drawEllipse(QRectF(1.2, 0.7, w - 2.6, h - 1.9));
    return image;
}

// A picture as the tile and terrain layers stretch one over the map.
QImage Picture()
{
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(30 * x, 40 * y, 255 - 20 * x));
    return image;
}

// One drawing of a painting.  The canvas's own drawings set the pen or
// brush colour they draw with; the painter's use whatever colours the
// drawings before them left, so a painter opened late must take up the
// state set while none was open.
struct Drawing {
    const char* name;
    bool own;   // drawn by the canvas itself
    std::function<void(Canvas&)> draw;
};

const std::vector<Drawing>& Drawings()
{
    static const QImage symbol = Symbol(), picture = Picture();
    static const std::vector<Drawing> drawings = {
        {"solid polyline", true,
         [](Canvas& c) {
             c.SetPenColor(0x2040C0);
             const QPoint pts[] = {{5, 90}, {60, 10}, {120, 70}, {155, 20}};
             c.Polyline(pts, 4);
         }},
        {"kept text in a box", true,
         [](Canvas& c) {
             c.SetBrushColor(0x30C030);
             c.SetFontColor(0x102030);
             c.TextOut(20, 40, QStringLiteral("F350+  450"));
         }},
        {"transparent text", true,
         [](Canvas& c) {
             c.SetBrushStyle(BrushStyle::Clear);
             c.SetFontColor(0x0000C0);
             c.TextOut(50, 30, QStringLiteral("DLH4AB"));
         }},
        {"small circle", true,
         [](Canvas& c) {
             c.SetPenColor(0x800080);
             c.SetBrushColor(0x00FFFF);
             c.Ellipse(70, 35, 80, 45);
         }},
        {"small box", true,
         [](Canvas& c) {
             c.SetPenColor(0x004000);
             c.SetBrushStyle(BrushStyle::Clear);
             c.Rectangle(58, 44, 64, 50);
         }},
        {"filled box", true,
         [](Canvas& c) {
             c.SetBrushColor(0xA0A0FF);
             c.FillRect(50, 20, 110, 60);
         }},
        {"dotted line", false,
         [](Canvas& c) {
             c.SetPenStyle(PenStyle::Dot);
             c.MoveTo(0, 50);
             c.LineTo(159, 45);
             c.SetPenStyle(PenStyle::Solid);
         }},
        {"solid line", false,
         [](Canvas& c) {
             c.MoveTo(80, 0);
             c.LineTo(70, 99);
         }},
        {"wide polyline", false,
         [](Canvas& c) {
             c.SetPenWidth(3);
             const QPoint pts[] = {{10, 10}, {90, 60}, {150, 55}};
             c.Polyline(pts, 3);
             c.SetPenWidth(1);
         }},
        {"large ellipse", false, [](Canvas& c) { c.Ellipse(10, 8, 150, 92); }},
        {"symbol", false, [](Canvas& c) { c.Draw(64, 34, symbol); }},
        {"stretched picture", false, [](Canvas& c) { c.StretchDraw(QRect(40, 20, 80, 50), picture); }},
    };
    return drawings;
}

// The state every painting starts from.
void Reset(Canvas& c)
{
    c.SetPenColor(0x000000);
    c.SetPenWidth(1);
    c.SetPenStyle(PenStyle::Solid);
    c.SetBrushColor(0xFFFFFF);
    c.SetFontColor(0x000000);
    c.MoveTo(0, 0);
}

// The drawings of a sequence by their indices, End() after those whose
// index is in ends; the image after the last End().
QImage Paint(Canvas& c, const std::vector<int>& order, const std::vector<bool>& endAfter)
{
    QImage image = Blank();
    c.SetTarget(&image);
    Reset(c);
    for (size_t i = 0; i < order.size(); ++i) {
        Drawings()[static_cast<size_t>(order[i])].draw(c);
        if (endAfter[i]) c.End();
    }
    c.End();
    c.SetTarget(nullptr);
    return image;
}

std::string Describe(const std::vector<int>& order, const std::vector<bool>& endAfter)
{
    std::string s;
    for (size_t i = 0; i < order.size(); ++i) {
        s += Drawings()[static_cast<size_t>(order[i])].name;
        s += endAfter[i] ? " | " : ", ";
    }
    return s;
}

} // namespace

// Own drawings before, between and after the painter's, in one painting or
// spread over several: the same pixels as the painter alone, the state set
// while no painter was open taken up by the one opened later.
TEST(CanvasPainting, OwnAndPainterDrawingsInAnyOrderAsThePainterAlone)
{
    const int count = static_cast<int>(Drawings().size());
    // A few orders named here, then random ones; the same canvases all
    // along, so that texts come from the kept pixels too.
    std::vector<std::vector<int>> orders = {
        {0, 1, 3, 5},           // own drawings only
        {6, 0, 1, 3},           // the painter first
        {0, 1, 6, 3, 2, 9},     // own, painter, own, painter
        {5, 10, 1, 11, 4, 8},   // own ones over the painter's images
        {9, 10, 11, 6},         // the painter's only
        {3, 4, 9, 3, 4, 1, 1},  // the same drawings again after the painter's
    };
    std::mt19937 rng(2024);
    for (int n = 0; n < 250; ++n) {
        std::vector<int> order(2 + rng() % 7);
        for (int& d : order) d = static_cast<int>(rng() % static_cast<unsigned>(count));
        orders.push_back(order);
    }
    Canvas mine, theirs;
    theirs.SetPainterOnly(true);
    for (size_t k = 0; k < orders.size(); ++k) {
        const std::vector<int>& order = orders[k];
        // One painting, or an End() after some drawings.
        std::vector<bool> endAfter(order.size(), false);
        if (k % 3 == 1)
            for (size_t i = 0; i < order.size(); ++i) endAfter[i] = rng() % 3 == 0;
        ASSERT_EQ(Paint(mine, order, endAfter), Paint(theirs, order, endAfter)) << Describe(order, endAfter);
    }
}

// Drawings wholly off the target (aircraft beyond the map's edges) leave
// it as it was; a painting holds the target until End() lets it go.
TEST(CanvasPainting, DrawingsOffTheTargetLeaveItAndEndLetsGoOfIt)
{
    QImage image = Blank();
    Canvas c(&image);
    const QImage symbol = Symbol(), picture = Picture();
    const std::vector<std::pair<const char*, std::function<void()>>> offTarget = {
        {"lines off the image",
         [&] {
             c.SetPenStyle(PenStyle::Dot);
             c.MoveTo(-500, -40);
             c.LineTo(-20, 900);
             c.SetPenStyle(PenStyle::Solid);
             c.SetPenWidth(3);
             const QPoint pts[] = {{300, 10}, {900, 50}, {400, 90}};
             c.Polyline(pts, 3);
             c.SetPenWidth(1);
         }},
        {"shapes and texts off the image",
         [&] {
             c.Ellipse(-300, -300, -100, -100);
             c.Rectangle(400, 20, 600, 80);
             c.TextOut(-4000, 50, QStringLiteral("F350+  450"));
             c.TextOut(50, 3000, QStringLiteral("DLH4AB"));
         }},
        {"images off the image",
         [&] {
             c.Draw(-symbol.width(), 40, symbol);
             c.Draw(kW, 40, symbol);
             c.Draw(60, -symbol.height(), symbol);
             c.Draw(60, kH, symbol);
             c.StretchDraw(QRect(-90, -90, 80, 80), picture);
             c.StretchDraw(QRect(kW, 10, 300, 50), picture);
             c.Draw(10, 10, QImage());
         }},
    };
    const QImage before = image.copy();
    for (const auto& [name, draw] : offTarget) {
        draw();
        c.End();
        EXPECT_FALSE(image.paintingActive()) << name;
        EXPECT_EQ(image, before) << name;
    }
    c.SetPenStyle(PenStyle::Dot);
    c.MoveTo(0, 50);
    c.LineTo(159, 45);
    EXPECT_TRUE(image.paintingActive());
    c.End();
    EXPECT_FALSE(image.paintingActive());
}

// Images that share the target's pixels (the bitmap handed to the window,
// a copy taken before or during a painting) keep what they were made with;
// the target holds everything drawn, as read and as copied after End().
TEST(CanvasPainting, ImagesSharingTheTargetKeepTheirPixels)
{
    const std::vector<std::vector<int>> paintings = {{0, 1, 3, 5}, {6, 9, 10}, {0, 11, 1, 6, 4}};
    for (size_t first = 0; first < paintings.size(); ++first) {
        for (size_t second = 0; second < paintings.size(); ++second) {
            SCOPED_TRACE(testing::Message() << "paintings " << first << " then " << second);
            Canvas reference;
            reference.SetPainterOnly(true);
            const std::vector<bool> once(8, false);
            const QImage expectFirst = Paint(reference, paintings[first], once);

            QImage image = Blank();
            const QImage before = image;   // shared before anything is drawn
            Canvas c(&image);
            Reset(c);
            for (const int d : paintings[first]) Drawings()[static_cast<size_t>(d)].draw(c);
            c.End();
            EXPECT_EQ(before, Blank());
            EXPECT_EQ(image, expectFirst);
            EXPECT_EQ(image.copy(), expectFirst);

            // The window holds the bitmap shown while the next is painted.
            const QImage shown = image;
            Reset(c);
            const std::vector<int>& next = paintings[second];
            Drawings()[static_cast<size_t>(next[0])].draw(c);
            // A copy taken during the painting keeps what was drawn so far.
            const QImage during = image;
            const QImage duringPixels = image.copy();
            for (size_t i = 1; i < next.size(); ++i) Drawings()[static_cast<size_t>(next[i])].draw(c);
            c.End();
            EXPECT_EQ(during, duringPixels);
            EXPECT_EQ(shown, expectFirst);

            // The second painting over the first, as the painter draws it.
            QImage expectBoth = expectFirst.copy();
            reference.SetTarget(&expectBoth);
            Reset(reference);
            for (const int d : next) Drawings()[static_cast<size_t>(d)].draw(reference);
            reference.End();
            EXPECT_EQ(image, expectBoth);
        }
    }
}

// The target changed between paintings, by SetTarget or by the image itself
// being replaced (another size), swapped with another or shared: each
// painting goes into the image the target is when it starts.
TEST(CanvasPainting, APaintingGoesIntoTheTargetAsItIsWhenItStarts)
{
    const std::vector<int> drawing = {0, 1, 3, 5, 6, 10};
    const std::vector<bool> once(drawing.size(), false);
    Canvas reference;
    reference.SetPainterOnly(true);
    auto expected = [&](QImage start) {
        reference.SetTarget(&start);
        Reset(reference);
        for (const int d : drawing) Drawings()[static_cast<size_t>(d)].draw(reference);
        reference.End();
        reference.SetTarget(nullptr);
        return start;
    };
    auto paint = [&](Canvas& c) {
        Reset(c);
        for (const int d : drawing) Drawings()[static_cast<size_t>(d)].draw(c);
        c.End();
    };

    QImage a = Blank(), b = Blank(90, 60);
    Canvas c(&a);
    paint(c);
    const QImage aPainted = a.copy();
    EXPECT_EQ(a, expected(Blank()));

    c.SetTarget(&b);
    paint(c);
    EXPECT_EQ(a, aPainted);
    EXPECT_EQ(b, expected(Blank(90, 60)));

    // The same image object, now smaller, then larger, then in the other
    // format the canvas writes itself.
    b = Blank(40, 30);
    paint(c);
    EXPECT_EQ(b, expected(Blank(40, 30)));
    b = Blank(300, 200);
    paint(c);
    EXPECT_EQ(b, expected(Blank(300, 200)));
    b = Blank(120, 70, QImage::Format_ARGB32_Premultiplied);
    paint(c);
    EXPECT_EQ(b, expected(Blank(120, 70, QImage::Format_ARGB32_Premultiplied)));
    // A format the canvas leaves to the painter altogether.
    b = Blank(120, 70, QImage::Format_ARGB32);
    paint(c);
    EXPECT_EQ(b, expected(Blank(120, 70, QImage::Format_ARGB32)));

    // Swapped with a spare, as the map bitmap is while the window holds
    // the one shown.
    QImage spare = Blank(), held = b;
    b.swap(spare);
    paint(c);
    EXPECT_EQ(b, expected(Blank()));
    EXPECT_EQ(spare, held);
    EXPECT_EQ(held, expected(Blank(120, 70, QImage::Format_ARGB32)));

    // Ended by SetTarget in the middle of a painting: the rest goes into
    // the new target only.
    QImage d = Blank(), e = Blank();
    c.SetTarget(&d);
    Reset(c);
    Drawings()[0].draw(c);
    c.SetTarget(&e);
    for (size_t i = 1; i < drawing.size(); ++i) Drawings()[static_cast<size_t>(drawing[i])].draw(c);
    c.End();
    QImage dExpected = Blank();
    reference.SetTarget(&dExpected);
    Reset(reference);
    Drawings()[0].draw(reference);
    reference.SetTarget(nullptr);
    EXPECT_EQ(d, dExpected);
    EXPECT_FALSE(d.paintingActive());
    EXPECT_FALSE(e.paintingActive());
    EXPECT_NE(e, Blank());
}

// Images placed off, on and across each edge of the target (symbols of
// aircraft at the map's edges), stretched pictures reaching beyond it or
// drawn the wrong way round, and images of other device pixel ratios:
// the pixels the painter sets, and no painter for those wholly off.
TEST(CanvasPainting, ImagesOffAndAcrossEachEdgeAsThePainterDrawsThem)
{
    const QImage picture = Picture();
    for (const double ratio : {1.0, 2.0, 0.5}) {
        QImage symbol = Symbol(14, 12);
        symbol.setDevicePixelRatio(ratio);
        const int w = static_cast<int>(14 / ratio), h = static_cast<int>(12 / ratio);
        const std::vector<int> xs = {-w - 40, -w - 1, -w, -w + 1, -3, 0, kW / 2, kW - 1, kW, kW + 1, kW + 40};
        const std::vector<int> ys = {-h - 40, -h - 1, -h, -h + 1, -3, 0, kH / 2, kH - 1, kH, kH + 1, kH + 40};
        QImage mine = Blank(), theirs = Blank();
        Canvas c(&mine);
        QPainter p(&theirs);
        for (const int x : xs) {
            for (const int y : ys) {
                c.Draw(x, y, symbol);
                p.drawImage(x, y, symbol);
                const bool off = x + w <= 0 || y + h <= 0 || x >= kW || y >= kH;
                if (off) EXPECT_FALSE(mine.paintingActive()) << ratio << " at " << x << "," << y;
                c.End();
            }
        }
        p.end();
        ASSERT_EQ(mine, theirs) << "ratio " << ratio;
    }
    // Boxes by their corners, the right way round and the wrong way.
    std::vector<QRect> boxes;
    for (const int x : {-300, -40, -8, 0, 50, kW - 5, kW})
        for (const int y : {-200, -25, -2, 0, 30, kH - 1, kH})
            for (const QSize size : {QSize(31, 17), QSize(400, 250), QSize(1, 1)}) {
                boxes.emplace_back(QPoint(x, y), size);
                boxes.emplace_back(QPoint(x + size.width(), y + size.height()), QPoint(x, y));
            }
    QImage mine = Blank(), theirs = Blank();
    Canvas c(&mine);
    QPainter p(&theirs);
    for (const QRect& box : boxes) {
        c.StretchDraw(box, picture);
        p.drawImage(box, picture);
        const QRect normal = box.normalized();
        if (normal.right() < -1 || normal.bottom() < -1 || normal.left() > kW || normal.top() > kH)
            EXPECT_FALSE(mine.paintingActive()) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        c.End();
    }
    p.end();
    EXPECT_EQ(mine, theirs);
}

// Boxes filled with the brush colour: inside, across each edge, off the
// image, empty and the wrong way round, on both formats the canvas writes.
TEST(CanvasPainting, FilledBoxesAsThePainterFillsThem)
{
    std::vector<QRect> boxes;   // by x1, y1, x2, y2 in left, top, right, bottom
    for (const int x1 : {-50, -1, 0, 3, kW - 1, kW, kW + 10})
        for (const int y1 : {-50, -1, 0, 7, kH - 1, kH, kH + 10})
            for (const int dx : {-5, -1, 0, 1, 2, 60, 400})
                for (const int dy : {-3, 0, 1, 45, 300}) boxes.push_back(QRect(QPoint(x1, y1), QPoint(x1 + dx, y1 + dy)));
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage mine = Blank(kW, kH, format), theirs = Blank(kW, kH, format);
        Canvas c(&mine);
        QPainter p(&theirs);
        uint32_t colour = 0x102030;
        for (const QRect& b : boxes) {
            colour = (colour * 2654435761u + 12345) & 0xFFFFFF;
            const int x1 = b.left(), y1 = b.top(), x2 = b.right(), y2 = b.bottom();
            c.SetBrushColor(colour);
            c.FillRect(x1, y1, x2, y2);
            p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ColorFromBgr(colour));
        }
        c.End();
        p.end();
        EXPECT_EQ(mine, theirs) << "format " << format;
    }
}

} // namespace canvas_painting
