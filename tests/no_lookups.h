#pragma once
// The answers of an empty aircraft database and an empty country table,
// for the cores tests build without the aircraft data.
#include <cstring>

#include "intake/airframe_lookup.h"
#include "intake/country_lookup.h"
#include "intake/track_projection.h"

using namespace korvantis::intake;

namespace testsupport {

class NoAirframes final : public AirframeLookup {
public:
    Airframe FindAirframe(int address) const override
    {
        Airframe a;
        std::memset(&a, 0, sizeof a);
        a.Icao24 = address;
        return a;
    }
};

class NoCountries final : public CountryLookup {
public:
    QString CountryText(int /*address*/) const override { return QString(); }
};

inline const NoAirframes& UnknownAirframes()
{
    static const NoAirframes none;
    return none;
}

inline const NoCountries& UnknownCountries()
{
    static const NoCountries none;
    return none;
}

// Track points left where they are, for decoders without a map.
class NoProjection final : public TrackProjection {
public:
    void Project(GeoPoint& /*point*/) override {}
};

inline NoProjection& Unprojected()
{
    static NoProjection none;
    return none;
}

} // namespace testsupport
