// What the map-data loaders refuse: files too large to read, positions off
// the globe; the airports found by code for the runway and ILS files; files
// in folders spelt in another letter case.
#include "tests/mapdata/map_data_support.h"

#include <QDirIterator>

#include "mapdata/outlines.h"
#include "mapdata/overlays.h"
#include "mapdata/places.h"

using namespace korvantis::mapdata;

namespace {

// 4 GiB of nothing: a sparse file costs no disk.
constexpr qint64 kSparseDataFileSize = 4LL * 1024 * 1024 * 1024;

// Adds to MapFolders a writer of huge files and the airport grid that LoadPorts fills beside the
// airport table; both are fresh for each test.
class MapDataBounds : public MapFolders {
protected:
    // Writes start through Put, then lengthens the file with zero bytes to 4 GiB and checks that
    // the size took, so a refusal seen later comes from the size and not from a short file. The
    // default start is a valid town line, so a loader that read the file would store something.
    void PutHuge(const QString& relative, const QByteArray& start = "A8.68 50.11 0 0.65\tFrankfurt\n")
    {
        Put(relative, start);
        QFile f(dir + relative);
        ASSERT_TRUE(f.resize(kSparseDataFileSize));
        ASSERT_EQ(QFileInfo(dir + relative).size(), kSparseDataFileSize);
    }
    AirportGrid grid;
};

// The byte count as decimal text, 4294967296, the form that both the box and the info line show.
const QString kSparseDataFileSizeText = QString::number(kSparseDataFileSize);

} // namespace

TEST_F(MapDataBounds, AHugeFileIsNamedWithItsSizeAndNotRead)
{
    // One row per loader: the file it reads, a load call of one shape for all five, and the count
    // of the table it fills.
    struct Case {
        const char* file;
        std::function<void(MapTables&, RecordingMapHost&, AirportGrid&)> load;
        std::function<int(const MapTables&)> count;
    };
    const std::vector<Case> cases = {
        {"extra/citys.txt", [](MapTables& t, RecordingMapHost& h, AirportGrid&) { LoadTowns(t.Towns, 0.1, h); },
         [](const MapTables& t) { return t.Towns.Count(); }},
        {"extra/GlobalAirportDatabase_dos.txt",
         [](MapTables& t, RecordingMapHost& h, AirportGrid& g) {
             LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), t.Airports, g, h);
         },
         [](const MapTables& t) { return t.Airports.Count(); }},
        {"ssb1/radarsites.txt", [](MapTables& t, RecordingMapHost& h, AirportGrid&) { LoadRadarSites(t.RadarSites, h); },
         [](const MapTables& t) { return t.RadarSites.Count(); }},
        {"ssb1/big_ats.out",
         [](MapTables& t, RecordingMapHost& h, AirportGrid&) {
             LoadAtsFile(QStringLiteral("ssb1/big_ats.out"), true, t.AtsPoints, h);
         },
         [](const MapTables& t) { return t.AtsPoints.Count(); }},
        {"extra/world1.txt",
         [](MapTables& t, RecordingMapHost& h, AirportGrid&) { OutlineLoader(t, h).LoadWorldOutline(); },
         [](const MapTables& t) { return t.WorldPoints.Count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared each round so the expectations below see only this loader's reports.
        host.lines.clear();
        host.boxes.clear();
        PutHuge(QLatin1String(c.file));
        c.load(*tables, host, grid);
        // Zero although the first line is a valid record: nothing of it is stored.
        EXPECT_EQ(c.count(*tables), 0);
        // Each refusal gives exactly one box, in German, and an English info line starting with
        // ###load error:, both giving the size in bytes.
        EXPECT_EQ(host.boxes, QStringList{QStringLiteral("Datei ") + QLatin1String(c.file) +
                                          QStringLiteral(" ist zu gross (") + kSparseDataFileSizeText + QStringLiteral(" Bytes)")});
        EXPECT_TRUE(host.lines.contains(QStringLiteral("###load error: ") + QLatin1String(c.file) +
                                        QStringLiteral(" too large: ") + kSparseDataFileSizeText + QStringLiteral(" bytes")))
            << Lines().toStdString();
        // Removed so the folder never holds more than one 4 GiB file at a time.
        ASSERT_TRUE(QFile::remove(dir + QLatin1String(c.file)));
    }
}

