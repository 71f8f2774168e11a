#pragma once
// The aircraft's tracks as the aircraft layer strokes them, kept between
// paintings: per table slot the pixels the stroker set for each finished
// run of the track, in the order it set them, with the run's colour, and
// the run still open.  A repaint of the aircraft sets those pixels again
// instead of walking the 64-byte track points and stroking them anew.
//
// A slot's record follows its track: it is made again when the slot holds
// another aircraft (address, first-seen time or colour differ), when the
// colouring changes, when the track has fewer points than were taken or its
// last taken point is no longer what it was (a compressed track), and it
// takes the points a track has gained since.  A track wholly off the bitmap
// is not recorded until it may show.  Everything is made again after
// Invalidate() (a re-projection, a redraw of the static layers other than the
// one the growing range diagram asks for) and when the bitmap's size changes.  Points written in place elsewhere in a track are
// not noticed: whoever writes them re-projects or redraws.
#include <QPoint>
#include <cstdint>
#include <vector>

#include "display/polyline_drawer.h"
#include "platform/tdatetime.h"
#include "display/layer.h"

namespace korvantis::intake {
struct AircraftRecord;
}  // namespace korvantis::intake
namespace korvantis::platform {
class Canvas;
}  // namespace korvantis::platform

namespace korvantis::display {

struct TrackGeometry {
    int pixelsPerLine = 0, width = 0, height = 0;
};

// What the drawer sends while the track cache takes points: the finished
// runs' pixels (or, for a run the canvas leaves to the painter, the run's
// points) and where the pen ends.
struct TrackRecorder {
    // Entries below kMark are pixel offsets; kMark | bgr: the colour of
    // the pixels that follow; kMark | kPainter | i: painterRuns[i].
    static constexpr uint32_t kMark = 0x80000000u;
    static constexpr uint32_t kPainter = 0x40000000u;
    struct PainterRun {
        uint32_t First, Count;   // in painterPoints
        uint32_t Colour;
    };

    const TrackGeometry* geometry = nullptr;
    std::vector<uint32_t> stream;
    std::vector<PainterRun> painterRuns;
    std::vector<QPoint> painterPoints;
    uint32_t pen = 0;
    bool penSet = false;
    QPoint pos;
    bool posSet = false;

    void Clear();
    void SetPenColor(uint32_t bgr)
    {
        pen = bgr & 0xFFFFFF;
        penSet = true;
    }
    void MoveTo(int x, int y)
    {
        pos = QPoint(x, y);
        posSet = true;
    }
    void Polyline(const QPoint* points, int count);
};

// The stroke of one run in the pen colour: appended to out as the colour
// and the pixels, or as a painter run kept in runs and points.
void RecordRun(const TrackGeometry& geometry, uint32_t pen, const QPoint* points, int count,
               std::vector<uint32_t>& out, std::vector<TrackRecorder::PainterRun>& runs,
               std::vector<QPoint>& runPoints);

class TrackCache {
public:
    // Every slot is made again at its next painting.
    void Invalidate() { ++generation_; }

    // Draws the track of the aircraft in the slot onto the canvas as
    // SituationDisplay's drawer does (from Begin(cx, cy) and
    // SetColour(a.Colour) to End(), the points coloured by altitude or not),
    // the pen colour and position left as the drawer leaves them.  False,
    // with nothing drawn, when the canvas does not stroke into its pixels
    // itself with its present pen (the caller draws the track then).
    bool Draw(Canvas& canvas, const AircraftRecord& a, int slot, bool byAltitude, int cx, int cy);

    // The bytes the recorded tracks hold: about what the tracks drawn last
    // need, not the most any slot ever held.
    size_t HeldBytes() const;

    // For tests: slots made again from their first point, and slots that
    // took points they had gained, since the cache was made.
    int Rebuilds = 0;
    int Extensions = 0;

private:
    struct PointKey {
        int X = 0, Y = 0, Altitude = 0;
        bool Visible = false, PenUp = false;
        TDateTime Time = 0;
    };
    struct Slot {
        uint32_t generation = 0;   // 0: never made
        int32_t icao = 0;
        TDateTime firstSeen = 0;
        uint32_t colour = 0;
        bool byAltitude = false;
        int taken = 0;             // track points taken
        PointKey last;             // the last one taken
        // Round the visible points taken (from the centre; right = INT_MIN:
        // none); while it lies off the bitmap the points are taken without
        // being recorded.
        int left = 0, top = 0, right = 0, bottom = 0;
        bool recorded = false;
        BasicPolylineDrawer<TrackRecorder> drawer;
        // The open run's pixels, recorded for the run as it was at
        // openTaken points taken (-1: not recorded).
        std::vector<uint32_t> open;
        std::vector<TrackRecorder::PainterRun> openPainterRuns;
        std::vector<QPoint> openPainterPoints;
        int openTaken = -1;
    };
    static PointKey KeyOf(const GeoPoint& p);
    static bool Same(const PointKey& k, const GeoPoint& p);
    static void Replay(Canvas& canvas, uint32_t* pixels, const std::vector<uint32_t>& stream,
                       const std::vector<TrackRecorder::PainterRun>& runs, const std::vector<QPoint>& runPoints);

    uint32_t generation_ = 1;
    TrackGeometry geometry_;
    std::vector<Slot> slots_;
};

}  // namespace korvantis::display
