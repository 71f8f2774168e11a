#pragma once
// The situation display: everything the map shows, its painting and the one
// entry through which the program asks for a new picture.  Headless; what
// leaves it (the finished picture, the status text, failures, the clock)
// goes through its host; the country of an address is the country table's
// answer, handed in at construction.
#include <QImage>
#include <QString>
#include <array>
#include <functional>
#include <memory>

#include "display/dead_reckoning.h"
#include "display/lat_long_grid.h"
#include "display/map_bitmaps.h"
#include "display/map_style.h"
#include "display/map_tables.h"
#include "display/polyline_drawer.h"
#include "display/track_cache.h"
#include "display/view_state.h"
#include "intake/text_helpers.h"
#include "intake/country_lookup.h"
#include "platform/info_sink.h"
#include "platform/tdatetime.h"
#include "display/layer.h"

namespace korvantis::intake {
class AircraftTable;
struct ReceiverLocation;
}  // namespace korvantis::intake

namespace korvantis::display {

// What the map asks of its window; every call has an answer there.
class MapHost {
public:
    virtual ~MapHost() = default;
    // The finished map bitmap, to be stretched onto the map image at once.
    virtual void ShowMap(const QImage& map) = 0;
    // Status panel 0, written at every re-projection.
    virtual void ShowCenterText(const QString& text) = 0;
    // A line for the error log.
    virtual void LogError(const QString& text) = 0;
    // The steady time the map's ages are counted in.
    virtual TDateTime Now() = 0;
};

// The static layers in drawing order.
enum class StaticLayer {
    Clear, TilePicture, TerrainPicture, Grid, EarthOutline, RangeRings, AtsRoutes, GpxTracks,
    RadarSites, Borders, StateNames, Towns, Crosshair, CenterCoordinates, RangeDiagram, Airports,
    Receiver,
};
constexpr int kStaticLayers = static_cast<int>(StaticLayer::Receiver) + 1;
const char* StaticLayerName(StaticLayer layer);

// The main window's font size in points: the map's texts at ScaleFactor 1,
// also a spacing of the info box and the centre's coordinates.
constexpr int kMapFontSize = 8;

// The shortest time between two drawings of the static layers that only
// the growing range diagram asks for.
constexpr double kRangeRedrawSeconds = 3.0;

class SituationDisplay {
public:
    // layers: the map's layer switches and options, shared with the menus
    // and the decoder; countries: the country of an address (info box);
    // texts: how coordinates and angles are written (labels, info box,
    // centre texts); info: where a layer that fails to paint is told, once.
    SituationDisplay(ViewState& view, AircraftTable& planes, ReceiverLocation& receiver, MapLayers& layers,
                     const CountryLookup& countries, const TextOptions& texts, MapHost& host, InfoSink& info);
    ~SituationDisplay();

    // New bitmaps of width x height pixels for a map image of pixelRatio
    // device pixels a pixel (the bitmaps being made at the device's pixels).
    void MakeBitmaps(int width, int height, double pixelRatio = 1.0);
    // The map image took a new size: new map and cache bitmaps, the
    // background pictures kept (ResizeBitmaps).
    void ResizeBitmaps(int width, int height, double pixelRatio = 1.0);

    // Paints the map anew.  reproject: everything is projected again (the grid
    // rebuilt, the centre text written, the highlight ended) and the static
    // layers redrawn.  redraw: the static layers are drawn again from the
    // pixels the last projection left, without projecting.  Neither: the
    // aircraft over the cached static layers.  Never throws; a failure is
    // logged as "Zeichne".
    void Repaint(bool reproject, bool redraw);
    // What Repaint does before it paints (the re-projection, the static
    // layers marked to be drawn again), without the painting: for a map
    // that cannot be seen, painted by Paint once it can.
    void Prepare(bool reproject, bool redraw);

    // One painting: the positions guessed, the static layers from the cache
    // (drawn anew when stale), then the aircraft.
    void Paint();
    // The main loop's and the decoder's painting: as Repaint(false, false),
    // but only when something the map shows changed since the last
    // painting (an aircraft came, went, moved or changed its data, its
    // guessed position moved, the selection or the highlight, a layer, a
    // colour, the view, the range diagram, the static layers).  Answers
    // whether it painted.
    bool RepaintIfChanged();

