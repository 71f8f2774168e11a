#pragma once
#include "intake/layer.h"

namespace korvantis::intake {

// What the two lists show: read by the intake, the decoder and the run logs,
// switched by the window.  The program core holds the one object; the
// intake and the others are handed it.
struct ListingState {
    // Map only: the side panel with both lists is hidden.
    bool FullScreen = false;
    // The decoded-data list is shown (the main window hides it at start).
    bool DecodedListVisible = true;
    // The decoded-data list takes lines (its click toggle).
    bool DecodedListing = true;
    // The info list shows every raw frame (its click toggle).
    bool ListAllFrames = false;
};

}  // namespace korvantis::intake
