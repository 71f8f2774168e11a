#include "aircraftdata/table_rows.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace {

struct ColumnDef {
    const char* header;
    int width;
    int key;   // -1: the column number itself
};

const ColumnDef kMainColumns[] = {
    {"Nr.", 40, kSortSlot},       {"ICAO24", 50, kSortAddress},   {"Regist.", 68, kSortCountry},
    {"Ident", 63, kSortIdent},    {"Alt", 50, kSortAltitude},     {"Lat", 50, kSortLat},
    {"Long", 50, kSortLon},       {"Speed", 40, kSortSpeed},      {"Head.", 40, kSortHeading},
    {"Climb", 45, kSortVertRate}, {"Type", 50, kSortTypeCode},    {"T-out", 40, kSortLastSeen},
};

const ColumnDef kBigColumns[] = {
    {"Nr.", 40, kSortSlot},         {"ICAO24", 64, kSortAddress},   {"Regist.", 70, kSortCountry},
    {"Ident", 65, kSortIdent},      {"Nation", 65, kSortCountry},   {"Alt", 50, kSortAltitude},
    {"Lat", 64, kSortLat},          {"Long", 64, kSortLon},         {"Speed", 40, kSortSpeed},
    {"Head.", 40, kSortHeading},    {"Climb", 50, kSortVertRate},   {"Type", 64, kSortTypeCode},
    {"Sub-Type", 90, kSortTypeText}, {"T-out", 40, kSortLastSeen},  {"Squawk", 64, kSortModeA},
    {"Dist [km]", 64, kSortDistance}, {"Direction", 64, -1},        {"detected at", 64, -1},
    {"Interrogator", 64, -1},       {"CPR-Quality", 64, -1},
};

constexpr int kMainCount = static_cast<int>(std::size(kMainColumns));
constexpr int kBigCount = static_cast<int>(std::size(kBigColumns));

const ColumnDef* Column(TableKind kind, int column)
{
    if (column < 0)
        return nullptr;
    if (kind == TableKind::Main)
        return column < kMainCount ? &kMainColumns[column] : nullptr;
    return column < kBigCount ? &kBigColumns[column] : nullptr;
}

// What each column of either table shows.
enum class Shows {
    Slot, Address, RegOrCountry, Ident, Country, Altitude, LatFixed, LonFixed, LatCoord, LonCoord, Speed, Heading,
    Climb, TypeCode, TypeText, Age, Squawk, Distance, Direction, DetectedAt, Interrogator, Quality, Nothing
};

Shows WhatColumnShows(TableKind kind, int column)
{
    static const Shows kMain[] = {Shows::Slot,     Shows::Address,  Shows::RegOrCountry, Shows::Ident,
                                  Shows::Altitude, Shows::LatFixed, Shows::LonFixed,     Shows::Speed,
                                  Shows::Heading,  Shows::Climb,    Shows::TypeCode,     Shows::Age};
    static const Shows kBig[] = {Shows::Slot,     Shows::Address,    Shows::RegOrCountry, Shows::Ident,
                                 Shows::Country,  Shows::Altitude,   Shows::LatCoord,     Shows::LonCoord,
                                 Shows::Speed,    Shows::Heading,    Shows::Climb,        Shows::TypeCode,
                                 Shows::TypeText, Shows::Age,        Shows::Squawk,       Shows::Distance,
                                 Shows::Direction, Shows::DetectedAt, Shows::Interrogator, Shows::Quality};
    if (kind == TableKind::Main)
        return column >= 0 && column < kMainCount ? kMain[column] : Shows::Nothing;
    return column >= 0 && column < kBigCount ? kBig[column] : Shows::Nothing;
}

QString Text(const char* s, int len)
{
    return QString::fromLatin1(s, len);
}

template <int N>
std::string_view View(const FixedText<N>& t)
{
    return std::string_view(t.s, static_cast<size_t>(t.Length()));
}

template <int N>
bool SameText(const FixedText<N>& a, const FixedText<N>& b)
{
    return View(a) == View(b);
}

// Reals compared so that the order is total even for a NaN.
bool RealLess(double a, double b)
{
    if (std::isnan(a))
        return !std::isnan(b);
    if (std::isnan(b))
        return false;
    return a < b;
}

} // namespace

int64_t AgeSeconds(TDateTime now, TDateTime lastSeen)
{
    double s = (now - lastSeen) * kSecondsPerDay;
    if (!std::isfinite(s))
        return 0;
    // A time in days carries about a microsecond of noise; at whole
    // milliseconds a half second is a half again.
    s = std::nearbyint(std::clamp(s, -1e12, 1e12) * 1000.0) / 1000.0;
    return RoundHalfEven(s);
}

