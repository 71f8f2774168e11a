#pragma once
#include "display/ui/layer.h"

namespace korvantis::display::ui {

// Loads the town table again, with the towns of at least this many
// millions; answered by the owner of the town loader.
class TownReload {
public:
    virtual void LoadTownsOver(double millions) = 0;

protected:
    ~TownReload() = default;
};

}  // namespace korvantis::display::ui
