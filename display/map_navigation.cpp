/*
 * Turns mouse and toolbar actions into changes of the view: picking the aircraft nearest the
 * pointer, dragging or stepping the centre, zooming through the host's zoom position, jumping to
 * set places and moving the receiver. Every pan also adds its shift to both background pictures'
 * offsets, converted into each picture's own pixels. MouseUp then drops any picture that a moving
 * drag left shifted. The host is told of selections, cursor texts, dropped pictures and repaints.
 * The helpers at the end list and look up towns and airports for the goto window, matching
 * case-insensitively by prefix or by whole text.
 */
#include "display/map_navigation.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "display/dead_reckoning.h"
#include "display/projection.h"
#include "display/situation_display.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;

// Degrees of arc per pixel at the view's zoom.
double DegreesPerPixel(double zoom)
{
    // kNmPerPixelAtZoom1 nautical miles per pixel shrink as the zoom grows, and 60 nm make one
    // degree of arc.
    return kNmPerPixelAtZoom1 / zoom / 60.0;
}

} // namespace

void CentreOfShiftedPicture(const PictureView& picture, double& latRad, double& lonRad)
{
    latRad = picture.Lat;
    lonRad = picture.Lon;
    if (picture.Zoom <= 0.0 || (picture.OffsetX == 0 && picture.OffsetY == 0)) return;
    const double radPerPixel = DegreesPerPixel(picture.Zoom) * kDegToRad;
    // A positive OffsetY moves the centre north and a positive OffsetX moves it west. The
    // longitude step is widened by 1/cos of the new latitude, and both results are limited and
    // wrapped like a panned centre.
    latRad = LimitCenterLatitude(picture.Lat + picture.OffsetY * radPerPixel);
    lonRad = WrapCenterLongitude(picture.Lon - picture.OffsetX * radPerPixel / std::cos(latRad));
}

double WrapCenterLongitude(double lonRad)
{
    if (!std::isfinite(lonRad)) return 0.0;
    // std::remainder gives [-pi, pi], and -pi is turned into pi, so the result lies in (-pi, pi].
    double r = std::remainder(lonRad, 2.0 * std::numbers::pi);
    if (r <= -std::numbers::pi) r += 2.0 * std::numbers::pi;
    return r;
}

double LimitCenterLatitude(double latRad)
{
    if (!std::isfinite(latRad)) return 0.0;
    if (latRad > kCenterLatLimit) return kCenterLatLimit;
    if (latRad < -kCenterLatLimit) return -kCenterLatLimit;
    return latRad;
}

// ---- picking ---------------------------------------------------------------

int MapNavigation::PlaneAt(int x, int y) const
{
    const SituationDisplay& d = display_;
    if (!d.Layers.Aircraft) return -1;
    const AircraftTable& planes = d.Planes;
    const int cx = d.Bitmaps.Map.width() / 2, cy = d.Bitmaps.Map.height() / 2;
    // Starting at kPickDistance means only an aircraft strictly nearer than that, in |dx| + |dy|
    // pixels, can be picked. The result is -1 when none is.
    int best = kPickDistance;
    int selected = -1;
    const int last = std::min(planes.MaxPlaneIndex, planes.Capacity() - 1);
    // From the highest slot down: a lower slot wins only when strictly nearer.
    for (int i = last; i >= 0; --i) {
        const AircraftRecord& a = planes.Planes[i];
        if (!a.InUse) continue;
        // These skips repeat the aircraft layer's tests, so only an aircraft whose symbol is drawn
        // can be picked.
        if (a.Stale && d.Layers.HideStale) continue;
        if (a.TrackLast < 0) continue;
        const GeoPoint& newest = a.Track[std::min<int>(a.TrackLast, kTrackPoints - 1)];
        if (!newest.Visible) continue;
        // Where the aircraft layer puts the symbol.
        const GeoPoint& at =
            (d.Layers.ShowPredicted && a.Airborne == 1 && a.Predicted.Visible) ? a.Predicted : newest;
        const int dist = std::abs(x - (cx + at.X)) + std::abs(y - (cy + at.Y));
        if (dist < best) {
            best = dist;
            selected = i;
        }
    }
    return selected;
}

