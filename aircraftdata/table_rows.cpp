/*
 * Turns aircraft records into table rows and gives the two table views what they need from them:
 * headers, widths, cell texts, text lengths, cell equality and sort orders. FillRow copies a
 * record into a TableRowValues. Every per-column function goes through WhatColumnShows, which maps
 * a column of the main or big layout to what it shows, so the two layouts share one switch per
 * task. SortOrder packs each row's key into unsigned words, so that a single std::sort gives a
 * descending order with ties kept in row order; the result is reversed on request.
 */
#include "aircraftdata/table_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "aircraftdata/country_table.h"
#include "intake/text_helpers.h"
#include "platform/rounding.h"

namespace korvantis::aircraftdata {

namespace {

// One column of a layout: its header text, its width in pixels, and the sort key that
// ColumnSortKey answers for it.
struct ColumnDef {
    const char* header;
    int width;
    int key;   // -1: the column number itself
};

// The main layout. Its order must match kMain in WhatColumnShows, because both are indexed by the
// same column number. "Regist." sorts by the country text, even where a registration is shown.
const ColumnDef kMainColumns[] = {
    {"Nr.", 40, kSortSlot},       {"ICAO24", 50, kSortAddress},   {"Regist.", 68, kSortCountry},
    {"Ident", 63, kSortIdent},    {"Alt", 50, kSortAltitude},     {"Lat", 50, kSortLat},
    {"Long", 50, kSortLon},       {"Speed", 40, kSortSpeed},      {"Head.", 40, kSortHeading},
    {"Climb", 45, kSortVertRate}, {"Type", 50, kSortTypeCode},    {"T-out", 40, kSortLastSeen},
};

// The big layout, which must match kBig in the same way. The last four columns have key -1, so
// their sort key is the column number itself; "Direction", at column 16, gets key 16.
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

// Null for a column outside the layout; the callers then fall back to an empty header, width 64,
// and the column number as key.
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
    // Outside the layout this gives Nothing: an empty text, length 0, and SameCell answering true.
    if (kind == TableKind::Main)
        return column >= 0 && column < kMainCount ? kMain[column] : Shows::Nothing;
    return column >= 0 && column < kBigCount ? kBig[column] : Shows::Nothing;
}

template <int N>
std::string_view View(const FixedText<N>& t)
{
    // The view covers only the Length() characters, not the whole N-byte buffer.
    return std::string_view(t.s, static_cast<size_t>(t.Length()));
}

// Equal up to the end of the shorter text, one walk over both.
template <int N>
bool SameText(const FixedText<N>& a, const FixedText<N>& b)
{
    // strncmp stops at the first difference or NUL and reads at most N bytes, so a text filling
    // its whole buffer is still compared within bounds.
    return std::strncmp(a.s, b.s, N) == 0;
}

// Country texts of a pass are mostly one shared string per aircraft: the
// same storage is the same text without a look at the characters.
bool SameString(const QString& a, const QString& b)
{
    // Different sizes settle the question without looking at characters. The same storage answers
    // true at once; otherwise the characters are compared.
    if (a.size() != b.size())
        return false;
    return a.constData() == b.constData() || a == b;
}

// Reals compared so that the order is total even for a NaN.
bool RealLess(double a, double b)
{
    // A NaN is below every number and not below another NaN: NaN < 1 is true, while 1 < NaN and
    // NaN < NaN are false.
    if (std::isnan(a))
        return !std::isnan(b);
    if (std::isnan(b))
        return false;
    return a < b;
}

} // namespace

int64_t AgeSeconds(TDateTime now, TDateTime lastSeen)
{
    // The difference in days, scaled to seconds; a lastSeen in the future gives a negative age.
    double s = (now - lastSeen) * kSecondsPerDay;
    // An infinite or NaN difference counts as age 0.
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
    FillRow(r, a, slot, country, now, staleMark);
    return r;
}

void AssignRow(TableRowValues& to, const TableRowValues& from)
{
    // The base-class assignment copies the fields of TableRowFields. Country is then assigned only
    // when its data pointer or size differ, so a string that is already shared is not assigned
    // again.
    static_cast<TableRowFields&>(to) = from;
    if (to.Country.constData() != from.Country.constData() || to.Country.size() != from.Country.size())
        to.Country = from.Country;
}

