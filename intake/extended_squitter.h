#pragma once
#include "intake/layer.h"

namespace korvantis::intake {

// Per-frame state of the extended squitter decoder (cleared with the rest of
// the frame's work state).
struct EsWork {
    double Rc = 0;            // containment radius, metres; 0 none
    void Clear() { Rc = 0; }
};

// Containment radius in metres of an ADS-B position type code (0 none).
double EsContainmentRadius(int typeCode);
// The 16-character name of an ADS-B message, or nullptr when the type code
// and subtype have none (they are then shown as "??" + TC + "-" + ST).
const char* EsMessageName(int typeCode, int subtype);

}  // namespace korvantis::intake