void MapNavigation::MouseDown(int /*buttons*/, int x, int y)
{
    ViewState& v = display_.View;
    const int slot = PlaneAt(x, y);
    DragMoved = false;
    if (slot >= 0) {
        const AircraftRecord& a = display_.Planes.Planes[slot];
        // A known aircraft reports its registration, type code and type text. An unknown one
        // reports "#" plus the country of its address in place of the registration, with empty
        // type fields.
        v.Selected.Select(slot, a.Icao24);
        if (a.DbEntry.Known) {
            host_.ReportSelect(a.Icao24, a.DbEntry.Registration.Str(), a.DbEntry.TypeCode.Str(),
                               a.DbEntry.TypeText.Str());
        } else {
            host_.ReportSelect(a.Icao24, QStringLiteral("#") + display_.Countries.CountryText(a.Icao24), QString(),
                               QString());
        }
        return;
    }
    // A click on empty map clears the selection and starts a drag there. DragMoved stays false
    // until a move actually shifts the view.
    v.Selected.Clear();
    DragX = x;
    DragY = y;
    Dragging = true;
}

// ---- cursor and dragging -----------------------------------------------------

void MapNavigation::CursorTexts(int x, int y, int imageWidth, int imageHeight, QString& range,
                                QString& position) const
{
    const ViewState& v = display_.View;
    const double dx = x - imageWidth / 2.0, dy = y - imageHeight / 2.0;
    const double rho = std::sqrt(dx * dx + dy * dy) * kNmPerPixelAtZoom1 / v.Zoom;
    // rho is the pointer's distance from the centre in nautical miles. At or beyond the globe's
    // radius, or when it is NaN, both texts show dashes.
    if (!(rho < kGlobeRadiusNm)) {
        range = QStringLiteral("Range: --");
        position = QStringLiteral("Koord: --");
        return;
    }
    // The arc from the centre follows from rho = R sin(arc / R). The kilometres are derived from
    // the rounded nautical miles.
    const int n = RoundToInt(std::asin(rho / kGlobeRadiusNm) * kGlobeRadiusNm);
    range = QStringLiteral("Range: %1 NM = %2 km").arg(n).arg(RoundToInt(n * kKmPerNm));
    GeoPoint p{};
    PixelToGeo(x, y, imageWidth, imageHeight, v, p);
    const TextOptions& texts = display_.Texts;
    position = QStringLiteral("Coord: ") + FormatCoordRad(p.Lat, texts) +
               (p.Lat >= 0 ? QStringLiteral(" N") : QStringLiteral(" S")) + QStringLiteral(" / ") +
               FormatCoordRad(p.Lon, texts) + (p.Lon >= 0 ? QStringLiteral(" E") : QStringLiteral(" W"));
}

void MapNavigation::MouseMove(int buttons, int x, int y, int imageWidth, int imageHeight)
{
    QString range, position;
    CursorTexts(x, y, imageWidth, imageHeight, range, position);
    host_.ShowCursorTexts(range, position);
    if (!Dragging) return;

    ViewState& v = display_.View;
    MapBitmaps& b = display_.Bitmaps;
    if (buttons & kLeftButton) {
        if (x != DragX) {
            // k is the pointer's movement, reversed. Moving 10 pixels right gives k = -10: each
            // picture's OffsetX grows by 10 x picture zoom / view zoom (5 for a picture made at
            // zoom 2 under zoom 4), and the centre moves west.
            const int k = DragX - x;
            b.TilesView.OffsetX -= RoundToInt(k * b.TilesView.Zoom / v.Zoom);
            b.TerrainView.OffsetX -= RoundToInt(k * b.TerrainView.Zoom / v.Zoom);
            PanLongitude(k * DegreesPerPixel(v.Zoom) * kDegToRad / v.CosCenterLat);
            DragX = x;
            DragMoved = true;
        }
        if (y != DragY) {
            const int k = DragY - y;
            b.TilesView.OffsetY -= RoundToInt(k * b.TilesView.Zoom / v.Zoom);
            b.TerrainView.OffsetY -= RoundToInt(k * b.TerrainView.Zoom / v.Zoom);
            // Dragging down gives a negative k, which moves the centre north, so the map follows
            // the pointer.
            PanLatitude(-k * DegreesPerPixel(v.Zoom) * kDegToRad);
            DragY = y;
            DragMoved = true;
        }
    }
    if (buttons & kRightButton) {
        // The right button changes the zoom position by one step per 6 pixels of vertical drag.
        // Dragging 13 pixels up gives +2, and resetting DragY drops the leftover pixel.
        if (std::abs(DragY - y) > 6) {
            host_.SetZoomPosition(host_.ZoomPosition() + (DragY - y) / 6);
            DragY = y;
        }
    }
    host_.Repaint(true, true);
}

