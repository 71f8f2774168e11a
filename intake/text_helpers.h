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

QString koordtostr_Grad(double deg, CoordFormat fmt);
inline QString koordtostr_Grad(double deg) { return koordtostr_Grad(deg, TheTextOptions().Coordinates); }
QString koordtostr(double rad);
// An angle as whole degrees, 0..359, or -179..180 with heading180.
long long Rad2Degrees(double rad, bool heading180);
QString rad2instr(double rad, bool heading180);
inline QString rad2instr(double rad) { return rad2instr(rad, TheTextOptions().Heading180); }
QString iicode2str(int code);
QString oct2str(long long value, int digits);
int asc2int(QChar ch);
