#pragma once
// The code of the simulators is in korvantis::sim, which sees the layers it builds
// on, as the build gives it their headers.

#include "platform/layer.h"

namespace korvantis::platform {}
namespace korvantis::sim {
using namespace korvantis::platform;
}  // namespace korvantis::sim
