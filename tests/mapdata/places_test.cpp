// Towns, the airport database with the airport grid, runway and ILS files.
#include "tests/mapdata/map_data_support.h"

#include "mapdata/places.h"

using namespace korvantis::mapdata;

namespace {

class Places : public MapFolders {
protected:
    // The default threshold 0.1 equals TownThresholdMillions(Over100k), as checked further down.
    void Towns(double threshold = 0.1) { LoadTowns(tables->Towns, threshold, host); }
    void Ports() { LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), tables->Airports, grid, host); }
    // Filled by Ports() and kept for the test's later NearbyAirports checks.
    AirportGrid grid;
};

// Builds "A<lon> 10 0 <population>\tTown<i>". The longitude i%360-180 stays within -180..179, and
// the tab separates the numbers from the name.
QByteArray TownLine(int i, double population)
{
    return "A" + QByteArray::number(i % 360 - 180) + " 10 0 " + QByteArray::number(population) + "\tTown" +
           QByteArray::number(i) + "\n";
}

} // namespace

TEST_F(Places, TownsAboveTheThresholdInFileOrder)
{
    Put("extra/citys.txt", MapFixture("citys.txt"));
    Towns();
    ASSERT_EQ(tables->Towns.Count(), 4);
    const Town& f = tables->Towns[0];
    EXPECT_EQ(f.Class, 'A');
    EXPECT_EQ(f.Name.Str(), "Frankfurt");
    EXPECT_NEAR(Deg(f.Position.Lon), 8.68, 1e-9);
    EXPECT_NEAR(Deg(f.Position.Lat), 50.11, 1e-9);
    EXPECT_DOUBLE_EQ(f.Population, 0.65);
    EXPECT_NEAR(f.Position.SinLat, std::sin(f.Position.Lat), 1e-12);
    // A blank separator becomes the first character of the name.
    EXPECT_EQ(tables->Towns[2].Name.Str(), " Muenchen");
    // A character above z ends the name.
    EXPECT_EQ(tables->Towns[3].Name.Str(), "Z");
    EXPECT_EQ(tables->Towns[3].Class, 'E');
    EXPECT_EQ(host.lines, QStringList({"4 Towns loaded"}));
}

// Each load replaces the table (4, then 2, then 1), and a population equal to the threshold is
// kept.
TEST_F(Places, TownThresholdsKeepTheEqualPopulation)
{
    Put("extra/citys.txt", MapFixture("citys.txt"));
    Towns(TownThresholdMillions(TownThreshold::Over300k));
    EXPECT_EQ(tables->Towns.Count(), 4);   // 0.3 is kept
    Towns(TownThresholdMillions(TownThreshold::Over1Million));
    EXPECT_EQ(tables->Towns.Count(), 2);
    Towns(TownThresholdMillions(TownThreshold::Over3Million));
    ASSERT_EQ(tables->Towns.Count(), 1);
    EXPECT_EQ(tables->Towns[0].Name.Str(), "Berlin");
    EXPECT_EQ(TownThresholdMillions(TownThreshold::Over100k), 0.1);
}

// Names are cut to 32 characters.
TEST_F(Places, LongTownNamesAreCut)
{
    Put("extra/citys.txt", "A1 2 0 5\t" + QByteArray(40, 'x') + "\r\n");
    Towns();
    ASSERT_EQ(tables->Towns.Count(), 1);
    EXPECT_EQ(tables->Towns[0].Name.Str(), QString(32, 'x'));
}

// 4003 towns over the threshold give 4000 and a report of 3. The last line is below the threshold,
// so it is neither stored nor counted as lost.
TEST_F(Places, TownTableHoldsFourThousandAndReportsTheRest)
{
    QByteArray text;
    for (int i = 0; i < 4003; ++i) text += TownLine(i, 1.0);
    text += TownLine(9999, 0.01);   // below the threshold: not counted
    Put("extra/citys.txt", text);
    Towns();
    EXPECT_EQ(tables->Towns.Count(), 4000);
    EXPECT_EQ(tables->Towns[3999].Name.Str(), "Town3999");
    EXPECT_EQ(host.lines, QStringList({"4000 Towns loaded", "###table full: 3 towns of extra/citys.txt not loaded"}));
}

// "Short" has only two numbers and "Bad" has a non-number; each is skipped on its own and counted,
// while "Good" loads.
TEST_F(Places, TownLinesWithoutFourNumbersAreSkippedPerLine)
{
    Put("extra/citys.txt", "A1 2\tShort\nB3 4 0 1\tGood\nC5 x 0 1\tBad\n");
    Towns();
    ASSERT_EQ(tables->Towns.Count(), 1);
    EXPECT_EQ(tables->Towns[0].Name.Str(), "Good");
    EXPECT_TRUE(host.lines.contains("###2 unreadable lines in extra/citys.txt"));
}

