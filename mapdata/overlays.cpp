/*
 * Loads the optional overlay layers into fixed-capacity tables and writes counts and problems to
 * host.Info. ATS and radar files are read whole through ReadMapFile and walked line by line. GPX
 * files go token by token through QXmlStreamReader into GpxReader. ATS and GPX points accumulate
 * across files, with the LoadAll functions calling the single-file loaders over the matching files
 * in turn. Radar sites replace their table.
 */
#include "mapdata/overlays.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <cstring>

#include "mapdata/places.h"
#include "platform/programdir.h"
#include "platform/text_lines.h"

namespace korvantis::mapdata {

namespace {

// Trailing blanks and tabs are ignored, leading ones are not: "-1  " matches "-1", " -1" does not.
bool IsTrimmed(const char* p, const char* e, const char* text)
{
    const size_t n = std::strlen(text);
    while (e > p && (e[-1] == ' ' || e[-1] == '\t')) --e;
    return static_cast<size_t>(e - p) == n && std::memcmp(p, text, n) == 0;
}

// True for an empty line and for one of only blanks and tabs.
bool IsEmptyLine(const char* p, const char* e)
{
    for (; p < e; ++p)
        if (*p != ' ' && *p != '\t') return false;
    return true;
}

} // namespace

void LoadAtsFile(const QString& name, bool first, AtsTable& points, MapDataHost& host)
{
    QByteArray text;
    if (!ReadMapFile(LocateMapFile(name), name, host, text)) return;
    // The table is cleared only after the file was read, so a first file that fails leaves the old
    // points.
    if (first) points.Clear();
    long long notStored = 0;
    ForEachLine(text, [&](const char* line, const char* end) {
        if (IsEmptyLine(line, end)) return;
        const char c = *line;
        // Lines starting with ';', '$' or '{' hold no point.
        if (c == ';' || c == '$' || c == '{') return;
        // Lines past kAtsLimit are counted, not stored.
        if (points.Count() >= kAtsLimit) {
            ++notStored;
            return;
        }
        GeoPoint g = MakeGeoPoint(0, 0);
        // A "-1" line, or a coordinate RunwayCoordinate rejects, still takes a slot as a (0,0)
        // point.
        if (!IsTrimmed(line, end, "-1")) RunwayCoordinate(line, end, g);
        points.Append(g);
    });
    host.Info.AddInfoLine(QString::number(points.Count()) + QStringLiteral(" ATS-points loaded"));
    ReportNotLoaded(host, notStored, "ATS-points", name);
}

void LoadAllAtsFiles(AtsTable& points, MapDataHost& host)
{
    const QString folder = ProgramDir() + QStringLiteral("ssb1/");
    // Only the first matching file clears the table; with no matching file the table keeps what it
    // had.
    bool first = true;
    for (const QString& f : MatchingFiles(folder, QStringLiteral("*ats.out"))) {
        LoadAtsFile(folder + f, first, points, host);
        first = false;
    }
}

void LoadRadarSites(RadarTable& sites, MapDataHost& host, const QString& name)
{
    QByteArray text;
    if (!ReadMapFile(LocateMapFile(name), name, host, text)) return;
    // Cleared only once the file was read.
    sites.Clear();
    bool header = true;
    long long bad = 0, notStored = 0;
    ForEachLine(text, [&](const char* line, const char* end) {
        if (header) {
            header = false;
            return;
        }
        if (IsEmptyLine(line, end)) return;
        // name TAB unused TAB latitude TAB longitude [TAB ...]
        const char* f[5];
        const char* fe[4];
        int n = 0;
        f[0] = line;
        for (const char* q = line; q < end && n < 4; ++q) {
            if (*q == '\t') {
                fe[n] = q;
                ++n;
                f[n] = q + 1;
            }
        }
        // The field after the last tab found runs to the end of the line: "A\tx\t50.1\t8.6" gives
        // n = 3 and fe[3] = end.
        if (n < 4) fe[n] = end;
        double lat = 0, lon = 0;
        // Fewer than three tabs, an unreadable number or a point off the globe makes a bad line.
        if (n < 3 || !ParseDecimal(f[2], fe[2], lat) || !ParseDecimal(f[3], fe[3], lon) || !OnGlobe(lat, lon)) {
            ++bad;
            return;
        }
        if (sites.Count() >= RadarTable::kCapacity) {
            ++notStored;
            return;
        }
        RadarSite s{};
        s.Name.Set(f[0], static_cast<int>(fe[0] - f[0]));
        s.Position = MakeGeoPoint(lat * kDegToRad, lon * kDegToRad);
        sites.Append(s);
    });
    host.Info.AddInfoLine(QString::number(sites.Count()) + QStringLiteral(" Groundsites loaded"));
    ReportBadLines(host, bad, name);
    ReportNotLoaded(host, notStored, "radar sites", name);
}

namespace {

// Turns a GPX document into one point list with pen-up breaks. Each waypoint is followed by a
// break. Route points run until the end of their rte. Track points break at the end of each trkseg
// and again at the end of the trk.
class GpxReader {
public:
    GpxReader(GpxTable& points) : points_(points) {}
    // Points and breaks that did not fit into the table.
    long long NotStored = 0;