// The limit is inclusive: a file of exactly kMapFileLimit bytes is read, and one of kMapFileLimit
// + 1 bytes is refused.
TEST_F(MapDataBounds, AFileJustWithinTheLimitIsRead)
{
    // A town at the start, then nothing (a sparse rest) up to the limit.
    Put("extra/citys.txt", "A8.68 50.11 0 0.65\tFrankfurt\n");
    QFile f(dir + "extra/citys.txt");
    // Resizing pads with zero bytes after the town line; they add no town, so the count below
    // stays 1.
    ASSERT_TRUE(f.resize(kMapFileLimit));
    LoadTowns(tables->Towns, 0.1, host);
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join('|').toStdString();
    EXPECT_EQ(tables->Towns.Count(), 1);
    // One byte more is refused.
    ASSERT_TRUE(f.resize(kMapFileLimit + 1));
    // The second load reads into the same table, which still holds the town from the first load.
    LoadTowns(tables->Towns, 0.1, host);
    EXPECT_EQ(host.boxes, QStringList{"Datei extra/citys.txt ist zu gross (" + QString::number(kMapFileLimit + 1) +
                                      " Bytes)"});
    EXPECT_EQ(tables->Towns.Count(), 1);   // kept as it was
}

// A town line is A, then longitude, then latitude: A8.68 400 has latitude 400. Both bounds are
// inclusive, so ±180 and ±90 are stored, while 90.001 or -181 is counted as one unreadable line
// and not stored.
TEST_F(MapDataBounds, TownsOffTheGlobeAreRefusedAsUnreadable)
{
    struct Case {
        const char* line;
        bool stored;
    };
    const Case cases[] = {
        {"A8.68 50.11 0 1\tOk", true},      {"A180 90 0 1\tEdge", true},      {"A-180 -90 0 1\tEdge", true},
        {"A8.68 400 0 1\tLat400", false},   {"A8.68 90.001 0 1\tLat", false}, {"A8.68 -90.5 0 1\tLat", false},
        {"A180.01 10 0 1\tLon", false},     {"A-181 10 0 1\tLon", false},     {"A1e9 1 0 1\tLon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host.lines.clear();
        Put("extra/citys.txt", QByteArray(c.line) + "\r\n");
        LoadTowns(tables->Towns, 0.1, host);
        EXPECT_EQ(tables->Towns.Count(), c.stored ? 1 : 0);
        EXPECT_EQ(host.lines.contains("###1 unreadable lines in extra/citys.txt"), !c.stored) << Lines().toStdString();
        // Positions are stored in radians; the small tolerance covers rounding in the trip from
        // degrees to radians and back, as for the 90 of the Edge case.
        if (c.stored) EXPECT_LE(std::abs(Deg(tables->Towns[0].Position.Lat)), 90.0 + 1e-9);
    }
}

// The first line, EDDF, is always valid, so the count is 2 when the case line is stored and 1 when
// it is not. 89:60:1 adds up to about 90.0003 degrees and 8:0:999999 to about 285.8 degrees, both
// off the globe.
TEST_F(MapDataBounds, AirportsOffTheGlobeAreRefusedAsUnreadable)
{
    struct Case {
        const char* degrees;   // lat D:M:S:N/S:lon D:M:S:E/W
        bool stored;
    };
    const Case cases[] = {
        {"50:0:0:N:8:0:0:E", true},    {"90:0:0:S:180:0:0:W", true},   {"89:59:59:N:179:59:59:E", true},
        {"400:0:0:N:8:0:0:E", false},  {"90:0:1:N:8:0:0:E", false},    {"89:60:1:S:8:0:0:E", false},
        {"50:0:0:N:181:0:0:E", false}, {"50:0:0:N:180:0:1:W", false},  {"50:0:0:N:8:0:999999:E", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        host.lines.clear();
        Put("extra/GlobalAirportDatabase_dos.txt",
            "EDDF:FRA:FIRST:::50:0:0:N:8:0:0:E:1\r\nXXXX:X:X:::" + QByteArray(c.degrees) + ":1\r\n");
        LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, grid, host);
        EXPECT_EQ(tables->Airports.Count(), c.stored ? 2 : 1);
        EXPECT_EQ(host.lines.contains("###1 unreadable lines in extra/GlobalAirportDatabase_dos.txt"), !c.stored)
            << Lines().toStdString();
        // FindAirport gives the row, 1 for the second line, or -1 when the code is absent.
        EXPECT_EQ(FindAirport(tables->Airports, "XXXX"), c.stored ? 1 : -1);
    }
}

TEST_F(MapDataBounds, CoordinateLinesOffTheGlobeArePenUps)
{
    // The runway and ILS ends and the ATS points share this reader.
    struct Case {
        const char* text;
        bool visible;
    };
    const Case cases[] = {
        {"+90+180", true},          {"-90-180", true},        {"+50.0331+008.5706", true},
        {"+90.0001+8", false},      {"-95+8", false},         {"+50+180.5", false},
        {"+50+-181", false},        {"+400+8", false},        {"+50+1e6", false},
    };
    // Text is a signed latitude followed by a signed longitude in degrees. Off the globe,
    // RunwayCoordinate returns false and leaves the point invisible with both coordinates zero,
    // the pen-up that IsPenUp tests.
    for (const Case& c : cases) {
        GeoPoint p;
        EXPECT_EQ(RunwayCoordinate(QByteArray(c.text), p), c.visible) << c.text;
        EXPECT_EQ(p.Visible, c.visible) << c.text;
        if (!c.visible) EXPECT_TRUE(IsPenUp(p)) << c.text;
    }
}

TEST_F(MapDataBounds, RunwayIlsAndAtsEndsOffTheGlobeAreStoredAsPenUps)
{
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    // Traced: this runway's ends +95.0+008.5 and +50.0+200.0 are both off the globe. The ILS file
    // gives three pairs, stored as points 0 to 5, with an x line ending each pair; +91+8 becomes
    // point 1 and +50+-180.1 point 3.
    Put("ssb1/a_apt.out", " EDDF   07C\r\n$TYPE=01\r\n+95.0+008.5\r\n+50.0+200.0\r\nx\r\n");
    Put("ssb1/a_ils.out",
        " EDDF   25C\r\n$TYPE=01\r\n+50+8\r\n+91+8\r\nx\r\n+50+8\r\n+50+-180.1\r\nx\r\n+50+8\r\n+50+8\r\nx\r\n");
    Put("ssb1/a_ats.out", "+50+8\r\n+50+400\r\n-100+8\r\n-1\r\n;\r\n");
    LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, grid, host);
    LoadAllRunwayFiles(tables->Airports, host);
    LoadAllIlsFiles(tables->Airports, host);
    LoadAllAtsFiles(tables->AtsPoints, host);
    const Airport& a = tables->Airports[0];
    EXPECT_EQ(a.Runways[0].Designator.Str(), "07C");
    EXPECT_FALSE(a.Runways[0].End1.Visible);
    EXPECT_TRUE(IsPenUp(a.Runways[0].End1));
    EXPECT_FALSE(a.Runways[0].End2.Visible);
    const Ils& i = a.IlsSlots[0];
    EXPECT_TRUE(i.Points[0].Visible);
    EXPECT_FALSE(i.Points[1].Visible);
    EXPECT_FALSE(i.Points[3].Visible);
    EXPECT_TRUE(i.Points[5].Visible);
    // The ATS file gives four points: +50+8, then +50+400 and -100+8 as pen-ups, and a pen-up for
    // the -1 line; the ; line adds none.
    ASSERT_EQ(tables->AtsPoints.Count(), 4);
    EXPECT_NEAR(Deg(tables->AtsPoints[0].Lat), 50, 1e-9);
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(IsPenUp(tables->AtsPoints[k])) << k;
}

