#pragma once
// The code of the main window is in korvantis::shell, which sees the layers whose
// headers it includes.

#include "platform/layer.h"
#include "platform/ui/layer.h"
#include "intake/layer.h"
#include "intake/ui/layer.h"
#include "display/layer.h"
#include "display/ui/layer.h"
#include "mapdata/layer.h"
#include "mapdata/ui/layer.h"
#include "aircraftdata/layer.h"
#include "aircraftdata/ui/layer.h"
#include "links/layer.h"
#include "links/ui/layer.h"

namespace korvantis::platform {}
namespace korvantis::platform::ui {}
namespace korvantis::intake {}
namespace korvantis::intake::ui {}
namespace korvantis::display {}
namespace korvantis::display::ui {}
namespace korvantis::mapdata {}
namespace korvantis::mapdata::ui {}
namespace korvantis::aircraftdata {}
namespace korvantis::aircraftdata::ui {}
namespace korvantis::links {}
namespace korvantis::links::ui {}
namespace korvantis::shell {
using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::intake;
using namespace korvantis::intake::ui;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::mapdata;
using namespace korvantis::mapdata::ui;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
}  // namespace korvantis::shell
