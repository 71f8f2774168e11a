/*
 * Checks the border-editing helpers: the degree-to-word conversion, WriteBorderFiles writing a
 * binary border file plus a text dump and a label file into a folder, ShrinkBorders blanking small
 * closed rings into pen-up points, and StartBorder, PostBorderPoint and EraseBorderPoint building
 * a border from successive view centres. Each test allocates a MapTables with make_unique and
 * fills its point table, whose FixedTable is sized for 2000001 entries. Results are read back from
 * the table or from files in a QTemporaryDir. A pen-up point, the point at 0, 0, separates one
 * polyline from the next.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

#include "display/map_tools.h"
#include "display/view_state.h"
#include "tests/test_support.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

// The reading of a border word: degrees 0..360 as the files carry them.
double WordDegrees(uint16_t w) { return w * 360.0 / 65535.0; }

// Takes degrees and converts them to the radians MakeGeoPoint expects.
GeoPoint Pt(double latDeg, double lonDeg) { return MakeGeoPoint(latDeg * kRadiansPerDegree, lonDeg * kRadiansPerDegree); }
// The 0, 0 point marks a break between polylines; the equator and prime-meridian test checks that
// a real point with just one zero coordinate is not taken for one.
GeoPoint PenUp() { return MakeGeoPoint(0, 0); }

using testsupport::ReadAll;

// A square ring of side w x h radians at lat/lon (radians), closed.
void AddRing(FixedTable<GeoPoint, 2000001>& t, double lat, double lon, double w, double h)
{
    // The ring becomes its own polyline of 7 entries: a pen-up point, five corners with the first
    // repeated to close it, and a pen-up point.
    t.Append(PenUp());
    t.Append(MakeGeoPoint(lat, lon));
    t.Append(MakeGeoPoint(lat, lon + w));
    t.Append(MakeGeoPoint(lat + h, lon + w));
    t.Append(MakeGeoPoint(lat + h, lon));
    t.Append(MakeGeoPoint(lat, lon));
    t.Append(PenUp());
}

}  // namespace

TEST(MapToolsTest, DegreesToWord)
{
    EXPECT_EQ(DegreesToWord(0), 0);
    // Negative angles wrap into 0..360, so -10 gives the same word as 350.
    EXPECT_EQ(DegreesToWord(-10), DegreesToWord(350));
    // 359.99 * 65535 / 360 = 65533.18, so the word is 65533 and does not wrap to 0.
    EXPECT_EQ(DegreesToWord(359.99), 65533);
    // Whole turns are dropped before scaling: 810 degrees gives the word for 90.
    EXPECT_EQ(DegreesToWord(720 + 90), DegreesToWord(90));
    // Each round trip lands within half a word step (360 / 65535 / 2, about 0.0027 degrees), so
    // the conversion rounds to the nearest word.
    for (double a : {0.0, 0.001, 12.345, 90.0, 180.0, 271.5, 359.99})
        EXPECT_LE(std::fabs(WordDegrees(DegreesToWord(a)) - a), 360.0 / 65535 / 2 + 1e-9) << a;
}

TEST(MapToolsTest, MapoutWritesThreeFilesAndCutsPenUpRuns)
{
    auto tables = std::make_unique<MapTables>();
    tables->MapPoints.Append(Pt(50, 10));
    tables->MapPoints.Append(Pt(51, 11));
    // Five pen-up points in a row: the writer keeps two as the break and leaves three out, which
    // PenUpsLeftOut reports.
    for (int i = 0; i < 5; ++i)
        tables->MapPoints.Append(PenUp());
    GeoPoint visible = Pt(52, -10);
    // The dump marks a point flagged Visible with a trailing V.
    visible.Visible = true;
    tables->MapPoints.Append(visible);
    StateName named{Pt(50.5, 10.5), {}, 0};
    named.Name.Set(QByteArray("Czech Republic"));
    tables->StateNames.Append(named);
    // A label with no name is not written, so the label file holds only the header and one line.
    StateName unnamed{Pt(1, 1), {}, 0};
    tables->StateNames.Append(unnamed);

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // All three file names derive from the base name: the binary itself, base + .txt as a text
    // dump, and base + _states.txt for the labels.
    const MapoutResult r = WriteBorderFiles(*tables, folder, "borders.bin");
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    EXPECT_EQ(r.PenUpsLeftOut, 3);

    // Each label line holds the longitude word, the latitude word and the name, ends in CR LF, and
    // follows a header line that ends in a space.
    const QByteArray labels = ReadAll(folder + "borders.bin_states.txt");
    EXPECT_EQ(labels, "#Korvantis-landnamefile \r\n" + QByteArray::number(DegreesToWord(10.5)) + " " +
                          QByteArray::number(DegreesToWord(50.5)) + " Czech Republic\r\n");
    // Splitting on LF leaves the CR at the end of each line.
    const QList<QByteArray> dump = ReadAll(folder + "borders.bin.txt").split('\n');
    ASSERT_EQ(dump.size(), 6);   // 5 points and the empty rest after the last line end
    EXPECT_EQ(dump[0], QByteArray::number(DegreesToWord(10)) + "  " + QByteArray::number(DegreesToWord(50)) + "\r");
    EXPECT_EQ(dump[2], "0  0\r");
    // Longitude -10 is written as the word for 350.
    EXPECT_EQ(dump[4], QByteArray::number(DegreesToWord(350)) + "  " + QByteArray::number(DegreesToWord(52)) + " V\r");
    const QByteArray binary = ReadAll(folder + "borders.bin");
    // Four bytes a point, two 16-bit words, so the five written points take 20 bytes.
    ASSERT_EQ(binary.size(), 5 * 4);
    // Builds a little-endian word from bytes i and i + 1; bytes 4..7 hold the second point.
    const auto word = [&](int i) {
        return static_cast<uint16_t>(static_cast<uint8_t>(binary[i]) | (static_cast<uint8_t>(binary[i + 1]) << 8));
    };
    EXPECT_EQ(word(4), DegreesToWord(11));   // little-endian longitude word, then latitude
    EXPECT_EQ(word(6), DegreesToWord(51));
}

TEST(MapToolsTest, MapoutReportsAFolderItCannotWrite)
{
    auto tables = std::make_unique<MapTables>();
    // A folder that cannot be written makes the result report Ok false with a message.
    const MapoutResult r = WriteBorderFiles(*tables, "/nonexistent-folder/", "b");
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Error.isEmpty());
}

TEST(MapToolsTest, ShrinkRemovesOnlySmallClosedRings)
{
    auto tables = std::make_unique<MapTables>();
    auto& t = tables->MapPoints;
    // Entries 0..6; its height of 0.0007 rad is over the size limit, so it is kept.
    AddRing(t, 0.8, 0.2, 0.0005, 0.0007);   // too high: stays
    // Entries 7..13; as a 0.0005 rad square its five points at 8..12 become pen-up points.
    AddRing(t, 0.7, 0.1, 0.0005, 0.0005);   // removed
    // Entries 14..16: the ends differ, so this is not a closed ring and it stays despite its tiny
    // size.
    t.Append(MakeGeoPoint(0.6, 0.1));        // an open line: stays
    t.Append(MakeGeoPoint(0.6, 0.1001));
    t.Append(PenUp());
    // Rings counts the rings removed, Points counts the entries turned into pen-up points.
    const ShrinkResult r = ShrinkBorders(t);
    EXPECT_EQ(r.Rings, 1);
    EXPECT_EQ(r.Points, 5);
    EXPECT_FALSE(IsPenUpPoint(t[1]));
    for (int i = 8; i <= 12; ++i)
        EXPECT_TRUE(IsPenUpPoint(t[i])) << i;
    EXPECT_FALSE(IsPenUpPoint(t[14]));
}

TEST(MapToolsTest, ShrinkFindsARingAtEitherEndOfTheTable)
{
    // A small closed ring with no pen-up point after it (at the end) or
    // before it (at the start); an open line on the other side.
    const auto ring = [](FixedTable<GeoPoint, 2000001>& t) {
        const double lat = 0.7, lon = 0.1, w = 0.0005;
        for (const auto& [dLat, dLon] : {std::pair{0.0, 0.0}, {0.0, w}, {w, w}, {w, 0.0}, {0.0, 0.0}})
            t.Append(MakeGeoPoint(lat + dLat, lon + dLon));
    };
    const auto line = [](FixedTable<GeoPoint, 2000001>& t) {
        t.Append(MakeGeoPoint(0.6, 0.1));
        t.Append(MakeGeoPoint(0.6, 0.2));
    };
    // Two layouts: line, pen-up point, then the ring at 3..7; or the ring at 0..4, a pen-up point,
    // then the line at 6..7.
    for (const bool atEnd : {true, false}) {
        auto tables = std::make_unique<MapTables>();
        auto& t = tables->MapPoints;
        if (atEnd) {
            line(t);
            t.Append(PenUp());
            ring(t);
        } else {
            ring(t);
            t.Append(PenUp());
            line(t);
        }
        const ShrinkResult r = ShrinkBorders(t);
        EXPECT_EQ(r.Rings, 1) << atEnd;
        EXPECT_EQ(r.Points, 5) << atEnd;
        const int ringStart = atEnd ? 3 : 0;
        for (int i = ringStart; i < ringStart + 5; ++i)
            EXPECT_TRUE(IsPenUpPoint(t[i])) << atEnd << " " << i;
        // The open line's first entry survives in both layouts.
        EXPECT_FALSE(IsPenUpPoint(t[atEnd ? 0 : 6])) << atEnd;
    }
}

TEST(MapToolsTest, PostAndEraseKeepPointsOnTheEquatorAndThePrimeMeridian)
{
    auto tables = std::make_unique<MapTables>();
    auto& t = tables->MapPoints;
    ViewState view;
    // Latitude 0: only one coordinate is zero, so this must not be read as a pen-up mark.
    view.SetCenter(0.0, 0.2);   // on the equator
    // StartBorder appends the centre followed by two pen-up points.
    StartBorder(t, view);
    view.SetCenter(0.3, 0.0);   // on the prime meridian
    // PostBorderPoint puts the new centre before the trailing pen-up pair: 3 entries become 4.
    PostBorderPoint(t, view);
    ASSERT_EQ(t.Count(), 4);
    EXPECT_DOUBLE_EQ(t[0].Lon, 0.2);
    EXPECT_DOUBLE_EQ(t[1].Lat, 0.3);
    EXPECT_TRUE(IsPenUpPoint(t[2]) && IsPenUpPoint(t[3]));
    // Erase takes the last real point only, however often it is pressed.
    EraseBorderPoint(t);
    // The posted point goes and the pen-up pair closes up behind the start point: 4 entries become
    // 3.
    ASSERT_EQ(t.Count(), 3);
    EXPECT_DOUBLE_EQ(t[0].Lon, 0.2);
    EXPECT_TRUE(IsPenUpPoint(t[1]) && IsPenUpPoint(t[2]));
}

TEST(MapToolsTest, LabelNamesStayTheSameThroughMapoutAndLoad)
{
    auto tables = std::make_unique<MapTables>();
    StateName read{Pt(50.5, 10.5), {}, 0};
    read.Name.Set(QByteArray(" Czech Republic"));   // as the label file's loader keeps it
    tables->StateNames.Append(read);
    StateName made{Pt(40, 0), {}, 0};
    made.Name.Set(QByteArray("SPAIN"));   // from a polyline file
    tables->StateNames.Append(made);
    QTemporaryDir dir;
    ASSERT_TRUE(WriteBorderFiles(*tables, dir.path() + "/", "b.map").Ok);
    const QList<QByteArray> lines = ReadAll(dir.path() + "/b.map_states.txt").split('\n');
    // Header, two label lines, and the empty rest after the last line end.
    ASSERT_GE(lines.size(), 3);
    // The kept leading space is not doubled: exactly one space separates the latitude word from
    // the name.
    EXPECT_EQ(lines[1], QByteArray::number(DegreesToWord(10.5)) + " " + QByteArray::number(DegreesToWord(50.5)) +
                            " Czech Republic\r");
    // A name without a leading space gets one added; longitude 0 writes as word 0.
    EXPECT_EQ(lines[2], QByteArray::number(DegreesToWord(0)) + " " + QByteArray::number(DegreesToWord(40)) + " SPAIN\r");
}

TEST(MapToolsTest, StartPostErase)
{
    auto tables = std::make_unique<MapTables>();
    auto& t = tables->MapPoints;
    ViewState view;
    view.SetCenter(0.9, 0.2);
    StartBorder(t, view);
    view.SetCenter(0.91, 0.21);
    // A second StartBorder starts a new border behind the first: 3 entries become 6.
    StartBorder(t, view);
    ASSERT_EQ(t.Count(), 6);   // two pen-up points keep the two centres apart
    EXPECT_TRUE(IsPenUpPoint(t[4]) && IsPenUpPoint(t[5]));
    view.SetCenter(0.92, 0.22);
    PostBorderPoint(t, view);   // continues the last border
    ASSERT_EQ(t.Count(), 7);
    // The second start point stays at 3 and the posted point lands at 4, ahead of the pen-up pair.
    EXPECT_DOUBLE_EQ(t[3].Lat, 0.91);
    EXPECT_DOUBLE_EQ(t[4].Lat, 0.92);
    EXPECT_TRUE(IsPenUpPoint(t[5]) && IsPenUpPoint(t[6]));
    EraseBorderPoint(t);
    ASSERT_EQ(t.Count(), 6);
    // Erase removed entry 4 only; the first border and the second start point are untouched.
    EXPECT_DOUBLE_EQ(t[3].Lat, 0.91);
    EXPECT_TRUE(IsPenUpPoint(t[4]) && IsPenUpPoint(t[5]));
}
