#include "display/altitude_colour.h"

#include "platform/rounding.h"

uint32_t AltitudeColour(int32_t a)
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
