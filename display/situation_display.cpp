#include "display/situation_display.h"

#include <QHash>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <cstring>

#include "display/aircraft_labels.h"
#include "display/aircraft_symbols.h"
#include "display/altitude_colour.h"
#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "platform/guard.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

constexpr int kFontSize = 8;   // the main window's font size, also a spacing
constexpr int kAircraftGuard = kStaticLayers;
constexpr int kInfoBoxGuard = kStaticLayers + 1;

bool IsPenUp(const GeoPoint& p) { return p.Lon == 0.0 && p.Lat == 0.0; }
bool Drawable(const GeoPoint& p) { return p.Visible && !IsPenUp(p); }

} // namespace

const char* StaticLayerName(StaticLayer layer)
{
    static const char* const names[kStaticLayers] = {
        "clear", "tile picture", "terrain picture", "grid", "Earth outline", "range rings", "ATS routes",
        "GPX tracks", "ground radar sites", "borders", "state names", "towns", "crosshair",
        "centre coordinates", "range diagram", "airports", "receiver",
    };
    return names[static_cast<int>(layer)];
}

void ClearScreen(Canvas& canvas, const QImage& bitmap, uint32_t back)
{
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
    if (!p.Visible) {
        penDown = false;
        return;
    }
    if (IsPenUp(p)) {
        penDown = false;
        canvas.MoveTo(cx + p.X, cy + p.Y);
        return;
    }
    if (penDown)
        canvas.LineTo(cx + p.X, cy + p.Y);
    else
        canvas.MoveTo(cx + p.X, cy + p.Y);
    penDown = true;
}

// ---- the display ---------------------------------------------------------

SituationDisplay::SituationDisplay(ViewState& view, AircraftTable& planes, ReceiverLocation& receiver,
                                   MapLayers& layers, const CountryLookup& countries, const TextOptions& texts,
                                   MapHost& host, InfoSink& info)
    : View(view), Planes(planes), Receiver(receiver), Layers(layers), Countries(countries), Texts(texts), host_(host),
      info_(info),
      line_(std::make_unique<PolylineDrawer>(Bitmaps.MapCanvas))
{
}

SituationDisplay::~SituationDisplay() = default;

void SituationDisplay::MakeBitmaps(int width, int height)
{
    display::MakeBitmaps(Bitmaps, View, width, height, width);
    // New bitmaps hold nothing yet: the cache is not to be copied back.
    View.RedrawAll = true;
}

void SituationDisplay::ResizeBitmaps(int width, int height)
{
    display::ResizeBitmaps(Bitmaps, View, width, height, width);
    View.RedrawAll = true;
}

void SituationDisplay::Repaint(bool reproject, bool redraw)
{
    Guarded(
        [&] {
            if (reproject) {
                View.Paint.HighlightCount = 0;
                View.RedrawAll = true;
                host_.ShowCenterText(QStringLiteral("Center: Lat=") + FormatCoordRad(View.CenterLat, Texts) +
                                     QStringLiteral(" Long= ") + FormatCoordRad(View.CenterLon, Texts));
                Reproject(View, Layers, Tables, Grid, Ranges, Receiver, &Planes);
            }
            if (redraw) View.RedrawAll = true;
            View.Paint.PaintTicks = 0;
            Paint();
        },
        [&](const QString&) { host_.LogError(QStringLiteral("Zeichne")); });
}

bool SituationDisplay::RunLayer(int index, const char* name, const std::function<void()>& work)
{
    return Guarded(work, [&](const QString& what) {
        // Reported once per layer: a layer that fails at every painting
        // does not fill the lists.
        if (!reported_[static_cast<size_t>(index)]) {
            reported_[static_cast<size_t>(index)] = true;
            host_.LogError(QStringLiteral("Zeichne"));
            info_.AddInfoLine(QStringLiteral("Zeichne: ") + QString::fromLatin1(name) + QStringLiteral(": ") + what);
        }
    });
}

bool SituationDisplay::RepaintIfChanged()
{
    bool painted = false;
    Guarded(
        [&] {
            View.Paint.PaintTicks = 0;
            if (Bitmaps.Map.isNull()) return;
            PrepareScene();
            if (!View.RedrawAll && BackgroundValid && shownKeyValid_ && SceneKey() == shownKey_) return;
            PaintNow();
            painted = true;
        },
        [&](const QString&) { host_.LogError(QStringLiteral("Zeichne")); });
    return painted;
}

