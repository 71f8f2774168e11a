#pragma once
// The altitude colour ramp of tracks and range polygons: red at the ground,
// green at 20000 ft, blue at 40000 ft; $00BBGGRR.
#include <cstdint>

uint32_t AltitudeColour(int32_t feet);
