#pragma once
// The code of the intake is in korvantis::intake, which sees the layers it builds
// on, as the build gives it their headers.

#include "platform/layer.h"

namespace korvantis::platform {}
namespace korvantis::intake {
using namespace korvantis::platform;
}  // namespace korvantis::intake
