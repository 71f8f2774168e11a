// The static layers of the map, drawn in their order into the map bitmap
// and kept in its cache: the pictures, the grid and the Earth's outline,
// rings, routes and tracks, radar sites, borders and names, towns, the
// crosshair, the centre's coordinates, the range diagram, airports and the
// receiver.
#include "display/situation_display.h"

#include <algorithm>
#include <cmath>

#include "display/projection.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

// An all-zero coordinate pair marks a pen-up point in a polyline, not a place on the map.
bool IsPenUp(const GeoPoint& p) { return p.Lon == 0.0 && p.Lat == 0.0; }
// A point a line may end at: projected onto the visible map and not a pen-up marker.
bool Drawable(const GeoPoint& p) { return p.Visible && !IsPenUp(p); }

} // namespace

const char* StaticLayerName(StaticLayer layer)
{
    // Indexed by StaticLayer, so this list must keep the enum's order and hold kStaticLayers
    // names.
    static const char* const names[kStaticLayers] = {
        "clear", "tile picture", "terrain picture", "grid", "Earth outline", "range rings", "ATS routes",
        "GPX tracks", "ground radar sites", "borders", "state names", "towns", "crosshair",
        "centre coordinates", "range diagram", "airports", "receiver",
    };
    return names[static_cast<int>(layer)];
}

void ClearScreen(Canvas& canvas, const QImage& bitmap, uint32_t back)
{
    // Unlike FillScreen, this leaves the brush style as the canvas has it.
    canvas.SetBrushColor(back);
    canvas.FillRect(0, 0, bitmap.width(), bitmap.height());
}

void FillScreen(Canvas& canvas, const QImage& bitmap, uint32_t colour)
{
    canvas.SetBrushColor(colour);
    canvas.SetBrushStyle(BrushStyle::Solid);
    canvas.FillRect(0, 0, bitmap.width(), bitmap.height());
}

void DrawPolyPoint(Canvas& canvas, bool& penDown, int cx, int cy, const GeoPoint& p)
{
    // An invisible point only lifts the pen without moving it, so the next visible point starts a
    // new line with MoveTo.
    if (!p.Visible) {
        penDown = false;
        return;
    }
    // The pen stays up after this move, so the following visible point moves again rather than
    // joining here.
    if (IsPenUp(p)) {
        penDown = false;
        canvas.MoveTo(cx + p.X, cy + p.Y);
        return;
    }
    // For example, with A and B visible, C invisible and D visible: A moves, B joins A, C lifts
    // the pen, and D moves with no line from B.
    if (penDown)
        canvas.LineTo(cx + p.X, cy + p.Y);
    else
        canvas.MoveTo(cx + p.X, cy + p.Y);
    penDown = true;
}

void SituationDisplay::DrawStaticLayers(bool& complete)
{
    // Counted for each pass, even one in which a layer fails.
    ++StaticPasses;
    for (int i = 0; i < kStaticLayers; ++i) {
        const auto layer = static_cast<StaticLayer>(i);
        // Each layer runs under the guard of its own index. A failing layer leaves complete false,
        // but the later layers still draw.
        if (!RunLayer(i, StaticLayerName(layer), [&] {
                if (BeforeLayer) BeforeLayer(i);
                DrawLayer(layer);
            }))
            complete = false;
    }
}

