/*
 * Turns numbers into the texts the lists show: coordinates in degrees in three formats, angles as
 * whole degrees, interrogator codes, zero-padded octal and a hex digit's value. Non-finite inputs
 * are shown as zero.
 */
#include "intake/text_helpers.h"

#include <algorithm>
#include <cmath>

#include "platform/numtext.h"
#include "platform/rounding.h"

namespace korvantis::intake {

const QChar kDegreeSign(0x00B0);

QString FormatCoordDeg(double d, CoordFormat fmt)
{
    if (!std::isfinite(d))
        d = 0.0;
    switch (fmt) {
    case CoordFormat::Decimal:
        return FormatFixed(d, 4) + kDegreeSign;
    // For example, 7.5 gives 45000 hundredths of a minute, shown as "7° 30.00'".
    case CoordFormat::DegMin: {
        // Round the total to hundredths of a minute first, so that 59.996'
        // carries into the next degree instead of showing 60.00'.
        const long long cm = RoundHalfEven(std::fabs(d) * 6000.0);
        QString s = d < 0 ? QStringLiteral("-") : QString();
        s += QString::number(cm / 6000) + kDegreeSign + QLatin1Char(' ');
        s += FormatFixed(static_cast<double>(cm % 6000) / 100.0, 2) + QLatin1Char('\'');
        return s;
    }
    case CoordFormat::DegMinSec: {
        // Minutes and seconds are truncated; a tiny allowance keeps values
        // such as 7.3 (= 7 deg 18 min) from losing a second to binary fractions.
        const long long sec = static_cast<long long>(std::floor(std::fabs(d) * 3600.0 + 1e-6));
        QString s = d < 0 ? QStringLiteral("-") : QString();
        s += QString::number(sec / 3600) + kDegreeSign + QLatin1Char(' ');
        s += QString::number((sec / 60) % 60) + QStringLiteral("' ");
        s += QString::number(sec % 60) + QStringLiteral("''");
        return s;
    }
    }
    return QString();
}

QString FormatCoordRad(double rad, CoordFormat fmt)
{
    return FormatCoordDeg(rad / (M_PI / 180.0), fmt);
}

long long Rad2Degrees(double r, bool heading180)
{
    // Adding 360 before the modulo keeps angles down to one turn below zero positive: -pi/2 gives
    // 270, and with heading180 that becomes -90. The clamp keeps huge values within what
    // RoundHalfEven can turn into an integer.
    double deg = r / (M_PI / 180.0) + 360.0;
    if (!std::isfinite(deg))
        deg = 0.0;
    long long n = RoundHalfEven(std::clamp(deg, -1e15, 1e15)) % 360;
    if (heading180 && n > 180)
        n -= 360;
    return n;
}

QString FormatAngle(double r, bool heading180)
{
    return QString::number(Rad2Degrees(r, heading180));
}

QString FormatInterrogator(int c)
{
    // Codes 0..15 are II codes, and the rest are SI codes counted from 16: 20 gives "SI-4".
    if (c < 16)
        return QStringLiteral("II-") + QString::number(c);
    return QStringLiteral("SI-") + QString::number(c - 16);
}

QString FormatOctal(long long v, int k)
{
    // Negative values give an empty text. Otherwise 8 with four digits gives "0010".
    if (v < 0)
        return QString();
    QString s = QString::number(v, 8);
    if (s.size() < k)
        s = s.rightJustified(k, QLatin1Char('0'));
    return s;
}

int HexDigitOrZero(QChar ch)
{
    const ushort u = ch.unicode();
    // Non-ASCII characters, and any character that is not a hex digit, both count as 0.
    if (u > 127)
        return 0;
    const int v = HexDigitValue(static_cast<unsigned char>(u));
    return v < 0 ? 0 : v;
}

}  // namespace korvantis::intake