void SituationDisplay::PrepareScene()
{
    const TDateTime now = host_.Now();
    sceneTime_ = now;
    GuessPositions(Planes, Receiver, Ranges, View, Layers, now);
    // The range diagram is one of the cached layers: while it grows, the
    // cache is drawn again, at most every few seconds.
    rangesOnlyRedraw_ = false;
    if (Ranges.Changes != rangesDrawn_ && Layers.MaximumRange && !View.RedrawAll) {
        const double since = (now - rangesDrawnAt_) * kSecondsPerDay;
        if (!(since >= 0 && since < kRangeRedrawSeconds)) View.RedrawAll = true;
        rangesOnlyRedraw_ = View.RedrawAll;
    }
}

namespace {

template <class T>
size_t HashOfBytes(const T& value, size_t seed)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return qHashBits(&value, sizeof value, seed);
}

} // namespace

size_t SituationDisplay::SceneKey() const
{
    size_t h = qHash(Planes.MaxPlaneIndex);
    const int last = std::min(Planes.MaxPlaneIndex, Planes.Capacity() - 1);
    // Each aircraft in use with every field but its track's points (the
    // index of its last one is among them); the guessed position only
    // where it is drawn.
    constexpr size_t head = offsetof(AircraftRecord, Track);
    unsigned char bytes[head];
    for (int slot = 0; slot <= last; ++slot) {
        const AircraftRecord& a = Planes.Planes[slot];
        if (!a.InUse) continue;
        std::memcpy(bytes, &a, head);
        if (!Layers.ShowPredicted) std::memset(bytes + offsetof(AircraftRecord, Predicted), 0, sizeof a.Predicted);
        h = qHash(slot, h);
        h = qHashBits(bytes, head, h);
        // The newest track point: where the symbol stands.
        if (a.TrackLast >= 0) h = HashOfBytes(a.Track[std::min<int>(a.TrackLast, kTrackPoints - 1)], h);
    }
    h = HashOfBytes(Layers, h);
    h = HashOfBytes(Colours, h);
    h = HashOfBytes(Texts, h);
    for (const double v : {View.Zoom, View.CenterLat, View.CenterLon}) h = HashOfBytes(v, h);
    const long long counts[] = {View.ScaleFactor,     View.Selected.SlotIn(Planes), View.Paint.HighlightPlane,
                                View.Paint.HighlightCount, Ranges.Changes,          StaticPasses,
                                Bitmaps.Map.width(),   Bitmaps.Map.height()};
    for (const long long v : counts)
        h = qHash(v, h);
    return h;
}

void SituationDisplay::Paint()
{
    if (Bitmaps.Map.isNull()) return;
    PrepareScene();
    PaintNow();
}

void SituationDisplay::PaintNow()
{
    ++Paintings;
    Canvas& c = Bitmaps.MapCanvas;
    const TDateTime now = sceneTime_;
    if (!View.RedrawAll && BackgroundValid && Bitmaps.Cache.size() == Bitmaps.Map.size()) {
        c.End();
        if (!Bitmaps.Map.isDetached()) {
            // The window still shows this bitmap: the painting is made in
            // the one shown before, which the window has let go.
            QImage& map = Bitmaps.Map;
            if (spare_.size() != map.size() || spare_.format() != map.format() || !spare_.isDetached())
                spare_ = QImage(map.size(), map.format());
            spare_.setDotsPerMeterX(map.dotsPerMeterX());
            spare_.setDotsPerMeterY(map.dotsPerMeterY());
            spare_.setDevicePixelRatio(map.devicePixelRatio());
            map.swap(spare_);
        }
        std::memcpy(Bitmaps.Map.bits(), Bitmaps.Cache.constBits(), static_cast<size_t>(Bitmaps.Map.sizeInBytes()));
    } else {
        // Whatever moved the map moved the tracks' pixels too; the growing
        // range diagram alone moves nothing.
        if (!(rangesOnlyRedraw_ && BackgroundValid && Bitmaps.Cache.size() == Bitmaps.Map.size()))
            tracks_.Invalidate();
        rangesOnlyRedraw_ = false;
        bool complete = true;
        rangesDrawn_ = Ranges.Changes;
        rangesDrawnAt_ = now;
        DrawStaticLayers(complete);
        c.End();
        Bitmaps.Cache = Bitmaps.Map.copy();
        if (complete) {
            BackgroundValid = true;
            View.RedrawAll = false;
        }
    }
    RunLayer(kAircraftGuard, "aircraft", [&] {
        if (BeforeLayer) BeforeLayer(kAircraftGuard);
        DrawAircraft();
    });
    RunLayer(kInfoBoxGuard, "info box", [&] { DrawInfoBox(); });
    Present();
    shownKey_ = SceneKey();
    shownKeyValid_ = true;
}

