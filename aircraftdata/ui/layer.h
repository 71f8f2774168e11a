#pragma once
// The windows of the aircraft data are in korvantis::aircraftdata::ui, which sees its core
// (the enclosing namespace) and the layers whose headers they include.

#include "aircraftdata/layer.h"
#include "platform/ui/layer.h"
#include "display/layer.h"
#include "display/ui/layer.h"
#include "links/layer.h"
#include "links/ui/layer.h"

namespace korvantis::platform::ui {}
namespace korvantis::display {}
namespace korvantis::display::ui {}
namespace korvantis::links {}
namespace korvantis::links::ui {}
namespace korvantis::aircraftdata::ui {
using namespace korvantis::platform::ui;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
}  // namespace korvantis::aircraftdata::ui
