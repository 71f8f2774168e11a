#include "platform/numtext.h"

#include <QLocale>

namespace korvantis::platform {

QString FormatFixed(double x, int decimals)
{
    return QString::number(x, 'f', decimals);
}

QString FormatInt(long long v) { return QString::number(v); }

std::optional<double> ParseDouble(const QString& s)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(s.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<long long> ParseInt(const QString& s)
{
    bool ok = false;
    const long long v = s.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<long long> ParseHex(const QString& s)
{
    if (s.isEmpty() || s.size() > 15)
        return std::nullopt;
    long long v = 0;
    for (QChar c : s) {
        const int d = c.unicode() < 128 ? HexDigitValue(static_cast<unsigned char>(c.unicode())) : -1;
        if (d < 0)
            return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

}  // namespace korvantis::platform