TEST_F(MapDataBounds, RadarSitesOffTheGlobeAreRefusedAsUnreadable)
{
    struct Case {
        const char* latLon;
        bool stored;
    };
    const Case cases[] = {
        {"50.1\t8.2", true},  {"-90\t180", true},   {"90.5\t8.2", false},
        {"50\t-180.2", false}, {"400\t8", false},   {"50\t1e5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latLon);
        host.lines.clear();
        // A radar site line holds a name, another field, the latitude and the longitude, separated
        // by tabs, after one header line; the header is neither stored nor counted as unreadable.
        Put("ssb1/radarsites.txt", "header\r\nSite\tx\t" + QByteArray(c.latLon) + "\r\n");
        LoadRadarSites(tables->RadarSites, host);
        EXPECT_EQ(tables->RadarSites.Count(), c.stored ? 1 : 0);
        EXPECT_EQ(host.lines.contains("###1 unreadable lines in ssb1/radarsites.txt"), !c.stored)
            << Lines().toStdString();
    }
}

TEST_F(MapDataBounds, GpxPointsOffTheGlobeArePenUps)
{
    struct Case {
        const char* attributes;
        bool visible;
    };
    const Case cases[] = {
        {R"(lat="50.1" lon="8.2")", true},  {R"(lat="-90" lon="180")", true},  {R"(lat="90.01" lon="8")", false},
        {R"(lat="50" lon="-180.5")", false}, {R"(lat="400" lon="8")", false}, {R"(lat="50" lon="720")", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // Cleared each round, so the count and index 0 below refer to this case's file only.
        tables->GpxPoints.Clear();
        Put("gpx/p.gpx", QByteArray("<gpx><wpt ") + c.attributes + "/></gpx>");
        // LoadGpxFile takes a full path, not one relative to the program folder.
        LoadGpxFile(dir + "gpx/p.gpx", tables->GpxPoints, host);
        // One waypoint gives two entries, the first being the waypoint. Unlike towns and radar
        // sites, an off-globe waypoint is kept as a pen-up, not dropped.
        ASSERT_EQ(tables->GpxPoints.Count(), 2);
        EXPECT_EQ(tables->GpxPoints[0].Visible, c.visible);
        if (!c.visible) EXPECT_TRUE(IsPenUp(tables->GpxPoints[0]));
    }
}

TEST_F(MapDataBounds, TheAirportIndexAnswersAsTheSearchOfTheShippedData)
{
    // The shipped data folder, two levels above the fixtures, not a fixture copy.
    const QString shipped = QStringLiteral(KV_FIXTURES "/../../data/");
    QFile db(shipped + "extra/GlobalAirportDatabase_dos.txt");
    ASSERT_TRUE(db.open(QIODevice::ReadOnly));
    Put("extra/GlobalAirportDatabase_dos.txt", db.readAll());
    LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, grid, host);
    ASSERT_GT(tables->Airports.Count(), 5000);
    const AirportIndex index(tables->Airports);
    // Every code of the table, the codes the runway and ILS files ask for,
    // and codes that are not there.
    QList<QByteArray> codes;
    for (int i = 0; i < tables->Airports.Count(); ++i) codes << tables->Airports[i].Icao.Str().toLatin1();
    for (const char* file : {"ssb1/world_apt.out", "ssb1/world_ils.out"}) {
        QFile f(shipped + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        // Every line of the two shipped files is cut to bytes 1 to 4, which is the code in a
        // header such as " EDDF   07C"; coordinate lines give four-byte pieces that match no
        // airport and so add misses.
        for (const QByteArray& line : f.readAll().split('\n')) codes << line.mid(1, 4);
    }
    // Edge codes: empty, lower case, too short, too long, and one with a NUL inside. The index
    // must agree with the linear search on each, -1 included.
    codes << "" << "eddf" << "EDD" << "EDDFX" << QByteArray("ED\0F", 4);
    int found = 0;
    for (const QByteArray& c : codes) {
        const int linear = FindAirport(tables->Airports, c);
        ASSERT_EQ(index.Find(c), linear) << c.toStdString();
        found += linear >= 0;
    }
    // Over 5000 hits keep the test from passing with both searches missing everything.
    EXPECT_GT(found, 5000);
}

TEST_F(MapDataBounds, ADuplicateCodeGetsItsRunwaysAndIlsAtTheFirstAirport)
{
    // EDDF is rows 0 and 2. Its runway and ILS go to row 0 only, and EDDM's runway goes to row 1.
    Put("extra/GlobalAirportDatabase_dos.txt",
        "EDDF:FRA:FIRST:::50:0:0:N:8:0:0:E:1\r\nEDDM:MUC:M:::48:0:0:N:11:0:0:E:1\r\n"
        "EDDF:FRX:SECOND:::51:0:0:N:9:0:0:E:1\r\n");
    Put("ssb1/d_apt.out", " EDDF   07C\r\n$TYPE=01\r\n+50+8\r\n+50.1+8.1\r\nx\r\n EDDM   08R\r\n$TYPE=01\r\n+48+11\r\n+48+11.1\r\nx\r\n");
    Put("ssb1/d_ils.out", " EDDF   25C\r\n$TYPE=01\r\n+50+8\r\n+50+8\r\nx\r\n+50+8\r\n+50+8\r\nx\r\n+50+8\r\n+50+8\r\nx\r\n");
    LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, grid, host);
    ASSERT_EQ(tables->Airports.Count(), 3);
    LoadAllRunwayFiles(tables->Airports, host);
    LoadAllIlsFiles(tables->Airports, host);
    EXPECT_EQ(tables->Airports[0].Runways[0].Designator.Str(), "07C");
    EXPECT_EQ(tables->Airports[0].IlsSlots[0].Runway.Str(), "25C");
    EXPECT_EQ(tables->Airports[1].Runways[0].Designator.Str(), "08R");
    EXPECT_TRUE(tables->Airports[2].Runways[0].Designator.IsEmpty());
    EXPECT_TRUE(tables->Airports[2].IlsSlots[0].Runway.IsEmpty());
    // One file alone (no index given) resolves the same.
    LoadRunwayFile(dir + "ssb1/d_apt.out", tables->Airports, host);
    // A second load adds the runway as row 0's second runway rather than replacing the first.
    EXPECT_EQ(tables->Airports[0].Runways[1].Designator.Str(), "07C");
    EXPECT_TRUE(tables->Airports[2].Runways[0].Designator.IsEmpty());
}

TEST_F(MapDataBounds, FilesInAFolderOfAnotherCaseAreFoundBesideAnEmptyOne)
{
    // The files sit only in folders spelt with capitals.
    Put("SSB1/Mine_APT.out", " EDDF   07C\r\n$TYPE=01\r\n+50+8\r\n+50.1+8.1\r\nx\r\n");
    Put("SSB1/Mine_ATS.out", "+50+8\r\n+51+9\r\n-1\r\n;\r\n");
    Put("Maps/Europe/West/alps_pts.txt", MapFixture("testland_pts.txt"));
    // Empty folders of the program's own spelling beside them.
    ASSERT_TRUE(QDir().mkpath(dir + "ssb1"));
    ASSERT_TRUE(QDir().mkpath(dir + "maps/europe/west"));
    // Lookup through the program's spelling reaches the capitalised folder and returns names as
    // they are spelt on disk; *apt.out matches Mine_APT.out regardless of case.
    EXPECT_EQ(MatchingFiles(dir + "ssb1/", "*apt.out"), QStringList{"Mine_APT.out"});
    EXPECT_EQ(MatchingFiles(dir + "maps/europe/west", "*pts.txt"), QStringList{"alps_pts.txt"});
    EXPECT_EQ(FindPathNoCase(dir + "ssb1/mine_apt.out"), dir + "SSB1/Mine_APT.out");
    EXPECT_TRUE(RegionMapsPresent("europe/west"));
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, grid, host);
    LoadAllRunwayFiles(tables->Airports, host);
    LoadAllAtsFiles(tables->AtsPoints, host);
    EXPECT_EQ(tables->Airports[0].Runways[0].Designator.Str(), "07C");
    // Three ATS points: +50+8, +51+9 and a pen-up for the -1 line.
    EXPECT_EQ(tables->AtsPoints.Count(), 3);
    OutlineLoader(*tables, host).LoadAllMaps(dir + "maps/europe/west");
    // The 10 points of testland_pts.txt, loaded through the lower-case path.
    EXPECT_EQ(tables->MapPoints.Count(), 10);
}