void MapNavigation::MouseUp()
{
    const bool moved = Dragging && DragMoved;
    Dragging = false;
    DragMoved = false;
    // Only a drag that moved the view drops the pictures it shifted; a
    // click keeps them, whatever the toolbar did to them before.
    if (!moved) return;
    // Each picture is dropped only if its own offset is not zero.
    DropShiftedPicture(true);
    DropShiftedPicture(false);
}

void MapNavigation::DropShiftedPicture(bool tiles)
{
    MapBitmaps& b = display_.Bitmaps;
    PictureView& made = tiles ? b.TilesView : b.TerrainView;
    if (made.OffsetX == 0 && made.OffsetY == 0) return;
    QImage& picture = tiles ? b.Tiles : b.Terrain;
    Canvas c;
    c.SetTarget(&picture);
    // The picture is cleared to the background colour, marked absent and its layer switch turned
    // off; its offsets then return to zero.
    ClearScreen(c, picture, display_.Colours.Back);
    c.End();
    (tiles ? b.TilesPresent : b.TerrainPresent) = false;
    (tiles ? display_.Layers.TilePicture : display_.Layers.TerrainPicture) = false;
    // The dropped picture's shift is done with; a later drag starts clean.
    made.OffsetX = 0;
    made.OffsetY = 0;
    host_.PictureDropped(tiles);
    host_.Repaint(false, true);
}

// ---- panning -------------------------------------------------------------------

void MapNavigation::PanLatitude(double deltaRad)
{
    ViewState& v = display_.View;
    // Latitude is clamped and set through SetCenterLat, whereas PanLongitude wraps the longitude
    // and stores it directly.
    v.SetCenterLat(LimitCenterLatitude(v.CenterLat + deltaRad));
}

void MapNavigation::PanLongitude(double deltaRad)
{
    ViewState& v = display_.View;
    v.CenterLon = WrapCenterLongitude(v.CenterLon + deltaRad);
}

void MapNavigation::ShiftPictures(int dx, int dy)
{
    const ViewState& v = display_.View;
    MapBitmaps& b = display_.Bitmaps;
    for (PictureView* p : {&b.TilesView, &b.TerrainView}) {
        // The step is rounded in each picture's own pixels before the direction multiplies it, so
        // a picture made at half the view's zoom moves half the step.
        p->OffsetX += dx * RoundToInt(p->Zoom * kPanStepPixels / v.Zoom);
        p->OffsetY += dy * RoundToInt(p->Zoom * kPanStepPixels / v.Zoom);
    }
}

void MapNavigation::MoveWorldDown()
{
    ShiftPictures(0, 1);
    // Moving the world down moves the centre north by one pan step and increases the pictures'
    // OffsetY; the other three moves mirror this.
    PanLatitude(kPanStepPixels * DegreesPerPixel(display_.View.Zoom) * kDegToRad);
    host_.Repaint(true, true);
}

void MapNavigation::MoveWorldUp()
{
    ShiftPictures(0, -1);
    PanLatitude(-kPanStepPixels * DegreesPerPixel(display_.View.Zoom) * kDegToRad);
    host_.Repaint(true, true);
}

void MapNavigation::MoveWorldLeft()
{
    const ViewState& v = display_.View;
    ShiftPictures(-1, 0);
    // Longitude steps are widened by 1/cos of the centre latitude, as when dragging.
    PanLongitude(kPanStepPixels * DegreesPerPixel(v.Zoom) * kDegToRad / v.CosCenterLat);
    host_.Repaint(true, true);
}

void MapNavigation::MoveWorldRight()
{
    const ViewState& v = display_.View;
    ShiftPictures(1, 0);
    PanLongitude(-kPanStepPixels * DegreesPerPixel(v.Zoom) * kDegToRad / v.CosCenterLat);
    host_.Repaint(true, true);
}

void MapNavigation::ZoomIn()
{
    // Zooming goes through the host's zoom position; the view's zoom is not changed here.
    host_.SetZoomPosition(host_.ZoomPosition() + 1);
}

void MapNavigation::ZoomOut()
{
    host_.SetZoomPosition(host_.ZoomPosition() - 1);
}

// ---- centring --------------------------------------------------------------------

void MapNavigation::DropPictures()
{
    // Only the present flags are cleared. Images, offsets and layer switches stay as they are,
    // unlike in DropShiftedPicture.
    display_.Bitmaps.TilesPresent = false;
    display_.Bitmaps.TerrainPresent = false;
}

