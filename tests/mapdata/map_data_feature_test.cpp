// The map data in the running program: the start-up steps, the "load Maps"
// menu with its settings keys, "unload all Maps" and the Towns choice.
#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>

#include "display/ui/map_feature.h"
#include "mapdata/ui/map_data_feature.h"
#include "platform/settings_file.h"
#include "shell/main_window.h"
#include "shell/shipped_data.h"

using namespace korvantis::platform;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::mapdata;
using namespace korvantis::mapdata::ui;
using namespace korvantis::shell;

namespace {

// A fixture that fails to open records a failure and yields empty bytes, so the test goes on.
QByteArray Fixture(const char* name)
{
    QFile f(QStringLiteral(KV_FIXTURES "/mapdata/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

class MapDataStart : public ShellFixture {
protected:
    void Put(const QString& relative, const QByteArray& bytes)
    {
        // Parent folders are made first, so paths several levels deep work; an existing file is
        // truncated.
        QDir().mkpath(QFileInfo(dir + relative).absolutePath());
        QFile f(dir + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // One file for each loader, plus two regions: Europe west gets a points file, and Europe east
    // gets a borders map and a states file. No other region has files.
    void PutAll()
    {
        Put("extra/world1.txt", Fixture("world1.txt"));
        Put("extra/citys.txt", Fixture("citys.txt"));
        Put("extra/GlobalAirportDatabase_dos.txt", Fixture("GlobalAirportDatabase_dos.txt"));
        Put("ssb1/frankfurt_apt.out", Fixture("frankfurt_apt.out"));
        Put("ssb1/frankfurt_ils.out", Fixture("frankfurt_ils.out"));
        Put("ssb1/routes_ats.out", Fixture("routes_ats.out"));
        Put("ssb1/radarsites.txt", Fixture("radarsites.txt"));
        Put("gpx/track.gpx", Fixture("track.gpx"));
        Put("maps/europe/west/testland_pts.txt", Fixture("testland_pts.txt"));
        Put("maps/europe/east/land_borders.map", Fixture("land_borders.map"));
        Put("maps/europe/east/land_states.txt", Fixture("land_states.txt"));
    }
    // The values the settings file gives key, in file order.
    QStringList Values(const QByteArray& init, const char* key)
    {
        QStringList out;
        for (const QByteArray& raw : init.split('\n')) {
            QString line = QString::fromLatin1(raw.trimmed());
            NormalizeInitLine(line);
            // Every matching line adds its value, so a key written twice shows twice.
            if (InitKey(line) == QLatin1String(key)) out << InitValue(line);
        }
        return out;
    }
    // The text of the Memo1 control, the info list the loaders write to.
    QString Info(MainWindow& w) { return Child<QPlainTextEdit>(w, "Memo1")->toPlainText(); }
    // The tables the map display draws from, reached through MapFeature.
    MapTables& Tables(MainWindow& w) { return w.Find<MapFeature>()->Display().Tables; }
};

} // namespace

TEST_F(MapDataStart, StartLoadsEveryDataFileIntoTheTables)
{
    PutAll();
    auto w = Start();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    MapTables& t = Tables(*w);
    EXPECT_EQ(t.WorldPoints.Count(), 12);
    // Region files exist but are not loaded at start: MapPoints and StateNames stay empty until a
    // region item is chosen.
    EXPECT_EQ(t.MapPoints.Count(), 0);
    EXPECT_EQ(t.StateNames.Count(), 0);
    EXPECT_EQ(t.Towns.Count(), 4);
    EXPECT_EQ(t.Airports.Count(), 4);
    EXPECT_EQ(t.Airports[0].Runways[0].Designator.Str(), "07C");
    EXPECT_EQ(t.Airports[0].IlsSlots[0].Runway.Str(), "25C");
    EXPECT_EQ(t.AtsPoints.Count(), 6);
    EXPECT_EQ(t.RadarSites.Count(), 2);
    EXPECT_EQ(t.GpxPoints.Count(), 11);
    const QString info = Info(*w);
    for (const char* line : {"load extra/world1.txt : world", "12 points loaded", "4 Airports loaded", "2 runways loaded",
                             "1 ILS loaded", "6 ATS-points loaded", "2 Groundsites loaded", "load file track.gpx",
                             "11 GPX-points loaded", "4 Towns loaded"})
        EXPECT_TRUE(info.contains(QLatin1String(line))) << line << "\n" << info.toStdString();
    // The airport grid the surface decoding reads.
    EXPECT_NE(w->Core().airportGrid.NearbyAirports(50.0331, 8.5706), 255);
    // The region items follow the folders.
    EXPECT_TRUE(Child<QAction>(*w, "Europewest1")->isEnabled());
    // An item is enabled when its folder holds files: Europe west and east do, and Russia has no
    // folder.
    EXPECT_TRUE(Child<QAction>(*w, "EuropeEast1")->isEnabled());
    EXPECT_FALSE(Child<QAction>(*w, "Russia1")->isEnabled());
    EXPECT_FALSE(Child<QAction>(*w, "Europewest1")->isChecked());
}

TEST_F(MapDataStart, WithoutDataFilesTheInfoListSaysSoAndNoBoxComes)
{
    auto w = Start();
    // Missing files only write ###load error lines to the info list, unlike files too large, which
    // also bring a box.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    const QString info = Info(*w);
    EXPECT_TRUE(info.contains("###load error: extra/world1.txt"));
    EXPECT_TRUE(info.contains("###load error: extra/GlobalAirportDatabase_dos.txt"));
    EXPECT_TRUE(info.contains("###load error: extra/citys.txt"));
    EXPECT_EQ(Tables(*w).Airports.Count(), 0);
}

TEST_F(MapDataStart, RegionItemLoadsOnceAndUnloadAllClearsIt)
{
    PutAll();
    auto w = Start();
    QAction* west = Child<QAction>(*w, "Europewest1");
    west->trigger();
    // A loaded region's item is disabled and checked, so it cannot be chosen twice from the menu.
    EXPECT_FALSE(west->isEnabled());
    EXPECT_TRUE(west->isChecked());
    MapTables& t = Tables(*w);
    EXPECT_EQ(t.MapPoints.Count(), 10);
    EXPECT_EQ(t.StateNames.Count(), 1);
    // Called again (the RAW-data client, the settings): nothing more.
    w->Find<MapDataFeature>()->LoadRegion(0);
    // Index 0 is Europe west, the first menu item; the count stays 10.
    EXPECT_EQ(t.MapPoints.Count(), 10);
    Child<QAction>(*w, "removeallMaps1")->trigger();
    // Unloading clears the region points and state names but keeps the world outline, and it
    // enables the item again.
    EXPECT_EQ(t.MapPoints.Count(), 0);
    EXPECT_EQ(t.StateNames.Count(), 0);
    EXPECT_EQ(t.WorldPoints.Count(), 12);
    EXPECT_TRUE(west->isEnabled());
    EXPECT_FALSE(west->isChecked());
}

TEST_F(MapDataStart, ABinaryMapFileShowsItsControlBytesAsQuestionMarks)
{
    PutAll();
    // A binary file where a polyline map is looked for: its first "line"
    // is 64 bytes of controls, C0 and C1 alike; each shows as "?" but a TAB,
    // which a map name keeps.
    QByteArray binary;
    QString shown;
    // Even i give bytes 1 to 9 and odd i give 0x81 to 0x9F, so i = 8, 26, 44 and 62 give 9, the
    // TAB. The line is followed by 100 NUL bytes.
    for (int i = 0; i < 64; ++i) {
        const char b = static_cast<char>(i % 2 ? 0x80 + i % 32 : 1 + i % 9);
        binary += b;
        shown += b == '\t' ? QLatin1Char('\t') : QLatin1Char('?');
    }
    binary += "\n";
    binary += QByteArray(100, '\0');
    Put("maps/europe/west/testland_pts.txt", binary);
    auto w = Start();
    Child<QAction>(*w, "Europewest1")->trigger();
    QString load;
    for (const QString& line : Info(*w).split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral("testland_pts.txt : ")))
            load = line;
    // Guards the expectation itself: the built text must hold both a ? and a TAB.
    EXPECT_TRUE(shown.contains(QLatin1Char('?')) && shown.contains(QLatin1Char('\t')));
    // The info line for the file ends with the name as read, with each control byte except TAB
    // shown as ?.
    EXPECT_TRUE(load.endsWith(QStringLiteral(" : ") + shown)) << load.toStdString();
}

TEST_F(MapDataStart, LoadedRegionsAreWrittenAndLoadedAgainAtTheNextStart)
{
    PutAll();
    {
        auto w = Start();
        Child<QAction>(*w, "EuropeEast1")->trigger();
        EXPECT_EQ(Tables(*w).MapPoints.Count(), 5);
        // Closing the window writes the settings file that InitText reads.
        EXPECT_TRUE(w->close());
    }
    const QByteArray init = InitText();
    // Only the loaded region is written, with the value 1.
    EXPECT_EQ(Values(init, "MapsEuEast"), QStringList{"1"}) << init.toStdString();
    EXPECT_TRUE(Values(init, "MapsEuWest").isEmpty());
    // Written from the check marks: a region without files is not loaded.
    EXPECT_TRUE(Values(init, "MapsRussia").isEmpty());
    // After the other option menus' rows, in the table's order.
    EXPECT_LT(init.indexOf("Town_100k"), init.indexOf("MapsEuEast"));
    auto w = Start();
    EXPECT_EQ(Tables(*w).MapPoints.Count(), 5);
    // Two state names this time, from the east region's states file.
    EXPECT_EQ(Tables(*w).StateNames.Count(), 2);
    EXPECT_TRUE(Child<QAction>(*w, "EuropeEast1")->isChecked());
    EXPECT_FALSE(Child<QAction>(*w, "Europewest1")->isChecked());
}

TEST_F(MapDataStart, TownChoiceReloadsTheTownsAndIsKept)
{
    PutAll();
    {
        auto w = Start();
        EXPECT_TRUE(Child<QAction>(*w, "N1000001")->isChecked());
        Child<QAction>(*w, "N3Million1")->trigger();
        // The 3 million choice reloads the towns: of the four fixture towns, only one stays.
        EXPECT_EQ(Tables(*w).Towns.Count(), 1);
        EXPECT_TRUE(Child<QAction>(*w, "N3Million1")->isChecked());
        EXPECT_FALSE(Child<QAction>(*w, "N1000001")->isChecked());
        EXPECT_TRUE(w->close());
    }
    const QByteArray init = InitText();
    // A radio group writes its chosen item only.
    EXPECT_TRUE(Values(init, "Town_100k").isEmpty()) << init.toStdString();
    EXPECT_TRUE(Values(init, "Town_300k").isEmpty());
    EXPECT_TRUE(Values(init, "Town_1M").isEmpty());
    EXPECT_EQ(Values(init, "Town_3M"), QStringList{"1"});
    EXPECT_LT(init.indexOf("Town_100k"), init.indexOf("Town_3M"));
    auto w = Start();
    EXPECT_EQ(Tables(*w).Towns.Count(), 1);
    EXPECT_TRUE(Child<QAction>(*w, "N3Million1")->isChecked());
}

TEST_F(MapDataStart, LoadMapsMenuHoldsTheRegionsThenUnload)
{
    auto w = Start();
    auto* menu = Child<QMenu>(*w, "loadMaps1");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "load Maps");
    const QList<QAction*> items = menu->actions();
    // Sixteen region items at 0 to 15, the separator at 16 and the unload item at 17.
    ASSERT_GE(items.size(), 18);
    EXPECT_EQ(items[0]->text(), "Europe West");
    EXPECT_EQ(items[15]->text(), "Southamerica");
    EXPECT_EQ(items[16]->text(), "--------------");
    EXPECT_EQ(items[17]->text(), "unload all Maps");
}

TEST_F(MapDataStart, HugeDataFilesAreNamedWithTheirSizeAndTheStartGoesOn)
{
    PutAll();
    const qint64 huge = 4LL * 1024 * 1024 * 1024;
    for (const char* f : {"extra/world1.txt", "extra/GlobalAirportDatabase_dos.txt", "extra/citys.txt"}) {
        QFile file(dir + QLatin1String(f));
        // Resizing to 4 GiB pads each of the three start files with zero bytes.
        ASSERT_TRUE(file.resize(huge)) << f;
    }
    auto w = Start();
    const QString size = QString::number(huge);
    // Three boxes, one per file, in the order the start reports them: world, airports, towns.
    EXPECT_EQ(boxes, QStringList({"Datei extra/world1.txt ist zu gross (" + size + " Bytes)",
                                  "Datei extra/GlobalAirportDatabase_dos.txt ist zu gross (" + size + " Bytes)",
                                  "Datei extra/citys.txt ist zu gross (" + size + " Bytes)"}));
    const QString info = Info(*w);
    for (const char* f : {"extra/world1.txt", "extra/GlobalAirportDatabase_dos.txt", "extra/citys.txt"})
        EXPECT_TRUE(info.contains("###load error: " + QLatin1String(f) + " too large: " + size + " bytes"))
            << f << "\n" << info.toStdString();
    // The steps after them ran: the rest of the data, the window to its end.
    EXPECT_TRUE(w->StartedUpTo(StartStep::StartRawClient));
    MapTables& t = Tables(*w);
    EXPECT_EQ(t.WorldPoints.Count(), 0);
    EXPECT_EQ(t.Airports.Count(), 0);
    EXPECT_EQ(t.Towns.Count(), 0);
    // The other loaders still fill their tables: 6 ATS points, 2 radar sites and 11 GPX points, as
    // in the full start.
    EXPECT_EQ(t.AtsPoints.Count(), 6);
    EXPECT_EQ(t.RadarSites.Count(), 2);
    EXPECT_EQ(t.GpxPoints.Count(), 11);
    for (const char* line : {"6 ATS-points loaded", "2 Groundsites loaded", "11 GPX-points loaded"})
        EXPECT_TRUE(info.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(Child<QAction>(*w, "Europewest1")->isEnabled());
    EXPECT_TRUE(w->close());
    // The settings are still written on close.
    EXPECT_FALSE(InitText().isEmpty());
}

TEST_F(MapDataStart, ALoadedRegionEnabledAgainByADownloadStaysCheckedWhenClicked)
{
    PutAll();
    auto w = Start();
    QAction* west = Child<QAction>(*w, "Europewest1");
    west->trigger();
    ASSERT_TRUE(west->isChecked());
    ASSERT_EQ(Tables(*w).MapPoints.Count(), 10);
    // The map download looks at the folders again when it has unpacked.
    w->Find<MapDataFeature>()->Regions().CheckContinents();
    EXPECT_TRUE(west->isEnabled());
    EXPECT_TRUE(west->isChecked());
    // Two further clicks neither uncheck the region nor load it again: the point count stays 10.
    for (int click = 0; click < 2; ++click) {
        west->trigger();
        EXPECT_TRUE(west->isChecked()) << click;
        EXPECT_EQ(Tables(*w).MapPoints.Count(), 10) << click;
    }
    // So the close writes it, and the next start loads it.
    EXPECT_TRUE(w->close());
    EXPECT_EQ(Values(InitText(), "MapsEuWest"), QStringList{"1"});
}

TEST_F(MapDataStart, TheUsersFoldersInAnotherCaseAreUsedAndNotShadowed)
{
    Put("extra/world1.txt", Fixture("world1.txt"));
    Put("extra/GlobalAirportDatabase_dos.txt", Fixture("GlobalAirportDatabase_dos.txt"));
    Put("SSB1/frankfurt_apt.out", Fixture("frankfurt_apt.out"));
    Put("SSB1/Mine_ATS.out", Fixture("routes_ats.out"));
    Put("Maps/Europe/West/testland_pts.txt", Fixture("testland_pts.txt"));
    // Switched on only for this Start and off again at once, so later starts in the suite do not
    // get it.
    SetShippedDataInstall(true);
    auto w = Start();
    SetShippedDataInstall(false);
    // No second folder of the program's spelling stands beside the user's.
    const QStringList top = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Lower-case ssb1 and maps are absent: the user's SSB1 and Maps are used instead of new
    // folders beside them.
    EXPECT_FALSE(top.contains("ssb1")) << top.join(' ').toStdString();
    EXPECT_FALSE(top.contains("maps")) << top.join(' ').toStdString();
    EXPECT_EQ(QDir(dir + "Maps/Europe").entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter("west", Qt::CaseInsensitive),
              QStringList{"West"});
    // Our route file stays out of the user's kind; the other kinds come in.
    EXPECT_FALSE(QFileInfo::exists(dir + "SSB1/europe_ats.out"));
    EXPECT_TRUE(QFileInfo::exists(dir + "SSB1/world_ils.out"));
    // The UK folder may be created in either case, so both spellings are accepted.
    EXPECT_TRUE(QFileInfo::exists(dir + "Maps/Europe/UK/europe_uk_borders.map") ||
                QFileInfo::exists(dir + "Maps/Europe/uk/europe_uk_borders.map"));
    MapTables& t = Tables(*w);
    // The runway file in SSB1 was loaded, so EDDF's first runway is 07C, and the 6 ATS points
    // match those of routes_ats.out, copied as Mine_ATS.out.
    EXPECT_EQ(t.Airports[0].Runways[0].Designator.Str(), "07C");
    EXPECT_EQ(t.AtsPoints.Count(), 6);
    // The first start loads every region: the user's West with the others.
    EXPECT_TRUE(Child<QAction>(*w, "Europewest1")->isChecked());
    EXPECT_TRUE(Info(*w).contains("testland_pts.txt")) << Info(*w).toStdString();
}
