// The map files in data/ as a rebuild by tools/mapdata must leave them: line
// ends, field layout, value ranges and the capacities of the tables they are
// loaded into.  Read here with plain code of their own, not with the
// program's loaders, so a broken rebuild is caught even where a loader would
// pass over it.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "intake/airport_grid.h"

using namespace korvantis::intake;

namespace {

// Every shipped file is reached by appending its path relative to the data folder to this prefix,
// which ends in a slash.
const QString kData = QStringLiteral(KV_FIXTURES "/../../data/");

QByteArray ReadShipped(const QString& rel)
{
    // A missing or unreadable file reads as an empty array, so the tests fail on their size,
    // emptiness or line-end checks instead of aborting.
    QFile f(kData + rel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits text whose every line ends with CR LF; fails on a bare CR or LF or
// an unterminated last line.
QList<QByteArray> CrLfLines(const QByteArray& text, const char* what)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    // Walks the bytes once. A CR must be followed by LF and the pair ends a line; a lone LF is
    // reported but still ends a line, so the rest of the file is checked. start always points just
    // past the last line end. Example: "a\r\nb\r\n" gives a and b, with start at 6, the size of
    // the text.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // The bounds check comes first, so a CR as the very last byte fails here instead of
            // reading past the end. start then lands one past the size and the final check fails
            // too.
            EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << what << ": bare CR at " << i;
            lines << text.mid(start, i - start);
            start = i + 2;
            // Steps over the LF of the pair, which the loop would otherwise report as a bare LF.
            ++i;
        } else if (text[i] == '\n') {
            ADD_FAILURE() << what << ": bare LF at " << i;
            lines << text.mid(start, i - start);
            start = i + 1;
        }
    }
    EXPECT_EQ(start, text.size()) << what << ": last line without its line end";
    return lines;
}

bool Number(const QByteArray& s, double* v)
{
    // Both the conversion's success flag and a finite result are needed, so text that converts to
    // infinity or NaN counts as no number.
    bool ok = false;
    *v = s.toDouble(&ok);
    return ok && std::isfinite(*v);
}

bool Integer(const QByteArray& s, int* v)
{
    // Only an unbroken run of ASCII digits passes: no sign, no blank, no empty text. This is why
    // the elevation check strips a leading minus itself.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(QString::fromLatin1(s)).hasMatch())
        return false;
    *v = s.toInt();
    return true;
}

double WordToDegrees(int w)
{
    // Maps a 16-bit word linearly onto 0..360 degrees and folds the result into -180..180.
    // Example: 49152 gives 270.004, folded to -89.996; both 0 and 65535 give 0.
    double d = w / 65535.0 * 360.0;
    while (d > 180)
        d -= 360;
    while (d < -180)
        d += 360;
    return d;
}

// The region folders of the "load Maps" menu.
const QStringList kRegions = {
    "europe/west", "europe/uk", "europe/north", "europe/south", "europe/east", "europe/balkan",
    "gus", "africa", "asia/west", "asia/central", "asia/east", "antarctica",
    "northamerica/canada", "northamerica/usa", "northamerica/carib", "southamerica",
};

// Coordinate line of the runway, ILS and ATS files: +50.0331+008.5706.
const QRegularExpression kCoordinate(QStringLiteral("^[+-][0-9]{2}\\.[0-9]{4}[+-][0-9]{3}\\.[0-9]{4}$"));

bool CoordinateInRange(const QByteArray& line)
{
    if (!kCoordinate.match(QString::fromLatin1(line)).hasMatch())
        return false;
    // Once the pattern matches, the first eight characters are the signed latitude and the rest
    // the signed longitude: +50.0331+008.5706 gives 50.0331 and 8.5706. A point at exactly 0, 0 is
    // refused along with out-of-range values.
    const double lat = line.left(8).toDouble();
    const double lon = line.mid(8).toDouble();
    return std::fabs(lat) <= 90 && std::fabs(lon) <= 180 && !(lat == 0 && lon == 0);
}

}  // namespace

