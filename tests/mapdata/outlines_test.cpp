// The outline maps: polyline text files, binary border files with their
// label files, the world outline and the region folders.
#include <QElapsedTimer>

#include "tests/mapdata/map_data_support.h"

#include "mapdata/map_regions.h"
#include "mapdata/outlines.h"

using namespace korvantis::mapdata;

namespace {

// Reads the capacity from the type of the WorldPoints table, so the overflow test below follows
// whatever size that table is given and stays usable in constant expressions.
constexpr int WorldPointsCapacity() { return decltype(MapTables::WorldPoints)::kCapacity; }

// Test fixture on top of MapFolders, whose dir, tables and host the tests write files into, load
// into and read the reported lines from.
class Outlines : public MapFolders {
protected:
    // Built on first use and then reused, so every load in one test goes through the same loader
    // bound to the same tables and host; BordersFileName and the running point total are read back
    // from that one instance.
    OutlineLoader& Loader()
    {
        if (!loader) loader = std::make_unique<OutlineLoader>(*tables, host);
        return *loader;
    }
    // Compares in degrees with a 1e-9 tolerance and also checks the cached sine and cosine against
    // the stored radian latitude, so any loader path that sets Lat must refresh SinLat and CosLat
    // as well.
    void ExpectPoint(int i, double lon, double lat)
    {
        const GeoPoint& p = tables->MapPoints[i];
        EXPECT_NEAR(Deg(p.Lon), lon, 1e-9) << "point " << i;
        EXPECT_NEAR(Deg(p.Lat), lat, 1e-9) << "point " << i;
        EXPECT_NEAR(p.SinLat, std::sin(p.Lat), 1e-12);
        EXPECT_NEAR(p.CosLat, std::cos(p.Lat), 1e-12);
    }
    void ExpectPenUp(int i) { EXPECT_TRUE(IsPenUp(tables->MapPoints[i])) << "point " << i; }
    // Stays empty until Loader() is first called.
    std::unique_ptr<OutlineLoader> loader;
};

} // namespace

