#pragma once
// The code of the links is in korvantis::links, which sees the layers it builds
// on, as the build gives it their headers.

#include "intake/layer.h"

namespace korvantis::intake {}
namespace korvantis::links {
using namespace korvantis::intake;
}  // namespace korvantis::links