// When the file is gone the earlier 4 towns stay, and the error names the relative path.
TEST_F(Places, MissingTownFileKeepsTheTable)
{
    Put("extra/citys.txt", MapFixture("citys.txt"));
    Towns();
    QFile::remove(dir + "extra/citys.txt");
    Towns();
    EXPECT_EQ(tables->Towns.Count(), 4);
    EXPECT_EQ(host.lines.last(), "###load error: extra/citys.txt");
}

// Runway and ILS slots stay empty until their own files are loaded. NearbyAirports gives 255 where
// nothing was marked, and FindAirport matches the whole ICAO code case-sensitively, returning -1
// otherwise.
TEST_F(Places, AirportDatabase)
{
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    Ports();
    // The record at 0 degrees latitude is not loaded.
    ASSERT_EQ(tables->Airports.Count(), 4);
    const Airport& a = tables->Airports[0];
    EXPECT_EQ(a.Icao.Str(), "EDDF");
    EXPECT_EQ(a.Iata.Str(), "FRA");
    EXPECT_EQ(a.Name.Str(), "FRANKFURT MAIN");
    EXPECT_NEAR(Deg(a.Position.Lat), 50.0331, 1e-4);
    EXPECT_NEAR(Deg(a.Position.Lon), 8.5706, 1e-4);
    EXPECT_EQ(a.Position.Altitude, 364);
    for (const Runway& r : a.Runways) EXPECT_TRUE(r.Designator.IsEmpty());
    for (const Ils& i : a.IlsSlots) EXPECT_TRUE(i.Runway.IsEmpty());
    EXPECT_LT(tables->Airports[2].Position.Lat, 0);   // S
    EXPECT_GT(tables->Airports[2].Position.Lon, 0);   // E
    EXPECT_LT(tables->Airports[3].Position.Lon, 0);   // W
    EXPECT_EQ(host.lines, QStringList({"4 Airports loaded"}));
    // Marked in the grid.
    EXPECT_NE(grid.NearbyAirports(50.0331, 8.5706), 255);
    EXPECT_EQ(grid.NearbyAirports(20, 20), 255);
    EXPECT_EQ(FindAirport(tables->Airports, "EDDM"), 1);
    EXPECT_EQ(FindAirport(tables->Airports, "eddm"), -1);
    EXPECT_EQ(FindAirport(tables->Airports, "EDD"), -1);
}

// Only an exact "S" makes the latitude negative, so lowercase "s" stays north. Only an exact "E"
// makes the longitude positive, so "e", "w", "W" and an empty field all give west. A non-integer
// or empty altitude is 0.
TEST_F(Places, HemisphereFieldsAreComparedExactly)
{
    Put("extra/GlobalAirportDatabase_dos.txt",
        "A1:::::10:0:0:s:20:0:0:w:abc\r\n"
        "A2:::::10:0:0:S:20:0:0::\r\n"
        "A3:::::10:0:0:N:20:0:0:e:12\r\n"
        "A4:::::10:0:0:N:20:0:0:W:7\r\n");
    Ports();
    ASSERT_EQ(tables->Airports.Count(), 4);
    EXPECT_GT(tables->Airports[0].Position.Lat, 0);
    EXPECT_LT(tables->Airports[0].Position.Lon, 0);
    EXPECT_EQ(tables->Airports[0].Position.Altitude, 0);   // no integer
    EXPECT_LT(tables->Airports[1].Position.Lat, 0);
    EXPECT_LT(tables->Airports[1].Position.Lon, 0);
    EXPECT_EQ(tables->Airports[1].Position.Altitude, 0);   // empty
    EXPECT_LT(tables->Airports[2].Position.Lon, 0);
    EXPECT_EQ(tables->Airports[2].Position.Altitude, 12);
    EXPECT_LT(tables->Airports[3].Position.Lon, 0);
}

TEST_F(Places, LfOnlyDatabaseKeepsEveryAirport)
{
    QByteArray t = MapFixture("GlobalAirportDatabase_dos.txt");
    t.replace("\r\n", "\n");
    Put("extra/GlobalAirportDatabase_dos.txt", t);
    Ports();
    ASSERT_EQ(tables->Airports.Count(), 4);
    EXPECT_EQ(tables->Airports[0].Position.Altitude, 364);
    EXPECT_EQ(tables->Airports[1].Icao.Str(), "EDDM");
}

