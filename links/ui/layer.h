#pragma once
// The windows of the links are in korvantis::links::ui, which sees its core
// (the enclosing namespace) and the layers whose headers they include.

#include "links/layer.h"
#include "platform/ui/layer.h"
#include "mapdata/layer.h"

namespace korvantis::platform::ui {}
namespace korvantis::mapdata {}
namespace korvantis::links::ui {
using namespace korvantis::platform::ui;
using namespace korvantis::mapdata;
}  // namespace korvantis::links::ui