TEST(ShippedMapFiles, WorldOutlineIsPolylineTextWithinItsTable)
{
    const QList<QByteArray> lines = CrLfLines(ReadShipped(QStringLiteral("extra/world1.txt")), "world1.txt");
    ASSERT_GT(lines.size(), 1000);
    // The first line is copied because replace works in place and the list is const; blanks are
    // removed before the name is compared.
    const QByteArray name = QByteArray(lines[0]).replace(' ', "");
    EXPECT_EQ(name, QByteArray("world"));
    // Other names switch on conversions meant for other files.
    EXPECT_NE(name, QByteArray("antarctica"));
    EXPECT_NE(name, QByteArray("heard_island"));
    EXPECT_NE(name, QByteArray("world_coastlines"));

    int stored = 0;
    int segments = 0;
    int pointsInSegment = 0;
    bool open = false;
    bool ended = false;
    qsizetype i = 1;
    // Each line after the name counts as stored, whatever its kind. When the closing E sets ended,
    // the loop's increment still runs, so i stands one past that line.
    for (; i < lines.size() && !ended; ++i) {
        const QByteArray& l = lines[i];
        ASSERT_FALSE(l.isEmpty()) << "line " << i + 1;
        const char c = l[0];
        ++stored;
        // A line starting with a blank is a longitude-latitude point and must lie inside an open
        // segment. A digit opens a segment. An E closes the open segment, or ends the data when no
        // segment is open.
        if (c == ' ') {
            ASSERT_TRUE(open) << "point outside a segment, line " << i + 1;
            const QList<QByteArray> f = l.simplified().split(' ');
            ASSERT_EQ(f.size(), 2) << "line " << i + 1;
            double lon = 0, lat = 0;
            ASSERT_TRUE(Number(f[0], &lon) && Number(f[1], &lat)) << "line " << i + 1;
            EXPECT_LE(std::fabs(lon), 180.0) << "line " << i + 1;
            EXPECT_LE(std::fabs(lat), 90.0) << "line " << i + 1;
            EXPECT_FALSE(lon == 0 && lat == 0) << "line " << i + 1;
            ++pointsInSegment;
        } else if (c >= '1' && c <= '9') {
            ASSERT_FALSE(open) << "segment header inside a segment, line " << i + 1;
            open = true;
            pointsInSegment = 0;
            ++segments;
        } else if (c == 'E') {
            if (open) {
                // the reference point and at least one line to draw
                EXPECT_GE(pointsInSegment, 3) << "segment ending at line " << i + 1;
                open = false;
            } else {
                ended = true;
            }
        } else {
            ADD_FAILURE() << "line " << i + 1 << " starts with '" << c << "'";
        }
    }
    EXPECT_TRUE(ended) << "no closing end line";
    // Equality with the list size means no line follows the closing E.
    EXPECT_EQ(i, lines.size()) << "text after the end of the data";
    EXPECT_GT(segments, 100);
    // The copy into the world table takes the points and one entry more.
    EXPECT_LE(stored, 20000);
}

