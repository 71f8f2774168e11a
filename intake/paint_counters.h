#pragma once
#include "intake/layer.h"

namespace korvantis::intake {

// The map's paint bookkeeping, owned by the map's view state: main-loop
// ticks since the last paint, and the aircraft highlighted by a table click
// with its countdown.  The main loop counts the ticks and the countdown, the
// decoder asks for a repaint when one is due and lists only the highlighted
// aircraft while the countdown runs, the painter clears the ticks.
struct PaintCounters {
    int PaintTicks = 0;
    int HighlightCount = 0;
    int HighlightPlane = -1;
    // The main loop's status step: the highlight's countdown.
    void FadeHighlight()
    {
        if (HighlightCount > 0)
            HighlightCount -= 2;
    }
};

}  // namespace korvantis::intake
