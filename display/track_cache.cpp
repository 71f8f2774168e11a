#include "display/track_cache.h"

#include <algorithm>
#include <climits>

#include "display/altitude_colour.h"
#include "intake/aircraft.h"
#include "platform/canvas.h"

namespace korvantis::display {

// ---- the recorder ----------------------------------------------------------

namespace {

// Empties v; its memory goes as well when it is far more than its last
// use took, so that a slot that once held a long track does not keep that
// much for the short ones that follow it.
template <class V>
void ClearToItsUse(V& v)
{
    const size_t used = v.size();
    v.clear();
    if (v.capacity() > 4 * used + 256)
        V().swap(v);
}

template <class V>
size_t BytesOf(const V& v)
{
    return v.capacity() * sizeof(typename V::value_type);
}

}  // namespace

void TrackRecorder::Clear()
{
    ClearToItsUse(stream);
    ClearToItsUse(painterRuns);
    ClearToItsUse(painterPoints);
    pen = 0;
    penSet = false;
    pos = QPoint();
    posSet = false;
}

void RecordRun(const TrackGeometry& geometry, uint32_t pen, const QPoint* points, int count,
               std::vector<uint32_t>& out, std::vector<TrackRecorder::PainterRun>& runs,
               std::vector<QPoint>& runPoints)
{
    out.push_back(TrackRecorder::kMark | pen);
    if (RecordSolidPolyline(out, geometry.pixelsPerLine, geometry.width, geometry.height, points, count)) return;
    // The canvas hands such a run to the painter: it is drawn so again.
    out.back() = TrackRecorder::kMark | TrackRecorder::kPainter | static_cast<uint32_t>(runs.size());
    runs.push_back({static_cast<uint32_t>(runPoints.size()), static_cast<uint32_t>(count), pen});
    runPoints.insert(runPoints.end(), points, points + count);
}

void TrackRecorder::Polyline(const QPoint* points, int count)
{
    RecordRun(*geometry, pen, points, count, stream, painterRuns, painterPoints);
    pos = points[count - 1];
    posSet = true;
}

// ---- the cache -------------------------------------------------------------

TrackCache::PointKey TrackCache::KeyOf(const GeoPoint& p)
{
    PointKey k;
    k.X = p.X;
    k.Y = p.Y;
    k.Altitude = p.Altitude;
    k.Visible = p.Visible;
    k.PenUp = p.Lon == 0.0 && p.Lat == 0.0;
    k.Time = p.Time;
    return k;
}

bool TrackCache::Same(const PointKey& k, const GeoPoint& p)
{
    return k.X == p.X && k.Y == p.Y && k.Altitude == p.Altitude && k.Visible == p.Visible &&
           k.PenUp == (p.Lon == 0.0 && p.Lat == 0.0) && k.Time == p.Time;
}

void TrackCache::Replay(Canvas& canvas, uint32_t* pixels, const std::vector<uint32_t>& stream,
                        const std::vector<TrackRecorder::PainterRun>& runs, const std::vector<QPoint>& runPoints)
{
    uint32_t argb = 0;
    const uint32_t* s = stream.data();
    const uint32_t* const end = s + stream.size();
    while (s != end) {
        const uint32_t v = *s++;
        if (v < TrackRecorder::kMark) {
            pixels[v] = argb;
            continue;
        }
        if (!(v & TrackRecorder::kPainter)) {
            argb = ArgbFromBgr(v & 0xFFFFFF);
            continue;
        }
        const TrackRecorder::PainterRun& run = runs[v & 0xFFFFFF];
        canvas.SetPenColor(run.Colour);
        canvas.Polyline(runPoints.data() + run.First, static_cast<int>(run.Count));
    }
}

bool TrackCache::Draw(Canvas& canvas, const AircraftRecord& a, int slotIndex, bool byAltitude, int cx, int cy)
{
    uint32_t* pixels = canvas.StrokePixels();
    const QImage* target = canvas.Target();
    if (!pixels || !target || slotIndex < 0) return false;
    const int w = target->width(), h = target->height(), ppl = canvas.PixelsPerLine();
    // Offsets must stay below the recorder's marks.
    if (static_cast<int64_t>(ppl) * h >= static_cast<int64_t>(TrackRecorder::kPainter)) return false;
    if (ppl != geometry_.pixelsPerLine || w != geometry_.width || h != geometry_.height) {
        geometry_ = TrackGeometry{ppl, w, h};
        Invalidate();
    }
    if (static_cast<size_t>(slotIndex) >= slots_.size()) slots_.resize(static_cast<size_t>(slotIndex) + 1);
    Slot& slot = slots_[static_cast<size_t>(slotIndex)];
    TrackRecorder& rec = slot.drawer.Out();
    rec.geometry = &geometry_;

    const int count = std::min<int>(a.TrackLast, kTrackPoints - 1) + 1;
    const bool fresh = slot.generation != generation_ || slot.icao != a.Icao24 || slot.firstSeen != a.FirstSeen ||
                       slot.colour != a.Colour || slot.byAltitude != byAltitude || count < slot.taken ||
                       (slot.taken > 0 && !Same(slot.last, a.Track[slot.taken - 1]));
    if (fresh) {
        slot.generation = generation_;
        slot.icao = a.Icao24;
        slot.firstSeen = a.FirstSeen;
        slot.colour = a.Colour;
        slot.byAltitude = byAltitude;
        slot.taken = 0;
        slot.recorded = false;
        slot.left = slot.top = INT_MAX;
        slot.right = slot.bottom = INT_MIN;
        ++Rebuilds;
    } else if (count > slot.taken) {
        ++Extensions;
    }
    // The box round the visible points taken since the slot was made (from
    // the centre): the pixels of every run lie within a pixel of it.
    {
        int left = slot.left, right = slot.right, top = slot.top, bottom = slot.bottom;
        for (int j = slot.taken; j < count; ++j) {
            const GeoPoint& p = a.Track[j];
            if (!p.Visible) continue;
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
        }
        slot.left = left;
        slot.right = right;
        slot.top = top;
        slot.bottom = bottom;
    }
    const bool offBitmap = slot.right == INT_MIN || int64_t{cx} + slot.right < -2 || int64_t{cy} + slot.bottom < -2 ||
                           int64_t{cx} + slot.left > w + 1 || int64_t{cy} + slot.top > h + 1;
    if (offBitmap) {
        // Nothing of the track shows: its points are taken without
        // recording them, and the pen is left as the drawer leaves it (the
        // colour of the last point or the aircraft's, at the last visible
        // point).  The slot is recorded from its first point once it may
        // show.
        if (count > slot.taken) {
            slot.taken = count;
            slot.last = KeyOf(a.Track[count - 1]);
        }
        canvas.SetPenColor(byAltitude && count > 0 ? AltitudeColour(a.Track[count - 1].Altitude) : a.Colour);
        for (int j = count - 1; j >= 0; --j)
            if (a.Track[j].Visible) {
                canvas.MoveTo(cx + a.Track[j].X, cy + a.Track[j].Y);
                break;
            }
        return true;
    }
    if (!slot.recorded) {
        slot.recorded = true;
        slot.taken = 0;
        slot.openTaken = -1;
        rec.Clear();
        slot.drawer.Begin(cx, cy);
        slot.drawer.SetColour(a.Colour);
    }
    if (count > slot.taken) {
        BasicPolylineDrawer<TrackRecorder>& d = slot.drawer;
        if (byAltitude) {
            for (int j = slot.taken; j < count; ++j) {
                const GeoPoint& p = a.Track[j];
                d.SetColour(AltitudeColour(p.Altitude));
                d.Point(p);
            }
        } else {
            for (int j = slot.taken; j < count; ++j) d.Point(a.Track[j]);
        }
        slot.taken = count;
        slot.last = KeyOf(a.Track[count - 1]);
    }

    // The finished runs, then the open one as End() draws it.
    Replay(canvas, pixels, rec.stream, rec.painterRuns, rec.painterPoints);
    const std::vector<QPoint>& run = slot.drawer.Run();
    QPoint pos = rec.pos;
    bool posSet = rec.posSet;
    if (run.size() >= 2) {
        if (slot.openTaken != slot.taken) {
            ClearToItsUse(slot.open);
            ClearToItsUse(slot.openPainterRuns);
            ClearToItsUse(slot.openPainterPoints);
            // End() strokes the open run in the drawer's colour.
            const uint32_t pen = slot.drawer.ColourSet() ? slot.drawer.Colour() & 0xFFFFFF : rec.pen;
            RecordRun(geometry_, pen, run.data(), static_cast<int>(run.size()), slot.open, slot.openPainterRuns,
                      slot.openPainterPoints);
            slot.openTaken = slot.taken;
        }
        Replay(canvas, pixels, slot.open, slot.openPainterRuns, slot.openPainterPoints);
        pos = run.back();
        posSet = true;
    } else if (run.size() == 1) {
        pos = run[0];
        posSet = true;
    }
    if (slot.drawer.ColourSet()) canvas.SetPenColor(slot.drawer.Colour());
    if (posSet) canvas.MoveTo(pos.x(), pos.y());
    return true;
}

size_t TrackCache::HeldBytes() const
{
    size_t held = BytesOf(slots_);
    for (const Slot& slot : slots_) {
        const TrackRecorder& rec = slot.drawer.Out();
        held += BytesOf(rec.stream) + BytesOf(rec.painterRuns) + BytesOf(rec.painterPoints) + BytesOf(slot.open) +
                BytesOf(slot.openPainterRuns) + BytesOf(slot.openPainterPoints);
    }
    return held;
}

}  // namespace korvantis::display