TableRowValues MakeRow(const AircraftRecord& a, int slot, const QString& country, TDateTime now, bool staleMark)
{
    TableRowValues r;
    r.Slot = slot;
    r.Icao24 = a.Icao24;
    r.Country = country;
    r.Ident = a.Ident;
    r.Known = a.DbEntry.Known != 0;
    if (r.Known) {
        r.Registration = a.DbEntry.Registration;
        r.TypeCode = a.DbEntry.TypeCode;
        r.TypeText = a.DbEntry.TypeText;
    } else {
        r.Registration.Clear();
        r.TypeCode.Clear();
        r.TypeText.Clear();
    }
    r.Airborne = a.Airborne != 0;
    r.Altitude = a.Altitude;
    r.Lat = a.Lat;
    r.Lon = a.Lon;
    r.Speed = a.Speed;
    r.Heading = a.Heading;
    r.VertRate = a.VertRate;
    r.LastSeen = a.LastSeen;
    r.FirstSeen = a.FirstSeen;
    r.Age = AgeSeconds(now, a.LastSeen);
    r.StaleMark = staleMark;
    r.ModeA = a.ModeA;
    r.ModeAText = a.ModeAText;
    r.Distance = a.Distance;
    r.Bearing = a.Bearing;
    r.IffCode = a.IffCode;
    r.PosQuality = a.PosQuality;
    return r;
}

int ColumnCount(TableKind kind)
{
    return kind == TableKind::Main ? kMainCount : kBigCount;
}

QString HeaderText(TableKind kind, int column)
{
    const ColumnDef* c = Column(kind, column);
    return c ? QString::fromLatin1(c->header) : QString();
}

int ColumnWidth(TableKind kind, int column)
{
    const ColumnDef* c = Column(kind, column);
    return c ? c->width : 64;
}

int ColumnSortKey(TableKind kind, int column)
{
    const ColumnDef* c = Column(kind, column);
    if (!c)
        return column;
    return c->key >= 0 ? c->key : column;
}

QString CellText(TableKind kind, const TableRowValues& r, int column)
{
    switch (WhatColumnShows(kind, column)) {
    case Shows::Slot:
        return QString::number(r.Slot);
    case Shows::Address:
        return QString::number(static_cast<uint32_t>(r.Icao24) & 0xFFFFFFu, 16).toUpper().rightJustified(6, u'0');
    case Shows::RegOrCountry:
        return r.Known ? r.Registration.Str() : r.Country;
    case Shows::Ident:
        return r.Ident.Str();
    case Shows::Country:
        return r.Country;
    case Shows::Altitude:
        if (!r.Airborne)
            return QStringLiteral("ground");
        return r.Altitude != 0 ? QString::number(r.Altitude) : QString();
    case Shows::LatFixed:
        return r.Lat != 0.0 ? QString::number(r.Lat, 'f', 2) : QString();
    case Shows::LonFixed:
        return r.Lon != 0.0 ? QString::number(r.Lon, 'f', 2) : QString();
    case Shows::LatCoord:
        return r.Lat != 0.0 ? FormatCoordDeg(r.Lat) : QString();
    case Shows::LonCoord:
        return r.Lon != 0.0 ? FormatCoordDeg(r.Lon) : QString();
    case Shows::Speed:
        return r.Speed != 0.0 ? QString::number(RoundHalfEven(r.Speed)) : QString();
    case Shows::Heading:
        return r.Heading != kHeadingUnknown ? FormatAngle(r.Heading) : QString();
    case Shows::Climb:
        return r.VertRate != 0 ? QString::number(r.VertRate) : QString();
    case Shows::TypeCode:
        return r.Known ? r.TypeCode.Str() : QString();
    case Shows::TypeText:
        return r.Known ? r.TypeText.Str() : QString();
    case Shows::Age:
        return r.StaleMark ? QString::number(r.Age) + QStringLiteral(" M") : QString::number(r.Age);
    case Shows::Squawk:
        return r.ModeA != 0 ? r.ModeAText.Str() : QString();
    case Shows::Distance:
        return r.Distance != kDistanceUnknown ? QString::number(RoundHalfEven(r.Distance)) : QString();
    case Shows::Direction:
        return r.Distance != kDistanceUnknown ? FormatAngle(r.Bearing) : QString();
    case Shows::DetectedAt:
        return FormatDateTime(kClockTimePattern, r.FirstSeen);
    case Shows::Interrogator:
        return r.IffCode >= 0 ? FormatInterrogator(r.IffCode) : QString();
    case Shows::Quality:
        return QString::number(r.PosQuality);
    case Shows::Nothing:
        break;
    }
    return QString();
}

