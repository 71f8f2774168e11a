#pragma once
// The polyline rule, one point at a time: a point not drawable lifts the
// pen; a pen-up point (Lon = Lat = 0) lifts it and moves there; any other
// point is joined to the last one while the pen is down.  Consecutive
// drawable points are gathered and drawn as one polyline.
//
// What the rule draws goes to an output with the canvas's calls
// SetPenColor(bgr), Polyline(points, count) and MoveTo(x, y): the canvas
// itself (PolylineDrawer), or a recorder that keeps the calls for later
// (the track cache).  The same rule thus feeds both.
#include <QPoint>
#include <cstdint>
#include <vector>

#include "platform/canvas.h"
#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::display {

template <class Output>
class BasicPolylineDrawer {
public:
    BasicPolylineDrawer() = default;
    explicit BasicPolylineDrawer(Output out) : out_(out) {}

    Output& Out() { return out_; }
    const Output& Out() const { return out_; }

    void Begin(int cx, int cy)   // pen up, centre of the bitmap
    {
        cx_ = cx;
        cy_ = cy;
        run_.clear();
        penDown_ = false;
        colourSet_ = false;
    }
    void Point(const GeoPoint& p)
    {
        if (p.Visible && penDown_ && !run_.empty() && !(p.Lon == 0.0 && p.Lat == 0.0)) {
            const QPoint px(cx_ + p.X, cy_ + p.Y);
            if (run_.back() != px) run_.push_back(px);
            return;
        }
        OtherPoint(p.Visible, p.Lon == 0.0 && p.Lat == 0.0, p.X, p.Y);
    }
    // A point (x, y) from the centre; penUp: Lon = Lat = 0.
    void Point(bool visible, bool penUp, int x, int y)
    {
        // The common case inline: a drawable point while the pen is down.
        if (visible && penDown_ && !run_.empty() && !penUp) {
            const QPoint px(cx_ + x, cy_ + y);
            if (run_.back() != px) run_.push_back(px);
            return;
        }
        OtherPoint(visible, penUp, x, y);
    }
    // The pen colour for the segments that end at the next points; a change
    // ends the present run.
    void SetColour(uint32_t bgr)
    {
        if (colourSet_ && bgr == colour_) return;
        ChangeColour(bgr);
    }
    void End()   // draws what is gathered; the pen goes up
    {
        Flush();
        if (colourSet_) out_.SetPenColor(colour_);
        penDown_ = false;
    }

    // The state between points: the run gathered and not drawn yet, the
    // pen colour (when one was set).
    const std::vector<QPoint>& Run() const { return run_; }
    bool ColourSet() const { return colourSet_; }
    uint32_t Colour() const { return colour_; }

private:
    // Out of the common case's way.
    [[gnu::noinline]] void OtherPoint(bool visible, bool penUp, int x, int y)
    {
        if (!visible) {
            Flush();
            penDown_ = false;
            return;
        }
        const QPoint px(cx_ + x, cy_ + y);
        if (penUp) {
            Flush();
            penDown_ = false;
            out_.MoveTo(px.x(), px.y());
            return;
        }
        if (!penDown_) {
            Flush();
            run_.push_back(px);
        } else if (run_.empty() || run_.back() != px) {
            run_.push_back(px);
        }
        penDown_ = true;
    }
    [[gnu::noinline]] void ChangeColour(uint32_t bgr)
    {
        if (penDown_ && !run_.empty()) {
            // The segment to the next point takes the new colour: the run
            // ends here and the next one starts at the same pixel.
            const QPoint last = run_.back();
            Flush();
            run_.push_back(last);
        }
        colour_ = bgr;
        colourSet_ = true;
    }
    void Flush()
    {
        if (run_.size() >= 2) {
            if (colourSet_) out_.SetPenColor(colour_);
            out_.Polyline(run_.data(), static_cast<int>(run_.size()));
        } else if (run_.size() == 1) {
            out_.MoveTo(run_[0].x(), run_[0].y());
        }
        run_.clear();
    }

    Output out_{};
    std::vector<QPoint> run_;
    int cx_ = 0, cy_ = 0;
    bool penDown_ = false;
    uint32_t colour_ = 0;
    bool colourSet_ = false;
};

// The canvas as the drawer's output.
struct CanvasLines {
    Canvas* canvas = nullptr;
    void SetPenColor(uint32_t bgr) { canvas->SetPenColor(bgr); }
    void Polyline(const QPoint* points, int count) { canvas->Polyline(points, count); }
    void MoveTo(int x, int y) { canvas->MoveTo(x, y); }
};

class PolylineDrawer : public BasicPolylineDrawer<CanvasLines> {
public:
    explicit PolylineDrawer(Canvas& canvas) : BasicPolylineDrawer(CanvasLines{&canvas}) {}
};

}  // namespace korvantis::display
