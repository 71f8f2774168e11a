#pragma once
// Who answers the country of a 24-bit address: the country table of the
// aircraft data.  Those that show a country (the map's info box) take the
// answering object in their constructor.
#include <QString>

#include "intake/layer.h"

namespace korvantis::intake {

class CountryLookup {
public:
    virtual ~CountryLookup() = default;
    // The country text of the address, padded with blanks as the tables
    // show it.
    virtual QString CountryText(int address) const = 0;
};

}  // namespace korvantis::intake
