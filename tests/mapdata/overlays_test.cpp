// ATS routes, ground radar sites and GPX files.
#include "tests/mapdata/map_data_support.h"

#include "mapdata/overlays.h"

using namespace korvantis::mapdata;

namespace {

// Adds nothing to MapFolders; the overlay loaders are free functions that take the tables and host
// directly.
class Overlays : public MapFolders {};

// Rounds degrees to six decimals so values parsed from decimal text compare exactly with the
// literal pairs in the tests; pen-ups come out as {0, 0}.
std::vector<std::pair<double, double>> LatLons(const GpxTable& t)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < t.Count(); ++i) out.push_back({std::round(Deg(t[i].Lat) * 1e6) / 1e6, std::round(Deg(t[i].Lon) * 1e6) / 1e6});
    return out;
}

using LL = std::vector<std::pair<double, double>>;

} // namespace

TEST_F(Overlays, AtsRoutesSkipCommentsAndEndRoutesWithPenUps)
{
    Put("ssb1/routes_ats.out", MapFixture("routes_ats.out"));
    LoadAllAtsFiles(tables->AtsPoints, host);
    const AtsTable& t = tables->AtsPoints;
    ASSERT_EQ(t.Count(), 6);
    EXPECT_NEAR(Deg(t[0].Lat), 50, 1e-9);
    EXPECT_NEAR(Deg(t[1].Lon), 9, 1e-9);
    EXPECT_TRUE(IsPenUp(t[2]));
    EXPECT_NEAR(Deg(t[4].Lat), 49, 1e-9);
    EXPECT_TRUE(IsPenUp(t[5]));
    EXPECT_EQ(host.lines, QStringList({"6 ATS-points loaded"}));
}

// The final "+51+9" has no line end and is still stored as the second point.
TEST_F(Overlays, AtsFileEndingInACoordinateKeepsIt)
{
    Put("ssb1/a_ats.out", "+50+8\r\n+51+9");
    LoadAllAtsFiles(tables->AtsPoints, host);
    ASSERT_EQ(tables->AtsPoints.Count(), 2);
    EXPECT_NEAR(Deg(tables->AtsPoints[1].Lat), 51, 1e-9);
}

// The point appended beforehand is gone: the first file starts the table again (2 entries), and
// B_ATS.OUT, taken after a_ats.out regardless of case, appends (40,8), a pen-up for "nonsense" and
// one for "-1". The empty line stores nothing, giving 5.
TEST_F(Overlays, SecondAtsFileAppendsAndTheFirstStartsAfresh)
{
    Put("ssb1/a_ats.out", "+50+8\r\n-1\r\n");
    Put("ssb1/B_ATS.OUT", "+40+8\r\nnonsense\n\n-1\n");
    tables->AtsPoints.Append(MakeGeoPoint(1, 1));
    LoadAllAtsFiles(tables->AtsPoints, host);
    ASSERT_EQ(tables->AtsPoints.Count(), 5);
    EXPECT_NEAR(Deg(tables->AtsPoints[2].Lat), 40, 1e-9);
    EXPECT_TRUE(IsPenUp(tables->AtsPoints[3]));   // the line that does not parse
    EXPECT_EQ(host.lines, QStringList({"2 ATS-points loaded", "5 ATS-points loaded"}));
}

// The table stops at kAtsLimit, and the 10 extra lines are reported under the full path.
TEST_F(Overlays, AtsTableStopsAtItsLimit)
{
    QByteArray t;
    t.reserve(kAtsLimit * 8);
    for (int i = 0; i < kAtsLimit + 10; ++i) t += "+1+2\n";
    Put("ssb1/big_ats.out", t);
    LoadAllAtsFiles(tables->AtsPoints, host);
    EXPECT_EQ(tables->AtsPoints.Count(), kAtsLimit);
    EXPECT_EQ(host.lines.last(), "###table full: 10 ATS-points of " + dir + "ssb1/big_ats.out not loaded");
}

