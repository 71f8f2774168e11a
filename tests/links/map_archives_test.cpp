// The map download of a continent against the local HTTP server.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "links/map_archives.h"
#include "sim/http_server.h"
#include "sim/zip_builder.h"
#include "tests/file_size_limit.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::links;
namespace sim = korvantis::sim;

using testsupport::WaitFor;

namespace {

// Each test gets a fresh temporary program folder and a local HTTP server that all endpoints point
// at, so archives are fetched from the server and unpacked under dir + "maps/<region>/".
class MapArchivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(server.Listen());
        // The trailing slash lets every path below be built by plain concatenation.
        dir = tmp.path() + QLatin1Char('/');
        // The region folders exist before each run; the tests check the files inside them, and the
        // africa folder must stay without files after a failure.
        for (const char* f : {"maps/europe/west", "maps/europe/uk", "maps/africa"})
            QDir().mkpath(dir + f);
        endpoints.SetAll(server.BaseUrl());
        // A short stall limit lets a stalled download fail well within Run's 5-second wait.
        dl.StallTimeoutMs = 400;
        maps.ProgramFolder = dir;
        // westAtCheck records whether the unpacked file already exists when ended fires, so it
        // proves that unpacking finishes before the end is signalled.
        QObject::connect(&maps, &MapArchiveDownload::ended, &maps, [this] {
            ++checks;
            westAtCheck = QFile::exists(dir + "maps/europe/west/westpts.txt");
        });
        QObject::connect(&maps, &MapArchiveDownload::busyChanged, &maps, [this](bool b) { busy << b; });
    }
    // False means DownloadMaps refused to start; otherwise this waits up to 5 s for one more ended
    // signal. before is read first, so an end that comes quickly is still counted.
    bool Run(const char* archive, const char* region)
    {
        const int before = checks;
        if (!maps.DownloadMaps(archive, region))
            return false;
        return WaitFor([&] { return checks > before; }, 5000);
    }
    // Two members of 3 bytes each ("w\r\n" and "u\r\n"), 6 bytes unpacked; the size-limit cases
    // below rely on that total.
    QByteArray Europe()
    {
        return sim::ZipBytes({{"west/westpts.txt", "w\r\n", false, false}, {"uk/ukpts.txt", "u\r\n", false, false}});
    }

    QTemporaryDir tmp;
    QString dir;
    sim::HttpServer server;
    Endpoints endpoints;
    RunLogs noErrorLog;
    Downloader dl{noErrorLog};
    testsupport::RecordingInfoSink info;
    QStringList& lines = info.lines;
    // Declared after dl, endpoints and info because the download is built from them.
    MapArchiveDownload maps{dl, endpoints, info};
    QList<bool> busy;
    int checks = 0;
    bool westAtCheck = false;
};

TEST_F(MapArchivesTest, TheSevenContinents)
{
    ASSERT_EQ(MapContinents().size(), 7u);
    EXPECT_STREQ(MapContinents()[3].Item, "Europe2");
    EXPECT_STREQ(MapContinents()[4].Caption, "Russia");
    EXPECT_STREQ(MapContinents()[4].Archive, "gus.zip");
    EXPECT_STREQ(MapContinents()[4].Region, "gus");
}

// The request path is /img/maps/ plus the archive name; after unpacking, the archive itself is
// deleted, and busy goes true then false exactly once.
TEST_F(MapArchivesTest, ContinentDownloadsUnpacksAndTheRegionsAreCheckedAfterwards)
{
    server.SetBody("/img/maps/europe.zip", Europe());
    ASSERT_TRUE(Run("europe.zip", "europe"));
    EXPECT_EQ(lines, QStringList{"2 files downloaded for europe"});
    EXPECT_TRUE(westAtCheck);
    EXPECT_TRUE(QFile::exists(dir + "maps/europe/uk/ukpts.txt"));
    EXPECT_FALSE(QFile::exists(dir + "maps/europe/europe.zip"));
    EXPECT_EQ(server.Requests(), QStringList{"/img/maps/europe.zip"});
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    EXPECT_FALSE(maps.Running());
}

