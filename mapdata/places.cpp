/*
 * Loads towns and airports into their tables and attaches runway and ILS data to the loaded
 * airports. LoadPorts also marks each airport in the AirportGrid. For runway and ILS files,
 * LoadBlocks finds each "$TYPE=" line and passes it to a block handler. The handler reads the
 * airport code and runway from the line before it, finds the airport through an AirportIndex and
 * fills the airport's first free slot. Airports must therefore be loaded before runway and ILS
 * files, and the index must match the table as it stands.
 */
#include "mapdata/places.h"

#include <QByteArray>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/programdir.h"
#include "platform/text_lines.h"

namespace korvantis::mapdata {

namespace {

// A span into text owned elsewhere; it is valid only while that QByteArray lives.
struct Line {
    const char* p;
    const char* e;
    int Size() const { return static_cast<int>(e - p); }
    // Characters from (1-based) up to count of them, as far as the line goes.
    QByteArray Mid(int from, int count) const
    {
        // 1-based: on a line of size 5, Mid(4, 4) gives start 3 and n = min(4, 2) = 2, the last
        // two characters. from 0 or past the end gives an empty array.
        const int start = from - 1;
        if (start >= Size() || start < 0) return QByteArray();
        const int n = std::min(count, Size() - start);
        return QByteArray(p + start, n);
    }
};

std::vector<Line> SplitLines(const QByteArray& text)
{
    std::vector<Line> lines;
    ForEachLine(text, [&](const char* b, const char* e) { lines.push_back({b, e}); });
    return lines;
}

// The fields of a line separated by sep.
std::vector<Line> Fields(const char* p, const char* end, char sep)
{
    std::vector<Line> out;
    const char* start = p;
    // Empty fields are kept: "a::b" gives "a", "" and "b", and an empty line gives one empty
    // field.
    for (const char* q = p;; ++q) {
        if (q == end || *q == sep) {
            out.push_back({start, q});
            if (q == end) break;
            start = q + 1;
        }
    }
    return out;
}

bool FieldInt(const std::vector<Line>& f, size_t i, long long& out)
{
    // A missing field counts as unreadable.
    return i < f.size() && ParseInteger(f[i].p, f[i].e, out);
}

bool FieldIs(const std::vector<Line>& f, size_t i, const char* text)
{
    const size_t n = std::strlen(text);
    // An exact match with no trimming, so "S " is not "S".
    return i < f.size() && static_cast<size_t>(f[i].Size()) == n && std::memcmp(f[i].p, text, n) == 0;
}

QString SsbFolder() { return ProgramDir() + QStringLiteral("ssb1/"); }

bool IsTypeLine(const Line& l) { return l.Size() >= 6 && std::memcmp(l.p, "$TYPE=", 6) == 0; }

} // namespace

double TownThresholdMillions(TownThreshold t)
{
    switch (t) {
    case TownThreshold::Over300k: return 0.3;
    case TownThreshold::Over1Million: return 1.0;
    case TownThreshold::Over3Million: return 3.0;
    case TownThreshold::Over100k: break;
    }
    // Over100k and any value not listed above give 0.1 million.
    return 0.1;
}

void LoadTowns(TownTable& towns, double threshold, MapDataHost& host, const QString& name)
{
    QByteArray text;
    if (!ReadMapFile(LocateMapFile(name), name, host, text)) return;
    // Cleared only after the file was read.
    towns.Clear();
    bool ended = false;
    long long bad = 0, notStored = 0;
    ForEachLine(text, [&](const char* line, const char* end) {
        if (ended || line == end) return;
        const char c = *line;
        // A line starting with '%' ends the data.
        if (c == '%') {
            ended = true;
            return;
        }
        // The class letter A..Z must open the line; other lines are skipped without being counted.
        if (c < 'A' || c > 'Z') return;
        const char* q = line + 1;
        double lon = 0, lat = 0, unused = 0, population = 0;
        if (!NextDecimal(q, end, lon) || !NextDecimal(q, end, lat) || !NextDecimal(q, end, unused) ||
            !NextDecimal(q, end, population) || !OnGlobe(lat, lon)) {
            ++bad;
            return;
        }
        // A town below the threshold (in millions) is skipped without being counted.
        if (population < threshold) return;
        if (towns.Count() >= TownTable::kCapacity) {
            ++notStored;
            return;
        }
        // The name: from the first character in blank..z after the number
        // up to the next one outside that range.
        while (q < end && !(*q >= ' ' && *q <= 'z')) ++q;
        const char* nameStart = q;
        while (q < end && *q >= ' ' && *q <= 'z') ++q;
        Town t{};
        t.Position = MakeGeoPoint(lat * kDegToRad, lon * kDegToRad);
        t.Class = c;
        t.Population = population;
        t.Name.Set(nameStart, static_cast<int>(q - nameStart));
        towns.Append(t);
    });
    host.Info.AddInfoLine(QString::number(towns.Count()) + QStringLiteral(" Towns loaded"));
    ReportBadLines(host, bad, name);
    ReportNotLoaded(host, notStored, "towns", name);
}

void LoadPorts(const QString& name, AirportTable& airports, AirportGrid& grid, MapDataHost& host)
{
    // The grid is emptied even when the file cannot be read; the airport table is emptied only
    // after a successful read.
    grid.Clear();
    QByteArray text;
    if (!ReadMapFile(LocateMapFile(name), name, host, text)) return;
    airports.Clear();
    long long bad = 0, notStored = 0;
    // One record is reused for every line; its runways and ILS slots are reset before each append
    // so nothing carries over.
    Airport a{};
    ForEachLine(text, [&](const char* line, const char* end) {
        if (line == end) return;
        const std::vector<Line> f = Fields(line, end, ':');
        // Fields 5-7 are latitude degrees, minutes and seconds, field 8 "S" for south. Fields 9-11
        // are longitude, field 12 "E" for east, field 13 elevation.
        long long latD, latM, latS, lonD, lonM, lonS;
        if (!FieldInt(f, 5, latD) || !FieldInt(f, 6, latM) || !FieldInt(f, 7, latS) || !FieldInt(f, 9, lonD) ||
            !FieldInt(f, 10, lonM) || !FieldInt(f, 11, lonS)) {
            ++bad;
            return;
        }
        // For example 50:2:0 gives 50 + 2/60 = 50.0333.
        double lat = latD + latM / 60.0 + latS / 3600.0;
        if (lat == 0) return;   // an empty record: not counted
        if (FieldIs(f, 8, "S")) lat = -lat;
        double lon = lonD + lonM / 60.0 + lonS / 3600.0;
        // Any value other than "E", an empty field too, makes the longitude west.
        if (!FieldIs(f, 12, "E")) lon = -lon;
        if (!OnGlobe(lat, lon)) {
            ++bad;
            return;
        }
        if (airports.Count() >= AirportTable::kCapacity) {
            ++notStored;
            return;
        }
        a.Icao.Set(f[0].p, f[0].Size());
        a.Iata.Set(f.size() > 1 ? f[1].p : "", f.size() > 1 ? f[1].Size() : 0);
        a.Name.Set(f.size() > 2 ? f[2].p : "", f.size() > 2 ? f[2].Size() : 0);
        a.Position = MakeGeoPoint(lat * kDegToRad, lon * kDegToRad);
        long long elevation = 0;
        // A missing elevation, or one outside int, becomes 0.
        if (!FieldInt(f, 13, elevation) || elevation < INT32_MIN || elevation > INT32_MAX) elevation = 0;
        a.Position.Altitude = static_cast<int>(elevation);
        for (Runway& r : a.Runways) r = Runway{};
        for (Ils& i : a.IlsSlots) i = Ils{};
        airports.Append(a);
        // The airport stays in the table even when the grid cannot mark it; only a message is
        // added.
        if (!grid.MarkAirport(lat, lon)) host.Info.AddInfoLine(QStringLiteral("##Airport") + a.Name.Str());
    });
    host.Info.AddInfoLine(QString::number(airports.Count()) + QStringLiteral(" Airports loaded"));
    ReportBadLines(host, bad, name);
    ReportNotLoaded(host, notStored, "airports", name);
}

int FindAirport(const AirportTable& airports, const char* icao, int length)
{
    const int n = airports.Count();
    // Linear search; the first airport with the code wins.
    for (int i = 0; i < n; ++i)
        if (airports[i].Icao.Equals(icao, length)) return i;
    return -1;
}

AirportIndex::AirportIndex(const AirportTable& airports)
{
    // The index stores positions, so it matches the table only while the table is not cleared or
    // refilled.
    const int n = airports.Count();
    first_.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QByteArray code(airports[i].Icao.s, airports[i].Icao.Length());
        // The first airport of a code wins, as in the search of the table.
        if (!first_.contains(code)) first_.insert(code, i);
    }
}