TEST(ShippedMapFiles, EveryRegionHasOneBorderFileAndOneNameFileWithinTheTables)
{
    qint64 points = 0;
    int labels = 0;
    QSet<QString> allNames;
    for (const QString& region : kRegions) {
        SCOPED_TRACE(region.toStdString());
        const QDir d(kData + QStringLiteral("maps/") + region);
        ASSERT_TRUE(d.exists());
        // Each region folder must hold exactly one border file and one state-name file, found by
        // their name patterns.
        const QStringList borders = d.entryList({QStringLiteral("*_borders.map")}, QDir::Files);
        const QStringList states = d.entryList({QStringLiteral("*_states.txt")}, QDir::Files);
        ASSERT_EQ(borders.size(), 1);
        ASSERT_EQ(states.size(), 1);
        // A polyline file would hide the border file.
        EXPECT_TRUE(d.entryList({QStringLiteral("*pts.txt")}, QDir::Files).isEmpty());

        const QByteArray b = ReadShipped(QStringLiteral("maps/") + region + QLatin1Char('/') + borders[0]);
        // A border file is a run of 4-byte records, each a little-endian longitude word followed
        // by a latitude word, with at least ten records.
        ASSERT_EQ(b.size() % 4, 0);
        ASSERT_GE(b.size(), 4 * 10);
        // Joins two bytes, low byte first: bytes 0x00 0x40 give 16384.
        const auto word = [&](qsizetype at) {
            return static_cast<int>(static_cast<unsigned char>(b[at])) |
                   static_cast<int>(static_cast<unsigned char>(b[at + 1])) << 8;
        };
        // A record is a pen-up when both its words fold to 0 degrees, as words 0 and 65535 do.
        const auto penUp = [&](qsizetype rec) {
            return WordToDegrees(word(rec * 4)) == 0 && WordToDegrees(word(rec * 4 + 2)) == 0;
        };
        const qsizetype records = b.size() / 4;
        // Its lines never join those of a file loaded before or after it.
        EXPECT_TRUE(penUp(0));
        EXPECT_TRUE(penUp(records - 1));
        for (qsizetype r = 0; r < records; ++r) {
            const double lat = WordToDegrees(word(r * 4 + 2));
            // The 0.01 slack lets through a latitude word just over 90 degrees, such as 16384,
            // which folds to 90.0014.
            ASSERT_LE(std::fabs(lat), 90.01) << "record " << r;
        }
        points += records;

        const QList<QByteArray> lines =
            CrLfLines(ReadShipped(QStringLiteral("maps/") + region + QLatin1Char('/') + states[0]), "states");
        ASSERT_GE(lines.size(), 2);
        // The header line must match exactly, including its trailing blank.
        EXPECT_EQ(lines[0], QByteArray("#Korvantis-landnamefile "));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Splitting on single blanks means that a name containing a blank, or a doubled blank,
            // gives more than three fields and fails.
            const QList<QByteArray> f = lines[i].split(' ');
            ASSERT_EQ(f.size(), 3) << lines[i].constData();
            int lonWord = 0, latWord = 0;
            ASSERT_TRUE(Integer(f[0], &lonWord) && Integer(f[1], &latWord)) << lines[i].constData();
            // Integer accepts any number of digits, so the words are bounded to 16 bits here
            // before they are turned into degrees.
            EXPECT_LE(lonWord, 65535);
            EXPECT_LE(latWord, 65535);
            EXPECT_LE(std::fabs(WordToDegrees(latWord)), 90.0) << lines[i].constData();
            EXPECT_FALSE(WordToDegrees(lonWord) == 0 && WordToDegrees(latWord) == 0);
            EXPECT_FALSE(f[2].isEmpty());
            for (char c : f[2])
                EXPECT_TRUE(c > ' ' && c < 127) << lines[i].constData();
            // Names are checked against those of every region read so far, so a label may appear
            // in only one state-name file.
            EXPECT_FALSE(allNames.contains(QString::fromLatin1(f[2]))) << "twice: " << f[2].constData();
            allNames.insert(QString::fromLatin1(f[2]));
            ++labels;
        }
    }
    // All regions together fit the border and label tables.
    EXPECT_LE(points, 2000000);
    EXPECT_LE(labels, 300);
    // Spot checks that the labels of two large countries are among the names read.
    EXPECT_TRUE(allNames.contains(QStringLiteral("Germany")));
    EXPECT_TRUE(allNames.contains(QStringLiteral("United_States")));
}

