#pragma once
// The windows of the map are in korvantis::display::ui, which sees its core
// (the enclosing namespace) and the layers whose headers they include.

#include "display/layer.h"
#include "platform/ui/layer.h"
#include "aircraftdata/layer.h"
#include "links/layer.h"

namespace korvantis::platform::ui {}
namespace korvantis::aircraftdata {}
namespace korvantis::links {}
namespace korvantis::display::ui {
using namespace korvantis::platform::ui;
using namespace korvantis::aircraftdata;
using namespace korvantis::links;
}  // namespace korvantis::display::ui