void FillRow(TableRowValues& r, const AircraftRecord& a, int slot, const QString& country, TDateTime now,
             bool staleMark)
{
    r.Slot = slot;
    r.Icao24 = a.Icao24;
    // Assigning the same shared string again is skipped; it is compared by data pointer and size
    // only.
    if (r.Country.constData() != country.constData() || r.Country.size() != country.size())
        r.Country = country;
    r.Ident = a.Ident;
    r.Known = a.DbEntry.Known != 0;
    // For an unknown aircraft the database fields are cleared, so a reused row keeps no
    // registration or type from a previous fill.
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
    // Age is computed here from the caller's now, so all rows filled with the same now agree.
    r.Age = AgeSeconds(now, a.LastSeen);
    r.StaleMark = staleMark;
    r.ModeA = a.ModeA;
    r.ModeAText = a.ModeAText;
    r.Distance = a.Distance;
    r.Bearing = a.Bearing;
    r.IffCode = a.IffCode;
    r.PosQuality = a.PosQuality;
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
    // A column outside the layout is given width 64.
    return c ? c->width : 64;
}

namespace {

// The characters of a whole number as QString::number writes it.
int Digits(long long n)
{
    // The minus sign is counted. The magnitude is taken as unsigned, so negating the lowest long
    // long cannot overflow; -120 gives 4.
    int k = n < 0 ? 2 : 1;
    for (unsigned long long m = n < 0 ? 0ull - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
         m >= 10; m /= 10)
        ++k;
    return k;
}

// A text without the blanks that pad it.
int ShownLength(const QString& text)
{
    qsizetype n = text.size();
    // Trailing blanks are not counted: "abc" padded to 10 characters counts 3.
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return static_cast<int>(n);
}

// The longest of the texts a format gives for these values.
template <class Format>
int LongestOf(std::initializer_list<double> values, Format format)
{
    int longest = 0;
    for (double v : values)
        longest = std::max(longest, static_cast<int>(format(v).size()));
    return longest;
}

} // namespace

int LongestCellText(TableKind kind, int column, const TextOptions& texts)
{
    switch (WhatColumnShows(kind, column)) {
    case Shows::RegOrCountry:
    case Shows::Country:
        // Country texts are cut to at most kTextLongest characters by CountryTable, so that is
        // their widest.
        return CountryTable::kTextLongest;
    case Shows::Address:
        return 6;
    case Shows::LatFixed:
        // -89.99 is six characters, and -179.99 below is seven.
        return static_cast<int>(QString::number(-89.99, 'f', 2).size());
    case Shows::LonFixed:
        return static_cast<int>(QString::number(-179.99, 'f', 2).size());
    case Shows::LatCoord:
        return LongestOf({-89.99999, -10.99999}, [&](double d) { return FormatCoordDeg(d, texts); });
    case Shows::LonCoord:
        return LongestOf({-179.99999, -10.99999}, [&](double d) { return FormatCoordDeg(d, texts); });
    case Shows::Heading:
    case Shows::Direction:
        return LongestOf({-M_PI / 2, -3.0, 3.0, 6.2}, [&](double r) { return FormatAngle(r, texts); });
    case Shows::DetectedAt:
        // The clock pattern is measured on one sample time.
        return static_cast<int>(FormatDateTime(kClockTimePattern, 0.5).size());
    case Shows::Interrogator:
        // The longer of the texts for codes 15 and 79.
        return static_cast<int>(std::max(FormatInterrogator(15).size(), FormatInterrogator(16 + 63).size()));
    default:
        return 0;
    }
}

// Answers the character count of CellText's text without building it, for the columns whose text
// varies per row. The other columns (address, country, coordinates, angles, detection time,
// interrogator) answer 0; LongestCellText covers them.
int CellLength(TableKind kind, const TableRowValues& r, int column)
{
    switch (WhatColumnShows(kind, column)) {
    case Shows::Slot:
        return Digits(r.Slot);
    case Shows::RegOrCountry:
        // A country counts without its padding blanks, though CellText keeps them.
        return r.Known ? r.Registration.Length() : ShownLength(r.Country);
    case Shows::Ident:
        return r.Ident.Length();
    case Shows::Altitude:
        if (!r.Airborne)
            return 6;   // "ground"
        // 0 for an airborne aircraft without an altitude, matching the blank cell.
        return r.Altitude != 0 ? Digits(r.Altitude) : 0;
    case Shows::Speed:
        return r.Speed != 0.0 ? Digits(RoundHalfEven(r.Speed)) : 0;
    case Shows::Climb:
        return r.VertRate != 0 ? Digits(r.VertRate) : 0;
    case Shows::TypeCode:
        return r.Known ? r.TypeCode.Length() : 0;
    case Shows::TypeText:
        return r.Known ? r.TypeText.Length() : 0;
    case Shows::Age:
        // The stale mark adds " M": age 12 with the mark is 2 + 2 = 4.
        return Digits(r.Age) + (r.StaleMark ? 2 : 0);
    case Shows::Squawk:
        return r.ModeA != 0 ? r.ModeAText.Length() : 0;
    case Shows::Distance:
        return r.Distance != kDistanceUnknown ? Digits(RoundHalfEven(r.Distance)) : 0;
    case Shows::Quality:
        return Digits(r.PosQuality);
    default:
        return 0;
    }
}