int AirportIndex::Find(const char* icao, int length) const
{
    // A negative length finds nothing; fromRawData wraps the bytes without copying them.
    if (length < 0) return -1;
    return first_.value(QByteArray::fromRawData(icao, length), -1);
}

bool RunwayCoordinate(const char* p, const char* end, GeoPoint& out)
{
    // On any failure the result is an invisible (0,0) point.
    out = MakeGeoPoint(0, 0);
    out.Visible = false;
    if (!p || p >= end)
        return false;
    const char* sign = nullptr;
    // The search starts after the first character, so a leading sign belongs to the latitude:
    // "-33.9+151.2" gives -33.9 and 151.2.
    for (const char* q = p + 1; q < end; ++q) {
        if (*q == '+' || *q == '-') {
            sign = q;
            break;
        }
    }
    if (!sign) return false;
    double lat = 0, lon = 0;
    if (!ParseDecimal(p, sign, lat)) return false;
    const char* rest = sign;
    // The longitude text is cut at 50 characters.
    const char* restEnd = std::min(end, sign + 50);
    // "+-" is read as a minus: "50.03+-8.57" gives longitude -8.57.
    if (restEnd - rest >= 2 && rest[0] == '+' && rest[1] == '-') ++rest;
    if (!ParseDecimal(rest, restEnd, lon) || !OnGlobe(lat, lon)) return false;
    out = MakeGeoPoint(lat * kDegToRad, lon * kDegToRad);
    out.Visible = true;
    return true;
}