void SituationDisplay::DrawLayer(StaticLayer layer)
{
    Canvas& c = Bitmaps.MapCanvas;
    const int w = Bitmaps.Map.width(), h = Bitmaps.Map.height();
    // The map's centre pixel. Projected points hold offsets from it, so every layer adds cx and
    // cy.
    const int cx = w / 2, cy = h / 2;
    switch (layer) {
    case StaticLayer::Clear:
        ClearScreen(c, Bitmaps.Map, Colours.Back);
        break;
    case StaticLayer::TilePicture:
        // A picture is drawn only when its switch is on and its bitmap is present.
        if (Layers.TilePicture && Bitmaps.TilesPresent) DrawPicture(Bitmaps.Tiles, Bitmaps.TilesView);
        break;
    case StaticLayer::TerrainPicture:
        if (Layers.TerrainPicture && Bitmaps.TerrainPresent) DrawPicture(Bitmaps.Terrain, Bitmaps.TerrainView);
        break;
    case StaticLayer::Grid:
        if (Layers.Grid && Grid.Points) {
            c.SetPenColor(Colours.Grid);
            // Drawing starts at point 1, and the last index is clamped to the grid's capacity
            // minus one, so a count past the array never reads beyond it.
            DrawPolyline(Grid.Points.get(), 1, std::min(Grid.Count, LatLongGrid::kCapacity - 1));
        }
        break;
    case StaticLayer::EarthOutline: {
        c.SetPenColor(Colours.Grid);
        c.SetBrushStyle(BrushStyle::Clear);
        // The globe's radius in pixels at the current zoom.
        const int r = RoundToInt(kGlobeRadiusNm * View.Zoom / kNmPerPixelAtZoom1);
        // A circle far larger than the bitmap that encloses it wholly shows
        // nothing; it is not handed to the painter.
        const double farthest = std::hypot(std::max(cx, w - cx), std::max(cy, h - cy));
        if (r <= farthest + 2) c.Ellipse(cx - r, cy - r, cx + r, cy + r);
        break;
    }
    case StaticLayer::RangeRings:
        if (Layers.RangeRings) DrawRangeRings();
        break;
    case StaticLayer::AtsRoutes:
        if (Layers.AtsRoutes) {
            c.SetPenColor(Colours.Ats);
            // Only the filled part of the table is drawn; an empty table draws nothing.
            const IndexRange r = Tables.AtsPoints.Filled();
            if (!r.Empty()) DrawPolyline(Tables.AtsPoints.Data(), r.First, r.Last);
        }
        break;
    case StaticLayer::GpxTracks:
        if (Layers.Gpx) {
            c.SetPenColor(Colours.Gpx);
            const IndexRange r = Tables.GpxPoints.Filled();
            if (!r.Empty()) DrawPolyline(Tables.GpxPoints.Data(), r.First, r.Last);
        }
        break;
    case StaticLayer::RadarSites:
        if (Layers.GroundRadar) DrawRadarSites();
        break;
    case StaticLayer::Borders:
        if (Layers.States) DrawBorders();
        break;
    case StaticLayer::StateNames:
        if (Layers.StateNames) DrawStateNames();
        break;
    case StaticLayer::Towns:
        if (Layers.Towns) {
            c.SetBrushColor(0xFFFFFF);
            // The clear brush leaves the town circles as outlines.
            c.SetBrushStyle(BrushStyle::Clear);
            c.SetPenColor(Colours.Towns);
            c.SetFontColor(Colours.Towns);
            const IndexRange r = Tables.Towns.Filled();
            for (int i = r.First; i <= r.Last; ++i) DrawTown(Tables.Towns[i]);
        }
        break;
    case StaticLayer::Crosshair:
        if (Layers.Crosshair) {
            c.SetPenColor(Colours.Crosshair);
            // Lines through the centre pixel across the full width and height.
            c.MoveTo(cx, 0);
            c.LineTo(cx, h);
            c.MoveTo(0, cy);
            c.LineTo(w, cy);
        }
        break;
    case StaticLayer::CenterCoordinates:
        // This layer has no switch; it is drawn at every pass.
        DrawCenterCoordinates();
        break;
    case StaticLayer::RangeDiagram:
        if (Layers.MaximumRange) DrawRangeDiagram();
        break;
    case StaticLayer::Airports:
        if (Layers.Airports) {
            c.SetBrushStyle(BrushStyle::Clear);
            c.SetPenColor(Colours.Airport);
            c.SetFontColor(Colours.Airport);
            const IndexRange r = Tables.Airports.Filled();
            for (int i = r.First; i <= r.Last; ++i) DrawAirport(Tables.Airports[i]);
        }
        break;
    case StaticLayer::Receiver:
        // The receiver is drawn only when its projected point lies on the visible part.
        if (Layers.Receiver && Receiver.Point().Visible) DrawReceiver();
        break;
    }
}

void SituationDisplay::DrawPicture(const QImage& picture, const PictureView& made)
{
    // A picture set present without its record stands for the view as it is.
    DrawPicture(picture, made.Zoom != 0.0 ? made.Zoom : View.Zoom, made.OffsetX, made.OffsetY);
}

