// The canvas sets the pixels of tracks and texts itself; a whole painting
// of a busy aircraft layer must come out as the painter alone would paint
// it: tracks coloured by altitude in short runs, tracks that leave the map
// and come back, pen-ups and hidden points, every label choice, symbols,
// predicted points, interrogator marks, stale and selection marks, the
// info box and range rings.
#include <cmath>
#include <random>
#include <vector>

#include "tests/display/paint_fixture.h"

namespace {

class PixelPaths : public PaintFixture {
protected:
    // Fills slots 0 to 119 with random-walk tracks that start up to 100 pixels beyond any edge of
    // the bitmap, so some tracks leave the map and come back; the same seed always gives the same
    // aircraft.
    void Fill(uint32_t seed)
    {
        std::mt19937 rng(seed);
        for (int i = 0; i < 120; ++i) {
            AircraftRecord& a = Plane(i, {});
            int x = static_cast<int>(rng() % (W + 200)) - 100 - CX;
            int y = static_cast<int>(rng() % (H + 200)) - 100 - CY;
            // Each step moves -3 to 3 pixels on each axis, and about one step in ten picks a new
            // direction.
            int sx = static_cast<int>(rng() % 7) - 3, sy = static_cast<int>(rng() % 7) - 3;
            int alt = static_cast<int>(rng() % 30000);
            const int n = 2 + static_cast<int>(rng() % 300);
            for (int j = 0; j < n; ++j) {
                GeoPoint p = At(x, y, alt);
                // About one point in a hundred lifts the pen and another one in a hundred is
                // hidden.
                const unsigned r = rng() % 100;
                if (r == 0) p = PenUp(x, y);
                if (r == 1) p.Visible = false;
                a.Track[++a.TrackLast] = p;
                if (rng() % 10 == 0) {
                    sx = static_cast<int>(rng() % 7) - 3;
                    sy = static_cast<int>(rng() % 7) - 3;
                }
                x += sx;
                y += sy;
                // The altitude drifts by -60 to +139 feet per point, so altitude colours change in
                // short runs along a track.
                alt += static_cast<int>(rng() % 200) - 60;
            }
            a.Altitude = alt;
            // Grey levels from 0x101010 for i = 0 to 0xE0E0E0 for i = 13, repeating every 14
            // slots.
            a.Colour = 0x101010 * (1 + i % 14);
            a.Speed = rng() % 3 ? 120 + rng() % 400 : 0;
            a.Heading = rng() % 5 ? (rng() % 360) * M_PI / 180.0 : kHeadingUnknown;
            a.VertRate = static_cast<int>(rng() % 3) * 1000 - 1000;
            a.SymbolClass = static_cast<int>(rng() % 4);
            a.Stale = rng() % 7 == 0;
            a.Ident.Set(QStringLiteral("KLM%1").arg(i));
            a.ModeA = rng() % 2 ? 0x123 : 0;
            a.ModeAText.Set(QStringLiteral("7%1").arg(i % 1000, 3, 10, QChar('0')));
            // The codes are kept apart so that PaintOnce can set them again before each painting.
            iff_.push_back(rng() % 9 == 0 ? static_cast<int>(rng() % 16) : -1);
            a.LastPosTime = host.Time;
        }
    }

    QImage PaintOnce(bool painterOnly)
    {
        // Both paintings start from the same interrogator codes.
        for (size_t i = 0; i < iff_.size(); ++i) planes->Planes[i].IffCode = iff_[i];
        display->Bitmaps.MapCanvas.SetPainterOnly(painterOnly);
        PaintAll();
        // The canvas is ended before the bitmap is read, and the copy keeps this painting apart
        // from the next one.
        display->Bitmaps.MapCanvas.End();
        return display->Bitmaps.Map.copy();
    }

    void ExpectSamePixels()
    {
        // The canvas's own pixel paths paint first, then the painter alone paints the same scene.
        const QImage mine = PaintOnce(false);
        const QImage theirs = PaintOnce(true);
        ExpectSameImage(mine, theirs);
    }

    std::vector<int> iff_;
};

} // namespace

TEST_F(PixelPaths, BusyAircraftLayerAsThePainterPaintsIt)
{
    MapLayers& l = display->Layers;
    l.Crosshair = true;
    l.Rings = RingChoice::Nm50;
    l.RangeRings = true;
    l.Symbol = SymbolChoice::Aircraft;
    // Three highlight marks on slot 9, with slot 7 selected, so both kinds of mark are drawn.
    highlightCount = 3;
    highlightPlane = 9;
    Fill(1);
    Select(7);
    const LabelChoice labels[] = {LabelChoice::Two, LabelChoice::Three, LabelChoice::Four, LabelChoice::None};
    // Eight comparisons in all: four label choices, each with and without altitude colours.
    for (const bool byAltitude : {true, false}) {
        for (const LabelChoice label : labels) {
            l.ColourByAltitude = byAltitude;
            l.Label = label;
            SCOPED_TRACE(testing::Message() << "by altitude " << byAltitude << " labels " << static_cast<int>(label));
            ExpectSamePixels();
        }
    }
}

TEST_F(PixelPaths, OtherSymbolsAndAnOpaqueInfoBox)
{
    MapLayers& l = display->Layers;
    l.ColourByAltitude = true;
    l.OpaqueTextOverlay = true;
    Fill(2);
    Select(3);
    for (const SymbolChoice symbol : {SymbolChoice::Circle, SymbolChoice::Rectangle}) {
        l.Symbol = symbol;
        SCOPED_TRACE(static_cast<int>(symbol));
        ExpectSamePixels();
    }
}
