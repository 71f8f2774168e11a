#pragma once
// The automatic gain of the own decoder: a state machine of five steps a
// period (the main loop runs one step every 126th tick).  Step 1 sets the
// offset 5 mV above the centre, step 2 clears the own-frame count, step 3
// adds the count to the "up" total and sets the offset 5 mV below, step 4
// clears the count, step 5 adds it to the "down" total.  After five
// periods (step 1 of the 26th), with more than 300 frames on each side, the
// centre moves 5 mV towards the side that took more than 10 % more frames;
// the centre stays within 45..245 mV, so that both offsets lie within the
// menu's 40..250 mV.  Pure: it talks to no port; the link sends what a step
// asks for.
#include <cstdint>

#include "links/layer.h"

namespace korvantis::links {

// The range the automatic gain keeps its offsets in.
constexpr int kAgcMinOffset = 40;
constexpr int kAgcMaxOffset = 250;

class AutoGain {
public:
    // What one step asks of the link.
    struct Step {
        int SendOffset = -1;          // the offset to set, mV; -1: none
        bool ClearFrameCount = false; // the own-frame count := 0
    };

    // Switched on: the centre starts at the offset last set (within range),
    // the counters at 0.
    void Start(int lastOffset);
    // One step; frames: the own frames counted since the count was cleared.
    Step Next(int frames);

    int Centre() const { return centre_; }
    int Phase() const { return phase_; }
    int UpCount() const { return up_; }
    int DownCount() const { return down_; }
    // Up to down in percent at the last step 1 (100 when not known).
    int Ratio() const { return ratio_; }

private:
    static int Clamped(int centre);
    int centre_ = 0;
    int phase_ = 0;
    int up_ = 0;
    int down_ = 0;
    int ratio_ = 100;
};

}  // namespace korvantis::links
