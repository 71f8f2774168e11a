#pragma once
// Conversions between numbers and the texts the lists show.
#include <QString>

// The Coordinates menu: "51,1234", "51:11,22'", "51:11'22''".
enum class CoordFormat { Decimal, DegMin, DegMinSec };

struct TextOptions {
    CoordFormat Coordinates = CoordFormat::Decimal;
    bool Heading180 = false;   // angles shown -179..180 instead of 0..359
};
// The program-wide choice (the menus write it).
TextOptions& TheTextOptions();

extern const QChar kDegreeSign;

QString FormatCoordDeg(double deg, CoordFormat fmt);
inline QString FormatCoordDeg(double deg) { return FormatCoordDeg(deg, TheTextOptions().Coordinates); }
QString FormatCoordRad(double rad);
// An angle as whole degrees, 0..359, or -179..180 with heading180.
long long Rad2Degrees(double rad, bool heading180);
QString FormatAngle(double rad, bool heading180);
inline QString FormatAngle(double rad) { return FormatAngle(rad, TheTextOptions().Heading180); }
QString FormatInterrogator(int code);
QString FormatOctal(long long value, int digits);
int HexDigitOrZero(QChar ch);