// Names are cut to 15 characters, as "A very long rad" shows.
TEST_F(Overlays, RadarSites)
{
    Put("ssb1/radarsites.txt", MapFixture("radarsites.txt"));
    LoadRadarSites(tables->RadarSites, host);
    ASSERT_EQ(tables->RadarSites.Count(), 2);
    EXPECT_EQ(tables->RadarSites[0].Name.Str(), "Frankfurt Radar");
    EXPECT_NEAR(Deg(tables->RadarSites[0].Position.Lat), 50.03, 1e-9);
    EXPECT_NEAR(Deg(tables->RadarSites[0].Position.Lon), 8.57, 1e-9);
    EXPECT_EQ(tables->RadarSites[1].Name.Str(), "A very long rad");
    EXPECT_EQ(host.lines, QStringList({"2 Groundsites loaded"}));
}

// The header line is skipped, and an empty last line does not add a site.
TEST_F(Overlays, RadarHeaderOnlyOrEmptyLastLineAddsNoPhantomSite)
{
    Put("ssb1/radarsites.txt", "header\r\n");
    LoadRadarSites(tables->RadarSites, host);
    EXPECT_EQ(tables->RadarSites.Count(), 0);
    Put("ssb1/radarsites.txt", "header\r\nA\tx\t1\t2\r\n\r\n");
    LoadRadarSites(tables->RadarSites, host);
    EXPECT_EQ(tables->RadarSites.Count(), 1);
    EXPECT_EQ(host.lines, QStringList({"0 Groundsites loaded", "1 Groundsites loaded"}));
}

// Fields are tab-separated: name, a second field, latitude, longitude. A (three fields) and B
// (non-numeric latitude) are reported, while C's extra fields are ignored and its longitude 4 is
// kept.
TEST_F(Overlays, RadarLinesWithTooFewFieldsOrBadNumbersAreReported)
{
    Put("ssb1/radarsites.txt", "h\nA\tx\t1\nB\tx\tlat\t2\nC\tx\t3\t4\tmore\tfields\n");
    LoadRadarSites(tables->RadarSites, host);
    ASSERT_EQ(tables->RadarSites.Count(), 1);
    EXPECT_EQ(tables->RadarSites[0].Name.Str(), "C");
    EXPECT_NEAR(Deg(tables->RadarSites[0].Position.Lon), 4, 1e-9);
    EXPECT_TRUE(host.lines.contains("###2 unreadable lines in ssb1/radarsites.txt"));
}

// 350 lines give 300 sites, up to S299. The count line comes before the table-full line for the
// other 50.
TEST_F(Overlays, RadarTableHoldsThreeHundred)
{
    QByteArray t = "h\r\n";
    for (int i = 0; i < 350; ++i) t += "S" + QByteArray::number(i) + "\tx\t1\t2\r\n";
    Put("ssb1/radarsites.txt", t);
    LoadRadarSites(tables->RadarSites, host);
    EXPECT_EQ(tables->RadarSites.Count(), 300);
    EXPECT_EQ(tables->RadarSites[299].Name.Str(), "S299");
    EXPECT_EQ(host.lines, QStringList({"300 Groundsites loaded",
                                       "###table full: 50 radar sites of ssb1/radarsites.txt not loaded"}));
}

TEST_F(Overlays, GpxWithDeclarationCommentDoctypeAndInstructionIsRead)
{
    Put("gpx/track.gpx", MapFixture("track.gpx"));
    LoadAllGpxFiles(tables->GpxPoints, host);
    // Segment 1, pen-up, segment 2, pen-up, end of track, waypoint, pen-up,
    // route, pen-up.
    EXPECT_EQ(LatLons(tables->GpxPoints), (LL{{50.1, 8.2}, {50.2, 8.3}, {0, 0}, {50.3, 8.4}, {0, 0}, {0, 0},
                                              {51, 7}, {0, 0}, {52, 6}, {52.5, 6.5}, {0, 0}}));
    EXPECT_TRUE(tables->GpxPoints[0].Visible);
    EXPECT_FALSE(tables->GpxPoints[2].Visible);
    EXPECT_EQ(host.lines, QStringList({"load file track.gpx", "11 GPX-points loaded"}));
}

// Only .gpx names, in any case, are read, in name order. Each file's waypoints end with a pen-up,
// and each file reports the running total: 2, then 4.
TEST_F(Overlays, GpxFilesAppendInNameOrder)
{
    Put("gpx/b.GPX", "<gpx><wpt lat=\"2\" lon=\"2\"/></gpx>");
    Put("gpx/a.gpx", "<gpx><wpt lat=\"1\" lon=\"1\"/></gpx>");
    Put("gpx/notes.txt", "<gpx><wpt lat=\"3\" lon=\"3\"/></gpx>");
    LoadAllGpxFiles(tables->GpxPoints, host);
    EXPECT_EQ(LatLons(tables->GpxPoints), (LL{{1, 1}, {0, 0}, {2, 2}, {0, 0}}));
    EXPECT_EQ(host.lines, QStringList({"load file a.gpx", "2 GPX-points loaded", "load file b.GPX", "4 GPX-points loaded"}));
}

