#pragma once
// The code of the platform is in korvantis::platform; it builds on no other layer.

namespace korvantis::platform {}
