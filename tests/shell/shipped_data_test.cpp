/*
 * Checks that the data built into the program equals the source tree's data folder, and that
 * InstallShippedFiles copies it into a program folder without replacing anything the user already
 * has. SourceFiles gives the expected relative paths and ReadOrMissing compares bytes. Each
 * ShippedData test starts from an empty temporary folder, with no program folder and no message
 * box handler set. The tests at start use ShellFixture instead and turn SetShippedDataInstall on
 * only around Start, then off again. Between them the tests fix the rules: a file present in any
 * letter case is kept, a region or route kind holding the user's files gets none of ours, and a
 * second run writes nothing.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/shell/shell_fixture.h"
#include "display/ui/map_feature.h"
#include "shell/shipped_data.h"
#include "tests/test_support.h"

using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::shell;

namespace {

// The source data folder, two levels above the fixtures folder; the trailing slash lets relative
// paths be appended directly.
const QString kSourceData = QStringLiteral(KV_FIXTURES "/../../data/");

// Every file of data/ that is built into the program, relative to data/.
QStringList SourceFiles()
{
    // Only these four folders are walked, subfolders included, so a file elsewhere in data/ is not
    // expected in the resource or the install.
    QStringList out;
    for (const char* folder : {"extra", "maps", "ssb1", "licences"}) {
        QDirIterator it(kSourceData + QLatin1String(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(kSourceData).relativeFilePath(it.next());
            // The country file is left out because the country table installs it (see the first
            // test), so the installer must not report it either.
            if (rel != QLatin1String("extra/state_icao24.txt"))
                out << rel;
        }
    }
    // Sorted because the tests compare this list with InstallShippedFiles' result using EXPECT_EQ,
    // where order counts.
    out.sort();
    return out;
}

// A file's bytes, "<missing>" when it cannot be read.
QByteArray ReadOrMissing(const QString& path)
{
    QFile f(path);
    // A marker instead of an empty array makes a missing copy differ from a present but empty
    // source file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ShippedData : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + QLatin1Char('/');
    }
    QTemporaryDir tmp;
    QString dir;
};

}  // namespace

TEST_F(ShippedData, TheResourceHoldsEveryFileOfTheDataFolderByteForByte)
{
    const QStringList files = SourceFiles();
    // Guards against the loop below passing with nothing checked when the source path finds no
    // files.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& rel : files)
        EXPECT_EQ(ReadOrMissing(ShippedDataRoot() + QLatin1Char('/') + rel), ReadOrMissing(kSourceData + rel)) << rel.toStdString();
    // The country file is installed by the country table, not here.
    EXPECT_FALSE(QFileInfo::exists(ShippedDataRoot() + QStringLiteral("/extra/state_icao24.txt")));
}

TEST_F(ShippedData, AFreshFolderGetsEveryFileAndASecondRunWritesNothing)
{
    const QStringList written = InstallShippedFiles(dir);
    // The written list holds paths relative to the target, in the same form and order as
    // SourceFiles.
    EXPECT_EQ(written, SourceFiles());
    for (const QString& rel : SourceFiles())
        EXPECT_EQ(ReadOrMissing(dir + rel), ReadOrMissing(kSourceData + rel)) << rel.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("extra/world1.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("maps/europe/west/europe_west_borders.map")));

    // A file the user changed afterwards stays as it is.
    testsupport::Write(dir + QStringLiteral("extra/citys.txt"), "Z1 2 0 9\tMine\n%\n");
    // Presence alone decides: the changed citys.txt differs from ours yet is not rewritten, so the
    // second run reports nothing.
    EXPECT_TRUE(InstallShippedFiles(dir).isEmpty());
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("extra/citys.txt")), QByteArray("Z1 2 0 9\tMine\n%\n"));
}

TEST_F(ShippedData, AUsersOwnFileIsNeverOverwrittenWhateverItsLetterCase)
{
    // The user's airport file has the same name as ours, but its own content.
    testsupport::Write(dir + QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), "my airports\r\n");
    testsupport::Write(dir + QStringLiteral("extra/WORLD1.TXT"), "mine\r\n");
    const QStringList written = InstallShippedFiles(dir);
    EXPECT_FALSE(written.contains(QStringLiteral("extra/GlobalAirportDatabase_dos.txt")));
    EXPECT_FALSE(written.contains(QStringLiteral("extra/world1.txt")));
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("extra/GlobalAirportDatabase_dos.txt")), QByteArray("my airports\r\n"));
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("extra/WORLD1.TXT")), QByteArray("mine\r\n"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("extra/world1.txt")));
    // The rest is there.
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("extra/citys.txt")), ReadOrMissing(kSourceData + QStringLiteral("extra/citys.txt")));
}

TEST_F(ShippedData, ARegionWithTheUsersOwnMapFilesGetsNoneOfOurs)
{
    // The content does not matter; any file of the user's in a region folder keeps all of ours out
    // of that folder.
    testsupport::Write(dir + QStringLiteral("maps/europe/west/alps_borders.map"), QByteArray(8, '\0'));
    testsupport::Write(dir + QStringLiteral("maps/africa/NilePts.txt"), "nile\r\nE\r\n");
    InstallShippedFiles(dir);
    EXPECT_EQ(QDir(dir + QStringLiteral("maps/europe/west")).entryList(QDir::Files),
              QStringList{QStringLiteral("alps_borders.map")});
    // The same holds for a file whose name matches none of ours, as NilePts.txt in maps/africa
    // shows.
    EXPECT_EQ(QDir(dir + QStringLiteral("maps/africa")).entryList(QDir::Files),
              QStringList{QStringLiteral("NilePts.txt")});
    // Other regions are filled.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("maps/europe/uk/europe_uk_borders.map")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("maps/europe/uk/europe_uk_states.txt")));
}

// Files this installer wrote earlier do not count as the user's, so only the removed partner is
// written again.
TEST_F(ShippedData, OurOwnRegionFileLeftThereDoesNotBlockItsPartner)
{
    InstallShippedFiles(dir);
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("maps/gus/gus_states.txt")));
    EXPECT_EQ(InstallShippedFiles(dir), QStringList{QStringLiteral("maps/gus/gus_states.txt")});
}

TEST_F(ShippedData, TheUsersOwnRouteFilesKeepOursOutOfTheirKindOnly)
{
    // The suffix in any case marks the kind: this ATS file blocks europe_ats.out, while the apt
    // and ils files still arrive.
    testsupport::Write(dir + QStringLiteral("ssb1/mine_ATS.OUT"), "; mine\r\n-1\r\n;\r\n");
    testsupport::Write(dir + QStringLiteral("ssb1/radarsites.txt"), "header\r\n");
    InstallShippedFiles(dir);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("ssb1/europe_ats.out")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("ssb1/world_apt.out")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("ssb1/world_ils.out")));
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("ssb1/radarsites.txt")), QByteArray("header\r\n"));
}

TEST_F(ShippedData, AFolderInTheWayOfAFileIsLeftAndTheRestIsInstalled)
{
    // A folder at a file's path is skipped and left in place, without the other files being
    // skipped.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("extra/citys.txt")));
    const QStringList written = InstallShippedFiles(dir);
    EXPECT_FALSE(written.contains(QStringLiteral("extra/citys.txt")));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("extra/citys.txt")).isDir());
    EXPECT_TRUE(written.contains(QStringLiteral("extra/world1.txt")));
}

TEST_F(ShippedData, AMissingSourceFolderInstallsNothing)
{
    // The second argument names the source root; a missing one gives an empty list and creates no
    // folder at all (next line).
    EXPECT_TRUE(InstallShippedFiles(dir, QStringLiteral(":/no/such/folder")).isEmpty());
    EXPECT_TRUE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

using ShippedDataAtStart = ShellFixture;

TEST_F(ShippedDataAtStart, AFirstStartInstallsTheMapDataAndKeepsTheUsersFiles)
{
    testsupport::Write(dir + QStringLiteral("extra/citys.txt"), "A1 2 0 9\tOwn\n%\n");
    // The install is a switch set around Start and reset afterwards, so other tests that start a
    // window find no data installed.
    SetShippedDataInstall(true);
    auto w = Start();
    SetShippedDataInstall(false);
    for (const QString& rel : SourceFiles()) {
        if (rel == QLatin1String("extra/citys.txt"))
            continue;
        EXPECT_EQ(ReadOrMissing(dir + rel), ReadOrMissing(kSourceData + rel)) << rel.toStdString();
    }
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("extra/citys.txt")), QByteArray("A1 2 0 9\tOwn\n%\n"));
    // A new user sees a map: the outline, every region's borders with their
    // names (the first start loads them all), the airports.
    const MapTables& t = w->Find<MapFeature>()->Display().Tables;
    // The counts are lower bounds only, enough to show that every kind of table was filled from
    // the installed files.
    EXPECT_GT(t.WorldPoints.Count(), 10000);
    EXPECT_GT(t.MapPoints.Count(), 200000);
    EXPECT_GT(t.StateNames.Count(), 200);
    EXPECT_GT(t.Airports.Count(), 5000);
    EXPECT_GT(t.AtsPoints.Count(), 1000);
    // The info text must not report a table that ran out of room during loading.
    EXPECT_FALSE(InfoText(*w).contains("###table full"));
}

TEST_F(ShippedData, TheUsersFoldersInAnotherCaseGetOurFilesAndNoTwinFolder)
{
    // The user's folders use other letter cases than ours; the installer must reuse them instead
    // of creating lower-case folders.
    testsupport::Write(dir + QStringLiteral("SSB1/mine_ATS.OUT"), "; mine\r\n-1\r\n;\r\n");
    testsupport::Write(dir + QStringLiteral("Maps/Europe/West/alps_pts.txt"), "alps\r\nE\r\n");
    const QStringList written = InstallShippedFiles(dir);
    const QStringList top = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(top.contains(QStringLiteral("ssb1"))) << top.join(' ').toStdString();
    EXPECT_FALSE(top.contains(QStringLiteral("maps"))) << top.join(' ').toStdString();
    // The user's kinds keep ours out; the other kinds land in the user's folders.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("SSB1/europe_ats.out")));
    EXPECT_EQ(ReadOrMissing(dir + QStringLiteral("SSB1/world_apt.out")), ReadOrMissing(kSourceData + "ssb1/world_apt.out"));
    EXPECT_EQ(QDir(dir + QStringLiteral("Maps/Europe/West")).entryList(QDir::Files),
              QStringList{QStringLiteral("alps_pts.txt")});
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("Maps/Europe/uk/europe_uk_borders.map")));
    // The written list still reports our lower-case path, although the file landed in the user's
    // SSB1 folder.
    EXPECT_TRUE(written.contains(QStringLiteral("ssb1/world_apt.out")));
    // A second run finds them all.
    EXPECT_TRUE(InstallShippedFiles(dir).isEmpty());
}

TEST_F(ShippedDataAtStart, AFreshFolderGetsTheNoticeAndTheLicenceTextsOfTheData)
{
    // Same switch pattern as the first start test above.
    SetShippedDataInstall(true);
    auto w = Start();
    SetShippedDataInstall(false);
    const QString licences = dir + QStringLiteral("licences/");
    for (const char* name : {"NOTICE.txt", "GPL-2.txt", "LGPL-3.txt", "GPL-3.txt"}) {
        SCOPED_TRACE(name);
        const QByteArray text = ReadOrMissing(licences + QLatin1String(name));
        EXPECT_EQ(text, ReadOrMissing(kSourceData + QStringLiteral("licences/") + QLatin1String(name)));
        // More than 2000 bytes separates a full licence text from a short reference to it.
        EXPECT_GT(text.size(), 2000);
    }
    // The full texts, not a pointer to them.
    EXPECT_TRUE(ReadOrMissing(licences + "GPL-2.txt").contains("GNU GENERAL PUBLIC LICENSE\n                       Version 2, June 1991"));
    EXPECT_TRUE(ReadOrMissing(licences + "GPL-3.txt").contains("GNU GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"));
    EXPECT_TRUE(ReadOrMissing(licences + "LGPL-3.txt").contains("GNU LESSER GENERAL PUBLIC LICENSE\n                       Version 3, 29 June 2007"));
    EXPECT_TRUE(ReadOrMissing(licences + "GPL-3.txt").contains("END OF TERMS AND CONDITIONS"));
    EXPECT_TRUE(ReadOrMissing(licences + "GPL-2.txt").contains("END OF TERMS AND CONDITIONS"));

    // The notice names every source with its licence and the files made
    // from it, each file one the user's folder now holds.
    const QString notice = QString::fromLatin1(ReadOrMissing(licences + "NOTICE.txt"));
    // A data source: its name and licence as they must appear in the notice, and the files made
    // from it; entries with '*' are patterns.
    struct Source {
        const char* name;
        const char* licence;
        QStringList files;
    };
    const Source sources[] = {
        {"GSHHG 2.3.7", "GNU Lesser General Public License, version 3 or later", {"extra/world1.txt"}},
        {"DCW-GMT 2.1.1", "GNU Lesser General Public License, version 3 or later",
         {"maps/*/*_borders.map", "maps/*/*_states.txt"}},
        {"R package maps 3.4.1", "GNU General Public License, version 2", {"extra/citys.txt"}},
        {"OurAirports", "public domain", {"extra/GlobalAirportDatabase_dos.txt"}},
        {"FlightGear base data", "GNU General Public License, version 2 or later",
         {"ssb1/world_apt.out", "ssb1/world_ils.out", "ssb1/europe_ats.out"}},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const qsizetype at = notice.indexOf(QLatin1String(s.name));
        ASSERT_GE(at, 0);
        // The entry runs up to the next blank line.
        const QString entry = notice.mid(at, notice.indexOf(QStringLiteral("\n\n"), at) - at);
        EXPECT_TRUE(entry.contains(QLatin1String(s.licence))) << entry.toStdString();
        for (const QString& f : s.files) {
            EXPECT_TRUE(entry.contains(f)) << f.toStdString();
            if (!f.contains(QLatin1Char('*')))
                EXPECT_TRUE(QFileInfo::exists(dir + f)) << f.toStdString();
        }
    }
    EXPECT_FALSE(QDir(dir + QStringLiteral("maps/asia/east")).entryList({QStringLiteral("*_states.txt")}).isEmpty());
}