TEST(ShippedMapFiles, TownsAreLargestFirstWithinTheirTable)
{
    // The town file uses LF line ends only and must end with a line holding just %.
    const QByteArray text = ReadShipped(QStringLiteral("extra/citys.txt"));
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains('\r'));
    ASSERT_TRUE(text.endsWith("\n%\n"));
    // Dropping the last three bytes removes the newline before %, the % and the final newline, so
    // the last town line comes out with no empty line after it.
    const QList<QByteArray> lines = text.left(text.size() - 3).split('\n');
    EXPECT_LE(lines.size(), 4000);
    EXPECT_GE(lines.size(), 1000);
    double last = 1e9;
    for (const QByteArray& l : lines) {
        ASSERT_GE(l.size(), 2) << l.constData();
        EXPECT_TRUE(l[0] >= 'A' && l[0] <= 'Z') << l.constData();
        const qsizetype tab = l.indexOf('\t');
        ASSERT_GT(tab, 0) << l.constData();
        // The numbers start right after the leading capital letter and end at the tab. Exactly
        // four blank-separated values are expected, the fourth being the population whose order is
        // checked.
        const QList<QByteArray> nums = l.mid(1, tab - 1).split(' ');
        ASSERT_EQ(nums.size(), 4) << l.constData();
        double lon = 0, lat = 0, unused = 0, pop = 0;
        ASSERT_TRUE(Number(nums[0], &lon) && Number(nums[1], &lat) && Number(nums[2], &unused) &&
                    Number(nums[3], &pop))
            << l.constData();
        EXPECT_LE(std::fabs(lon), 180.0);
        EXPECT_LE(std::fabs(lat), 90.0);
        // last starts at 1e9, so the first line passes unless its value exceeds that. Each later
        // line may equal the one before it but not exceed it.
        EXPECT_LE(pop, last) << "not largest first: " << l.constData();
        last = pop;
        const QByteArray name = l.mid(tab + 1);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_LE(name.size(), 32) << l.constData();
        EXPECT_NE(name[0], ' ') << l.constData();
        // The loader ends a name at the first character outside blank..z.
        for (char c : name)
            EXPECT_TRUE(c >= ' ' && c <= 'z') << l.constData();
    }
    // The largest towns are kept at the highest threshold (3 million).
    EXPECT_GE(lines.value(0).left(lines.value(0).indexOf('\t')).split(' ').value(3).toDouble(), 3.0);
}

