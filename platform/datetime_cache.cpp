#include "platform/datetime_cache.h"

#include <cmath>

namespace korvantis::platform {

long long WholeMilliseconds(TDateTime t)
{
    // The reading of ToQDateTime, which every text goes through.
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6)
        t = 0;
    const double days = std::floor(t);
    const long long ms = std::llround((t - days) * kSecondsPerDay * 1000.0);
    return static_cast<long long>(days) * 86400000LL + ms;
}

}  // namespace korvantis::platform
