#pragma once
// The altitude colour ramp of tracks and range polygons: red at the ground,
// green at 20000 ft, blue at 40000 ft; $00BBGGRR.
#include <cstdint>

#include "display/layer.h"

namespace korvantis::display {

// The ramp from 0 to 40000 ft, one entry a foot, made at first use.
const uint32_t* AltitudeRamp();

inline uint32_t AltitudeColour(int32_t feet)
{
    if (feet < 0) return 0x0000FF;
    if (feet > 40000) return 0xFF0000;
    static const uint32_t* const ramp = AltitudeRamp();
    return ramp[feet];
}

}  // namespace korvantis::display
