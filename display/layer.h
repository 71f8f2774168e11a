#pragma once
// The code of the map is in korvantis::display, which sees the layers it builds
// on, as the build gives it their headers.

#include "intake/layer.h"

namespace korvantis::intake {}
namespace korvantis::display {
using namespace korvantis::intake;
}  // namespace korvantis::display