    // Static layers, the aircraft layer and the info box each run under
    // their own guard; a failing one is reported once in the info list and
    // as "Zeichne" in the error log, and the others still draw.

    ViewState& View;
    AircraftTable& Planes;
    ReceiverLocation& Receiver;
    MapLayers& Layers;
    const CountryLookup& Countries;
    const TextOptions& Texts;
    MapColours Colours;
    MapTables Tables;
    LatLongGrid Grid;
    RangeDiagram Ranges;
    MapBitmaps Bitmaps;
    // The cache holds a complete set of static layers; set by the first
    // complete painting and never cleared.
    bool BackgroundValid = false;

    // ---- for tests and the bench ----
    // Called before each static layer is drawn (a test may throw from it)
    // and before the aircraft layer (with kStaticLayers).
    std::function<void(int layer)> BeforeLayer;
    int StaticPasses = 0;   // paintings that drew the static layers
    int Paintings = 0;      // paintings of any kind
    // Tracks drawn from the track cache (off: from their points at every
    // painting, as the cache must paint them).
    bool UseTrackCache = true;
    const TrackCache& Tracks() const { return tracks_; }

private:
    void PrepareRepaint(bool reproject, bool redraw);
    void DrawStaticLayers(bool& complete);
    void DrawLayer(StaticLayer layer);
    void DrawPicture(const QImage& picture, const PictureView& made);
    void DrawPicture(const QImage& picture, double pictureZoom, int offsetX, int offsetY);
    void DrawPolyline(const GeoPoint* points, int first, int last);
    void DrawRangeRings();
    void DrawRadarSites();
    void DrawBorders();
    void DrawStateNames();
    void DrawTown(const Town& town);
    void DrawCenterCoordinates();
    void DrawRangeDiagram();
    void DrawAirport(const Airport& airport);
    void DrawReceiver();
    void DrawAircraft();
    void DrawOneAircraft(int slot);
    // The track from its first point (the dot) to its newest.
    void DrawTrack(const AircraftRecord& a, int slot, int cx, int cy);
    // The symbol at (x, y); answers the label's indent.
    int DrawSymbol(const AircraftRecord& a, int x, int y);
    void DrawInfoBox();
    void Present();
    // A digest of everything the aircraft layer and the info box draw from,
    // and of the view they are drawn in.
    size_t SceneKey() const;
    // The positions guessed for now, the range diagram's redraw decided.
    void PrepareScene();
    void PaintNow();
    TDateTime sceneTime_ = 0;
    // The static layers are drawn again only for the growing range
    // diagram (set by PrepareScene for the painting that follows it).
    bool rangesOnlyRedraw_ = false;
    size_t shownKey_ = 0;
    bool shownKeyValid_ = false;
    bool RunLayer(int index, const char* name, const std::function<void()>& work);

    MapHost& host_;
    InfoSink& info_;
    // The range diagram's change count and the time of the last drawing of
    // the static layers.
    unsigned rangesDrawn_ = 0;
    TDateTime rangesDrawnAt_ = 0;
    std::array<bool, kStaticLayers + 2> reported_{};
    std::unique_ptr<PolylineDrawer> line_;
    TrackCache tracks_;
    // The bitmap before the last one shown.  The window holds the last one
    // shown without a copy of its own; the next painting is made in this
    // one instead of taking a fresh copy of the shown one.
    QImage spare_;
};

// Clears the whole bitmap to ColorBack (brush colour set, so solid).
void ClearScreen(Canvas& canvas, const QImage& bitmap, uint32_t back);
// Fills the whole bitmap with the colour, brush solid.
void FillScreen(Canvas& canvas, const QImage& bitmap, uint32_t colour);

// Draws one point of a polyline on a canvas: a point off the globe lifts
// the pen, a pen-up point moves there, any other is joined to the last one
// while the pen is down.  One point at a time (no gathering).
void DrawPolyPoint(Canvas& canvas, bool& penDown, int cx, int cy, const GeoPoint& p);

}  // namespace korvantis::display
