#pragma once
// The windows of the intake are in korvantis::intake::ui, which sees its core
// (the enclosing namespace) and the layers whose headers they include.

#include "intake/layer.h"
#include "platform/ui/layer.h"

namespace korvantis::platform::ui {}
namespace korvantis::intake::ui {
using namespace korvantis::platform::ui;
}  // namespace korvantis::intake::ui