// The error line sits between the load line and the total; the points stored before the parse
// error stay.
TEST_F(Overlays, GpxErrorIsReportedAndKeepsThePointsBeforeIt)
{
    Put("gpx/broken.gpx", MapFixture("broken.gpx"));
    LoadAllGpxFiles(tables->GpxPoints, host);
    EXPECT_EQ(LatLons(tables->GpxPoints), (LL{{50.1, 8.2}, {50.2, 8.3}, {0, 0}}));
    ASSERT_EQ(host.lines.size(), 3);
    EXPECT_TRUE(host.lines[1].startsWith("###GPX error in broken.gpx line 5: ")) << host.lines[1].toStdString();
    EXPECT_EQ(host.lines[2], "3 GPX-points loaded");
}

// A missing, non-numeric or empty lat each store a pen-up, and the route's end adds one more,
// giving 5 entries.
TEST_F(Overlays, GpxPointsWithoutUsableAttributesArePenUps)
{
    Put("gpx/p.gpx", "<gpx><rte><rtept lat='50.1' lon='8.2'/><rtept lat=\"x\" lon=\"1\"/><rtept lon=\"1\"/>"
                     "<rtept lat=\"\" lon=\"1\"/></rte></gpx>");
    LoadAllGpxFiles(tables->GpxPoints, host);
    // Apostrophes are as good as double quotes in XML.
    EXPECT_EQ(LatLons(tables->GpxPoints), (LL{{50.1, 8.2}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}));
}

// Without a gpx root element nothing is stored, but the load and a 0 total are still reported.
TEST_F(Overlays, GpxWithoutItsRootYieldsNothing)
{
    Put("gpx/k.gpx", "<kml><wpt lat=\"1\" lon=\"1\"/></kml>");
    LoadAllGpxFiles(tables->GpxPoints, host);
    EXPECT_EQ(tables->GpxPoints.Count(), 0);
    EXPECT_EQ(host.lines, QStringList({"load file k.gpx", "0 GPX-points loaded"}));
}

// WPT (wrong case) is ignored, as are the trkpt outside trk/trkseg and the rtept outside rte. Only
// the last wpt and its pen-up are stored.
TEST_F(Overlays, GpxTagNamesAreCaseSensitiveAndPointsOutsideTheirParentsAreIgnored)
{
    Put("gpx/c.gpx", "<gpx><WPT lat=\"1\" lon=\"1\"/><trkpt lat=\"2\" lon=\"2\"/><rtept lat=\"3\" lon=\"3\"/>"
                     "<wpt lat=\"4\" lon=\"4\"/></gpx>");
    LoadAllGpxFiles(tables->GpxPoints, host);
    EXPECT_EQ(LatLons(tables->GpxPoints), (LL{{4, 4}, {0, 0}}));
}

// 5 points over capacity, plus the segment's pen-up and the track-end pen-up, give 5+2 = 7 entries
// not loaded.
TEST_F(Overlays, GpxTableStopsAtItsCapacity)
{
    QByteArray t = "<gpx><trk><trkseg>";
    for (int i = 0; i < GpxTable::kCapacity + 5; ++i) t += "<trkpt lat=\"1\" lon=\"2\"/>";
    t += "</trkseg></trk></gpx>";
    Put("gpx/big.gpx", t);
    LoadAllGpxFiles(tables->GpxPoints, host);
    EXPECT_EQ(tables->GpxPoints.Count(), GpxTable::kCapacity);
    EXPECT_EQ(host.lines.last(), "###table full: 7 GPX-points of big.gpx not loaded");
}

// LoadGpxFile on a missing file reports nothing, not even a load line.
TEST_F(Overlays, MissingGpxFileIsPassedOver)
{
    LoadGpxFile(dir + "gpx/none.gpx", tables->GpxPoints, host);
    EXPECT_TRUE(host.lines.isEmpty());
}