// Every line after the name line stores one entry: the segment number line and the first
// (reference) point after it become pen-ups, and later points are stored. The label takes the name
// in capitals, while the load line keeps the spelling as read.
TEST_F(Outlines, PolylineLinesEachStoreOnePointAndTheReferencePlacesTheLabel)
{
    Put("maps/europe/west/testland_pts.txt", MapFixture("testland_pts.txt"));
    Loader().LoadMap(dir + "maps/europe/west/testland_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 10);
    ExpectPenUp(0);
    ExpectPenUp(1);
    ExpectPoint(2, 11, 50);
    ExpectPoint(3, 11, 51);
    ExpectPenUp(4);
    ExpectPenUp(5);
    ExpectPenUp(6);
    ExpectPoint(7, 20, 45);
    ExpectPenUp(8);
    ExpectPenUp(9);
    ASSERT_EQ(tables->StateNames.Count(), 1);
    const StateName& s = tables->StateNames[0];
    EXPECT_EQ(s.Name.Str(), "TESTLAND");
    EXPECT_NEAR(Deg(s.Position.Lon), 20, 1e-9);
    EXPECT_NEAR(Deg(s.Position.Lat), 40, 1e-9);
    EXPECT_NEAR(Deg(s.BestLen), 5, 1e-6);
    EXPECT_EQ(host.lines, QStringList({"load " + dir + "maps/europe/west/testland_pts.txt : TestLand", "10 points loaded"}));
}

TEST_F(Outlines, LfCrLfAndCrFilesReadAlike)
{
    QByteArray crlf = MapFixture("testland_pts.txt");
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray cr = crlf;
    cr.replace("\r\n", "\r");
    Put("a_pts.txt", crlf);
    Put("b_pts.txt", lf);
    Put("c_pts.txt", cr);
    Loader().LoadMap("a_pts.txt");
    Loader().LoadMap("b_pts.txt");
    Loader().LoadMap("c_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 30);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tables->MapPoints[i].Lon, tables->MapPoints[i + 10].Lon);
        EXPECT_EQ(tables->MapPoints[i].Lat, tables->MapPoints[i + 10].Lat);
        EXPECT_EQ(tables->MapPoints[i].Lon, tables->MapPoints[i + 20].Lon);
        EXPECT_EQ(tables->MapPoints[i].Lat, tables->MapPoints[i + 20].Lat);
    }
    ASSERT_EQ(tables->StateNames.Count(), 3);
    EXPECT_EQ(tables->StateNames[1].Name.Str(), "TESTLAND");
    EXPECT_EQ(tables->StateNames[2].Name.Str(), "TESTLAND");
    EXPECT_TRUE(host.lines.contains("load c_pts.txt : TestLand")) << Lines().toStdString();
    // The running total.
    EXPECT_EQ(host.lines.last(), "30 points loaded");
}

// A file with no line end at all must not be scanned slowly or echoed whole: the name is cut to 64
// characters, and every reported line stays under 200.
TEST_F(Outlines, AFirstLineWithoutLineEndGivesANameOfALabelsLength)
{
    // 4 MB of one line: read in a moment, and the info line stays short.
    Put("long_pts.txt", QByteArray(4 << 20, 'x'));
    QElapsedTimer t;
    t.start();
    Loader().LoadMap("long_pts.txt");
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_TRUE(host.lines.contains("load long_pts.txt : " + QString(64, 'x'))) << Lines().left(300).toStdString();
    for (const QString& l : host.lines)
        EXPECT_LT(l.size(), 200);
}

// With no closing E line, points still pending at the end of the file are stored: pen-up,
// reference pen-up, then (2,2) and (3,3) give 4 entries.
TEST_F(Outlines, FileWithoutEndLineKeepsItsLastPoints)
{
    Put("x_pts.txt", "open\n1\n 1 1\n 2 2\n 3 3\n");
    Loader().LoadMap("x_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 4);
    ExpectPoint(2, 2, 2);
    ExpectPoint(3, 3, 3);
}

// The four lines give three pen-ups: the number line, the reference point (7,8) and the E line.
// The label still sits at the reference longitude 7, and with no drawn points BestLen is 0.
TEST_F(Outlines, SingleReferenceSegmentStoresPenUpsAndStillMakesTheLabel)
{
    Put("x_pts.txt", "One\n1\n 7 8\nE\n");
    Loader().LoadMap("x_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 3);
    for (int i = 0; i < 3; ++i) ExpectPenUp(i);
    ASSERT_EQ(tables->StateNames.Count(), 1);
    EXPECT_NEAR(Deg(tables->StateNames[0].Position.Lon), 7, 1e-9);
    EXPECT_EQ(tables->StateNames[0].BestLen, 0);
}

// Here the number shares the name line, so no number line is read and " 1 1" is stored as an
// ordinary point (1,1). With no closed segment, no label is made, and the blank in the name is
// dropped.
TEST_F(Outlines, NameLosesBlanksKeepsTabsAndWithoutSegmentsNoLabel)
{
    Put("x_pts.txt", "New York\t1\r\n 1 1\r\n");
    Loader().LoadMap("x_pts.txt");
    // The name keeps its TAB, and so does the info line.
    EXPECT_EQ(host.lines[0], "load x_pts.txt : NewYork\t1");
    EXPECT_EQ(tables->StateNames.Count(), 0);
    ASSERT_EQ(tables->MapPoints.Count(), 1);
    ExpectPoint(0, 1, 1);
}

// Both segments run one degree, from latitude 10 to 11. On a tie the later segment does not
// replace the earlier one, so the label stays at the reference longitude 0 of segment 1.
TEST_F(Outlines, EqualDistancesLeaveTheLabelWithTheEarlierSegment)
{
    Put("x_pts.txt", "Eq\n1\n 0 10\n 0 11\nE\n2\n 50 10\n 50 11\nE\n");
    Loader().LoadMap("x_pts.txt");
    ASSERT_EQ(tables->StateNames.Count(), 1);
    EXPECT_NEAR(Deg(tables->StateNames[0].Position.Lon), 0, 1e-9);
}

// A file named antarctica holds x/y metres; m is 60 nautical miles of 1852 m, one degree. (0, 10m)
// is 10 degrees from the pole, so latitude -90+10 = -80. (-5m, 0) gives -85 at longitude -90.
TEST_F(Outlines, PolarFilesAreMetresAroundTheSouthPole)
{
    const double m = 1852.0 * 60.0;
    Put("p_pts.txt", "antarctica\n1\n 0 0\n" + QByteArray(" 0 ") + QByteArray::number(10 * m, 'f', 1) + "\n " +
                         QByteArray::number(-5 * m, 'f', 1) + " 0\n " + QByteArray::number(5 * m, 'f', 1) + " 0\nE\n");
    Loader().LoadMap("p_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 6);
    ExpectPoint(2, 0, -80);
    // The angle from the y axis towards the x axis with both signs: a
    // point on the negative x axis lies at -90 degrees, one on the positive
    // x axis at +90.
    ExpectPoint(3, -90, -85);
    ExpectPoint(4, 90, -85);
}

// The name world_coastlines makes a read latitude of 50 come out as 50.5, while the longitude
// stays 10.
TEST_F(Outlines, WorldCoastlinesAreStretchedInLatitude)
{
    Put("w_pts.txt", "world_coastlines\n1\n 0 0\n 10 50\nE\n");
    Loader().LoadMap("w_pts.txt");
    ExpectPoint(2, 10, 50.5);
}

// Out-of-range values are wrapped: longitude 190-360 = -170 and latitude 95-180 = -85. Longitude
// -540+360 = -180 (so -180 itself is kept) and latitude -100+180 = 80. For 1e300 only the bound of
// 180 is checked.
TEST_F(Outlines, CoordinatesAreBroughtIntoRange)
{
    Put("r_pts.txt", "r\n1\n 0 0\n 190 95\n -540 -100\n 1e300 1\nE\n");
    Loader().LoadMap("r_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 6);
    ExpectPoint(2, -170, -85);
    ExpectPoint(3, -180, 80);
    EXPECT_LE(std::fabs(Deg(tables->MapPoints[4].Lon)), 180.0);
}

// The empty line, the "# x" line and " abc 1" each store a pen-up (entries 3..5) so the drawing
// breaks there. Only "abc 1" counts as unreadable, which gives a report of 1.
TEST_F(Outlines, OtherAndBrokenLinesAreReportedPenUps)
{
    Put("b_pts.txt", "b\n1\n 0 0\n 1 1\n\n# x\n abc 1\n 2 2\nE\n");
    Loader().LoadMap("b_pts.txt");
    ASSERT_EQ(tables->MapPoints.Count(), 8);
    ExpectPoint(2, 1, 1);
    ExpectPenUp(3);
    ExpectPenUp(4);
    ExpectPenUp(5);
    ExpectPoint(6, 2, 2);
    EXPECT_TRUE(host.lines.contains("###1 unreadable lines in b_pts.txt")) << Lines().toStdString();
}

// Entries are pen-up, reference pen-up, (1,1), E and E, giving 5. A second E in a row ends the
// read, so the later segment adds nothing.
TEST_F(Outlines, TextAfterTwoEndLinesIsIgnored)
{
    Put("t_pts.txt", "t\n1\n 0 0\n 1 1\nE\nE\n1\n 5 5\n 6 6\nE\n");
    Loader().LoadMap("t_pts.txt");
    EXPECT_EQ(tables->MapPoints.Count(), 5);
}

// Only the low 16 bits matter, so 65536+16384 equals 16384. Words from 32768 up come out negative,
// and 0 and 65535 both give 0 degrees.
TEST_F(Outlines, WordCoding)
{
    EXPECT_EQ(WordToRadians(0), 0);
    EXPECT_NEAR(Deg(WordToRadians(65535)), 0, 1e-12);
    EXPECT_NEAR(Deg(WordToRadians(16384)), 90.0014, 1e-4);
    EXPECT_NEAR(Deg(WordToRadians(32768)), -179.9973, 1e-4);
    EXPECT_NEAR(Deg(WordToRadians(65536 + 16384)), 90.0014, 1e-4);
}

// LoadAllMaps on a folder without text maps reads the border file and its label file. Label names
// begin with a blank, and a binary border load reports only the point total, with no load line.
TEST_F(Outlines, BorderFileAndLabelFile)
{
    Put("maps/africa/land_borders.map", MapFixture("land_borders.map"));
    Put("maps/africa/land_states.txt", MapFixture("land_states.txt"));
    Loader().LoadAllMaps(dir + "maps/africa");
    ASSERT_EQ(tables->MapPoints.Count(), 5);
    ExpectPenUp(0);
    EXPECT_NEAR(Deg(tables->MapPoints[1].Lon), 10, 0.006);
    EXPECT_NEAR(Deg(tables->MapPoints[1].Lat), 50, 0.006);
    ExpectPenUp(4);
    EXPECT_EQ(Loader().BordersFileName, "land_borders.map");
    ASSERT_EQ(tables->StateNames.Count(), 2);
    EXPECT_EQ(tables->StateNames[0].Name.Str(), " Test Land");
    EXPECT_NEAR(Deg(tables->StateNames[0].Position.Lon), 10.5, 0.006);
    // Only the low 16 bits count.
    EXPECT_EQ(tables->StateNames[1].Name.Str(), " Bad Name");
    EXPECT_NEAR(Deg(tables->StateNames[1].Position.Lon), 0, 1e-12);
    EXPECT_NEAR(Deg(tables->StateNames[1].Position.Lat), 90.0014, 1e-4);
    EXPECT_EQ(host.lines, QStringList({"5 points loaded"}));
}

// Two trailing bytes that do not make a whole record are reported and skipped, and the 5 points of
// the whole records are kept.
TEST_F(Outlines, BorderFileOfOddLengthKeepsItsWholeRecords)
{
    QByteArray b = MapFixture("land_borders.map");
    b.append("\x01\x02", 2);
    Put("odd_borders.map", b);
    Loader().LoadBigMap("odd_borders.map");
    EXPECT_EQ(tables->MapPoints.Count(), 5);
    EXPECT_TRUE(host.lines.contains("###odd_borders.map: 2 bytes after the last whole point not read")) << Lines().toStdString();
}

// The first (header) line is not counted. "bad line" and the lone "1" lack two leading integers,
// so 2 are reported. An underscore in a name becomes a blank, after the leading blank.
TEST_F(Outlines, LabelLinesWithoutTwoIntegersAreSkipped)
{
    Put("s_states.txt", "#Korvantis-landnamefile \r\n100 200 Good\r\nbad line\r\n1\r\n300 400 Also_good\n");
    Loader().LoadStates("s_states.txt");
    ASSERT_EQ(tables->StateNames.Count(), 2);
    EXPECT_EQ(tables->StateNames[1].Name.Str(), " Also good");
    EXPECT_TRUE(host.lines.contains("###2 unreadable lines in s_states.txt"));
}

// When any text map is present, the border file is not loaded and BordersFileName is left at
// "somewhere_borders.map". The text files are taken in name order regardless of case, and the
// suffix is matched regardless of case too.
TEST_F(Outlines, TextFilesWinOverBorderFiles)
{
    Put("maps/africa/land_borders.map", MapFixture("land_borders.map"));
    Put("maps/africa/land_states.txt", MapFixture("land_states.txt"));
    Put("maps/africa/B_pts.txt", "B\n1\n 0 0\n 1 1\nE\n");
    Put("maps/africa/a_PTS.TXT", "A\n1\n 0 0\n 2 2\nE\n");
    Loader().LoadAllMaps(dir + "maps/africa");
    EXPECT_EQ(Loader().BordersFileName, "somewhere_borders.map");
    // Every text file, sorted by name whatever their case.
    ASSERT_EQ(tables->StateNames.Count(), 2);
    EXPECT_EQ(tables->StateNames[0].Name.Str(), "A");
    EXPECT_EQ(tables->StateNames[1].Name.Str(), "B");
}

// Only the first border and label file by name are used: a_borders.map has 4 bytes, one whole
// record, so 1 point is stored. The 8-byte b file and b_states.txt are not read.
TEST_F(Outlines, FirstBorderAndLabelFileOnly)
{
    Put("maps/gus/b_borders.map", QByteArray(8, '\x10'));
    Put("maps/gus/a_borders.map", QByteArray(4, '\x20'));
    Put("maps/gus/b_states.txt", "#\r\n1 1 B\r\n");
    Put("maps/gus/a_states.txt", "#\r\n1 1 A\r\n");
    Loader().LoadAllMaps(dir + "maps/gus");
    EXPECT_EQ(Loader().BordersFileName, "a_borders.map");
    EXPECT_EQ(tables->MapPoints.Count(), 1);
    ASSERT_EQ(tables->StateNames.Count(), 1);
    EXPECT_EQ(tables->StateNames[0].Name.Str(), " A");
}

// A file that does not exist gives only the load error line: no message box and no points.
TEST_F(Outlines, MissingFileIsReportedAndTheLoopGoesOn)
{
    Loader().LoadMap("maps/none_pts.txt");
    EXPECT_EQ(host.lines, QStringList({"###load error: maps/none_pts.txt"}));
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_EQ(tables->MapPoints.Count(), 0);
}

// The permissions are restored after the load so the folder can be removed afterwards. When the
// tests run with root rights, the open succeeds, so the checks run only when exactly one line was
// reported.
TEST_F(Outlines, UnreadableFileGetsTheBox)
{
    QDir().mkpath(dir + "maps/dir_pts.txt");
    Put("maps/f_pts.txt", "x\n");
    QFile::setPermissions(dir + "maps/f_pts.txt", QFileDevice::Permissions());
    Loader().LoadMap(dir + "maps/f_pts.txt");
    QFile::setPermissions(dir + "maps/f_pts.txt", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (host.lines.size() == 1) {   // not when the tests run with root rights
        EXPECT_EQ(host.boxes, QStringList({"Datei " + dir + "maps/f_pts.txt nicht auffindbar"}));
        EXPECT_EQ(host.lines, QStringList({"###load error: " + dir + "maps/f_pts.txt"}));
    }
}

// The relative name is resolved regardless of case. The 12 points come from the MapFixture copy,
// not from the 4-entry "shadow" file, and the load line shows the name as asked for.
TEST_F(Outlines, RelativeNamesPreferTheProgramFolderAndIgnoreCase)
{
    Put("Extra/World1.TXT", MapFixture("world1.txt"));
    Put("extra/world1.txt", "shadow\n1\n 0 0\n 1 1\nE\n", true);
    Loader().LoadWorldOutline();
    EXPECT_EQ(host.lines[0], "load extra/world1.txt : world");
    EXPECT_EQ(tables->WorldPoints.Count(), 12);
}

// The world outline fills WorldPoints only, makes no label, and reports its load line with the
// name "world".
TEST_F(Outlines, WorldOutlineGoesToItsOwnTableWithoutLabel)
{
    Put("extra/world1.txt", MapFixture("world1.txt"));
    Loader().LoadWorldOutline();
    EXPECT_EQ(tables->WorldPoints.Count(), 12);
    EXPECT_EQ(tables->MapPoints.Count(), 0);
    EXPECT_EQ(tables->StateNames.Count(), 0);
    EXPECT_NEAR(Deg(tables->WorldPoints[2].Lon), -10, 1e-9);
    EXPECT_EQ(host.lines, QStringList({"load extra/world1.txt : world", "12 points loaded"}));
}

// The longitudes i%300-150 stay within -150..149, so no point is wrapped. The table stops exactly
// at its capacity and the rest is reported, not written past the end.
TEST_F(Outlines, WorldOutlineNeverWritesPastItsTable)
{
    QByteArray big = "big\n1\n 0 0\n";
    const int points = WorldPointsCapacity() + 500;
    for (int i = 0; i < points; ++i) big += " " + QByteArray::number(i % 300 - 150) + " 10\n";
    big += "E\n";
    Put("extra/world1.txt", big);
    Loader().LoadWorldOutline();
    EXPECT_EQ(tables->WorldPoints.Count(), WorldPointsCapacity());
    // 2 pen-ups + the points + the end line, of which the capacity fit.
    const int stored = 2 + points + 1;
    EXPECT_TRUE(host.lines.contains("###table full: " + QString::number(stored - WorldPointsCapacity()) +
                                    " points of extra/world1.txt not loaded"))
        << Lines().toStdString();
}

// 301 appends leave 300 entries, so the label table is already full when the file's one label
// arrives, and that label is reported as not loaded.
TEST_F(Outlines, FullMapTableAndLabelTableAreReported)
{
    // Labels: 300 fit.
    for (int i = 0; i < 301; ++i) tables->StateNames.Append(StateName{});
    Put("x_pts.txt", "x\n1\n 0 0\n 1 1\nE\n");
    Loader().LoadMap("x_pts.txt");
    EXPECT_EQ(tables->StateNames.Count(), 300);
    EXPECT_TRUE(host.lines.contains("###table full: 1 labels of x_pts.txt not loaded")) << Lines().toStdString();
}

// ---- regions ----

namespace {

// Adds a MapRegions built on the same loader and tables. Its repaint callback only counts calls,
// so tests can check how often a repaint was asked for.
class Regions : public Outlines {
protected:
    // Creating it also creates the loader, so R() and Loader() share one loader within a test.
    MapRegions& R()
    {
        if (!regions) regions = std::make_unique<MapRegions>(Loader(), *tables, [this] { ++repaints; });
        return *regions;
    }
    std::unique_ptr<MapRegions> regions;
    int repaints = 0;
};

} // namespace

TEST_F(Regions, TableOfTheSixteenRegions)
{
    EXPECT_EQ(kMapRegions.size(), 16u);
    EXPECT_EQ(MapRegionIndex("europe/east"), 4);
    EXPECT_EQ(MapRegionIndex("europe/south"), 3);
    EXPECT_STREQ(kMapRegions[6].Folder, "gus");
    EXPECT_STREQ(kMapRegions[12].Caption, "Northamerica Canada. Alaska ...");
    EXPECT_STREQ(kMapRegions[15].Key, "MapsAmericaSouth");
}

// A region is enabled by a text map, or by a border file together with a label file, with names
// matched regardless of case. gus has only a border file and stays disabled, but LoadRegion loads
// its 4-byte file as 1 point anyway.
TEST_F(Regions, EnabledWhenTheFolderHoldsALoadableSet)
{
    Put("maps/europe/west/a_pts.txt", "a\n");
    Put("maps/Africa/x_BORDERS.map", "1234");
    Put("maps/Africa/X_States.txt", "#\r\n");
    Put("maps/gus/x_borders.map", "1234");   // no label file
    R().CheckContinents();
    EXPECT_TRUE(R().Enabled[0]);
    EXPECT_TRUE(R().Enabled[MapRegionIndex("africa")]);
    EXPECT_FALSE(R().Enabled[MapRegionIndex("gus")]);
    EXPECT_FALSE(R().Enabled[1]);
    // A direct call still loads the border file.
    EXPECT_TRUE(R().LoadRegion(MapRegionIndex("gus")));
    EXPECT_EQ(tables->MapPoints.Count(), 1);
}

// The 4 entries are pen-up, reference pen-up, (1,1) and E. After a load the region is disabled and
// checked. A later CheckContinents does not re-enable it, so the second LoadRegion returns false,
// adds nothing and does not repaint.
TEST_F(Regions, LoadingDisablesAndChecksAndASecondCallDoesNothing)
{
    Put("maps/europe/east/a_pts.txt", "a\n1\n 0 0\n 1 1\nE\n");
    R().CheckContinents();
    const int east = MapRegionIndex("europe/east");
    EXPECT_TRUE(R().LoadRegion(east));
    EXPECT_FALSE(R().Enabled[east]);
    EXPECT_TRUE(R().Checked[east]);
    EXPECT_EQ(tables->MapPoints.Count(), 4);
    EXPECT_EQ(repaints, 1);
    // The RAW-data client and the settings may call it again.
    R().CheckContinents();
    EXPECT_FALSE(R().LoadRegion(east));
    EXPECT_EQ(tables->MapPoints.Count(), 4);
    EXPECT_EQ(tables->StateNames.Count(), 1);
    EXPECT_EQ(repaints, 1);
}

// Region 2 has no folder here, yet LoadRegion still returns true, sets both flags and repaints
// once.
TEST_F(Regions, EmptyFolderStillBecomesDisabledAndChecked)
{
    EXPECT_TRUE(R().LoadRegion(2));
    EXPECT_FALSE(R().Enabled[2]);
    EXPECT_TRUE(R().Checked[2]);
    EXPECT_EQ(repaints, 1);
}

// File a stores 2 pen-ups + 997 points + E = 1000, and b stores 2 + 1997 + 1 = 2000. The second
// region's report is the sum, 3000, not 2000.
TEST_F(Regions, RunningTotalOverTwoRegions)
{
    QByteArray a = "a\n1\n 0 0\n";
    for (int i = 0; i < 997; ++i) a += " 1 1\n";
    a += "E\n";   // 1000 stored
    QByteArray b = "b\n1\n 0 0\n";
    for (int i = 0; i < 1997; ++i) b += " 2 2\n";
    b += "E\n";   // 2000 stored
    Put("maps/africa/a_pts.txt", a);
    Put("maps/gus/b_pts.txt", b);
    R().LoadRegion(MapRegionIndex("africa"));
    R().LoadRegion(MapRegionIndex("gus"));
    EXPECT_TRUE(host.lines.contains("1000 points loaded"));
    EXPECT_EQ(host.lines.last(), "3000 points loaded");
}

// UnloadAll clears map points and labels but not WorldPoints, unchecks every region and enables
// africa again. It repaints once more, for 2 in all, and africa loads its 4 entries again.
TEST_F(Regions, UnloadKeepsTheWorldOutline)
{
    Put("extra/world1.txt", MapFixture("world1.txt"));
    Put("maps/africa/a_pts.txt", "a\n1\n 0 0\n 1 1\nE\n");
    Loader().LoadWorldOutline();
    R().CheckContinents();
    R().LoadRegion(MapRegionIndex("africa"));
    R().UnloadAll();
    EXPECT_EQ(tables->MapPoints.Count(), 0);
    EXPECT_EQ(tables->StateNames.Count(), 0);
    EXPECT_EQ(tables->WorldPoints.Count(), 12);
    for (bool c : R().Checked) EXPECT_FALSE(c);
    EXPECT_TRUE(R().Enabled[MapRegionIndex("africa")]);
    EXPECT_EQ(repaints, 2);
    // Loadable again.
    EXPECT_TRUE(R().LoadRegion(MapRegionIndex("africa")));
    EXPECT_EQ(tables->MapPoints.Count(), 4);
}
