#pragma once
// Helpers of the reply field decoders (the decoders themselves are members
// of Decoder, defined in field_decoders.cpp).
#include <cstdint>
#include <cstring>

#include "platform/numtext.h"
#include "intake/layer.h"

namespace korvantis::intake {

// One 6-bit character of an aircraft identification: 1..26 "A".."Z",
// 32 blank, 48..57 "0".."9"; any other value gives '?' and sets invalid.
char AisChar(int value, bool& invalid);

// A short text built in place, without allocation.  Texts longer than the
// buffer are cut.
struct TextBuf {
    static constexpr int kCap = 200;
    char s[kCap];
    int n = 0;

    void Add(const char* t, int len)
    {
        if (len > kCap - n) len = kCap - n;
        if (len <= 0) return;
        std::memcpy(s + n, t, static_cast<size_t>(len));
        n += len;
    }
    void Add(const char* t) { Add(t, static_cast<int>(std::strlen(t))); }
    void Char(char c)
    {
        if (n < kCap) s[n++] = c;
    }
    // Decimal.
    void Dec(long long v);
    // Upper-case hexadecimal with at least `digits` digits.
    void Hex(uint32_t v, int digits);
    // The bytes as 2 upper-case hexadecimal digits each.
    void HexBytes(const uint8_t* b, int count);
    // Octal with at least `digits` digits.
    void Oct(uint32_t v, int digits);
};

}  // namespace korvantis::intake
