#pragma once
// What the attached decoder box is: its kind, the clock of its time tags and
// the stream formats it was switched to.  The decoder link is its one writer
// (it detects the box and switches the formats); the intake splits the port's
// stream by it and the main loop asks it, both through const references.
#include <cstdint>

#include "intake/layer.h"

namespace korvantis::intake {

struct AttachedBox {
    // The detected kind: 0 none, 1 own decoder or GNS5890, 2 rxControl, 3 Beast.
    int DetectedDecoder = 0;
    // The time-tag clock in Hz; 0: the frames carry no time tags.
    int MlatClock = 0;
    // The own decoder's binary format ("binary data format").
    bool BinaryDataFormat = false;
    // The Beast menu's "binary format".
    bool BeastBinaryFormat = false;
    // The automatic gain runs ("automatic"): the own frames are counted for it.
    bool AgcAutoOn = false;
};

}  // namespace korvantis::intake
