#pragma once
// The code of the map data files is in korvantis::mapdata, which sees the layers it builds
// on, as the build gives it their headers.

#include "display/layer.h"

namespace korvantis::display {}
namespace korvantis::mapdata {
using namespace korvantis::display;
}  // namespace korvantis::mapdata
