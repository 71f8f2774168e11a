#pragma once
// Numbers as text with "." as the decimal separator, whatever the locale.
#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/layer.h"

namespace korvantis::platform {

// The digits of a hexadecimal text, upper case.
inline constexpr char kHexDigits[] = "0123456789ABCDEF";

QString FormatFixed(double x, int decimals);          // "12.34"
QString FormatInt(long long v);
std::optional<double> ParseDouble(const QString& s);   // "." only, surrounding blanks allowed
std::optional<long long> ParseInt(const QString& s);
std::optional<long long> ParseHex(const QString& s);   // hexadecimal digits only, no prefix

// Value of one hexadecimal digit, or -1.
constexpr int HexDigitValue(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace korvantis::platform
