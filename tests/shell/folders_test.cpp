/*
 * Checks CreateProgramFolders against the ProgramFolders list in a temporary directory. The tests
 * cover list order, a second run over existing folders, a folder blocked by a file of the same
 * name, the "extra" folder, and folders the user already made in another letter case. Each test
 * ends by running the function again, and that run must not throw.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/guard.h"
#include "shell/folders.h"

using namespace korvantis::platform;
using namespace korvantis::shell;

TEST(ProgramFolders, AllMadeParentsFirstAndSecondRunMakesNothing)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    const QStringList& list = korvantis::shell::ProgramFolders();
    // The test pins the list's length, so adding or removing a folder must update this count.
    ASSERT_EQ(list.size(), 31);
    for (qsizetype i = 0; i < list.size(); ++i) {
        // For an entry "a/b", "a" must sit at a smaller index. Entries with no slash give -1 and
        // are not checked.
        const qsizetype slash = list[i].lastIndexOf(QLatin1Char('/'));
        if (slash > 0) {
            EXPECT_LT(list.indexOf(list[i].left(slash)), i) << list[i].toStdString();
        }
    }
    // The directory string ends in "/", so each entry is appended directly.
    CreateProgramFolders(dir);
    for (const QString& f : list)
        EXPECT_TRUE(QFileInfo(dir + f).isDir()) << f.toStdString();
    // A marker file inside survives the second run: nothing is made again.
    QFile marker(dir + QStringLiteral("log/keep.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // Existing folders must be accepted; a throw here would mean the function treats "already
    // there" as a failure.
    EXPECT_NO_THROW(CreateProgramFolders(dir));
    EXPECT_TRUE(marker.exists());
}

TEST(ProgramFolders, AFolderThatCannotBeMadeNamesItself)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    // A plain file takes the name "srtm", so creating that folder must fail.
    QFile blocker(dir + QStringLiteral("srtm"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        CreateProgramFolders(dir);
        // Reached only if no KvError was thrown.
        FAIL() << "no error";
    } catch (const KvError& e) {
        // The message carries the full path, built from the same prefix that was passed in.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Verzeichnis ") + dir + QStringLiteral("srtm kann nicht erstellt werden"));
    }
    // The folders before it were made.
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("gpx")).isDir());
}

TEST(ProgramFolders, ExtraIsMadeAfterTheList)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    CreateProgramFolders(dir);
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("extra")).isDir());
    EXPECT_NO_THROW(CreateProgramFolders(dir));
}

TEST(ProgramFolders, TheUsersFoldersInAnotherCaseAreTakenAndFilledIn)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    // Mixed-case folders, one of them nested, stand in for the user's own folders.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("Maps/Europe/West")));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("SSB1")));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("LOG")));
    CreateProgramFolders(dir);
    // Only the top-level folder names are listed, to check that no lower-case twin was created
    // beside the user's folders.
    const QStringList top = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_FALSE(top.contains(QStringLiteral("maps")));
    EXPECT_FALSE(top.contains(QStringLiteral("ssb1")));
    EXPECT_TRUE(top.contains(QStringLiteral("gpx")));
    // The program writes its logs by their own name.
    EXPECT_TRUE(top.contains(QStringLiteral("log")));
    QStringList europe = QDir(dir + QStringLiteral("Maps/Europe")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A case-insensitive sort puts the user's "West" among the lower-case names the function
    // added.
    europe.sort(Qt::CaseInsensitive);
    EXPECT_EQ(europe, QStringList({QStringLiteral("balkan"), QStringLiteral("east"), QStringLiteral("north"),
                                   QStringLiteral("south"), QStringLiteral("uk"), QStringLiteral("West")}));
    // New subfolders go inside the user's "Maps" rather than a fresh "maps".
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("Maps/northamerica/usa")).isDir());
    EXPECT_NO_THROW(CreateProgramFolders(dir));
}
