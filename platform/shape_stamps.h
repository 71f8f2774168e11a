#pragma once
// The small circles and boxes the aircraft layer draws at every aircraft
// (the dot at a track's first point, circle symbols, the interrogator and
// selection rings) are drawn by the painter, without antialiasing and with
// a thin solid pen, on whole pixels: which pixels take the pen and which
// the brush depends on the shape's size, the pen's width and whether the
// brush is solid, not on where the shape lies or on the colours.  So they
// are found once, by drawing the shape in two colours of their own into a
// transparent image, and set directly at every later drawing.  A shape
// that comes out in other colours, or would touch the image's edge, is
// left to the painter.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvantis::platform {

class ShapeStamps {
public:
    static constexpr int kLargest = 64;   // the largest box kept, each way
    static constexpr size_t kKept = 64;   // stamps kept at once

    struct Run {
        int16_t dx, dy, length;   // from the box's top-left corner
        bool pen;                 // in the pen colour, else in the brush colour
    };
    struct Stamp {
        int shape = 0, w = 0, h = 0, penWidth = 0;
        bool solidBrush = false;
        bool usable = false;
        int left = 0, top = 0, right = 0, bottom = 0;   // round the pixels set (inclusive)
        std::vector<Run> runs;
    };

    const Stamp& Get(int shape, int w, int h, int penWidth, bool solidBrush)
    {
        for (const Stamp& s : stamps_)
            if (s.shape == shape && s.w == w && s.h == h && s.penWidth == penWidth && s.solidBrush == solidBrush)
                return s;
        if (stamps_.size() >= kKept) stamps_.clear();
        return stamps_.emplace_back(Make(shape, w, h, penWidth, solidBrush));
    }

private:
    static Stamp Make(int shape, int w, int h, int penWidth, bool solidBrush);

    std::vector<Stamp> stamps_;
};

}  // namespace korvantis::platform
