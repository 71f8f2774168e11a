/*
 * Drives each painting of the map. PrepareScene guesses the aircraft positions and decides whether
 * the growing range diagram forces the cached static layers to be drawn again. PaintNow then
 * either copies the cache into the map bitmap, or redraws the static layers and takes a new cache
 * copy. It draws the aircraft and the info box on top and hands the bitmap to the host.
 * RepaintIfChanged skips all of this when a digest of what the aircraft layer and the info box
 * draw from equals the one taken after the last painting. Each entry runs under Guarded, so a
 * failure ends as a "Zeichne" log line; each layer also has its own guard with a once-only report
 * flag.
 */
#include "display/situation_display.h"

#include <QHash>
#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <cstring>

#include "display/projection.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "platform/guard.h"
#include "platform/rounding.h"

namespace korvantis::display {

namespace {

// These indexes follow the static layers' indexes in reported_, which has kStaticLayers + 2 flags:
// one for the aircraft layer and one for the info box.
constexpr int kAircraftGuard = kStaticLayers;
constexpr int kInfoBoxGuard = kStaticLayers + 1;

// The map image's width for a bitmap width at the device's pixels.
int ImageWidth(int bitmapWidth, double pixelRatio)
{
    // The ratio is floored at 1 and the width at 1 pixel. For example, 1920 device pixels at ratio
    // 1.5 give an image 1280 wide.
    return std::max(1, RoundToInt(bitmapWidth / std::max(pixelRatio, 1.0)));
}

} // namespace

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

void SituationDisplay::MakeBitmaps(int width, int height, double pixelRatio)
{
    display::MakeBitmaps(Bitmaps, View, width, height, ImageWidth(width, pixelRatio), pixelRatio);
    // New bitmaps hold nothing yet: the cache is not to be copied back.
    View.RedrawAll = true;
}

void SituationDisplay::ResizeBitmaps(int width, int height, double pixelRatio)
{
    display::ResizeBitmaps(Bitmaps, View, width, height, ImageWidth(width, pixelRatio), pixelRatio);
    // The resized map and cache hold no complete static layers for the new size, so the next
    // painting must draw them.
    View.RedrawAll = true;
}

void SituationDisplay::Repaint(bool reproject, bool redraw)
{
    // Preparing and painting share one guard, so a failure in the re-projection also skips the
    // painting.
    Guarded(
        [&] {
            PrepareRepaint(reproject, redraw);
            Paint();
        },
        [&](const QString&) { host_.LogError(QStringLiteral("Zeichne")); });
}

void SituationDisplay::Prepare(bool reproject, bool redraw)
{
    Guarded([&] { PrepareRepaint(reproject, redraw); },
            [&](const QString&) { host_.LogError(QStringLiteral("Zeichne")); });
}

void SituationDisplay::PrepareRepaint(bool reproject, bool redraw)
{
    if (reproject) {
        // A re-projection ends the highlight and forces the static layers to be drawn again, since
        // every projected position may have moved.
        View.Paint.HighlightCount = 0;
        View.RedrawAll = true;
        host_.ShowCenterText(QStringLiteral("Center: Lat=") + FormatCoordRad(View.CenterLat, Texts) +
                             QStringLiteral(" Long= ") + FormatCoordRad(View.CenterLon, Texts));
        Reproject(View, Layers, Tables, Grid, Ranges, Receiver, &Planes);
    }
    if (redraw) View.RedrawAll = true;
    View.Paint.PaintTicks = 0;
}

bool SituationDisplay::RunLayer(int index, const char* name, const std::function<void()>& work)
{
    // Answers Guarded's result, which DrawStaticLayers reads as whether the layer finished. The
    // index selects the layer's report flag.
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
            // Without a map bitmap there is nothing to paint, and painted stays false.
            if (Bitmaps.Map.isNull()) return;
            PrepareScene();
            // The painting is skipped only when nothing forces the static layers, the cache is
            // complete, and the digest equals the one stored by the last PaintNow. shownKeyValid_
            // stops a first digest that happens to equal the initial zero from skipping.
            if (!View.RedrawAll && BackgroundValid && shownKeyValid_ && SceneKey() == shownKey_) return;
            PaintNow();
            painted = true;
        },
        [&](const QString&) { host_.LogError(QStringLiteral("Zeichne")); });
    return painted;
}

void SituationDisplay::PrepareScene()
{
    // One clock reading serves both the guessed positions and the range diagram's redraw time that
    // PaintNow records.
    const TDateTime now = host_.Now();
    sceneTime_ = now;
    GuessPositions(Planes, Receiver, Ranges, View, Layers, now);
    // The range diagram is one of the cached layers: while it grows, the
    // cache is drawn again, at most every few seconds.
    rangesOnlyRedraw_ = false;
    if (Ranges.Changes != rangesDrawn_ && Layers.MaximumRange && !View.RedrawAll) {
        // TDateTime counts days, so the difference is scaled to seconds. For example, a diagram
        // drawn at 10.0 s and seen at 11.5 s gives 1.5 s: no redraw. At 13.2 s it is redrawn.
        const double since = (now - rangesDrawnAt_) * kSecondsPerDay;
        // A negative interval, from a clock that went back, also forces the redraw.
        if (!(since >= 0 && since < kRangeRedrawSeconds)) View.RedrawAll = true;
        // Tells PaintNow that only the range diagram asked for this redraw, so the track cache can
        // be kept.
        rangesOnlyRedraw_ = View.RedrawAll;
    }
}

