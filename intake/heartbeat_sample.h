#pragma once
#include <cstdint>

#include "intake/layer.h"

namespace korvantis::intake {

// One status report of the maker's decoder.
struct HeartBeatSample {
    uint16_t URef;
    uint16_t USignal;
    uint16_t HeaderErrors;
    uint16_t DataErrors;
    uint8_t Flag;
    uint16_t Sent;
    uint16_t Lost;
    uint16_t Frames;
};

}  // namespace korvantis::intake
