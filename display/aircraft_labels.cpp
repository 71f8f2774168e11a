#include "display/aircraft_labels.h"

#include <cstdlib>

#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace korvantis::display {

QString AltitudeText(const AircraftRecord& a, int shown, bool feetBelowTransition, int transAlt)
{
    if (a.Airborne == 0) return QStringLiteral("ground");
    if (feetBelowTransition && shown <= transAlt) return QString::number(shown);
    return QStringLiteral("F") + QString::number(RoundHalfEven(shown / 100.0));
}

QString ClimbSign(int vertRate)
{
    if (vertRate < 0) return QStringLiteral("-");
    if (vertRate > 0) return QStringLiteral("+");
    return QStringLiteral(" ");
}

QString DatabaseText(const AircraftRecord& a)
{
    if (!a.DbEntry.Known) return QString();
    return a.DbEntry.Registration.Str() + QStringLiteral("  ") + a.DbEntry.TypeCode.Str();
}

QString Icao24Text(int address)
{
    return QStringLiteral("%1").arg(address & 0xFFFFFF, 6, 16, QChar('0')).toUpper();
}

std::vector<LabelLine> TwoLineLabel(const AircraftRecord& a, int slot, int shown, int s)
{
    QString first = QString::number(slot);
    if (a.DbEntry.Known) first += QStringLiteral("  ") + DatabaseText(a);
    QString second = AltitudeText(a, shown, false, 0) + ClimbSign(a.VertRate);
    if (a.Speed != 0) second += QStringLiteral("  ") + QString::number(RoundHalfEven(a.Speed));
    return {{3, -6 * s, first}, {3, 6 * s, second}};
}

std::vector<LabelLine> ThreeFourLineLabel(const AircraftRecord& a, int slot, int shown, bool fourLines,
                                          int transAlt, int s, const TextOptions& texts)
{
    std::vector<LabelLine> lines;
    lines.push_back({5, -6 * s, QString::number(slot) + QStringLiteral("  ") + a.Ident.Str()});
    lines.push_back({5, 6 * s,
                     a.DbEntry.Known ? DatabaseText(a)
                                     : QStringLiteral("<") + Icao24Text(a.Icao24) + QStringLiteral(">")});
    lines.push_back({5, 18 * s, AltitudeText(a, shown, true, transAlt) + ClimbSign(a.VertRate)});
    QString second;
    if (a.Heading != kHeadingUnknown) {
        if (a.Speed != 0) second = QString::number(RoundHalfEven(a.Speed));
        second += QStringLiteral("  H") + FormatAngle(a.Heading, texts);
    }
    lines.push_back({41, 18 * s, second});
    if (fourLines)
        lines.push_back({5, 30 * s, a.ModeA != 0 ? QStringLiteral("Sqk: ") + a.ModeAText.Str() : QString()});
    return lines;
}

std::vector<InfoRow> InfoBoxRows(const AircraftRecord& a, int slot, const QString& country,
                                 const TextOptions& texts)
{
    std::vector<InfoRow> rows;
    rows.push_back({QStringLiteral("Nr."), QString::number(slot)});
    rows.push_back({QStringLiteral("ICAO24"), Icao24Text(a.Icao24)});
    if (a.DbEntry.Known) rows.push_back({QStringLiteral("Regist."), a.DbEntry.Registration.Str()});
    if (!a.Ident.IsEmpty()) rows.push_back({QStringLiteral("Ident."), a.Ident.Str()});
    rows.push_back({QStringLiteral("Nation"), country});
    rows.push_back({QStringLiteral("Alt."), QString::number(a.Altitude) + QStringLiteral(" ft")});
    if (a.VertRate > 0)
        rows.push_back({QString(), QStringLiteral("+") + QString::number(a.VertRate) + QStringLiteral(" ft/min")});
    else if (a.VertRate < 0)
        rows.push_back({QString(), QStringLiteral("-") + QString::number(std::abs(static_cast<long long>(a.VertRate))) +
                                       QStringLiteral(" ft/min")});
    rows.push_back({QStringLiteral("Lat."), FormatCoordDeg(a.Lat, texts)});
    rows.push_back({QStringLiteral("Long."), FormatCoordDeg(a.Lon, texts)});
    if (a.Speed != 0)
        rows.push_back({QStringLiteral("Speed"), QString::number(RoundHalfEven(a.Speed)) + QStringLiteral(" kts")});
    if (a.Heading != kHeadingUnknown)
        rows.push_back({QStringLiteral("Head."), FormatAngle(a.Heading, texts) + kDegreeSign});
    if (a.DbEntry.Known) {
        rows.push_back({QStringLiteral("Type"), a.DbEntry.TypeCode.Str()});
        rows.push_back({QString(), a.DbEntry.TypeText.Str()});
    }
    if (a.ModeA != 0) rows.push_back({QStringLiteral("Squawk."), a.ModeAText.Str()});
    return rows;
}

}  // namespace korvantis::display
