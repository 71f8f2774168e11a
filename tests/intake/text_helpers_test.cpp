/*
 * Checks the text formatting helpers: coordinates as decimal degrees, degrees and minutes, or
 * degrees, minutes and seconds, given in degrees or in radians with the format taken from
 * TextOptions; whole-degree bearings in full or half-circle form; interrogator codes; zero-padded
 * octal; and single hex digits.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <cmath>

#include "intake/text_helpers.h"

using namespace korvantis::intake;

namespace {

// The degree sign; expected strings write '*' for it and the lambda swaps it in.
const QString deg = QString(QChar(0x00B0));

TEST(TextHelpers, CoordinatesInTheThreeFormats)
{
    // 51.99999 shows how each format rounds: decimal and minutes round up to 52, while seconds,
    // 0.99999 * 3600 = 3599.964, show as 59' 59'' with no carry into the degree.
    const struct { double d; const char* dec; const char* dm; const char* dms; } cases[] = {
        {51.5, "51.5000*", "51* 30.00'", "51* 30' 0''"},
        {-6.25, "-6.2500*", "-6* 15.00'", "-6* 15' 0''"},
        {7.3, "7.3000*", "7* 18.00'", "7* 18' 0''"},
        {12.35, "12.3500*", "12* 21.00'", "12* 21' 0''"},
        {51.99999, "52.0000*", "52* 0.00'", "51* 59' 59''"},
        {0.0, "0.0000*", "0* 0.00'", "0* 0' 0''"},
        {-179.123456, "-179.1235*", "-179* 7.41'", "-179* 7' 24''"},
        {51.19, "51.1900*", "51* 11.40'", "51* 11' 24''"},
    };
    for (const auto& c : cases) {
        auto expect = [](const char* s) { return QString::fromLatin1(s).replace(QLatin1Char('*'), deg); };
        EXPECT_EQ(FormatCoordDeg(c.d, CoordFormat::Decimal), expect(c.dec)) << c.d;
        EXPECT_EQ(FormatCoordDeg(c.d, CoordFormat::DegMin), expect(c.dm)) << c.d;
        EXPECT_EQ(FormatCoordDeg(c.d, CoordFormat::DegMinSec), expect(c.dms)) << c.d;
    }
}

TEST(TextHelpers, RadiansUseTheChosenFormat)
{
    TextOptions texts;
    texts.Coordinates = CoordFormat::DegMin;
    EXPECT_EQ(FormatCoordRad(51.5 * M_PI / 180.0, texts), QStringLiteral("51") + deg + QStringLiteral(" 30.00'"));
    texts.Coordinates = CoordFormat::Decimal;
    EXPECT_EQ(FormatCoordRad(-6.25 * M_PI / 180.0, texts), QStringLiteral("-6.2500") + deg);
}

TEST(TextHelpers, Bearings)
{
    // The half form gives bearings above 180 as negative, 181 as -179, while 180 stays 180; 359.6
    // rounds to 360 and shows as 0.
    const struct { double rad; const char* full; const char* half; } cases[] = {
        {3 * M_PI / 2, "270", "-90"}, {-M_PI / 2, "270", "-90"}, {M_PI, "180", "180"},
        {0, "0", "0"}, {2 * M_PI, "0", "0"}, {0.5 * M_PI / 180, "0", "0"},     // 0.5 rounds to even
        {1.5 * M_PI / 180, "2", "2"}, {359.6 * M_PI / 180, "0", "0"}, {181 * M_PI / 180, "181", "-179"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatAngle(c.rad, false), QString::fromLatin1(c.full)) << c.rad;
        EXPECT_EQ(FormatAngle(c.rad, true), QString::fromLatin1(c.half)) << c.rad;
    }
}

TEST(TextHelpers, CodesAndDigits)
{
    // Codes 0 to 15 are II; from 16 on they are SI with 16 taken off, so 80 gives SI-64.
    EXPECT_EQ(FormatInterrogator(0), QStringLiteral("II-0"));
    EXPECT_EQ(FormatInterrogator(15), QStringLiteral("II-15"));
    EXPECT_EQ(FormatInterrogator(16), QStringLiteral("SI-0"));
    EXPECT_EQ(FormatInterrogator(80), QStringLiteral("SI-64"));

    // The width only pads: 0100000 needs six digits and shows all six, and -1 gives an empty
    // string.
    EXPECT_EQ(FormatOctal(07700, 4), QStringLiteral("7700"));
    EXPECT_EQ(FormatOctal(5, 4), QStringLiteral("0005"));
    EXPECT_EQ(FormatOctal(0, 0), QStringLiteral("0"));
    EXPECT_EQ(FormatOctal(0100000, 4), QStringLiteral("100000"));
    EXPECT_EQ(FormatOctal(-1, 4), QString());

    const char* digits = "0123456789ABCDEFabcdef";
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 10, 11, 12, 13, 14, 15};
    // Both cases of A to F map to 10 to 15; any other character, the degree sign included, gives
    // 0.
    for (int i = 0; digits[i]; ++i)
        EXPECT_EQ(HexDigitOrZero(QLatin1Char(digits[i])), values[i]);
    for (char c : {'G', 'g', ' ', '*', ';'})
        EXPECT_EQ(HexDigitOrZero(QLatin1Char(c)), 0);
    EXPECT_EQ(HexDigitOrZero(QChar(0x00B0)), 0);
}

} // namespace