// Both records are stored even though the second clashes with the first in the grid; the clash is
// reported with the name appended, before the count line.
TEST_F(Places, GridConflictIsReportedAndTheAirportStays)
{
    Put("extra/GlobalAirportDatabase_dos.txt",
        "AAAA:A:FIRST:::50:0:0:N:8:0:0:E:1\r\nBBBB:B:SECOND:::50:0:0:N:98:0:0:E:1\r\n");
    Ports();
    EXPECT_EQ(tables->Airports.Count(), 2);
    EXPECT_EQ(host.lines, QStringList({"##AirportSECOND", "2 Airports loaded"}));
}

// The ICAO field of 12 and the IATA field of 9 are cut to 7, the name of 40 to 31, and fields
// after the altitude are ignored.
TEST_F(Places, FieldsAreCutToTheirCapacity)
{
    Put("extra/GlobalAirportDatabase_dos.txt",
        QByteArray(12, 'I') + ":" + QByteArray(9, 'J') + ":" + QByteArray(40, 'N') + ":c:d:1:2:3:N:4:5:6:E:7:extra:x\r\n");
    Ports();
    ASSERT_EQ(tables->Airports.Count(), 1);
    EXPECT_EQ(tables->Airports[0].Icao.Length(), 7);
    EXPECT_EQ(tables->Airports[0].Iata.Length(), 7);
    EXPECT_EQ(tables->Airports[0].Name.Length(), 31);
}

// An empty file gives no airport, so looking up "" cannot hit a blank record. Once the file is
// removed, the load error is reported and the table stays empty.
TEST_F(Places, EmptyOrMissingDatabaseHasNoPhantomAirport)
{
    Put("extra/GlobalAirportDatabase_dos.txt", "");
    Ports();
    EXPECT_EQ(tables->Airports.Count(), 0);
    EXPECT_EQ(FindAirport(tables->Airports, ""), -1);
    EXPECT_EQ(host.lines, QStringList({"0 Airports loaded"}));
    QFile::remove(dir + "extra/GlobalAirportDatabase_dos.txt");
    Ports();
    EXPECT_EQ(tables->Airports.Count(), 0);
    EXPECT_EQ(host.lines.last(), "###load error: extra/GlobalAirportDatabase_dos.txt");
}

// The "x" degree field and "short line" are each counted, while FIRST and CCCC load.
TEST_F(Places, BadDegreeFieldsAreReportedAndTheOthersStay)
{
    Put("extra/GlobalAirportDatabase_dos.txt",
        "AAAA:A:FIRST:::50:0:0:N:8:0:0:E:1\r\nBAD:B:B:::x:0:0:N:8:0:0:E:1\r\nshort line\r\nCCCC:C:C:::40:0:0:N:8:0:0:E:1\r\n");
    Ports();
    EXPECT_EQ(tables->Airports.Count(), 2);
    EXPECT_TRUE(host.lines.contains("###2 unreadable lines in extra/GlobalAirportDatabase_dos.txt"));
}

// Latitudes 1 + i%80 never reach 0, where a record would be dropped, so exactly 6002 airports are
// offered and 2 are reported.
TEST_F(Places, AirportTableHoldsSixThousand)
{
    QByteArray t;
    for (int i = 0; i < 6002; ++i)
        t += "K" + QByteArray::number(i) + ":X:N:::" + QByteArray::number(1 + i % 80) + ":" + QByteArray::number(i % 60) +
             ":0:N:" + QByteArray::number(i % 180) + ":0:0:E:1\r\n";
    Put("extra/GlobalAirportDatabase_dos.txt", t);
    Ports();
    EXPECT_EQ(tables->Airports.Count(), 6000);
    EXPECT_TRUE(host.lines.contains("6000 Airports loaded"));
    EXPECT_EQ(host.lines.last(), "###table full: 2 airports of extra/GlobalAirportDatabase_dos.txt not loaded");
}

// The text is a signed latitude followed by a signed longitude; "+-8.2" shows the number after the
// sign may carry its own. Any failure leaves a pen-up that is not Visible.
TEST_F(Places, RunwayCoordinates)
{
    GeoPoint p;
    ASSERT_TRUE(RunwayCoordinate("+50.0331+008.5706", p));
    EXPECT_NEAR(Deg(p.Lat), 50.0331, 1e-9);
    EXPECT_NEAR(Deg(p.Lon), 8.5706, 1e-9);
    EXPECT_TRUE(p.Visible);
    ASSERT_TRUE(RunwayCoordinate("-33.9461+151.1772", p));
    EXPECT_NEAR(Deg(p.Lat), -33.9461, 1e-9);
    EXPECT_NEAR(Deg(p.Lon), 151.1772, 1e-9);
    ASSERT_TRUE(RunwayCoordinate("+50.1+-8.2", p));
    EXPECT_NEAR(Deg(p.Lat), 50.1, 1e-9);
    EXPECT_NEAR(Deg(p.Lon), -8.2, 1e-9);
    for (const char* bad : {"50.1", "", "+", "+50.1+", "+5x+8", "+50+8y", "-1"}) {
        EXPECT_FALSE(RunwayCoordinate(QByteArray(bad), p)) << bad;
        EXPECT_TRUE(IsPenUp(p)) << bad;
        EXPECT_FALSE(p.Visible) << bad;
    }
}

