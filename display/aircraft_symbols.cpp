#include "display/aircraft_symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <cmath>

#include "platform/rounding.h"

namespace korvantis::display {

namespace {

const SymbolClassShape kShapes[kSymbolClasses] = {
    {34, 34, 16, 16, 15},
    {25, 25, 12, 12, 10},
    // The flat light-aircraft image is anchored at its own centre, so that
    // the silhouette stands on the aircraft's position at its full size.
    {22, 16, 11, 8, 8},
    {26, 26, 12, 12, 8},
};

// Outlines in a unit box, nose up at (0, -1), drawn for half the span and
// mirrored.  Each class is a fuselage, wings and tail.
struct Outline {
    std::vector<QPointF> right;   // from the nose down the right side to the tail's centre
};

QPolygonF Mirror(const std::vector<QPointF>& right)
{
    QPolygonF p;
    for (const QPointF& q : right) p << q;
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->x() != 0.0) p << QPointF(-it->x(), it->y());
    return p;
}

QPolygonF HeavyJet()
{
    return Mirror({{0, -1.0}, {0.08, -0.85}, {0.09, -0.25}, {0.95, 0.2}, {0.95, 0.3}, {0.09, 0.1},
                   {0.07, 0.65}, {0.38, 0.85}, {0.38, 0.93}, {0.04, 0.86}, {0, 0.98}});
}

QPolygonF TwinJet()
{
    return Mirror({{0, -1.0}, {0.1, -0.8}, {0.11, -0.2}, {0.95, 0.2}, {0.95, 0.32}, {0.11, 0.12},
                   {0.08, 0.62}, {0.4, 0.84}, {0.4, 0.95}, {0.05, 0.86}, {0, 0.98}});
}

QPolygonF LightProp()
{
    return Mirror({{0, -0.95}, {0.1, -0.8}, {0.1, -0.45}, {1.0, -0.4}, {1.0, -0.18}, {0.1, -0.15},
                   {0.06, 0.6}, {0.4, 0.68}, {0.4, 0.85}, {0.04, 0.85}, {0, 0.9}});
}

QPolygonF Fighter()
{
    return Mirror({{0, -1.0}, {0.08, -0.6}, {0.12, -0.1}, {0.85, 0.45}, {0.85, 0.6}, {0.14, 0.5},
                   {0.45, 0.85}, {0.45, 0.98}, {0.06, 0.9}, {0, 0.95}});
}

// The farthest a point of the outline lies from its centre, in units.
double Reach(const QPolygonF& unit)
{
    double reach = 0;
    for (const QPointF& q : unit) reach = std::max(reach, std::hypot(q.x(), q.y()));
    return reach;
}

QImage Draw(const QPolygonF& unit, const SymbolClassShape& s, QColor fill, double turnDeg)
{
    QImage img(s.Width, s.Height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The silhouette turns about the image point the symbol is anchored at,
    // the aircraft's own pixel, so that it stands on its position at every
    // heading.  An anchor nearer to one edge than half the image (the light
    // aircraft's flat image) makes the silhouette smaller, so that no turn
    // of it is cut by that edge.
    const double ax = s.OffsetX + 0.5, ay = s.OffsetY + 0.5;
    double r = 0.5 * std::min(s.Width, s.Height) - 0.5;
    const double room = std::min({ax, s.Width - ax, ay, s.Height - ay});
    if (room < r) r = room / Reach(unit);
    QTransform t;
    t.translate(ax, ay);
    t.rotate(turnDeg);
    t.scale(r, r);
    p.setPen(QPen(QColor(0, 0, 0), 0));
    p.setBrush(fill);
    p.drawPolygon(t.map(unit));
    return img;
}

} // namespace

const SymbolClassShape& SymbolShape(int symbolClass)
{
    if (symbolClass < 0 || symbolClass >= kSymbolClasses) symbolClass = 1;
    return kShapes[symbolClass];
}

int SymbolImageIndex(double headingRad)
{
    const int64_t d = RoundHalfEven(headingRad * 180.0 / M_PI);
    return static_cast<int>(FloorMod(RoundHalfEven((d + 355) / 10.0), kSymbolTurns));
}

AircraftImages::AircraftImages()
{
    const QPolygonF outlines[kSymbolClasses] = {HeavyJet(), TwinJet(), LightProp(), Fighter()};
    const QColor fills[kSymbolClasses] = {QColor(150, 150, 150), QColor(0, 0, 0), QColor(0, 0, 0),
                                          QColor(0, 0, 0)};
    for (int c = 0; c < kSymbolClasses; ++c)
        for (int k = 0; k < kSymbolTurns; ++k)
            images_[c][k] = Draw(outlines[c], kShapes[c], fills[c], 10.0 * k);
}

const QImage& AircraftImages::Image(int symbolClass, int index) const
{
    if (symbolClass < 0 || symbolClass >= kSymbolClasses) symbolClass = 1;
    return images_[symbolClass][static_cast<size_t>(FloorMod(index, kSymbolTurns))];
}

const AircraftImages& TheAircraftImages()
{
    static const AircraftImages images;
    return images;
}

}  // namespace korvantis::display