namespace {

template <class T>
size_t HashOfBytes(const T& value, size_t seed)
{
    // Raw-byte hashing is allowed only for trivially copyable types, checked at compile time.
    static_assert(std::is_trivially_copyable_v<T>);
    return qHashBits(&value, sizeof value, seed);
}

} // namespace

size_t SituationDisplay::SceneKey() const
{
    size_t h = qHash(Planes.MaxPlaneIndex);
    // Clamped to the table's last slot, so a MaxPlaneIndex past the capacity never reads beyond
    // the array.
    const int last = std::min(Planes.MaxPlaneIndex, Planes.Capacity() - 1);
    // Each aircraft in use with every field but its track's points (the
    // index of its last one is among them); the guessed position only
    // where it is drawn.
    constexpr size_t head = offsetof(AircraftRecord, Track);
    // A copy of the record's leading bytes, so the guessed position can be blanked without
    // touching the record.
    unsigned char bytes[head];
    for (int slot = 0; slot <= last; ++slot) {
        const AircraftRecord& a = Planes.Planes[slot];
        if (!a.InUse) continue;
        std::memcpy(bytes, &a, head);
        // With predictions hidden, a moving guessed position must not change the digest, so its
        // bytes are zeroed.
        if (!Layers.ShowPredicted) std::memset(bytes + offsetof(AircraftRecord, Predicted), 0, sizeof a.Predicted);
        // Mixing in the slot number makes the same data in another slot give another digest.
        h = qHash(slot, h);
        h = qHashBits(bytes, head, h);
        // The newest track point: where the symbol stands.
        if (a.TrackLast >= 0) h = HashOfBytes(a.Track[std::min<int>(a.TrackLast, kTrackPoints - 1)], h);
    }
    // Layer switches, colours and text options are hashed whole, so any change in them forces a
    // painting.
    h = HashOfBytes(Layers, h);
    h = HashOfBytes(Colours, h);
    h = HashOfBytes(Texts, h);
    for (const double v : {View.Zoom, View.CenterLat, View.CenterLon}) h = HashOfBytes(v, h);
    // StaticPasses changes with each static redraw and the bitmap size with each resize, so either
    // makes the digest differ.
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
    // Counts every painting, cached or not.
    ++Paintings;
    Canvas& c = Bitmaps.MapCanvas;
    const TDateTime now = sceneTime_;
    // The cache is used only when nothing asked for a redraw, it holds a complete set, and it has
    // the map's size, so the byte copy below cannot overrun.
    if (!View.RedrawAll && BackgroundValid && Bitmaps.Cache.size() == Bitmaps.Map.size()) {
        // The canvas's painting ends before the bitmap's bits are written directly.
        c.End();
        if (!Bitmaps.Map.isDetached()) {
            // The window still shows this bitmap: the painting is made in
            // the one shown before, which the window has let go.
            QImage& map = Bitmaps.Map;
            // spare_ is reused only when it matches in size and format and is not shared;
            // otherwise a fresh image is made.
            if (spare_.size() != map.size() || spare_.format() != map.format() || !spare_.isDetached())
                spare_ = QImage(map.size(), map.format());
            spare_.setDotsPerMeterX(map.dotsPerMeterX());
            spare_.setDotsPerMeterY(map.dotsPerMeterY());
            spare_.setDevicePixelRatio(map.devicePixelRatio());
            // After the swap, the map is the unshared image, and spare_ holds the one the window
            // shows.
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
        // Recorded before drawing, so the change count and time match what PrepareScene compares
        // against next.
        rangesDrawn_ = Ranges.Changes;
        rangesDrawnAt_ = now;
        DrawStaticLayers(complete);
        c.End();
        // The cache is taken even after a failed layer. It is marked valid only when all layers
        // finished, so otherwise the next painting draws them again.
        Bitmaps.Cache = Bitmaps.Map.copy();
        if (complete) {
            BackgroundValid = true;
            View.RedrawAll = false;
        }
    }
    // Each of the aircraft layer and the info box has its own guard, so a failure in one still
    // lets the other draw and the picture be shown.
    RunLayer(kAircraftGuard, "aircraft", [&] {
        if (BeforeLayer) BeforeLayer(kAircraftGuard);
        DrawAircraft();
    });
    RunLayer(kInfoBoxGuard, "info box", [&] { DrawInfoBox(); });
    Present();
    // Taken after painting, so RepaintIfChanged compares the next scene with what was shown.
    shownKey_ = SceneKey();
    shownKeyValid_ = true;
}

void SituationDisplay::Present()
{
    Bitmaps.MapCanvas.End();
    host_.ShowMap(Bitmaps.Map);
}

}  // namespace korvantis::display
