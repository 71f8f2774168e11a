/*
 * Runs the five-step offset probe: each call advances the phase, counts frames after the up and
 * down offsets, and every 25 steps may move the centre 5 mV.
 */
#include "links/auto_gain.h"

#include <algorithm>

#include "platform/rounding.h"

namespace korvantis::links {

int AutoGain::Clamped(int centre)
{
    // The steps of +-5 mV stay within the menu's range.
    return std::clamp(centre, kAgcMinOffset + 5, kAgcMaxOffset - 5);
}

void AutoGain::Start(int lastOffset)
{
    phase_ = 0;
    ratio_ = 100;
    centre_ = Clamped(lastOffset);
    up_ = 0;
    down_ = 0;
}

AutoGain::Step AutoGain::Next(int frames)
{
    ++phase_;
    Step step;
    switch (phase_ % 5) {
    case 1:
        if (down_ > 0)
            ratio_ = static_cast<int>(RoundHalfEven(up_ * 100.0 / down_));
        if (phase_ > 24) {
            int centre = centre_;
            if (up_ > 300 && down_ > 300) {
                if (ratio_ > 110)
                    centre += 5;
                if (ratio_ < 90)
                    centre -= 5;
            }
            centre_ = Clamped(centre);
            ratio_ = 100;
            phase_ = 0;
            up_ = 0;
            down_ = 0;
        }
        // Clamping here also covers Next running before Start, so centre plus or minus 5 stays
        // within the menu's range.
        centre_ = Clamped(centre_);
        step.SendOffset = centre_ + 5;
        break;
    case 2:
    case 4:
        step.ClearFrameCount = true;
        break;
    case 3:
        up_ += frames;
        step.SendOffset = centre_ - 5;
        break;
    default:
        down_ += frames;
        break;
    }
    return step;
}

}  // namespace korvantis::links