void SituationDisplay::DrawPicture(const QImage& picture, double pictureZoom, int ox, int oy)
{
    // A null picture or a zero zoom draws nothing; the zoom check also keeps the division below
    // from dividing by zero.
    if (picture.isNull() || pictureZoom == 0.0) return;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    // k scales picture pixels to map pixels. For example, a picture made at zoom 100 and shown at
    // zoom 200 is drawn at twice its size.
    const double k = View.Zoom / pictureZoom;
    const int pw = picture.width(), ph = picture.height();
    // The right and lower halves take the odd column and row, so a picture
    // of the map's own odd size covers it to its last pixel.
    const int left = RoundToInt(cx - (pw / 2 - ox) * k), top = RoundToInt(cy - (ph / 2 - oy) * k);
    const int right = RoundToInt(cx + (pw - pw / 2 + ox) * k), bottom = RoundToInt(cy + (ph - ph / 2 + oy) * k);
    // QRect's two-point form includes both corners, hence the minus one on right and bottom.
    Bitmaps.MapCanvas.StretchDraw(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), picture);
}

void SituationDisplay::DrawPolyline(const GeoPoint* points, int first, int last)
{
    PolylineDrawer& d = *line_;
    // Each polyline is framed by Begin and End around the centre pixel, so no pen state carries
    // from one table to the next.
    d.Begin(Bitmaps.Map.width() / 2, Bitmaps.Map.height() / 2);
    for (int i = first; i <= last; ++i) d.Point(points[i]);
    d.End();
}

void SituationDisplay::DrawRangeRings()
{
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    c.SetPenColor(Colours.RangeCircles);
    c.SetFontColor(Colours.RangeCircles);
    c.SetBrushStyle(BrushStyle::Clear);
    // Each ring is centred on the map with its label just inside its top edge, lowered by the font
    // scale s.
    auto ring = [&](int r, const QString& text) {
        c.Ellipse(cx - r, cy - r, cx + r, cy + r);
        c.TextOut(cx, cy - r + 5 * s, text);
    };
    switch (Layers.Rings) {
    case RingChoice::Nm50:
        for (int i = 1; i <= 5; ++i)
            ring(RoundToInt(50.0 * i * View.Zoom / 57.0), QString::number(50 * i) + QStringLiteral("NM"));
        break;
    case RingChoice::Km50:
        for (int i = 1; i <= 8; ++i)
            ring(RoundToInt(50.0 * i * View.Zoom / 57.0 / kKmPerNm), QString::number(50 * i) + QStringLiteral("km"));
        break;
    case RingChoice::Altitude5000ft:
        for (int i = 1; i <= 8; ++i) {
            // The distance grows with the square root of the altitude. For example, at i = 4
            // (20000 ft, labelled FL: 20) sqrt gives 141.4, and 1.23 times that rounds to 174.
            const int d = RoundToInt(1.23 * std::sqrt(5000.0 * i));
            ring(RoundToInt(d * View.Zoom / 57.0), QStringLiteral("FL: ") + QString::number(5 * i));
        }
        break;
    case RingChoice::None:
        break;
    }
    // The brush is left solid for whatever draws next.
    c.SetBrushStyle(BrushStyle::Solid);
}

void SituationDisplay::DrawRadarSites()
{
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    c.SetPenColor(Colours.Iff);
    c.SetFontColor(Colours.Iff);
    c.SetBrushStyle(BrushStyle::Clear);
    const IndexRange r = Tables.RadarSites.Filled();
    for (int i = r.First; i <= r.Last; ++i) {
        const RadarSite& site = Tables.RadarSites[i];
        if (!site.Position.Visible) continue;
        const int x = cx + site.Position.X, y = cy + site.Position.Y;
        c.Ellipse(x - 5, y - 5, x + 5, y + 5);
        // Site names appear only above zoom 300; the circles always do.
        if (View.Zoom > 300) c.TextOut(x + 7, y - 6 * s, site.Name.Str());
    }
}