void SituationDisplay::Present()
{
    Bitmaps.MapCanvas.End();
    host_.ShowMap(Bitmaps.Map);
}

void SituationDisplay::DrawStaticLayers(bool& complete)
{
    ++StaticPasses;
    for (int i = 0; i < kStaticLayers; ++i) {
        const auto layer = static_cast<StaticLayer>(i);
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
    const int cx = w / 2, cy = h / 2;
    switch (layer) {
    case StaticLayer::Clear:
        ClearScreen(c, Bitmaps.Map, Colours.Back);
        break;
    case StaticLayer::TilePicture:
        if (Layers.TilePicture && Bitmaps.TilesPresent) DrawPicture(Bitmaps.Tiles, Bitmaps.TilesView);
        break;
    case StaticLayer::TerrainPicture:
        if (Layers.TerrainPicture && Bitmaps.TerrainPresent) DrawPicture(Bitmaps.Terrain, Bitmaps.TerrainView);
        break;
    case StaticLayer::Grid:
        if (Layers.Grid && Grid.Points) {
            c.SetPenColor(Colours.Grid);
            DrawPolyline(Grid.Points.get(), 1, std::min(Grid.Count, LatLongGrid::kCapacity - 1));
        }
        break;
    case StaticLayer::EarthOutline: {
        c.SetPenColor(Colours.Grid);
        c.SetBrushStyle(BrushStyle::Clear);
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
            c.MoveTo(cx, 0);
            c.LineTo(cx, h);
            c.MoveTo(0, cy);
            c.LineTo(w, cy);
        }
        break;
    case StaticLayer::CenterCoordinates:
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
    if (picture.isNull() || pictureZoom == 0.0) return;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    const double k = View.Zoom / pictureZoom;
    const int pw = picture.width(), ph = picture.height();
    // The right and lower halves take the odd column and row, so a picture
    // of the map's own odd size covers it to its last pixel.
    const int left = RoundToInt(cx - (pw / 2 - ox) * k), top = RoundToInt(cy - (ph / 2 - oy) * k);
    const int right = RoundToInt(cx + (pw - pw / 2 + ox) * k), bottom = RoundToInt(cy + (ph - ph / 2 + oy) * k);
    Bitmaps.MapCanvas.StretchDraw(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), picture);
}

void SituationDisplay::DrawPolyline(const GeoPoint* points, int first, int last)
{
    PolylineDrawer& d = *line_;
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
            ring(RoundToInt(50.0 * i * View.Zoom / 57.0 / 1.8), QString::number(50 * i) + QStringLiteral("km"));
        break;
    case RingChoice::Altitude5000ft:
        for (int i = 1; i <= 8; ++i) {
            const int d = RoundToInt(1.23 * std::sqrt(5000.0 * i));
            ring(RoundToInt(d * View.Zoom / 57.0), QStringLiteral("FL: ") + QString::number(5 * i));
        }
        break;
    case RingChoice::None:
        break;
    }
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
        if (View.Zoom > 300) c.TextOut(x + 7, y - 6 * s, site.Name.Str());
    }
}