void MapNavigation::GotoZeroZero()
{
    display_.View.SetCenter(0.0, 0.0);
    DropPictures();
    host_.Repaint(true, true);
}

void MapNavigation::GotoPrague()
{
    display_.View.SetCenter(kPragueLat, kPragueLon);
    DropPictures();
    host_.Repaint(true, true);
}

void MapNavigation::GotoReceiver()
{
    const GeoPoint& r = display_.Receiver.Point();
    display_.View.SetCenter(r.Lat, r.Lon);
    DropPictures();
    host_.Repaint(true, true);
}

void MapNavigation::GotoPlace(double latDeg, double lonDeg)
{
    if (!std::isfinite(latDeg) || !std::isfinite(lonDeg)) return;
    ViewState& v = display_.View;
    const double lat = latDeg * kDegToRad, lon = lonDeg * kDegToRad;
    // A target whose latitude and longitude differences sum to under 0.0001 radian, about 0.64 km,
    // is ignored, and the pictures are kept.
    if (std::fabs(v.CenterLat - lat) + std::fabs(v.CenterLon - lon) < 0.0001) return;
    v.SetCenter(lat, lon);
    DropPictures();
    host_.Repaint(true, true);
}

void MapNavigation::SetReceiverToCenter()
{
    // Nothing changes unless the host confirms, because moving the receiver empties both range
    // tables.
    if (!host_.ConfirmNewReceiver()) return;
    const ViewState& v = display_.View;
    NewReceiverPosition(display_.Receiver, display_.Ranges, v.CenterLat, v.CenterLon);
    host_.Repaint(true, true);
}

// ---- the goto window's lists ---------------------------------------------------------

QString AirportLabelText(const Airport& airport, AirportLabel choice)
{
    switch (choice) {
    case AirportLabel::Normal:
        return airport.Name.Str();
    case AirportLabel::Icao:
        return airport.Icao.Str();
    case AirportLabel::Iata: {
        const QString iata = airport.Iata.Str();
        // An IATA code of "N/A" becomes "-", the mark that the list and lookup functions skip.
        return iata == QLatin1String("N/A") ? QStringLiteral("-") : iata;
    }
    case AirportLabel::None:
        break;
    }
    return QString();
}

namespace {

bool StartsWithUpper(const QString& text, const QString& prefixUpper)
{
    // prefixUpper must already be upper case. An empty prefix matches every text.
    return text.left(prefixUpper.size()).toUpper() == prefixUpper;
}

} // namespace

QStringList TownNames(const MapTables& tables, const QString& prefix)
{
    QStringList names;
    const QString p = prefix.toUpper();
    const IndexRange r = tables.Towns.Filled();
    // The filled range is scanned in order, so the list keeps the table's order and any duplicate
    // names.
    for (int i = r.First; i <= r.Last; ++i) {
        const QString name = tables.Towns[i].Name.Str();
        if (StartsWithUpper(name, p)) names << name;
    }
    return names;
}

QStringList AirportLabels(const MapTables& tables, AirportLabel choice, const QString& prefix)
{
    QStringList labels;
    const QString p = prefix.toUpper();
    const IndexRange r = tables.Airports.Filled();
    for (int i = r.First; i <= r.Last; ++i) {
        const QString label = AirportLabelText(tables.Airports[i], choice);
        if (label == QLatin1String("-")) continue;
        if (StartsWithUpper(label, p)) labels << label;
    }
    return labels;
}

int FindTown(const MapTables& tables, const QString& text)
{
    // An empty text names no town.
    if (text.isEmpty()) return -1;
    const QString t = text.toUpper();
    const IndexRange r = tables.Towns.Filled();
    for (int i = r.First; i <= r.Last; ++i)
        if (tables.Towns[i].Name.Str().toUpper() == t) return i;
    return -1;
}

int FindAirport(const MapTables& tables, AirportLabel choice, const QString& text)
{
    // An empty text names no airport, even when every label is empty.
    if (text.isEmpty()) return -1;
    const QString t = text.toUpper();
    const IndexRange r = tables.Airports.Filled();
    for (int i = r.First; i <= r.Last; ++i) {
        const QString label = AirportLabelText(tables.Airports[i], choice);
        // A label is found only under the same choice that produced it for AirportLabels, and a
        // label of "-" is never found.
        if (label != QLatin1String("-") && label.toUpper() == t) return i;
    }
    return -1;
}

}  // namespace korvantis::display