// No body is set for africa, so the server answers 404: one failure line, then a line carrying the
// status, and ended still fires once.
TEST_F(MapArchivesTest, NotFoundIsReportedAndTheRegionsAreStillChecked)
{
    ASSERT_TRUE(Run("africa.zip", "africa"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("## download failed"));
    EXPECT_TRUE(lines[1].contains("404"));
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(QDir(dir + "maps/africa").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(busy, (QList<bool>{true, false}));
}

// Lines accumulate across both runs, so the stalled run's failure lines are at indexes 2 and 3;
// neither failure leaves an archive or a member behind.
TEST_F(MapArchivesTest, TruncatedAndStalledArchivesLeaveNothing)
{
    server.SetBody("/img/maps/europe.zip", Europe());
    server.Truncate("/img/maps/europe.zip", 40);
    ASSERT_TRUE(Run("europe.zip", "europe"));
    EXPECT_EQ(lines.value(0), QStringLiteral("## download failed"));
    server.Stall("/img/maps/europe.zip", 40);
    ASSERT_TRUE(Run("europe.zip", "europe"));
    EXPECT_EQ(lines.value(2), QStringLiteral("## download failed"));
    EXPECT_TRUE(lines.value(3).contains("stalled"));
    EXPECT_TRUE(QDir(dir + "maps/europe").entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(dir + "maps/europe/west/westpts.txt"));
}

// An archive already in the region folder is unpacked and deleted without any request to the
// server.
TEST_F(MapArchivesTest, LeftoverArchiveIsUnpackedWithoutContactingTheServer)
{
    QFile f(dir + "maps/europe/europe.zip");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Europe());
    f.close();
    ASSERT_TRUE(Run("europe.zip", "europe"));
    EXPECT_EQ(lines, QStringList{"2 files downloaded for europe"});
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_FALSE(QFile::exists(dir + "maps/europe/europe.zip"));
}

// A leftover that cannot be read counts as a failed download and is deleted, so the second run
// fetches the archive afresh.
TEST_F(MapArchivesTest, CorruptLeftoverIsReportedDeletedAndTheNextAttemptDownloads)
{
    QFile f(dir + "maps/europe/europe.zip");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html>an error page stored as the archive</html>");
    f.close();
    ASSERT_TRUE(Run("europe.zip", "europe"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("## download failed"));
    EXPECT_TRUE(lines[1].startsWith("## archive cannot be read: "));
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(QFile::exists(dir + "maps/europe/europe.zip"));

    lines.clear();
    server.SetBody("/img/maps/europe.zip", Europe());
    ASSERT_TRUE(Run("europe.zip", "europe"));
    EXPECT_EQ(lines, QStringList{"2 files downloaded for europe"});
}

// Seven members are refused, each with its own line, and only good.txt is written; the checks
// cover paths outside the region folder and outside the maps folder.
TEST_F(MapArchivesTest, HostileArchiveWritesOnlyItsSafeMember)
{
    server.SetBody("/img/maps/africa.zip", sim::ZipBytes(sim::HostileMembers()));
    ASSERT_TRUE(Run("africa.zip", "africa"));
    EXPECT_EQ(lines.size(), 8);
    EXPECT_EQ(lines.last(), QStringLiteral("1 files downloaded for africa"));
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(lines[i].startsWith("## archive member refused: ")) << lines[i].toStdString();
    EXPECT_TRUE(QFile::exists(dir + "maps/africa/good.txt"));
    EXPECT_FALSE(QFile::exists(dir + "maps/evil.txt"));
    EXPECT_FALSE(QFile::exists(dir + "evil2.txt"));
    EXPECT_FALSE(QFile::exists(dir + "maps/evil2.txt"));
}

TEST_F(MapArchivesTest, EmptyArchiveCountsNoFilesAndIsDeleted)
{
    // An archive holding no members: the count line says 0 and the archive is still deleted.
    server.SetBody("/img/maps/africa.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    ASSERT_TRUE(Run("africa.zip", "africa"));
    EXPECT_EQ(lines, QStringList{"0 files downloaded for africa"});
    EXPECT_FALSE(QFile::exists(dir + "maps/africa/africa.zip"));
}

TEST_F(MapArchivesTest, AnArchiveTooLargeOrTooLargeForTheDiskIsRefusedAsAFailedDownload)
{
    const QString archive = dir + "maps/europe/europe.zip";
    const struct {
        const char* what;
        qint64 maxTotal;
        qint64 room;
        QString reason;
    } cases[] = {
        {"over the total limit", 5, -1, "## archive too large when unpacked: " + archive + " (more than 5 bytes)"},
        {"more than the disk has room for", qint64(4) << 30, 5,
         "## not enough room on the disk for " + archive + ": 6 bytes unpacked, 5 bytes free"},
    };
    // With 6 bytes unpacked, a total limit of 5 fails the first case; the second case raises the
    // limit to 4 GiB, and its room of 5 bytes is less than 6. Both cases are reported as a failed
    // download followed by the reason.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        busy.clear();
        maps.Limits.MaxTotalBytes = c.maxTotal;
        maps.Limits.RoomBytes = c.room;
        server.SetBody("/img/maps/europe.zip", Europe());   // two members of 3 bytes
        ASSERT_TRUE(Run("europe.zip", "europe"));
        EXPECT_EQ(lines, (QStringList{"## download failed", c.reason}));
        EXPECT_FALSE(QFile::exists(dir + "maps/europe/west/westpts.txt"));
        EXPECT_FALSE(QFile::exists(archive));
        EXPECT_EQ(busy, (QList<bool>{true, false}));
    }
}

TEST_F(MapArchivesTest, AMemberTheDiskCannotTakeIsRefusedWithTheSystemsReason)
{
    // A member of 256 KB that packs small; the disk takes 64 KB of a file.
    server.SetBody("/img/maps/europe.zip",
                   sim::ZipBytes({{"west/westpts.txt", QByteArray(256 * 1024, '0'), false, false}}));
    {
        // The limit holds only inside this block, so the checks below run without it; the 256 KB
        // member cannot be written past 64 KB and fails with EFBIG.
        FileSizeLimit full(64 * 1024);
        ASSERT_TRUE(full.On());
        ASSERT_TRUE(Run("europe.zip", "europe"));
    }
    const QString part = dir + "maps/europe/west/westpts.txt.part";
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    // The reason names the .part file being written and the system's own text for EFBIG; the .part
    // file is then removed, and 0 files are counted.
    EXPECT_EQ(lines[0], "## archive member refused: west/westpts.txt: cannot write " + part + ": " +
                            QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(lines[1], "0 files downloaded for europe");
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(dir + "maps/europe/west/westpts.txt"));
}

TEST_F(MapArchivesTest, SecondDownloadWhileOneRunsIsRefused)
{
    server.SetBody("/img/maps/europe.zip", Europe());
    // The stall keeps the first download running, so the second call is refused at once and africa
    // is never requested.
    server.Stall("/img/maps/europe.zip", 30);
    ASSERT_TRUE(maps.DownloadMaps("europe.zip", "europe"));
    EXPECT_FALSE(maps.DownloadMaps("africa.zip", "africa"));
    EXPECT_EQ(lines, QStringList{"## a download is under way"});
    ASSERT_TRUE(WaitFor([&] { return checks == 1; }, 5000));
    EXPECT_EQ(server.RequestCount("/img/maps/africa.zip"), 0);
}

}  // namespace
