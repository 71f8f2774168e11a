#pragma once
// The Mode S CRC: generator $1FFF409, register constant $FFFA0480.
#include <cstdint>

#include "intake/layer.h"

namespace korvantis::intake {

// 24-bit CRC of the first 88 bits of a 112-bit frame.
uint32_t CrcLong(const uint8_t* frame);
// 24-bit CRC of the first 32 bits of a 56-bit frame.
uint32_t CrcShort(const uint8_t* frame);
// CrcLong when the downlink format is 16 or more, else CrcShort.
uint32_t ModeSCrc(const uint8_t* frame, int df);

}  // namespace korvantis::intake
