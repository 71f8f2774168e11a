#pragma once
// Altitude and identity codes of Mode S replies.
#include <QString>
#include <cstdint>

#include "intake/layer.h"

namespace korvantis::intake {

constexpr int32_t kAltitudeInvalid = -50000;

uint16_t GrayToBinary(uint16_t code);
int32_t GillhamToFeet(uint16_t word);
uint16_t IdentityBits(uint16_t field);
uint16_t Alt12ToGillham(uint16_t field);
// marker receives the unit/marker text the decoded text shows.
int32_t DecodeAlt12(uint16_t field, QString& marker);
int32_t DecodeAC13(uint8_t byte2, uint8_t byte3, QString& marker);

}  // namespace korvantis::intake