void SituationDisplay::DrawBorders()
{
    Bitmaps.MapCanvas.SetPenColor(Colours.Border);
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
    int r = RoundToInt(std::sqrt(std::max(0.0, town.Population)) * 20.0 * View.Zoom / 200.0);
    if (r < w / 120) r = w / 120;
    c.Ellipse(x - r, y - r, x + r, y + r);
    if (View.Zoom > 50) {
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
    c.TextOut(5 * s, cy + kFontSize, FormatCoordRad(View.CenterLat, Texts));
    c.TextOut(cx + 5, kFontSize + 5 * s, FormatCoordRad(View.CenterLon, Texts));
}

void SituationDisplay::DrawRangeDiagram()
{
    Canvas& c = Bitmaps.MapCanvas;
    PolylineDrawer& d = *line_;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    auto polygon = [&](auto pick) {
        d.Begin(cx, cy);
        for (int k = 0; k <= kRangeSectors; ++k) d.Point(pick(k % kRangeSectors));
        d.End();
    };
    if (Layers.RangeDiagram == RangeDiagramChoice::MaximumOnly) {
        c.SetPenColor(Colours.RangeMax);
        polygon([&](int sector) -> const GeoPoint& {
            int best = 3;
            for (int b = 2; b >= 0; --b)
                if (Ranges.RangeMax[sector][b].RangeKm > Ranges.RangeMax[sector][best].RangeKm) best = b;
            return Ranges.RangeMax[sector][best].Point;
        });
    } else {
        static const uint32_t bandColours[kRangeBands] = {0x0040BF, 0x00807F, 0x40BF00, 0xBF4000};
        for (int b = 0; b < kRangeBands; ++b) {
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
        if (rw.Designator.IsEmpty()) continue;
        c.SetPenStyle(rw.LineType == 2 ? PenStyle::Dot : PenStyle::Solid);
        line(rw.End1, rw.End2);
        c.SetPenStyle(PenStyle::Solid);
    }
    if (Layers.AirportIls) {
        for (const Ils& ils : a.IlsSlots) {
            if (ils.Runway.IsEmpty()) continue;
            c.SetPenStyle(PenStyle::Dot);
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
        if (label == QLatin1String("N/A")) label = QStringLiteral("-");
        break;
    case AirportLabel::None: break;
    }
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
    c.Ellipse(x - 5, y - 5, x + 5, y + 5);
    c.MoveTo(x - 10, y);
    c.LineTo(x + 10, y);
    c.MoveTo(x, y - 10);
    c.LineTo(x, y + 10);
}

// ---- aircraft --------------------------------------------------------------

void SituationDisplay::DrawAircraft()
{
    if (!Layers.Aircraft) return;
    const int last = std::min(Planes.MaxPlaneIndex, Planes.Capacity() - 1);
    for (int i = 0; i <= last; ++i) DrawOneAircraft(i);
}

void SituationDisplay::DrawOneAircraft(int i)
{
    AircraftRecord& a = Planes.Planes[i];
    if (!a.InUse) return;
    if (a.Stale && Layers.HideStale) return;
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    const int cx = Bitmaps.Map.width() / 2, cy = Bitmaps.Map.height() / 2;
    c.SetPenColor(a.Colour);
    c.SetFontColor(Layers.RandomColour ? a.Colour : Colours.Label);
    c.SetPenStyle(PenStyle::Solid);
    if (a.TrackLast < 0) return;
    const int trackLast = std::min<int>(a.TrackLast, kTrackPoints - 1);

    const GeoPoint& t0 = a.Track[0];
    if (t0.Visible) c.Ellipse(cx + t0.X - 1, cy + t0.Y - 1, cx + t0.X + 1, cy + t0.Y + 1);

    if (!UseTrackCache || !tracks_.Draw(c, a, i, Layers.ColourByAltitude, cx, cy)) {
        PolylineDrawer& d = *line_;
        d.Begin(cx, cy);
        d.SetColour(a.Colour);
        if (Layers.ColourByAltitude) {
            for (int j = 0; j <= trackLast; ++j) {
                const GeoPoint& p = a.Track[j];
                d.SetColour(AltitudeColour(p.Altitude));
                d.Point(p);
            }
        } else {
            for (int j = 0; j <= trackLast; ++j) d.Point(a.Track[j]);
        }
        d.End();
    }

    const GeoPoint& sp = a.Track[trackLast];
    int x = cx + sp.X, y = cy + sp.Y;
    bool visible = sp.Visible;
    int shown = a.Altitude;
    if (visible && Layers.ShowPredicted && a.Airborne == 1 && a.Predicted.Visible) {
        c.SetPenStyle(PenStyle::Dot);
        c.MoveTo(x, y);
        x = cx + a.Predicted.X;
        y = cy + a.Predicted.Y;
        c.LineTo(x, y);
        c.SetPenStyle(PenStyle::Solid);
        shown = a.Predicted.Altitude;
    }
    if (!visible) return;

    int j = 0;
    switch (Layers.Symbol) {
    case SymbolChoice::Circle:
        c.Ellipse(x - 3, y - 3, x + 3, y + 3);
        break;
    case SymbolChoice::Rectangle:
        c.Rectangle(x - 3, y - 3, x + 3, y + 3);
        break;
    case SymbolChoice::Aircraft:
        if (a.Heading == kHeadingUnknown) {
            c.Ellipse(x - 3, y - 3, x + 3, y + 3);
        } else {
            const SymbolClassShape& shape = SymbolShape(a.SymbolClass);
            c.Draw(x - shape.OffsetX, y - shape.OffsetY,
                   TheAircraftImages().Image(a.SymbolClass, SymbolImageIndex(a.Heading)));
            j = shape.LabelIndent;
        }
        break;
    }

    if (a.IffCode >= 0) {
        if (View.IffFilter < 0 || a.IffCode == View.IffFilter) {
            c.Ellipse(x - 5, y - 5, x + 5, y + 5);
            int t = 42 * s;
            switch (Layers.Label) {
            case LabelChoice::None: t = -6 * s; break;
            case LabelChoice::Two: t = 18 * s; break;
            case LabelChoice::Three: t = 30 * s; break;
            case LabelChoice::Four: t = 42 * s; break;
            }
            c.TextOut(x + 3 + j, y + t, QStringLiteral("INT=") + FormatInterrogator(a.IffCode));
        }
        a.IffCode = -1;
    }
    if (a.Stale) {
        c.MoveTo(x - 5, y - 5);
        c.LineTo(x + 5, y + 5);
        c.MoveTo(x - 5, y + 5);
        c.LineTo(x + 5, y - 5);
    }
    if (i == View.Selected.SlotIn(Planes)) c.Ellipse(x - 15, y - 15, x + 15, y + 15);
    if (Layers.Label != LabelChoice::None && View.Zoom > 10) {
        const LabelLines lines =
            Layers.Label == LabelChoice::Two
                ? TwoLineLabel(a, i, shown, s)
                : ThreeFourLineLabel(a, i, shown, Layers.Label == LabelChoice::Four, Layers.TransAlt, s, Texts);
        for (const LabelLine& l : lines)
            if (!l.Text.isEmpty()) c.TextOut(x + l.Dx + j, y + l.Dy, l.Text);
    }
    if (View.Paint.HighlightCount > 0 && i == View.Paint.HighlightPlane) {
        c.SetPenColor(0x0000FF);
        c.MoveTo(x - 15, y);
        c.LineTo(x + 15, y);
        c.MoveTo(x, y - 15);
        c.LineTo(x, y + 15);
    }
}

void SituationDisplay::DrawInfoBox()
{
    // Only while the selected aircraft is still in its slot.
    const int sel = View.Selected.SlotIn(Planes);
    if (sel < 0) return;
    const AircraftRecord& a = Planes.Planes[sel];
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    c.SetFontColor(Colours.Overlay);
    if (Layers.OpaqueTextOverlay) {
        c.SetBrushStyle(BrushStyle::Solid);
        c.SetBrushColor(Colours.Back);
    } else {
        c.SetBrushStyle(BrushStyle::Clear);
    }
    int y = kFontSize + 5 * s;
    for (const InfoRow& row : InfoBoxRows(a, sel, Countries.CountryText(a.Icao24), Texts)) {
        if (!row.Label.isEmpty()) c.TextOut(5 * s, y, row.Label);
        c.TextOut(50 * s, y, row.Value);
        y += 2 * kFontSize;
    }
    c.SetBrushStyle(BrushStyle::Clear);
}

}  // namespace korvantis::display
