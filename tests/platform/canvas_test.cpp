#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <random>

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
