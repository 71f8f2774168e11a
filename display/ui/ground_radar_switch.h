#pragma once
#include "display/ui/layer.h"

namespace korvantis::display::ui {

// The "Ground RADAR" layer as other features switch it on or off: the map's
// layer flag is its one value, the View menu's item shows it.
class GroundRadarSwitch {
public:
    // Sets the layer flag; the check mark follows.  Repaints nothing: the
    // caller asks for the picture it needs.
    virtual void SetGroundRadar(bool on) = 0;

protected:
    ~GroundRadarSwitch() = default;
};

}  // namespace korvantis::display::ui