    void Read(QXmlStreamReader& xml)
    {
        bool root = false;
        enum { Top, Route, Track } state = Top;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::StartElement) {
                const QStringView n = xml.name();
                if (!root) {
                    // The root must be "gpx"; another root yields nothing.
                    if (n != u"gpx") return;
                    root = true;
                    continue;
                }
                if (state == Top) {
                    if (n == u"wpt") {
                        AddPoint(xml.attributes());
                        AddBreak();
                    } else if (n == u"rte") {
                        state = Route;
                    } else if (n == u"trk") {
                        state = Track;
                    }
                } else if (state == Route && n == u"rtept") {
                    AddPoint(xml.attributes());
                } else if (state == Track && n == u"trkpt") {
                    AddPoint(xml.attributes());
                }
            } else if (t == QXmlStreamReader::EndElement) {
                const QStringView n = xml.name();
                if (state == Route && n == u"rte") {
                    AddBreak();
                    state = Top;
                } else if (state == Track && n == u"trkseg") {
                    AddBreak();
                } else if (state == Track && n == u"trk") {
                    AddBreak();
                    state = Top;
                }
            }
        }
    }

    // A polyline broken off by an error ends with a pen-up.
    void CloseOpenLine()
    {
        if (lastWasPoint_) AddBreak();
    }

private:
    void Add(const GeoPoint& g, bool point)
    {
        // lastWasPoint_ changes only when the append succeeded.
        if (points_.Append(g)) lastWasPoint_ = point;
        else ++NotStored;
    }
    void AddPoint(const QXmlStreamAttributes& a)
    {
        // Without a valid lat and lon the point still takes a slot, invisible, so the line is not
        // joined across it.
        GeoPoint g = MakeGeoPoint(0, 0);
        g.Visible = false;
        if (a.hasAttribute(QLatin1String("lat")) && a.hasAttribute(QLatin1String("lon"))) {
            const QByteArray lat = a.value(QLatin1String("lat")).toLatin1();
            const QByteArray lon = a.value(QLatin1String("lon")).toLatin1();
            double la = 0, lo = 0;
            if (ParseDecimal(lat.constData(), lat.constData() + lat.size(), la) &&
                ParseDecimal(lon.constData(), lon.constData() + lon.size(), lo) && OnGlobe(la, lo)) {
                g = MakeGeoPoint(la * kDegToRad, lo * kDegToRad);
                g.Visible = true;
            }
        }
        Add(g, true);
    }
    void AddBreak()
    {
        GeoPoint g = MakeGeoPoint(0, 0);
        g.Visible = false;
        Add(g, false);
    }

    GpxTable& points_;
    bool lastWasPoint_ = false;
};

} // namespace

void LoadGpxFile(const QString& path, GpxTable& points, MapDataHost& host)
{
    const QString real = LocateMapFile(path);
    // A missing file is skipped with no message at all.
    if (!QFileInfo::exists(real)) return;
    const QString shown = QFileInfo(real).fileName();
    QByteArray text;
    // path is passed on as given, so read errors name it as given; the lines below show only the
    // file name.
    if (!ReadMapFile(real, path, host, text)) return;
    host.Info.AddInfoLine(QStringLiteral("load file ") + shown);
    QXmlStreamReader xml(text);
    GpxReader reader(points);
    reader.Read(xml);
    if (xml.hasError()) {
        // Points read before the error stay; closing the line keeps the next file from joining
        // onto it.
        reader.CloseOpenLine();
        host.Info.AddInfoLine(QStringLiteral("###GPX error in ") + shown + QStringLiteral(" line ") +
                         QString::number(xml.lineNumber()) + QStringLiteral(": ") + xml.errorString());
    }
    host.Info.AddInfoLine(QString::number(points.Count()) + QStringLiteral(" GPX-points loaded"));
    ReportNotLoaded(host, reader.NotStored, "GPX-points", shown);
}

void LoadAllGpxFiles(GpxTable& points, MapDataHost& host)
{
    const QString folder = ProgramDir() + QStringLiteral("gpx/");
    // "*gpx" also matches names that end in "gpx" without a dot.
    for (const QString& f : MatchingFiles(folder, QStringLiteral("*gpx"))) LoadGpxFile(folder + f, points, host);
}

}  // namespace korvantis::mapdata