TEST(ShippedMapFiles, AirportDatabaseHasFourteenFieldsAndAnUnambiguousGrid)
{
    const QList<QByteArray> lines =
        CrLfLines(ReadShipped(QStringLiteral("extra/GlobalAirportDatabase_dos.txt")), "airports");
    EXPECT_GE(lines.size(), 4000);
    EXPECT_LE(lines.size(), 6000);
    AirportGrid grid;
    grid.Clear();
    QSet<QByteArray> icaos;
    int conflicts = 0;
    // Counts lines with an IATA code. At the end at least lines × 8 / 10 of them, in integer
    // arithmetic, must have one: 4000 of 5000.
    int withIata = 0;
    for (const QByteArray& l : lines) {
        const QList<QByteArray> f = l.split(':');
        // Each line must split into exactly 14 colon-separated fields. Fields 0 to 2 are the ICAO
        // code, the IATA code or N/A, and the name. Fields 5 to 8 hold latitude degrees, minutes,
        // seconds and N or S; fields 9 to 12 hold longitude the same way; the elevation comes
        // last.
        ASSERT_EQ(f.size(), 14) << l.constData();
        EXPECT_FALSE(f[0].isEmpty()) << l.constData();
        EXPECT_LE(f[0].size(), 7) << l.constData();
        EXPECT_FALSE(icaos.contains(f[0])) << "twice: " << l.constData();
        icaos.insert(f[0]);
        EXPECT_FALSE(f[1].isEmpty()) << l.constData();   // "N/A" when there is none
        EXPECT_LE(f[1].size(), 7) << l.constData();
        if (f[1] != "N/A") {
            ++withIata;
        }
        EXPECT_FALSE(f[2].isEmpty()) << l.constData();
        EXPECT_LE(f[2].size(), 31) << l.constData();
        // d holds latitude degrees, minutes and seconds in 0..2 and longitude in 3..5, each a
        // plain unsigned integer.
        int d[6] = {};
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(Integer(f[5 + k], &d[k])) << l.constData();
            ASSERT_TRUE(Integer(f[9 + k], &d[3 + k])) << l.constData();
        }
        EXPECT_LE(d[0], 90);
        EXPECT_LE(d[3], 180);
        EXPECT_TRUE(d[1] < 60 && d[2] < 60 && d[4] < 60 && d[5] < 60) << l.constData();
        EXPECT_TRUE(f[8] == "N" || f[8] == "S") << l.constData();
        EXPECT_TRUE(f[12] == "E" || f[12] == "W") << l.constData();
        int elev = 0;
        EXPECT_TRUE(Integer(f[13].startsWith('-') ? f[13].mid(1) : f[13], &elev)) << l.constData();
        // Example: 50, 2 and 0 give 50 + 2/60 = 50.0333 degrees, negated below for S.
        double lat = d[0] + d[1] / 60.0 + d[2] / 3600.0;
        double lon = d[3] + d[4] / 60.0 + d[5] / 3600.0;
        // The loader drops an airport at latitude 0.
        EXPECT_NE(lat, 0.0) << l.constData();
        if (f[8] == "S")
            lat = -lat;
        // Anything but E is west; the field was already checked to be E or W.
        if (f[12] != "E")
            lon = -lon;
        // MarkAirport returns false when the position clashes with the grid's earlier marks; each
        // such airport is counted.
        if (!grid.MarkAirport(lat, lon))
            ++conflicts;
    }
    // No "##Airport" line at start: no two airports of different quadrants
    // fold onto neighbouring cells.
    EXPECT_EQ(conflicts, 0);
    // Labels show the IATA code by default.
    EXPECT_GE(withIata, lines.size() * 8 / 10);
}

namespace {

QSet<QByteArray> AirportCodes()
{
    QSet<QByteArray> out;
    // Splits on LF only. The CR left on each line sits after the first colon, so the code taken up
    // to that colon is unaffected.
    for (const QByteArray& l : ReadShipped(QStringLiteral("extra/GlobalAirportDatabase_dos.txt")).split('\n'))
        if (!l.isEmpty())
            out.insert(l.left(l.indexOf(':')));
    return out;
}

// Checks the blocks of a runway or ILS file: the name line, the type line,
// then `coordinates` coordinate lines; returns the blocks per airport.
QMap<QByteArray, int> Blocks(const QString& rel, int coordinates)
{
    QMap<QByteArray, int> per;
    const QList<QByteArray> lines = CrLfLines(ReadShipped(rel), "blocks");
    // A block is the name line, the type line and the coordinate lines, so the line count must be
    // a whole number of blocks. With 3 coordinates a block is 5 lines.
    EXPECT_EQ(lines.size() % (2 + coordinates), 0);
    const QSet<QByteArray> codes = AirportCodes();
    // A name line is a blank, a four-character airport code, three blanks and a designator of one
    // to three characters; characters 1 to 4 are taken as the code to look up.
    static const QRegularExpression nameLine(QStringLiteral("^ [A-Z0-9]{4}   [0-9A-Z]{1,3}$"));
    for (qsizetype i = 0; i + 1 + coordinates < lines.size() + 1; i += 2 + coordinates) {
        const QByteArray& name = lines[i];
        EXPECT_TRUE(nameLine.match(QString::fromLatin1(name)).hasMatch()) << name.constData();
        const QByteArray icao = name.mid(1, 4);
        EXPECT_TRUE(codes.contains(icao)) << "airport not in the database: " << name.constData();
        // Counts blocks per airport code; the callers bound these counts per airport.
        ++per[icao];
        // The type line may take only the two values 01 and 02.
        EXPECT_TRUE(lines[i + 1] == "$TYPE=01" || lines[i + 1] == "$TYPE=02") << lines[i + 1].constData();
        for (int k = 0; k < coordinates; ++k)
            EXPECT_TRUE(CoordinateInRange(lines[i + 2 + k])) << lines[i + 2 + k].constData();
    }
    return per;
}

}  // namespace