namespace {

template <class Block>
void LoadBlocks(const QString& name, MapDataHost& host, const char* what, Block block)
{
    QByteArray text;
    if (!ReadMapFile(LocateMapFile(name), name, host, text)) return;
    const std::vector<Line> lines = SplitLines(text);
    int n = 0;
    long long full = 0;
    const Line none{nullptr, nullptr};
    // Starts at 1 because each block needs the line before its type line.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (!IsTypeLine(lines[i])) continue;
        const Line& prev = lines[i - 1];
        auto at = [&](size_t k) -> const Line& { return k < lines.size() ? lines[k] : none; };
        // The block answers how many lines after the type line it used.
        i += block(prev, lines[i], at, i, n, full);
    }
    host.Info.AddInfoLine(QString::number(n) + QLatin1Char(' ') + QLatin1String(what) + QStringLiteral(" loaded"));
    ReportNotLoaded(host, full, what, name);
}

// A line past the end (none) has a null span and yields an invisible point.
GeoPoint Coordinate(const Line& l)
{
    GeoPoint g;
    RunwayCoordinate(l.p, l.e, g);
    return g;
}

} // namespace

void LoadRunwayFile(const QString& name, AirportTable& airports, MapDataHost& host, const AirportIndex* index)
{
    std::optional<AirportIndex> own;
    // Without an index passed in, one is built from the table as it stands for this file only.
    if (!index) index = &own.emplace(airports);
    LoadBlocks(name, host, "runways",
               [&](const Line& prev, const Line& type, auto at, size_t i, int& n, long long& full) -> size_t {
                   long long t = 0;
                   // The two characters after "$TYPE=": "$TYPE=12" gives 12; unreadable text gives
                   // 0.
                   const QByteArray typeText = type.Mid(7, 2);
                   if (!ParseInteger(typeText.constData(), typeText.constData() + typeText.size(), t)) t = 0;
                   // Characters 2..5 of the previous line are the airport code, and 9..11 the
                   // runway designator.
                   const int a = index->Find(prev.Mid(2, 4));
                   if (a >= 0) {
                       Airport& ap = airports[a];
                       Runway* slot = nullptr;
                       for (Runway& r : ap.Runways)
                           if (r.Designator.IsEmpty()) {
                               slot = &r;
                               break;
                           }
                       // An airport with every runway slot taken is counted as full.
                       if (slot) {
                           slot->Designator.Set(prev.Mid(9, 3));
                           slot->End1 = Coordinate(at(i + 1));
                           slot->End2 = Coordinate(at(i + 2));
                           slot->LineType = static_cast<int>(t);
                           ++n;
                       } else {
                           ++full;
                       }
                   }
                   // Three lines are skipped whether or not the airport was found; only the first
                   // two are read.
                   return 3;   // the three coordinate lines, always
               });
}

void LoadIlsFile(const QString& name, AirportTable& airports, MapDataHost& host, const AirportIndex* index)
{
    std::optional<AirportIndex> own;
    if (!index) index = &own.emplace(airports);
    LoadBlocks(name, host, "ILS",
               [&](const Line& prev, const Line&, auto at, size_t i, int& n, long long& full) -> size_t {
                   const int a = index->Find(prev.Mid(2, 4));
                   // An unknown airport consumes no lines, so its lines are still searched for
                   // type lines.
                   if (a < 0) return 0;
                   Airport& ap = airports[a];
                   Ils* slot = nullptr;
                   for (Ils& s : ap.IlsSlots)
                       if (s.Runway.IsEmpty()) {
                           slot = &s;
                           break;
                       }
                   if (!slot) {
                       ++full;
                       return 0;   // its lines pass as ordinary lines
                   }
                   slot->Runway.Set(prev.Mid(9, 3));
                   // Three groups of three lines; the first two lines of each group fill Points
                   // 0..5.
                   for (int g = 0; g < 3; ++g) {
                       slot->Points[2 * g] = Coordinate(at(i + 1 + 3 * g));
                       slot->Points[2 * g + 1] = Coordinate(at(i + 2 + 3 * g));
                   }
                   ++n;
                   return 9;
               });
}

void LoadAllRunwayFiles(AirportTable& airports, MapDataHost& host)
{
    // One index serves every file, since runway files only change runways, not codes or positions.
    const AirportIndex index(airports);
    for (const QString& f : MatchingFiles(SsbFolder(), QStringLiteral("*apt.out")))
        LoadRunwayFile(SsbFolder() + f, airports, host, &index);
}

void LoadAllIlsFiles(AirportTable& airports, MapDataHost& host)
{
    const AirportIndex index(airports);
    for (const QString& f : MatchingFiles(SsbFolder(), QStringLiteral("*ils.out")))
        LoadIlsFile(SsbFolder() + f, airports, host, &index);
}

}  // namespace korvantis::mapdata
