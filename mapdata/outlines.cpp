/*
 * Reads the outline map files into the shared MapTables and writes progress and problems to
 * host_.Info. LoadPolylines handles text polyline files. It turns each coordinate line into a
 * GeoPoint and every other line into a (0,0) pen-up point, and may add one label per file to
 * StateNames. LoadBigMap reads binary border files as 4-byte records, and LoadStates reads their
 * label files. LoadAllMaps chooses which of these readers a region folder gets. RegionMapsPresent
 * tests the same file patterns without loading anything.
 */
#include "mapdata/outlines.h"

#include <QByteArray>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "platform/info_sink.h"
#include "platform/programdir.h"
#include "platform/text_lines.h"

namespace korvantis::mapdata {

namespace {

// The longest map name kept from line 1 of a polyline file: what a label holds.
constexpr int kMaxMapNameLength = 64;

// x brought into [-half, half]: whole turns of 2 half taken off while above
// half, added while below -half.
double Wrap(double x, double half)
{
    // Examples: Wrap(190, 180) gives r = 10 and answers -170; Wrap(-190, 180) answers 170;
    // Wrap(540, 180) gives r = 0 and answers 180 rather than -180.
    const double turn = 2 * half;
    if (x > half) {
        const double r = std::fmod(x - half, turn);   // exact
        return r == 0 ? half : r + half - turn;
    }
    if (x < -half) {
        const double r = std::fmod(-half - x, turn);
        return r == 0 ? -half : half - r;
    }
    return x;
}

QString FolderFile(const QString& folder, const QString& name)
{
    // Keeps a single slash between folder and name whether or not folder already ends in one.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

double WordToRadians(uint32_t word)
{
    // Only the low 16 bits count; 65535 gives 360 degrees, which the loop below brings to 0.
    double deg = static_cast<double>(word & 0xFFFF) / 65535.0 * 360.0;
    while (deg > 180.0) deg -= 360.0;
    while (deg < -180.0) deg += 360.0;
    return deg * kDegToRad;
}

// The main polyline table, with a label.
void OutlineLoader::LoadMap(const QString& name) { LoadPolylines(name, tables_.MapPoints, true); }

template <int N>
void OutlineLoader::LoadPolylines(const QString& name, FixedTable<GeoPoint, N>& points, bool withLabel)
{
    QByteArray text;
    // On a read failure nothing is appended; ReadMapFile reports it.
    if (!ReadMapFile(LocateMapFile(name), name, host_, text)) return;

    const char* p = text.constData();
    const char* const end = p + text.size();
    // Line 1: the map name, blanks left out; it ends as every other line
    // does (CR LF, LF or a lone CR).  A name longer than a label holds is cut,
    // so a file without line ends is not one name of its whole length.
    QByteArray mapName;
    while (p < end && *p != '\n' && *p != '\r') {
        if (*p != ' ' && mapName.size() < kMaxMapNameLength) mapName += *p;
        ++p;
    }
    // CR LF, a lone LF or a lone CR each end the name line exactly once.
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    // The name's other controls (a binary file's bytes) show as "?"; a TAB
    // is part of the name and shows as one.
    QString shownName = QuotedText(QString::fromLatin1(mapName));
    // Tabs are restored position by position from the raw name.
    for (qsizetype i = 0; i < shownName.size(); ++i)
        if (mapName[i] == '\t') shownName[i] = QLatin1Char('\t');
    host_.Info.AddInfoLine(QStringLiteral("load ") + name + QStringLiteral(" : ") + shownName);

    // Polar files hold metres measured from the pole rather than degrees; these two file names
    // switch that conversion on.
    const bool polar = mapName == "antarctica" || mapName == "heard_island";
    const bool stretch = mapName == "world_coastlines";
    // labelPending is cleared by the first reference line, so a file yields at most one label.
    bool labelPending = withLabel;
    int label = -1;              // this file's label in StateNames
    bool segmentOpen = false;
    bool referencePending = false;
    bool endOfData = false;
    int n = 0;
    long long notStored = 0;
    long long badLines = 0;
    long long labelsLost = 0;

    // The latitude is wrapped into ±90 and the longitude into ±180 before conversion. A full table
    // is counted, and parsing goes on so the totals stay right.
    auto store = [&](double x, double y) {
        GeoPoint pt = MakeGeoPoint(Wrap(y, 90.0) * kDegToRad, Wrap(x, 180.0) * kDegToRad);
        if (!points.Append(pt)) ++notStored;
    };

    const QByteArray rest = QByteArray::fromRawData(p, end - p);
    ForEachLine(rest, [&](const char* line, const char* lineEnd) {
        // Once an 'E' with no open segment has been seen, the rest of the file is ignored.
        if (endOfData) return;
        double x = 0, y = 0;
        const char c = line < lineEnd ? *line : '\0';
        // A coordinate line: a blank or '/' followed by two decimals, x (longitude) then y
        // (latitude).
        if (c == ' ' || c == '/') {
            const char* q = line + 1;
            if (!NextDecimal(q, lineEnd, x) || !NextDecimal(q, lineEnd, y)) {
                ++badLines;
                // An unreadable line still takes a slot, as the (0,0) point that non-coordinate
                // lines get.
                store(0, 0);
                return;
            }
            // n counts coordinate lines since the last reference line, so the first point after a
            // reference is n == 1.
            ++n;
            if (polar) {
                // Metres to nautical miles to degrees of arc. Example: x = 0, y = 1111200 gives 10
                // degrees from the pole, so lon = 0 and lat = 10 - 90 = -80.
                x = x / 1852.0 / 60.0;
                y = y / 1852.0 / 60.0;
                // The angle of the point measured from the y axis towards
                // the x axis, both signs counted.
                const double lon = std::atan2(x, y) / kDegToRad;
                const double lat = std::sqrt(x * x + y * y) - 90.0;
                x = lon;
                y = lat;
            }
            // y is stretched by 1%: 80 becomes 80.8. Wrap in store keeps the result within ±90.
            if (stretch) y *= 1.01;
            // Numbers near the largest a double holds can overflow above
            // (the polar distance, the stretch): such a line is unreadable.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                ++badLines;
                store(0, 0);
                return;
            }
            // The first reference line of a labelled file places the label at that point under the
            // upper-cased map name. A full StateNames leaves label at -1, and no label is moved
            // later.
            if (referencePending && labelPending) {
                labelPending = false;
                StateName s{};
                s.Position = MakeGeoPoint(y * kDegToRad, x * kDegToRad);
                s.Name.Set(QString::fromLatin1(mapName).toUpper());
                s.BestLen = 0;
                if (tables_.StateNames.Append(s)) label = tables_.StateNames.Count() - 1;
                else ++labelsLost;
            }
            // A reference line only records the segment origin; it is stored as a (0,0) pen-up,
            // and n restarts.
            if (referencePending) {
                n = 0;
                SegmentReferenceLon = x;
                SegmentReferenceLat = y;
                x = y = 0;
                referencePending = false;
            }
            // The great-circle angle from the reference to the segment's first point is computed.
            // The label moves to the reference of whichever segment has the largest angle. The min
            // and max clamps keep acos defined when rounding pushes a outside [-1, 1].
            if (n == 1 && label >= 0) {
                const double pv = y * kDegToRad, pr = SegmentReferenceLat * kDegToRad;
                const double lv = x * kDegToRad, lr = SegmentReferenceLon * kDegToRad;
                const double a = std::min(1.0, std::sin(pv) * std::sin(pr) + std::cos(pv) * std::cos(pr) * std::cos(lv - lr));
                const double d = std::acos(std::max(-1.0, a));
                StateName& s = tables_.StateNames[label];
                if (d > s.BestLen) {
                    s.Position = MakeGeoPoint(SegmentReferenceLat * kDegToRad, SegmentReferenceLon * kDegToRad);
                    s.BestLen = d;
                }
            }
        } else if (c >= '1' && c <= '9') {
            // A line starting with 1..9 opens a segment and makes the next coordinate line its
            // reference.
            segmentOpen = true;
            referencePending = true;
        } else if (c == 'E') {
            // An 'E' closes the open segment; a second 'E' with none open ends the data.
            if (segmentOpen) segmentOpen = false;
            else endOfData = true;
        }
        // Any other line (an empty one too) holds no coordinate: a pen-up.
        store(x, y);
    });

    // The count is the whole table, including points from earlier files.
    host_.Info.AddInfoLine(QString::number(points.Count()) + QStringLiteral(" points loaded"));
    ReportBadLines(host_, badLines, name);
    ReportNotLoaded(host_, notStored, "points", name);
    ReportNotLoaded(host_, labelsLost, "labels", name);
}

void OutlineLoader::LoadBigMap(const QString& name)
{
    QByteArray data;
    if (!ReadMapFile(LocateMapFile(name), name, host_, data)) return;
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    // Each record is a 16-bit little-endian longitude word followed by a latitude word.
    const qsizetype records = data.size() / 4;
    long long notStored = 0;
    for (qsizetype i = 0; i < records; ++i) {
        const unsigned char* r = b + 4 * i;
        const uint32_t lonWord = r[0] | (r[1] << 8);
        const uint32_t latWord = r[2] | (r[3] << 8);
        if (!tables_.MapPoints.Append(MakeGeoPoint(WordToRadians(latWord), WordToRadians(lonWord)))) {
            // The first failed append stops the loop. With 10 records and a failure at i = 7,
            // three are reported not stored.
            notStored = records - i;
            break;
        }
    }
    host_.Info.AddInfoLine(QString::number(tables_.MapPoints.Count()) + QStringLiteral(" points loaded"));
    // One to three bytes left after the last whole record are reported but not read.
    if (data.size() % 4 != 0)
        host_.Info.AddInfoLine(QStringLiteral("###") + name + QStringLiteral(": ") + QString::number(data.size() % 4) +
                          QStringLiteral(" bytes after the last whole point not read"));
    ReportNotLoaded(host_, notStored, "points", name);
}

void OutlineLoader::LoadStates(const QString& name)
{
    QByteArray text;
    if (!ReadMapFile(LocateMapFile(name), name, host_, text)) return;
    bool first = true;
    long long bad = 0, notStored = 0;
    ForEachLine(text, [&](const char* line, const char* lineEnd) {
        // The first line is a header and is skipped.
        if (first) {
            first = false;
            return;
        }
        if (line == lineEnd) return;
        const char* q = line;
        long long lonWord = 0, latWord = 0;
        // Two integers, longitude word then latitude word. The rest of the line is the label, with
        // '_' shown as a blank.
        if (!NextInteger(q, lineEnd, lonWord) || !NextInteger(q, lineEnd, latWord)) {
            ++bad;
            return;
        }
        QByteArray label(q, lineEnd - q);
        label.replace('_', ' ');
        StateName s{};
        // Only the low 16 bits of each word are used, as in the border file.
        s.Position = MakeGeoPoint(WordToRadians(static_cast<uint32_t>(latWord & 0xFFFF)),
                                  WordToRadians(static_cast<uint32_t>(lonWord & 0xFFFF)));
        s.Name.Set(label);
        s.BestLen = 0;
        if (!tables_.StateNames.Append(s)) ++notStored;
    });
    ReportBadLines(host_, bad, name);
    ReportNotLoaded(host_, notStored, "labels", name);
}

void OutlineLoader::LoadAllMaps(const QString& folder)
{
    // Polyline text files take precedence; when any exist, binary border files are not looked at.
    const QStringList texts = MatchingFiles(folder, QStringLiteral("*pts.txt"));
    if (!texts.isEmpty()) {
        for (const QString& f : texts) LoadMap(FolderFile(folder, f));
        return;
    }
    const QStringList borders = MatchingFiles(folder, QStringLiteral("*_borders.map"));
    // The label file is read only when a border file exists, and only the first match of each
    // pattern is used.
    if (borders.isEmpty()) return;
    BordersFileName = borders.first();
    LoadBigMap(FolderFile(folder, borders.first()));
    const QStringList states = MatchingFiles(folder, QStringLiteral("*_states.txt"));
    if (!states.isEmpty()) LoadStates(FolderFile(folder, states.first()));
}

void OutlineLoader::LoadWorldOutline()
{
    // Emptied first, so reloading does not double the outline; withLabel false keeps it out of
    // StateNames.
    tables_.WorldPoints.Clear();
    LoadPolylines(QStringLiteral("extra/world1.txt"), tables_.WorldPoints, false);
}

bool RegionMapsPresent(const QString& region)
{
    // Backslashes become slashes so a folder written either way finds the same path.
    const QString base = ProgramDir() + QStringLiteral("maps/") + QString(region).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!MatchingFiles(base, QStringLiteral("*pts.txt")).isEmpty()) return true;
    // Unlike LoadAllMaps, a border file counts only together with a label file.
    return !MatchingFiles(base, QStringLiteral("*_borders.map")).isEmpty() &&
           !MatchingFiles(base, QStringLiteral("*_states.txt")).isEmpty();
}

}  // namespace korvantis::mapdata
