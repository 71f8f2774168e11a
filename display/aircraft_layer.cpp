// The aircraft layer of the map, drawn over the static layers at every
// painting: each aircraft's track, predicted position, symbol, marks and
// label, then the info box of the selected one.  The label texts come from
// aircraft_labels, the silhouettes from aircraft_symbols.
#include "display/situation_display.h"

#include <algorithm>

#include "display/aircraft_labels.h"
#include "display/aircraft_symbols.h"
#include "display/altitude_colour.h"
#include "intake/aircraft_table.h"
#include "intake/text_helpers.h"

namespace korvantis::display {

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

    DrawTrack(a, i, cx, cy);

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

    const int j = DrawSymbol(a, x, y);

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

void SituationDisplay::DrawTrack(const AircraftRecord& a, int slot, int cx, int cy)
{
    Canvas& c = Bitmaps.MapCanvas;
    const int trackLast = std::min<int>(a.TrackLast, kTrackPoints - 1);
    const GeoPoint& t0 = a.Track[0];
    if (t0.Visible) c.Ellipse(cx + t0.X - 1, cy + t0.Y - 1, cx + t0.X + 1, cy + t0.Y + 1);

    if (UseTrackCache && tracks_.Draw(c, a, slot, Layers.ColourByAltitude, cx, cy)) return;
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

int SituationDisplay::DrawSymbol(const AircraftRecord& a, int x, int y)
{
    Canvas& c = Bitmaps.MapCanvas;
    int indent = 0;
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
            indent = shape.LabelIndent;
        }
        break;
    }
    return indent;
}

void SituationDisplay::DrawInfoBox()
{
    // Only while the selected aircraft is still in its slot.
    const int sel = View.Selected.SlotIn(Planes);
    if (sel < 0) return;
    const AircraftRecord& a = Planes.Planes[sel];
    // An aircraft hidden from the map has no info box either.
    if (a.Stale && Layers.HideStale) return;
    Canvas& c = Bitmaps.MapCanvas;
    const int s = View.ScaleFactor;
    c.SetFontColor(Colours.Overlay);
    if (Layers.OpaqueTextOverlay) {
        c.SetBrushStyle(BrushStyle::Solid);
        c.SetBrushColor(Colours.Back);
    } else {
        c.SetBrushStyle(BrushStyle::Clear);
    }
    int y = kMapFontSize + 5 * s;
    const int valueX = InfoBoxValueX(c, s);
    for (const InfoRow& row : InfoBoxRows(a, sel, Countries.CountryText(a.Icao24), Texts)) {
        if (!row.Label.isEmpty()) c.TextOut(5 * s, y, row.Label);
        c.TextOut(valueX, y, row.Value);
        y += 2 * kMapFontSize;
    }
    c.SetBrushStyle(BrushStyle::Clear);
}

}  // namespace korvantis::display
