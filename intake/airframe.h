#pragma once
#include "platform/fixed_text.h"
#include "intake/layer.h"

namespace korvantis::intake {

// One entry of the aircraft database.
struct Airframe {
    int Icao24;
    unsigned char Known;          // 1 found in the database
    FixedText<16> Registration;
    FixedText<16> TypeCode;       // ICAO type code, e.g. "B744"
    FixedText<32> TypeText;
};

}  // namespace korvantis::intake
