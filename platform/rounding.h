#pragma once
// round() in this program sends exact halves to the even neighbour
// (12.5 -> 12, 13.5 -> 14); trunc and div cut toward zero.
#include <cmath>
#include <cstdint>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "platform/layer.h"

namespace korvantis::platform {

inline int64_t RoundHalfEven(double x)
{
#if defined(__SSE2__) && defined(__x86_64__)
    // The processor's conversion rounds so in the default rounding mode,
    // which the program never leaves: the same number as below for every
    // x, whole numbers and halves of either sign alike, and for a NaN or a
    // number beyond 64 bits the same "integer indefinite" the conversion
    // below comes to.  One instruction instead of two library calls.
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    double r = std::floor(x);
    const double diff = x - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0))
        r += 1.0;
    return static_cast<int64_t>(r);
#endif
}

// The same, as an int (pixel places, counts).
inline int RoundToInt(double x)
{
    return static_cast<int>(RoundHalfEven(x));
}

// Floor-based remainder for integers (result has the sign of m).
inline int64_t FloorMod(int64_t a, int64_t m)
{
    const int64_t r = a % m;
    return (r != 0 && ((r < 0) != (m < 0))) ? r + m : r;
}

}  // namespace korvantis::platform