void SituationDisplay::DrawBorders()
{
    Bitmaps.MapCanvas.SetPenColor(Colours.Border);
    // UseDetailedBorders chooses between the detailed map points and the world outline; only one
    // of the two is drawn.
    if (UseDetailedBorders(Tables, Layers, View)) {
        const IndexRange r = Tables.MapPoints.Filled();
        if (!r.Empty()) DrawPolyline(Tables.MapPoints.Data(), r.First, r.Last);
    } else {
        const IndexRange r = Tables.WorldPoints.Filled();
        if (!r.Empty()) DrawPolyline(Tables.WorldPoints.Data(), r.First, r.Last);
    }
}

void SituationDisplay::DrawStateNames()
{
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    c.SetPenColor(Colours.StateName);
    c.SetFontColor(Colours.StateName);
    c.SetBrushStyle(BrushStyle::Clear);
    const IndexRange r = Tables.StateNames.Filled();
    for (int i = r.First; i <= r.Last; ++i) {
        const StateName& n = Tables.StateNames[i];
        // The text is shifted left and up by amounts that grow with the font scale, so it sits
        // over the projected point.
        if (n.Position.Visible) c.TextOut(cx + n.Position.X - 4 * s, cy + n.Position.Y - 6 * s, n.Name.Str());
    }
}

void SituationDisplay::DrawTown(const Town& town)
{
    if (!town.Position.Visible) return;
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int w = Bitmaps.Map.width();
    const int x = w / 2 + town.Position.X, y = Bitmaps.Map.height() / 2 + town.Position.Y;
    // The radius grows with the square root of the population, and a negative population counts as
    // zero. For example, a population of 4 at zoom 10 gives 2 * 20 * 10 / 200 = 2 pixels.
    int r = RoundToInt(std::sqrt(std::max(0.0, town.Population)) * 20.0 * View.Zoom / 200.0);
    // A floor of 1/120 of the map's width keeps small towns visible; on a 1200-pixel-wide map the
    // radius of 2 above becomes 10.
    if (r < w / 120) r = w / 120;
    c.Ellipse(x - r, y - r, x + r, y + r);
    if (View.Zoom > 50) {
        // Above zoom 300 the full name is shown; between 50 and 300, the town's one-character
        // class.
        const QString text = View.Zoom > 300 ? town.Name.Str() : QString(QChar::fromLatin1(town.Class));
        c.TextOut(x - 4 * s, y - 6 * s, text);
    }
}

void SituationDisplay::DrawCenterCoordinates()
{
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    c.SetFontColor(Colours.Center);
    // The latitude is written at the left edge just below the horizontal centre line, the
    // longitude just right of the vertical line near the top.
    c.TextOut(5 * s, cy + kMapFontSize, FormatCoordRad(View.CenterLat, Texts));
    c.TextOut(cx + 5, kMapFontSize + 5 * s, FormatCoordRad(View.CenterLon, Texts));
}

void SituationDisplay::DrawRangeDiagram()
{
    Canvas& c = Bitmaps.MapCanvas;
    PolylineDrawer& d = *line_;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    auto polygon = [&](auto pick) {
        d.Begin(cx, cy);
        // k runs to kRangeSectors inclusive and wraps to sector 0, closing the polygon.
        for (int k = 0; k <= kRangeSectors; ++k) d.Point(pick(k % kRangeSectors));
        d.End();
    };
    if (Layers.RangeDiagram == RangeDiagramChoice::MaximumOnly) {
        c.SetPenColor(Colours.RangeMax);
        polygon([&](int sector) -> const GeoPoint& {
            // Picks the band with the largest reach in the sector, starting from band 3; a tie
            // keeps the higher band.
            int best = 3;
            for (int b = 2; b >= 0; --b)
                if (Ranges.RangeMax[sector][b].RangeKm > Ranges.RangeMax[sector][best].RangeKm) best = b;
            return Ranges.RangeMax[sector][best].Point;
        });
    } else {
        static const uint32_t bandColours[kRangeBands] = {0x0040BF, 0x00807F, 0x40BF00, 0xBF4000};
        for (int b = 0; b < kRangeBands; ++b) {
            // AllAltitudes shows every band; otherwise only the band whose offset from Band0 in
            // the enum equals b.
            const bool shown = Layers.RangeDiagram == RangeDiagramChoice::AllAltitudes ||
                               static_cast<int>(Layers.RangeDiagram) - static_cast<int>(RangeDiagramChoice::Band0) == b;
            if (!shown) continue;
            c.SetPenColor(bandColours[b]);
            polygon([&](int sector) -> const GeoPoint& { return Ranges.RangeMax[sector][b].Point; });
        }
    }
    if (Layers.ShowMinimumRange) {
        c.SetPenColor(0x0000FF);
        polygon([&](int sector) -> const GeoPoint& {
            // The smallest minimum range across the bands, a tie keeping the higher band.
            int best = 3;
            for (int b = 2; b >= 0; --b)
                if (Ranges.RangeMin[sector][b].RangeKm < Ranges.RangeMin[sector][best].RangeKm) best = b;
            return Ranges.RangeMin[sector][best].Point;
        });
    }
}