int ColumnSortKey(TableKind kind, int column)
{
    const ColumnDef* c = Column(kind, column);
    if (!c)
        return column;
    // A key of -1, or a column outside the layout, sorts by the column number.
    return c->key >= 0 ? c->key : column;
}

QString CellText(TableKind kind, const TableRowValues& r, int column, const TextOptions& texts)
{
    switch (WhatColumnShows(kind, column)) {
    case Shows::Slot:
        return QString::number(r.Slot);
    case Shows::Address:
        // This gives the same text as AddressHex: 0xABC gives "000ABC".
        return QString::number(static_cast<uint32_t>(r.Icao24) & 0xFFFFFFu, 16).toUpper().rightJustified(6, u'0');
    case Shows::RegOrCountry:
        // A known aircraft shows its registration, any other its padded country.
        return r.Known ? r.Registration.Str() : r.Country;
    case Shows::Ident:
        return r.Ident.Str();
    case Shows::Country:
        return r.Country;
    case Shows::Altitude:
        // On the ground the cell reads "ground", whatever altitude is stored.
        if (!r.Airborne)
            return QStringLiteral("ground");
        return r.Altitude != 0 ? QString::number(r.Altitude) : QString();
    case Shows::LatFixed:
        // Each coordinate is blank on its own when it is exactly 0.
        return r.Lat != 0.0 ? QString::number(r.Lat, 'f', 2) : QString();
    case Shows::LonFixed:
        return r.Lon != 0.0 ? QString::number(r.Lon, 'f', 2) : QString();
    case Shows::LatCoord:
        return r.Lat != 0.0 ? FormatCoordDeg(r.Lat, texts) : QString();
    case Shows::LonCoord:
        return r.Lon != 0.0 ? FormatCoordDeg(r.Lon, texts) : QString();
    case Shows::Speed:
        return r.Speed != 0.0 ? QString::number(RoundHalfEven(r.Speed)) : QString();
    case Shows::Heading:
        return r.Heading != kHeadingUnknown ? FormatAngle(r.Heading, texts) : QString();
    case Shows::Climb:
        return r.VertRate != 0 ? QString::number(r.VertRate) : QString();
    case Shows::TypeCode:
        return r.Known ? r.TypeCode.Str() : QString();
    case Shows::TypeText:
        return r.Known ? r.TypeText.Str() : QString();
    case Shows::Age:
        // A stale row shows its age with " M" behind it.
        return r.StaleMark ? QString::number(r.Age) + QStringLiteral(" M") : QString::number(r.Age);
    case Shows::Squawk:
        return r.ModeA != 0 ? r.ModeAText.Str() : QString();
    case Shows::Distance:
        return r.Distance != kDistanceUnknown ? QString::number(RoundHalfEven(r.Distance)) : QString();
    case Shows::Direction:
        // The bearing is shown only while the distance is known.
        return r.Distance != kDistanceUnknown ? FormatAngle(r.Bearing, texts) : QString();
    case Shows::DetectedAt:
        return FormatDateTime(kClockTimePattern, r.FirstSeen);
    case Shows::Interrogator:
        // A negative IffCode leaves the cell blank.
        return r.IffCode >= 0 ? FormatInterrogator(r.IffCode) : QString();
    case Shows::Quality:
        return QString::number(r.PosQuality);
    case Shows::Nothing:
        break;
    }
    return QString();
}

