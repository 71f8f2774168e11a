#include "display/altitude_colour.h"

#include <array>
#include <memory>

#include "platform/rounding.h"

namespace korvantis::display {

namespace {

uint32_t ComputeAltitudeColour(int32_t a)
{
    if (a < 0) return 0x0000FF;
    if (a > 40000) return 0xFF0000;
    if (a < 20000) {
        const uint32_t e = static_cast<uint32_t>(RoundHalfEven(a / 20000.0 * 255.0));
        return (255 - e) | (e << 8);
    }
    const uint32_t e = static_cast<uint32_t>(RoundHalfEven((a - 20000) / 20000.0 * 255.0));
    return ((255 - e) << 8) | (e << 16);
}

} // namespace

// Every track point asks for its colour: the ramp from 0 to 40000 ft is
// computed once, by the same formula.
const uint32_t* AltitudeRamp()
{
    static const std::unique_ptr<std::array<uint32_t, 40001>> ramp = [] {
        auto r = std::make_unique<std::array<uint32_t, 40001>>();
        for (int32_t a = 0; a <= 40000; ++a) (*r)[static_cast<size_t>(a)] = ComputeAltitudeColour(a);
        return r;
    }();
    return ramp->data();
}

}  // namespace korvantis::display
