#pragma once
// The windows of the platform are in korvantis::platform::ui, which sees its core
// (the enclosing namespace).

#include "platform/layer.h"

namespace korvantis::platform::ui {}
