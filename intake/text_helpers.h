#pragma once
// Conversions between numbers and the texts the lists show.
#include <QString>

#include "intake/layer.h"

namespace korvantis::intake {

// The Coordinates menu: "51,1234", "51:11,22'", "51:11'22''".
enum class CoordFormat { Decimal, DegMin, DegMinSec };

// How coordinates and angles are written.  The program core holds the one
// copy; the View menus set it, the lists, tables, map texts and server
// lines read it.
struct TextOptions {
    CoordFormat Coordinates = CoordFormat::Decimal;
    bool Heading180 = false;   // angles shown -179..180 instead of 0..359
};

extern const QChar kDegreeSign;

QString FormatCoordDeg(double deg, CoordFormat fmt);
inline QString FormatCoordDeg(double deg, const TextOptions& o) { return FormatCoordDeg(deg, o.Coordinates); }
QString FormatCoordRad(double rad, CoordFormat fmt);
inline QString FormatCoordRad(double rad, const TextOptions& o) { return FormatCoordRad(rad, o.Coordinates); }
// An angle as whole degrees, 0..359, or -179..180 with heading180.
long long Rad2Degrees(double rad, bool heading180);
QString FormatAngle(double rad, bool heading180);
inline QString FormatAngle(double rad, const TextOptions& o) { return FormatAngle(rad, o.Heading180); }
QString FormatInterrogator(int code);
QString FormatOctal(long long value, int digits);
int HexDigitOrZero(QChar ch);

}  // namespace korvantis::intake