// A two-character designator is kept padded to "18 ", and the third slot stays empty. A block for
// an airport not in the database is dropped without being counted.
TEST_F(Places, RunwayBlocks)
{
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    Put("ssb1/frankfurt_apt.out", MapFixture("frankfurt_apt.out"));
    Ports();
    LoadAllRunwayFiles(tables->Airports, host);
    const Airport& a = tables->Airports[0];
    EXPECT_EQ(a.Runways[0].Designator.Str(), "07C");
    EXPECT_EQ(a.Runways[0].LineType, 1);
    EXPECT_NEAR(Deg(a.Runways[0].End1.Lat), 50.0325, 1e-9);
    EXPECT_NEAR(Deg(a.Runways[0].End2.Lon), 8.5869, 1e-9);
    EXPECT_EQ(a.Runways[1].Designator.Str(), "18 ");
    EXPECT_EQ(a.Runways[1].LineType, 2);
    EXPECT_TRUE(a.Runways[2].Designator.IsEmpty());
    // The unknown airport's block is dropped and not counted.
    EXPECT_EQ(host.lines.last(), "2 runways loaded");
}

// Seven EDDM blocks fill slots 0..5, ending with "05L" from i=5; the block from i=6 is reported.
// "$TYPE=xx" has no integer, so LineType is 0.
TEST_F(Places, SeventhRunwayIsDroppedAndReported)
{
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    QByteArray t;
    for (int i = 0; i < 7; ++i) t += " EDDM   0" + QByteArray::number(i) + "L\r\n$TYPE=xx\r\n+48+11\r\n+48.1+11.1\r\n+1+1\r\n";
    Put("ssb1/m_APT.out", t);
    Ports();
    LoadAllRunwayFiles(tables->Airports, host);
    EXPECT_EQ(tables->Airports[1].Runways[5].Designator.Str(), "05L");
    EXPECT_EQ(tables->Airports[1].Runways[0].LineType, 0);   // no integer
    EXPECT_EQ(host.lines.mid(host.lines.size() - 2),
              QStringList({"6 runways loaded", "###table full: 1 runways of " + dir + "ssb1/m_APT.out not loaded"}));
}

TEST_F(Places, IlsBlocks)
{
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    Put("ssb1/frankfurt_ils.out", MapFixture("frankfurt_ils.out"));
    Ports();
    LoadAllIlsFiles(tables->Airports, host);
    const Ils& i = tables->Airports[0].IlsSlots[0];
    EXPECT_EQ(i.Runway.Str(), "25C");
    EXPECT_NEAR(Deg(i.Points[1].Lon), 8.70, 1e-9);
    EXPECT_NEAR(Deg(i.Points[3].Lat), 50.07, 1e-9);
    EXPECT_NEAR(Deg(i.Points[5].Lat), 50.05, 1e-9);
    EXPECT_EQ(host.lines.last(), "1 ILS loaded");
}

// Ten EDDF blocks fill slots 0..9, and the eleventh is reported. Its lines are then read as
// ordinary lines, and the EDDM block right after still lands in slot 0, so the count is 10+1 = 11.
TEST_F(Places, EleventhIlsPassesItsLinesAsOrdinaryLines)
{
    Put("extra/GlobalAirportDatabase_dos.txt", MapFixture("GlobalAirportDatabase_dos.txt"));
    const QByteArray block = MapFixture("frankfurt_ils.out");
    QByteArray t;
    for (int i = 0; i < 11; ++i) t += block;
    // A block of another airport right after the dropped one still loads.
    t += " EDDM   08R\r\n$TYPE=01\r\n+48+11\r\n+48+11.1\r\nx\r\n+48+11\r\n+48+11.1\r\nx\r\n+48+11\r\n+48+11.1\r\nx\r\n";
    Put("ssb1/f_ils.out", t);
    Ports();
    LoadAllIlsFiles(tables->Airports, host);
    EXPECT_FALSE(tables->Airports[0].IlsSlots[9].Runway.IsEmpty());
    EXPECT_EQ(tables->Airports[1].IlsSlots[0].Runway.Str(), "08R");
    EXPECT_EQ(host.lines.mid(host.lines.size() - 2),
              QStringList({"11 ILS loaded", "###table full: 1 ILS of " + dir + "ssb1/f_ils.out not loaded"}));
}