// Compares the values CellText uses, not the texts. Values a cell does not show are not compared:
// an aircraft's altitude while it is on the ground, the type while it is unknown, or the bearing
// while the distance is unknown.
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
        return a.Known ? SameText(a.Registration, b.Registration) : SameString(a.Country, b.Country);
    case Shows::Ident:
        return SameText(a.Ident, b.Ident);
    case Shows::Country:
        return SameString(a.Country, b.Country);
    case Shows::Altitude:
        return a.Airborne == b.Airborne && (!a.Airborne || a.Altitude == b.Altitude);
    case Shows::LatFixed:
    case Shows::LatCoord:
        return a.Lat == b.Lat;
    case Shows::LonFixed:
    case Shows::LonCoord:
        return a.Lon == b.Lon;
    case Shows::Speed:
        // Speed, heading and distance are compared as stored, not as rounded for display.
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
    // A column outside the layout always counts as unchanged.
    return true;
}

// An ascending strict order for one key, matching the packed order used in SortOrder. An unknown
// key treats all rows as equal.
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

namespace {

// A row's sort key packed into four words that order as the key does
// (words compared first to last), with the row's position as the last
// word of the comparison: equal keys keep the given order.
struct SortItem {
    // The key, packed with the most significant part in k[0]; unused words stay 0.
    uint64_t k[4];
    // Telling a text from its own prefix needs the length when the packed words are equal.
    int len;   // the country's length in UTF-16 units (country key only)
    // The row's index in the input, used as the final tie-breaker and to reach the row.
    int pos;
};

uint64_t IntKey(int64_t v)
{
    // Flipping the sign bit maps signed order to unsigned: -1 becomes 0x7FFF...F and 0 becomes
    // 0x8000...0.
    return static_cast<uint64_t>(v) ^ (uint64_t{1} << 63);
}

// RealLess as an unsigned order: a NaN below every number, -0 equal to +0.
uint64_t RealKey(double d)
{
    if (std::isnan(d))
        return 0;
    // -0.0 == 0.0 is true, so both become +0.0 and get one key.
    if (d == 0.0)
        d = 0.0;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    constexpr uint64_t kSign = uint64_t{1} << 63;
    // Positives get the sign bit set; negatives have every bit inverted, so a larger magnitude
    // gives a smaller key. 1.0 gives 0xBFF0..., -1.0 gives 0x400F..., and -inf still lies above
    // the 0 of a NaN.
    return (bits & kSign) ? ~bits : (bits | kSign);
}

// Bytes in unsigned order, as string_view compares them; the texts hold no
// NUL before their end, so the zeros behind a shorter text order it first.
template <int N>
void PackText(const FixedText<N>& t, uint64_t (&k)[4])
{
    static_assert(N <= 32, "four words hold 32 bytes");
    const int len = t.Length();
    // Byte i goes to word i/8, first byte highest: "AB" gives k[0] = 0x4142000000000000.
    for (int i = 0; i < len; ++i)
        k[i / 8] |= static_cast<uint64_t>(static_cast<unsigned char>(t.s[i])) << (8 * (7 - i % 8));
}

// 16 UTF-16 units fill the four words, four per word.
constexpr int kPackedUnits = 16;

void PackUnits(const QString& t, uint64_t (&k)[4])
{
    // Only the first 16 units are packed; CompareKeys settles longer countries that tie on those.
    const int len = std::min(static_cast<int>(t.size()), kPackedUnits);
    const ushort* u = t.utf16();
    for (int i = 0; i < len; ++i)
        k[i / 4] |= static_cast<uint64_t>(u[i]) << (16 * (3 - i % 4));
}

void MakeItem(int key, const TableRowValues& r, SortItem& it)
{
    // The packers OR into the words, and SortOrder reuses one item across rows, so every word is
    // zeroed first.
    it.k[0] = it.k[1] = it.k[2] = it.k[3] = 0;
    it.len = 0;
    switch (key) {
    case kSortSlot: it.k[0] = IntKey(r.Slot); break;
    case kSortAddress: it.k[0] = IntKey(r.Icao24); break;
    case kSortCountry:
        PackUnits(r.Country, it.k);
        it.len = static_cast<int>(std::min<qsizetype>(r.Country.size(), std::numeric_limits<int>::max()));
        break;
    case kSortIdent: PackText(r.Ident, it.k); break;
    case kSortAltitude: it.k[0] = IntKey(r.Altitude); break;
    case kSortLat: it.k[0] = RealKey(r.Lat); break;
    case kSortLon: it.k[0] = RealKey(r.Lon); break;
    case kSortSpeed: it.k[0] = RealKey(r.Speed); break;
    case kSortHeading: it.k[0] = RealKey(r.Heading); break;
    case kSortVertRate: it.k[0] = IntKey(r.VertRate); break;
    case kSortTypeCode: PackText(r.TypeCode, it.k); break;
    case kSortTypeText: PackText(r.TypeText, it.k); break;
    case kSortLastSeen: it.k[0] = RealKey(r.LastSeen); break;
    case kSortModeA: it.k[0] = IntKey(r.ModeA); break;
    case kSortDistance: it.k[0] = RealKey(r.Distance); break;
    default: break;
    }
}

// -1, 0, 1: the key of a below, equal to, above that of b.
int CompareKeys(int key, const SortItem& a, const SortItem& b, const std::vector<TableRowValues>& rows)
{
    // Words are compared first to last, which for packed text is character by character.
    for (int i = 0; i < 4; ++i)
        if (a.k[i] != b.k[i])
            return a.k[i] < b.k[i] ? -1 : 1;
    if (key == kSortCountry) {
        // Both countries are longer than 16 units and their packed parts are equal, so only the
        // full strings can decide.
        if (a.len > kPackedUnits && b.len > kPackedUnits) {
            const int c = QStringView(rows[static_cast<size_t>(a.pos)].Country)
                              .compare(QStringView(rows[static_cast<size_t>(b.pos)].Country), Qt::CaseSensitive);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        // One is a prefix of the other: the shorter is smaller.
        if (a.len != b.len)
            return a.len < b.len ? -1 : 1;
    }
    return 0;
}

// A numeric key alone: a smaller item, one word to compare.
struct NumberItem {
    // A numeric key fills only the first word, so one word plus the position is enough.
    uint64_t k;
    int pos;
};

bool TextKey(int key)
{
    return key == kSortCountry || key == kSortIdent || key == kSortTypeCode || key == kSortTypeText;
}

// Buffers that keep their capacity between calls; each thread has its own pair.
thread_local std::vector<SortItem> tItems;
thread_local std::vector<NumberItem> tNumbers;

} // namespace

void SortOrder(const std::vector<TableRowValues>& rows, int key, bool reverse, std::vector<int>& order)
{
    const int n = static_cast<int>(rows.size());
    order.resize(static_cast<size_t>(n));
    // The numeric path: only it.k[0] of the packed item is kept.
    if (key >= 0 && key < kSortKeyCount && n >= 2 && !TextKey(key)) {
        std::vector<NumberItem>& items = tNumbers;
        items.resize(static_cast<size_t>(n));
        SortItem it;
        for (int i = 0; i < n; ++i) {
            MakeItem(key, rows[static_cast<size_t>(i)], it);
            items[static_cast<size_t>(i)] = {it.k[0], i};
        }
        std::sort(items.begin(), items.end(), [](const NumberItem& a, const NumberItem& b) {
            // Larger keys come first, and ties keep row order. Altitudes 1000, 3000, 1000 at rows
            // 0, 1, 2 give 1, 0, 2.
            return a.k != b.k ? a.k > b.k : a.pos < b.pos;
        });
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(i)] = items[static_cast<size_t>(i)].pos;
    } else if (key >= 0 && key < kSortKeyCount && n >= 2) {
        std::vector<SortItem>& items = tItems;
        items.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            MakeItem(key, rows[static_cast<size_t>(i)], items[static_cast<size_t>(i)]);
            items[static_cast<size_t>(i)].pos = i;
        }
        // Descending keys; the position as the last key makes the order the
        // one a stable sort gives, without a stable sort's buffer.
        std::sort(items.begin(), items.end(), [&rows, key](const SortItem& a, const SortItem& b) {
            const int c = CompareKeys(key, a, b, rows);
            return c != 0 ? c > 0 : a.pos < b.pos;
        });
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(i)] = items[static_cast<size_t>(i)].pos;
    } else {
        // An invalid key, or fewer than two rows, gives the rows in their given order.
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(i)] = i;
    }
    // The whole order is reversed, ties included: the example above becomes 2, 0, 1.
    if (reverse)
        std::reverse(order.begin(), order.end());
}

void SortRows(std::vector<TableRowValues>& rows, int key, bool reverse)
{
    std::vector<int> order;
    SortOrder(rows, key, reverse, order);
    std::vector<TableRowValues> sorted;
    sorted.reserve(rows.size());
    // Each row is moved exactly once, since order is a permutation of 0..n-1.
    for (int i : order)
        sorted.push_back(std::move(rows[static_cast<size_t>(i)]));
    // The swap leaves the moved-from rows in sorted, which is dropped on return.
    rows.swap(sorted);
}

}  // namespace korvantis::aircraftdata