void SituationDisplay::DrawAirport(const Airport& a)
{
    if (!a.Position.Visible) return;
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    const int x = cx + a.Position.X, y = cy + a.Position.Y;
    // A 2-pixel radius at zoom 200, growing with the zoom and never below 2.
    int r = RoundToInt(2.0 * View.Zoom / 200.0);
    if (r < 2) r = 2;
    c.Ellipse(x - r, y - r, x + r, y + r);
    // A line is drawn only between two ends that are both on the map: an
    // end never projected, or off the drawable part, has no pixel to go to.
    auto line = [&](const GeoPoint& p, const GeoPoint& q) {
        if (!Drawable(p) || !Drawable(q)) return;
        c.MoveTo(cx + p.X, cy + p.Y);
        c.LineTo(cx + q.X, cy + q.Y);
    };
    for (const Runway& rw : a.Runways) {
        // A runway without a designator is skipped.
        if (rw.Designator.IsEmpty()) continue;
        // Line type 2 is drawn dotted, and the pen goes back to solid after each runway.
        c.SetPenStyle(rw.LineType == 2 ? PenStyle::Dot : PenStyle::Solid);
        line(rw.End1, rw.End2);
        c.SetPenStyle(PenStyle::Solid);
    }
    if (Layers.AirportIls) {
        for (const Ils& ils : a.IlsSlots) {
            if (ils.Runway.IsEmpty()) continue;
            c.SetPenStyle(PenStyle::Dot);
            // Six points make three separate segments, each drawn only when both of its ends are
            // drawable.
            line(ils.Points[0], ils.Points[1]);
            line(ils.Points[2], ils.Points[3]);
            line(ils.Points[4], ils.Points[5]);
            c.SetPenStyle(PenStyle::Solid);
            if (View.Zoom > 300 && Drawable(ils.Points[5]))
                c.TextOut(cx + ils.Points[5].X, cy + ils.Points[5].Y - 6 * s, ils.Runway.Str());
        }
    }
    QString label;
    switch (Layers.AirportNames) {
    case AirportLabel::Normal: label = a.Name.Str(); break;
    case AirportLabel::Icao: label = a.Icao.Str(); break;
    case AirportLabel::Iata:
        label = a.Iata.Str();
        // An IATA code of N/A is shown as a dash.
        if (label == QLatin1String("N/A")) label = QStringLiteral("-");
        break;
    case AirportLabel::None: break;
    }
    // Labels appear only above zoom 300, placed beside the circle; the altitude shows only when it
    // is not zero.
    if (View.Zoom > 300) {
        c.TextOut(x + r, y - 6 * s, label);
        if (Layers.AirportAltitude && a.Position.Altitude != 0)
            c.TextOut(x + r, y + 6 * s, QString::number(a.Position.Altitude));
    }
}

void SituationDisplay::DrawReceiver()
{
    Canvas& c = Bitmaps.MapCanvas;
    const GeoPoint& p = Receiver.Point();
    const int x = Bitmaps.Map.width() / 2 + p.X, y = Bitmaps.Map.height() / 2 + p.Y;
    c.SetPenColor(Colours.Receiver);
    // The receiver symbol: a circle of radius 5 crossed by lines reaching 10 pixels each way.
    c.Ellipse(x - 5, y - 5, x + 5, y + 5);
    c.MoveTo(x - 10, y);
    c.LineTo(x + 10, y);
    c.MoveTo(x, y - 10);
    c.LineTo(x, y + 10);
}

}  // namespace korvantis::display