TEST(ShippedMapFiles, RunwaysAreBlocksOfKnownAirportsWithinTheirSlots)
{
    // Runway blocks have three coordinate lines, and no airport may have more than six of them.
    const QMap<QByteArray, int> per = Blocks(QStringLiteral("ssb1/world_apt.out"), 3);
    EXPECT_GT(per.size(), 1000);
    for (auto it = per.cbegin(); it != per.cend(); ++it)
        EXPECT_LE(it.value(), 6) << it.key().constData();
    EXPECT_TRUE(per.contains("EDDF"));
}

TEST(ShippedMapFiles, IlsAreBlocksOfKnownAirportsWithinTheirSlots)
{
    // ILS blocks have nine coordinate lines, with at most ten blocks per airport.
    const QMap<QByteArray, int> per = Blocks(QStringLiteral("ssb1/world_ils.out"), 9);
    EXPECT_GT(per.size(), 500);
    for (auto it = per.cbegin(); it != per.cend(); ++it)
        EXPECT_LE(it.value(), 10) << it.key().constData();
}

TEST(ShippedMapFiles, AtsRoutesFitTheirTableAndEndWithALineThatIsNotStored)
{
    const QList<QByteArray> lines = CrLfLines(ReadShipped(QStringLiteral("ssb1/europe_ats.out")), "ats");
    ASSERT_GE(lines.size(), 3);
    int stored = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& l = lines[i];
        ASSERT_FALSE(l.isEmpty()) << "line " << i + 1;
        // Comment, setting and brace lines are skipped. Every other line counts as stored and must
        // be either -1, which ends a route, or a coordinate.
        if (l[0] == ';' || l[0] == '$' || l[0] == '{')
            continue;
        ++stored;
        if (l != "-1") {
            EXPECT_TRUE(CoordinateInRange(l)) << "line " << i + 1 << ": " << l.constData();
        }
    }
    // The last line is never stored, so the last route's "-1" comes before it.
    EXPECT_EQ(lines.last()[0], ';');
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("-1"));
    EXPECT_LE(stored, 199970);
    EXPECT_GT(stored, 1000);
}

TEST(ShippedMapFiles, NoRadarSitesAndOnlyTheKnownFilesAreShipped)
{
    // A radar site file must not be shipped at all.
    EXPECT_FALSE(QFileInfo::exists(kData + QStringLiteral("ssb1/radarsites.txt")));
    QStringList unknown;
    qint64 total = 0;
    QDirIterator it(kData, QDir::Files, QDirIterator::Subdirectories);
    // The known paths are the readme, four files under extra, the per-region border and state
    // files under maps, the apt, ils and ats files under ssb1, and the licence texts. Any other
    // path is listed in the failure.
    static const QRegularExpression known(QStringLiteral(
        "^(README\\.md|extra/(world1\\.txt|citys\\.txt|GlobalAirportDatabase_dos\\.txt|state_icao24\\.txt)"
        "|maps/.+/[a-z_]+_(borders\\.map|states\\.txt)|ssb1/[a-z_]+_(apt|ils|ats)\\.out"
        "|licences/(NOTICE|GPL-2|LGPL-3|GPL-3)\\.txt)$"));
    while (it.hasNext()) {
        const QString rel = QDir(kData).relativeFilePath(it.next());
        // The sizes of all files under the data folder, known or not, are summed.
        total += QFileInfo(kData + rel).size();
        if (!known.match(rel).hasMatch())
            unknown << rel;
    }
    EXPECT_TRUE(unknown.isEmpty()) << unknown.join(QLatin1Char(' ')).toStdString();
    // The data stays modest.
    EXPECT_LT(total, 8 * 1024 * 1024);
}
