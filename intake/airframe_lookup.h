#pragma once
// Who answers the database entry of a 24-bit address: the aircraft
// database.  The aircraft table takes it in its constructor.
#include "intake/aircraft.h"
#include "intake/layer.h"

namespace korvantis::intake {

class AirframeLookup {
public:
    virtual ~AirframeLookup() = default;
    // The entry of the address; one that is not there answers Known = 0.
    virtual Airframe FindAirframe(int address) const = 0;
};

}  // namespace korvantis::intake
