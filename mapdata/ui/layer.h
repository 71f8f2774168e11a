#pragma once
// The windows of the map data files are in korvantis::mapdata::ui, which sees its core
// (the enclosing namespace) and the layers whose headers they include.

#include "mapdata/layer.h"
#include "platform/ui/layer.h"
#include "display/ui/layer.h"

namespace korvantis::platform::ui {}
namespace korvantis::display::ui {}
namespace korvantis::mapdata::ui {
using namespace korvantis::platform::ui;
using namespace korvantis::display::ui;
}  // namespace korvantis::mapdata::ui