bool SameCell(TableKind kind, const TableRowValues& a, const TableRowValues& b, int column)
{
    switch (WhatColumnShows(kind, column)) {
    case Shows::Slot:
        return a.Slot == b.Slot;
    case Shows::Address:
        return a.Icao24 == b.Icao24;
    case Shows::RegOrCountry:
        if (a.Known != b.Known)
            return false;
        return a.Known ? SameText(a.Registration, b.Registration) : a.Country == b.Country;
    case Shows::Ident:
        return SameText(a.Ident, b.Ident);
    case Shows::Country:
        return a.Country == b.Country;
    case Shows::Altitude:
        return a.Airborne == b.Airborne && (!a.Airborne || a.Altitude == b.Altitude);
    case Shows::LatFixed:
    case Shows::LatCoord:
        return a.Lat == b.Lat;
    case Shows::LonFixed:
    case Shows::LonCoord:
        return a.Lon == b.Lon;
    case Shows::Speed:
        return a.Speed == b.Speed;
    case Shows::Heading:
        return a.Heading == b.Heading;
    case Shows::Climb:
        return a.VertRate == b.VertRate;
    case Shows::TypeCode:
        return a.Known == b.Known && (!a.Known || SameText(a.TypeCode, b.TypeCode));
    case Shows::TypeText:
        return a.Known == b.Known && (!a.Known || SameText(a.TypeText, b.TypeText));
    case Shows::Age:
        return a.Age == b.Age && a.StaleMark == b.StaleMark;
    case Shows::Squawk:
        return a.ModeA == b.ModeA && (a.ModeA == 0 || SameText(a.ModeAText, b.ModeAText));
    case Shows::Distance:
        return a.Distance == b.Distance;
    case Shows::Direction:
        return (a.Distance == kDistanceUnknown) == (b.Distance == kDistanceUnknown) &&
               (a.Distance == kDistanceUnknown || a.Bearing == b.Bearing);
    case Shows::DetectedAt:
        return a.FirstSeen == b.FirstSeen;
    case Shows::Interrogator:
        return a.IffCode == b.IffCode;
    case Shows::Quality:
        return a.PosQuality == b.PosQuality;
    case Shows::Nothing:
        break;
    }
    return true;
}

bool KeyLess(int key, const TableRowValues& a, const TableRowValues& b)
{
    switch (key) {
    case kSortSlot:
        return a.Slot < b.Slot;
    case kSortAddress:
        return a.Icao24 < b.Icao24;
    case kSortCountry:
        // Byte-wise: the texts are Latin-1, so their UTF-16 units order as bytes.
        return QStringView(a.Country).compare(QStringView(b.Country), Qt::CaseSensitive) < 0;
    case kSortIdent:
        return View(a.Ident) < View(b.Ident);
    case kSortAltitude:
        return a.Altitude < b.Altitude;
    case kSortLat:
        return RealLess(a.Lat, b.Lat);
    case kSortLon:
        return RealLess(a.Lon, b.Lon);
    case kSortSpeed:
        return RealLess(a.Speed, b.Speed);
    case kSortHeading:
        return RealLess(a.Heading, b.Heading);
    case kSortVertRate:
        return a.VertRate < b.VertRate;
    case kSortTypeCode:
        return View(a.TypeCode) < View(b.TypeCode);
    case kSortTypeText:
        return View(a.TypeText) < View(b.TypeText);
    case kSortLastSeen:
        return RealLess(a.LastSeen, b.LastSeen);
    case kSortModeA:
        return a.ModeA < b.ModeA;
    case kSortDistance:
        return RealLess(a.Distance, b.Distance);
    default:
        return false;
    }
}

void SortRows(std::vector<TableRowValues>& rows, int key, bool reverse)
{
    if (key >= 0 && key < kSortKeyCount && rows.size() >= 2) {
        // Sorting positions keeps the rows in place until their order is known.
        std::vector<int> order(rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(),
                         [&rows, key](int a, int b) { return KeyLess(key, rows[b], rows[a]); });
        std::vector<TableRowValues> sorted;
        sorted.reserve(rows.size());
        for (int i : order)
            sorted.push_back(std::move(rows[i]));
        rows.swap(sorted);
    }
    if (reverse)
        std::reverse(rows.begin(), rows.end());
}
