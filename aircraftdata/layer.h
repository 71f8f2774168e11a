#pragma once
// The code of the aircraft data is in korvantis::aircraftdata, which sees the layers it builds
// on, as the build gives it their headers.

#include "intake/layer.h"

namespace korvantis::intake {}
namespace korvantis::aircraftdata {
using namespace korvantis::intake;
}  // namespace korvantis::aircraftdata
