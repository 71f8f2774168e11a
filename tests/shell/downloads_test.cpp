// The downloads, web links, About window and aircraft manager in the
// started program, every endpoint set to the local HTTP server.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QTimer>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "aircraftdata/ui/aircraft_manager_feature.h"
#include "aircraftdata/ui/aircraft_manager_window.h"
#include "links/ui/about_window.h"
#include "links/ui/map_download_feature.h"
#include "links/ui/web_links_feature.h"
#include "sim/http_server.h"
#include "sim/raw_peer.h"
#include "sim/zip_builder.h"
#include "tests/links/web_test_support.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

using testsupport::WaitFor;

namespace {

using testsupport::ReadAll;

using testsupport::Write;

// Holds a header line and one aircraft. SetUp writes it before the program starts, so every test
// begins with Aircraft() at 1, and tests of failed downloads compare the file byte for byte
// against it to prove it was left alone.
const QByteArray kOldDatabase = "000000\told version\r\n3C6441\tD-AIBA\tA319\tA319-112\r\n";
// Holds a header line and three aircraft, so a good replacement shows Aircraft() rising from 1 to
// 3. Its header line is also what the manager's log is expected to echo (with the code 000000
// shown as six blanks).
const QByteArray kNewDatabase =
    "000000\tversion 2026-12\r\n3C6441\tD-AIBA\tA319\tA319-112\r\n3C6442\tD-AIBB\tA319\tA319-112\r\n"
    "4CA1B2\tEI-DCL\tB738\tBoeing 737-8AS\r\n";

// Each test gets a program started with "/E" against a fresh local HTTP server. Every endpoint
// points at that server, and the downloader's timeouts are shortened so a hanging response ends
// well inside the tests' bounded waits.
class DownloadsShellTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The endpoints below are built from BaseUrl, so the server must be listening first; a
        // failed ASSERT in SetUp stops the test before it runs.
        ASSERT_TRUE(server.Listen());
        // The list of opened pages is emptied and the browser is set to work, so each test counts
        // only the pages it opened itself. A test that wants the browser to fail has to switch it
        // off.
        websupport::OpenedPages().clear();
        websupport::SetBrowserWorks(true);
        // Written before Start so the program loads the old database at start-up and Aircraft()
        // begins at 1.
        Write(dir + "extra/icao24plus.txt", kOldDatabase);
        w = Start({QStringLiteral("/E")});
        // Checked before anything reads Core(), so a window that failed to start stops the test
        // here.
        ASSERT_TRUE(StartedUp(*w));
        // Every endpoint on the local server.
        w->Core().endpoints.SetAll(server.BaseUrl());
        // With 500 ms a stalled response ends in half a second. Tests that need the transfer to
        // hang longer raise it: the intake test sets 1500 and the progress-bar test 60000.
        w->Core().downloader.StallTimeoutMs = 500;
        w->Core().downloader.AnswerTimeoutMs = 2000;
        // Owned by the window: the pointer is valid only until w is reset.
        manager = w->Find<AircraftManagerFeature>();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // The window is destroyed before the base fixture's own teardown runs.
        w.reset();
        ShellFixture::TearDown();
    }
    // Starts the RAW-data client on a peer of the loopback interface.
    void ConnectRawClient(const sim::RawPeer& peer)
    {
        // Host and port are set before RawClientStartStop, which starts the client here; tests
        // call it again at their end to stop it.
        NetworkLinks& net = NetOf(*w);
        net.ClientSocket.Host = QStringLiteral("127.0.0.1");
        net.ClientSocket.Port = peer.Port();
        net.RawClientStartStop();
    }
    // Dereferences the result of Find without a check; only the continent-archive test asserts
    // that the feature exists.
    MapDownloadFeature& Maps() { return *w->Find<MapDownloadFeature>(); }
    // A map download started by its item has ended.
    bool MapDownloadEnded() { return !Maps().Download().Running(); }
    // The enabled state of a region item of "load Maps".
    bool RegionEnabled(const char* item) { return Child<QAction>(*w, item)->isEnabled(); }
    // The manager window's own log, apart from the main window's info list that InfoText reads.
    QString InfoMemo() { return Child<QPlainTextEdit>(*manager->Window(), "InfoMemo")->toPlainText(); }
    void Click(const char* name) { Child<QPushButton>(*manager->Window(), name)->click(); }
    int Aircraft() { return w->Find<AircraftDataFeature>()->Database().AirframeCount; }
    // Joins every file in log/ whose name starts with errorlog, in directory-listing order;
    // callers only use contains or count, so the order does not matter.
    QString ErrorLog()
    {
        QString all;
        for (const QString& f : QDir(dir + "log").entryList({"errorlog*"}, QDir::Files))
            all += QString::fromUtf8(ReadAll(dir + "log/" + f));
        return all;
    }

    sim::HttpServer server;
    std::unique_ptr<MainWindow> w;
    AircraftManagerFeature* manager = nullptr;
};

// The six endpoint keys must follow HtmlPath directly and in this order. A changed value is
// written on close in the padded key = "value" form with CRLF, and it is read back at the next
// start.
TEST_F(DownloadsShellTest, EndpointKeysFollowHtmlPathAndAreAlwaysWritten)
{
    const QStringList keys = w->Settings().Keys();
    // indexOf gives -1 when the key is missing, which the ASSERT below catches; the cast narrows
    // qsizetype to int.
    const int html = static_cast<int>(keys.indexOf("HtmlPath"));
    ASSERT_GE(html, 0);
    // mid(html + 1, 6) takes exactly the six keys after HtmlPath; fewer keys, or another order,
    // fails the comparison.
    EXPECT_EQ(keys.mid(html + 1, 6), (QStringList{"DownloadServerUrl", "OsmTileServerUrl", "MapQuestTileServerUrl",
                                                  "MapQuestAerialServerUrl", "VellmarkUrl", "HomepageUrl"}));
    // One endpoint changed on its own, to check that it is saved beside the values SetAll gave to
    // all the others.
    w->Core().endpoints.Vellmark = server.BaseUrl() + "/vellmark/";
    ASSERT_TRUE(w->close());
    const QByteArray init = InitText();
    EXPECT_TRUE(init.contains("DownloadServerUrl             = \"" + server.BaseUrl().toLatin1() + "\"\r\n"))
        << init.constData();
    EXPECT_TRUE(init.contains("VellmarkUrl                   = \"" + server.BaseUrl().toLatin1() + "/vellmark/\"\r\n"));
    // Read back at the next start.
    w = Start();
    EXPECT_EQ(w->Core().endpoints.Vellmark, server.BaseUrl() + "/vellmark/");
    EXPECT_EQ(w->Core().endpoints.OsmTileServer, server.BaseUrl());
}

TEST_F(DownloadsShellTest, DefaultsAreWrittenAtTheFirstClose)
{
    // The window is closed and the init file removed, so this start sees no saved endpoints and
    // runs on defaults, which the first close must write.
    w.reset();
    QFile::remove(dir + "initfile.txt");
    w = Start();
    ASSERT_TRUE(w->close());
    const QByteArray init = InitText();
    EXPECT_TRUE(init.contains("OsmTileServerUrl              = \"https://tile.openstreetmap.org\"\r\n"));
    EXPECT_TRUE(init.contains("DownloadServerUrl             = \"http://download.korvantis.invalid\"\r\n"));
}

// The archive holds two members in the subfolders west and uk. Unpacked under maps/europe/, they
// enable exactly the region items whose folders now hold files; those items are not checked, and a
// region with no folder stays disabled.
TEST_F(DownloadsShellTest, ContinentArchiveDownloadsUnpacksAndItsRegionIsChecked)
{
    MapDownloadFeature* maps = w->Find<MapDownloadFeature>();
    ASSERT_NE(maps, nullptr);
    EXPECT_TRUE(maps->DownloadMenu()->isEnabled());
    EXPECT_FALSE(RegionEnabled("Europewest1"));
    EXPECT_FALSE(RegionEnabled("EuropeUK1"));
    server.SetBody("/img/maps/europe.zip", sim::ZipBytes({{"west/westpts.txt", "w\r\n", false, false},
                                                          {"uk/ukpts.txt", "u\r\n", false, false}}));
    // Child without a type argument returns the QAction found by its object name, so trigger
    // starts the download the menu item stands for.
    Child(*w, "Europe2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
    EXPECT_TRUE(QFile::exists(dir + "maps/europe/west/westpts.txt"));
    // The regions whose folders now hold maps can be loaded.
    EXPECT_TRUE(RegionEnabled("Europewest1"));
    EXPECT_TRUE(RegionEnabled("EuropeUK1"));
    EXPECT_FALSE(Child<QAction>(*w, "Europewest1")->isChecked());
    EXPECT_FALSE(RegionEnabled("EuropeNorth1"));
    // The count in the message is the number of archive members unpacked: two here.
    EXPECT_TRUE(InfoText(*w).contains("2 files downloaded for europe"));
    // No busy cursor may be left once the download has ended.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// No body is set for gus.zip, so its request fails. The maps folders are still looked at again,
// which the file written by hand here makes visible.
TEST_F(DownloadsShellTest, FailedMapDownloadIsReportedAndLogged)
{
    // Maps put into the folder meanwhile: the folders are looked at again
    // after a failed download too.
    Write(dir + "maps/gus/guspts.txt", "g\r\n");
    EXPECT_FALSE(RegionEnabled("Russia1"));
    Child(*w, "Gus2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
    EXPECT_TRUE(RegionEnabled("Russia1"));
    EXPECT_TRUE(InfoText(*w).contains("## download failed"));
    // Exactly one request: a failed download is not retried.
    EXPECT_EQ(server.Requests(), QStringList{"/img/maps/gus.zip"});
    // The error log is read only after close, when its line names both the URL and the target path
    // maps/gus/gus.zip.
    ASSERT_TRUE(w->close());
    EXPECT_TRUE(ErrorLog().contains("DownloadFile " + server.BaseUrl() + "/img/maps/gus.zip -> " + dir +
                                    "maps/gus/gus.zip"))
        << ErrorLog().toStdString();
}

TEST_F(DownloadsShellTest, IntakeGoesOnWhileADownloadStalls)
{
    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen());
    ConnectRawClient(peer);
    // The peer must see the client before frames are sent, or the first frames would have no
    // reader.
    ASSERT_TRUE(WaitFor([&] { return peer.ClientCount() == 1; }));

    // Raised to 1500 ms so the transfer is still hanging through the ten rounds of 50 ms (about
    // 500 ms) below.
    w->Core().downloader.StallTimeoutMs = 1500;
    server.SetBody("/img/maps/asia.zip", QByteArray(50000, 'z'));
    server.Stall("/img/maps/asia.zip", 100);
    Child(*w, "Asia2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/img/maps/asia.zip") == 1; }));
    // Frames sent while the transfer hangs are read and decoded.
    const int before = w->Core().intake.Counters().FrameCount;
    // Ten rounds of five frames send 50 in all; the check below asks for at least 45, leaving room
    // for five not yet counted.
    for (int i = 0; i < 10; ++i) {
        peer.SendFrames(5);
        testsupport::Spin(50);
    }
    // Checked after sending, so that a count reached later was decoded while the download was
    // still running and not after it.
    EXPECT_FALSE(MapDownloadEnded()) << "the download ended before the frames were checked";
    EXPECT_TRUE(WaitFor([&] { return w->Core().intake.Counters().FrameCount >= before + 45; }, 3000))
        << w->Core().intake.Counters().FrameCount - before << " frames";
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
    // The stall timeout, not the test, ends the transfer.
    EXPECT_TRUE(InfoText(*w).contains("## transfer stalled"));
    NetOf(*w).RawClientStartStop();
}

// A byte every 100 ms keeps the stall timer from firing. DeadlineMs 1000 ends the transfer
// instead, and it is reported as "1 s". The whole run must stay under 4000 ms, and the partial
// .part file must be gone.
TEST_F(DownloadsShellTest, TricklingServerHitsTheDeadlineAndTheNextDownloadIsTaken)
{
    // A byte every 100 ms never stalls; the deadline ends it.
    w->Core().downloader.DeadlineMs = 1000;
    server.SetBody("/img/maps/europe.zip", QByteArray(5000, 'z'));
    server.Trickle("/img/maps/europe.zip", 100);
    QElapsedTimer t;
    t.start();
    Child(*w, "Europe2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
    EXPECT_LT(t.elapsed(), 4000);
    EXPECT_TRUE(InfoText(*w).contains("## download not done within 1 s")) << InfoText(*w).toStdString();
    EXPECT_FALSE(QFile::exists(dir + "maps/europe/europe.zip.part"));
    // The downloader is free for the next one.
    server.SetBody("/img/maps/africa.zip", sim::ZipBytes({{"a.txt", "a", false, false}}));
    EXPECT_FALSE(RegionEnabled("Afrika1"));
    // The next download starts at once after the deadline, since MapDownloadEnded is false right
    // after the trigger.
    Child(*w, "Africa1")->trigger();
    ASSERT_FALSE(MapDownloadEnded());
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
    EXPECT_TRUE(InfoText(*w).contains("1 files downloaded for africa")) << InfoText(*w).toStdString();
}

// The bar and cancel button are hidden at rest, shown with a value above 0 during a transfer, and
// hidden again after a cancel. StallTimeoutMs of 60000 makes sure only the cancel ends the
// transfer.
TEST_F(DownloadsShellTest, TheProgressBarsCancelEndsADownload)
{
    auto* bar = Child<QProgressBar>(*w, "ProgressBar1");
    auto* cancel = Child<QToolButton>(*w, "ProgressCancel");
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    w->Core().downloader.StallTimeoutMs = 60000;

    // The database: the old one stays, and the manager's log says why.
    server.SetBody("/img/files/icao24plus.zip", QByteArray(50000, 'z'));
    server.Stall("/img/files/icao24plus.zip", 20000);
    bool finished = false;
    // Finished is replaced for this test; the wait below turns on it, not on a timer.
    manager->Download().Finished = [&] { finished = true; };
    Click("BitBtn1");
    // Waits for a value above 0 too, so some bytes have arrived before the cancel and the .part
    // file exists.
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/img/files/icao24plus.zip") == 1 && bar->value() > 0; }));
    EXPECT_TRUE(QFile::exists(dir + "extra/icao24plus.zip.part"));
    EXPECT_FALSE(bar->isHidden());
    EXPECT_GT(bar->value(), 0);
    ASSERT_FALSE(cancel->isHidden());
    cancel->click();
    ASSERT_TRUE(WaitFor([&] { return finished; }, 3000));
    EXPECT_TRUE(InfoMemo().contains("## download cancelled")) << InfoMemo().toStdString();
    // The old database stays byte for byte, and neither the .part file nor a finished archive is
    // left.
    EXPECT_EQ(ReadAll(dir + "extra/icao24plus.txt"), kOldDatabase);
    EXPECT_FALSE(QFile::exists(dir + "extra/icao24plus.zip.part"));
    EXPECT_FALSE(QFile::exists(dir + "extra/icao24plus.zip"));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(cancel->isHidden());

    // A map archive: the info list says so.
    server.SetBody("/img/maps/asia.zip", QByteArray(50000, 'z'));
    server.Stall("/img/maps/asia.zip", 100);
    Child(*w, "Asia2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/img/maps/asia.zip") == 1; }));
    ASSERT_TRUE(WaitFor([&] { return !cancel->isHidden(); }));
    cancel->click();
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 3000));
    // For a map the info list shows the failure line followed directly by the cancel line.
    EXPECT_TRUE(InfoText(*w).contains("## download failed\n## download cancelled")) << InfoText(*w).toStdString();
    EXPECT_FALSE(QFile::exists(dir + "maps/asia/asia.zip.part"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(DownloadsShellTest, RedirectFailuresSayWhatHappenedInTheInfoList)
{
    Write(dir + "local.zip", "local");
    const struct {
        const char* target;
        const char* line;
    } cases[] = {
        {"/img/maps/gus.zip", "## too many redirects"},
        {"file:///etc/hostname", "## redirect to file:// refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        server.Redirect("/img/maps/gus.zip", QString::fromLatin1(c.target));
        Child(*w, "Gus2")->trigger();
        // Asserted right after the trigger, so the wait below is for this case's download and not
        // for the one before.
        ASSERT_FALSE(MapDownloadEnded());
        ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
        const QStringList lines = InfoText(*w).split(QLatin1Char('\n'));
        // The info list keeps lines from earlier cases; each case's line differs from the other's,
        // so a count of 1 still holds in the second round.
        EXPECT_EQ(lines.count(QString::fromLatin1(c.line)), 1) << InfoText(*w).toStdString();
        EXPECT_FALSE(InfoText(*w).contains("HTTP status"));
    }
}

// 96 MiB of one byte compresses to a small archive that takes time to unpack. Once the request has
// been served and the downloader is no longer Busy, the map download is still running, which is
// the unpacking stage.
TEST_F(DownloadsShellTest, IntakeGoesOnWhileAnArchiveIsUnpacked)
{
    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen());
    ConnectRawClient(peer);
    ASSERT_TRUE(WaitFor([&] { return peer.ClientCount() == 1; }));

    // A small archive that takes a while to unpack.
    server.SetBody("/img/maps/asia.zip", sim::ZipBytes({{"west/big.bin", QByteArray(96 * 1024 * 1024, 'z'), false, false}}));
    EXPECT_FALSE(RegionEnabled("Asiawest1"));
    Child(*w, "Asia2")->trigger();
    ASSERT_TRUE(WaitFor([&] { return server.RequestCount("/img/maps/asia.zip") == 1 && !w->Core().downloader.Busy(); }));
    // Frames sent while it unpacks are read and decoded meanwhile.
    bool decodedWhileUnpacking = false;
    // Rounds of five frames and 30 ms go on until one round's frames are counted while the
    // download is still running, or until the download ends first.
    while (!MapDownloadEnded() && !decodedWhileUnpacking) {
        const int before = w->Core().intake.Counters().FrameCount;
        peer.SendFrames(5);
        testsupport::Spin(30);
        decodedWhileUnpacking = w->Core().intake.Counters().FrameCount > before && !MapDownloadEnded();
    }
    EXPECT_TRUE(decodedWhileUnpacking);
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 30000));
    // Its folder holds no map files: the region stays as it was.
    EXPECT_FALSE(RegionEnabled("Asiawest1"));
    EXPECT_TRUE(InfoText(*w).contains("1 files downloaded for asia")) << InfoText(*w).toStdString();
    // The 96 MiB file is removed before the next test.
    QFile::remove(dir + "maps/asia/west/big.bin");
    NetOf(*w).RawClientStartStop();
}

// A good archive replaces the text file, is removed itself together with the .unpacked folder, and
// the database is loaded again: 1 aircraft becomes 3.
TEST_F(DownloadsShellTest, DatabaseDownloadReplacesAndReloadsTheDatabase)
{
    EXPECT_EQ(Aircraft(), 1);
    server.SetBody("/img/files/icao24plus.zip", sim::ZipBytes({{"icao24plus.txt", kNewDatabase, false, false}}));
    bool finished = false;
    manager->Download().Finished = [&] { finished = true; };
    Click("BitBtn1");
    ASSERT_TRUE(WaitFor([&] { return finished; }, 5000));
    EXPECT_TRUE(InfoMemo().contains("1 file downloaded")) << InfoMemo().toStdString();
    EXPECT_TRUE(InfoMemo().contains("      \tversion 2026-12"));
    EXPECT_EQ(Aircraft(), 3);
    EXPECT_EQ(ReadAll(dir + "extra/icao24plus.txt"), kNewDatabase);
    EXPECT_FALSE(QFile::exists(dir + "extra/icao24plus.zip"));
    EXPECT_FALSE(QFileInfo(dir + "extra/icao24plus.unpacked").exists());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The archive carries the user's two file names at its top and under extra/, plus a readme. Only
// icao24plus.txt is installed ("1 file downloaded"); the user's files keep their bytes and nothing
// else is unpacked.
TEST_F(DownloadsShellTest, DatabaseArchiveNeverReplacesTheUsersOwnFiles)
{
    // The user's additions and unknown-aircraft list beside the database;
    // the archive carries files of both names, at its top and below "extra/".
    const QByteArray additions = "3C6443\tD-AIBC\tA319\tmine\r\n";
    const QByteArray unknown = "3C6499\r\n";
    Write(dir + "extra/icao24plus1.txt", additions);
    Write(dir + "extra/airframesunknown.txt", unknown);
    server.SetBody("/img/files/icao24plus.zip",
                   sim::ZipBytes({{"icao24plus.txt", kNewDatabase, false, false},
                                  {"icao24plus1.txt", "000001\tserver's\r\n", false, false},
                                  {"airframesunknown.txt", "000002\r\n", false, false},
                                  {"extra/icao24plus1.txt", "000003\tserver's\r\n", false, false},
                                  {"readme.txt", "x", false, false}}));
    bool finished = false;
    manager->Download().Finished = [&] { finished = true; };
    Click("BitBtn1");
    ASSERT_TRUE(WaitFor([&] { return finished; }, 5000));
    EXPECT_TRUE(InfoMemo().contains("1 file downloaded")) << InfoMemo().toStdString();
    EXPECT_EQ(ReadAll(dir + "extra/icao24plus.txt"), kNewDatabase);
    EXPECT_EQ(ReadAll(dir + "extra/icao24plus1.txt"), additions);
    EXPECT_EQ(ReadAll(dir + "extra/airframesunknown.txt"), unknown);
    for (const char* f : {"extra/readme.txt", "extra/extra/icao24plus1.txt"})
        EXPECT_FALSE(QFile::exists(dir + f)) << f;
    EXPECT_FALSE(QFileInfo(dir + "extra/icao24plus.unpacked").exists());
}

// The cases run in order against one server and one path. The "not an archive" case calls
// ClearRule before setting its plain body so that rules set by the cases before it no longer
// apply.
TEST_F(DownloadsShellTest, FailedDatabaseDownloadsKeepTheOldDatabase)
{
    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"404", [&] { server.NotFound("/img/files/icao24plus.zip"); }},
        {"truncated",
         [&] {
             server.SetBody("/img/files/icao24plus.zip", sim::ZipBytes({{"icao24plus.txt", kNewDatabase, false, false}}));
             server.Truncate("/img/files/icao24plus.zip", 30);
         }},
        {"stalled", [&] { server.Stall("/img/files/icao24plus.zip", 30); }},
        {"not an archive",
         [&] {
             server.ClearRule("/img/files/icao24plus.zip");
             server.SetBody("/img/files/icao24plus.zip", "<html>oops</html>");
         }},
        {"no database inside",
         [&] { server.SetBody("/img/files/icao24plus.zip", sim::ZipBytes({{"readme.txt", "x", false, false}})); }},
        {"empty database",
         [&] { server.SetBody("/img/files/icao24plus.zip", sim::ZipBytes({{"icao24plus.txt", "\r\n", false, false}})); }},
        {"hostile",
         [&] { server.SetBody("/img/files/icao24plus.zip", sim::ZipBytes(sim::HostileMembers())); }},
    };
    for (const Case& c : cases) {
        c.serve();
        bool finished = false;
        manager->Download().Finished = [&] { finished = true; };
        Click("BitBtn1");
        ASSERT_TRUE(WaitFor([&] { return finished; }, 5000)) << c.name;
        EXPECT_TRUE(InfoMemo().endsWith(QString()) && InfoMemo().contains("## download failed")) << c.name;
        // In every case the loaded database keeps 1 aircraft and its file keeps its bytes, and no
        // archive or .part file remains.
        EXPECT_EQ(Aircraft(), 1) << c.name;
        EXPECT_EQ(ReadAll(dir + "extra/icao24plus.txt"), kOldDatabase) << c.name;
        EXPECT_FALSE(QFile::exists(dir + "extra/icao24plus.zip")) << c.name;
        EXPECT_FALSE(QFile::exists(dir + "extra/icao24plus.zip.part")) << c.name;
        // evil.txt must appear neither in extra/ nor in the base folder, whatever the hostile
        // members hold.
        EXPECT_FALSE(QFile::exists(dir + "extra/evil.txt")) << c.name;
        EXPECT_FALSE(QFile::exists(dir + "evil.txt")) << c.name;
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The broken leftover archive is tried first with no request at all and fails. It is gone
// afterwards, so the second click downloads the good archive and reaches 3 aircraft.
TEST_F(DownloadsShellTest, CorruptLeftoverDatabaseArchiveIsUsedOnceThenDownloadedAnew)
{
    Write(dir + "extra/icao24plus.zip", "left over, broken");
    server.SetBody("/img/files/icao24plus.zip", sim::ZipBytes({{"icao24plus.txt", kNewDatabase, false, false}}));
    bool finished = false;
    manager->Download().Finished = [&] { finished = true; };
    Click("BitBtn1");
    ASSERT_TRUE(WaitFor([&] { return finished; }, 5000));
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_TRUE(InfoMemo().contains("## download failed"));
    EXPECT_EQ(Aircraft(), 1);
    finished = false;
    Click("BitBtn1");
    ASSERT_TRUE(WaitFor([&] { return finished; }, 5000));
    EXPECT_EQ(Aircraft(), 3);
}

// While the stalled map download runs, both the database button and a second map item are refused,
// each with a line in its own log, and only the first request ever reaches the server.
TEST_F(DownloadsShellTest, OneDownloadAtATimeAcrossMapsAndDatabase)
{
    server.SetBody("/img/maps/europe.zip", QByteArray(50000, 'z'));
    server.Stall("/img/maps/europe.zip", 100);
    Child(*w, "Europe2")->trigger();
    Click("BitBtn1");
    EXPECT_TRUE(InfoMemo().contains("## a download is under way"));
    Child(*w, "Africa1")->trigger();
    EXPECT_TRUE(InfoText(*w).contains("## a download is under way"));
    ASSERT_TRUE(WaitFor([&] { return MapDownloadEnded(); }, 5000));
    EXPECT_EQ(server.Requests(), QStringList{"/img/maps/europe.zip"});
}

// The homepage item, the second web-link item and manager Button5 open three pages. Local paths,
// file:, javascript: and empty links are refused with "## cannot open" and the link, and a browser
// that fails is reported the same way.
TEST_F(DownloadsShellTest, WebLinksOpenTheirPagesOnlyOverHttp)
{
    w->Core().endpoints.Homepage = server.BaseUrl() + "/home";
    w->Core().endpoints.Vellmark = server.BaseUrl() + "/vellmark";
    Child(*w, "Harlund1")->trigger();
    Child(*w, "Vellmark1")->trigger();
    Click("Button5");
    ASSERT_EQ(websupport::OpenedPages().size(), 3);
    EXPECT_EQ(websupport::OpenedPages()[0], QUrl(server.BaseUrl() + "/home"));
    EXPECT_EQ(websupport::OpenedPages()[1], QUrl(server.BaseUrl() + "/vellmark"));
    EXPECT_EQ(websupport::OpenedPages()[2], QUrl(server.BaseUrl() + "/vellmark"));

    // The page count afterwards stays at 3, so none of these reached the browser. For the empty
    // string the expected line ends with "## cannot open ".
    for (const char* bad : {"file:///etc/passwd", "/usr/share/applications/x.desktop", "javascript:alert(1)", ""}) {
        w->Core().endpoints.Homepage = QLatin1String(bad);
        Child(*w, "Harlund1")->trigger();
        EXPECT_TRUE(InfoText(*w).contains(QStringLiteral("## cannot open ") + QLatin1String(bad))) << bad;
    }
    EXPECT_EQ(websupport::OpenedPages().size(), 3);

    websupport::SetBrowserWorks(false);
    w->Core().endpoints.Homepage = server.BaseUrl() + "/home";
    Child(*w, "Harlund1")->trigger();
    EXPECT_TRUE(InfoText(*w).contains("## cannot open " + server.BaseUrl() + "/home"));
}

TEST_F(DownloadsShellTest, AboutWindows)
{
    w->Core().endpoints.Homepage = server.BaseUrl() + "/home";
    Child(*w, "about1")->trigger();
    // Each trigger makes a new About window, so two exist. Button2 hides only the first, and the
    // second stays visible.
    Child(*w, "about1")->trigger();
    const QList<AboutWindow*> abouts = w->findChildren<AboutWindow*>();
    ASSERT_EQ(abouts.size(), 2);
    AboutWindow* a = abouts[0];
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->windowTitle(), QStringLiteral("About Korvantis"));
    EXPECT_EQ(a->size(), QSize(567, 565));
    // Called with a dummy argument: only the line count and the fixed lines are checked, not the
    // homepage line.
    const QStringList lines = AboutWindow::AboutLines("h");
    EXPECT_EQ(lines.size(), 31);
    EXPECT_EQ(lines[0], QStringLiteral("Tool to list and visualize ADS-B-data."));
    EXPECT_TRUE(lines.contains("  Data, imagery and map information provided by MapQuest, Open Street Map"));
    auto* home = Child<QPushButton>(*a, "Button1");
    EXPECT_EQ(home->text(), server.BaseUrl() + "/home");
    home->click();
    ASSERT_EQ(websupport::OpenedPages().size(), 1);
    EXPECT_EQ(websupport::OpenedPages()[0], QUrl(server.BaseUrl() + "/home"));
    Child<QPushButton>(*a, "Button2")->click();
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(abouts[1]->isVisible());
}

TEST_F(DownloadsShellTest, AboutWindowCreditsTheShippedDataWithTheirLicences)
{
    Child(*w, "about1")->trigger();
    const QList<AboutWindow*> abouts = w->findChildren<AboutWindow*>();
    ASSERT_EQ(abouts.size(), 1);
    const QString text = Child<QPlainTextEdit>(*abouts[0], "Memo1")->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 31);
    // The seven source lines follow their heading.
    const qsizetype heading = lines.indexOf(QStringLiteral("uses data from:"));
    ASSERT_GE(heading, 0);
    // Makes sure heading + 8 is a valid index before it is read.
    ASSERT_GT(lines.size(), heading + 8);
    EXPECT_TRUE(lines[heading + 8].isEmpty());
    const QStringList sourceLines = lines.mid(heading + 1, 7);
    // Returns the first of the seven source lines that names the source, or an empty string, which
    // the ASSERT below rejects.
    const auto lineNaming = [&](const char* source) {
        for (const QString& l : sourceLines)
            if (l.contains(QLatin1String(source)))
                return l;
        return QString();
    };
    // Each source of the data the program ships, with its licence.
    const struct {
        const char* source;
        const char* licence;
    } credits[] = {
        {"GSHHG", "LGPL-3 or later"},
        {"DCW-GMT", "LGPL-3 or later"},
        {"R package maps", "GPL-2"},
        {"OurAirports", "public domain"},
        {"FlightGear", "GPL-2 or later"},
    };
    for (const auto& c : credits) {
        SCOPED_TRACE(c.source);
        const QString line = lineNaming(c.source);
        ASSERT_FALSE(line.isEmpty()) << text.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.licence))) << line.toStdString();
    }
    // Sources of data the program does not ship are not credited.
    for (const char* gone : {"partow.net", "naturalearthdata", "gadm.org", "geonames"})
        EXPECT_FALSE(text.contains(QLatin1String(gone))) << gone;
    EXPECT_TRUE(text.contains(QStringLiteral("licences/")));
    // The rest of the text stays.
    EXPECT_TRUE(lines.contains(QStringLiteral("  terrain data: https://www2.jpl.nasa.gov/srtm/")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  aircraft data: the download server set as DownloadServerUrl")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  CC-BY-SA 2.0: https://creativecommons.org/licenses/by-sa/2.0/")));
    EXPECT_EQ(lines[0], QStringLiteral("Tool to list and visualize ADS-B-data."));
}

// The menu item's check mark follows the window's visibility. Button6 starts the import timer, and
// Button3 hides the window and stops it. ToolButton23 shows the window again, and closing the
// window itself also clears the check mark.
TEST_F(DownloadsShellTest, ManagerWindowToggles)
{
    QAction* item = Child(*w, "manageunknownaircraft1");
    AircraftManagerWindow* win = manager->Window();
    EXPECT_FALSE(win->isVisible());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(win->windowTitle(), QStringLiteral("Aircraftmanager"));
    Click("Button6");
    EXPECT_TRUE(win->ImportTimer()->isActive());
    Click("Button3");
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->ImportTimer()->isActive());
    Child<QToolButton>(*w, "ToolButton23")->click();
    EXPECT_TRUE(win->isVisible());
    win->close();
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(item->isChecked());
}

// The unknown list starts with two entries and the known file is missing. The first page is taken
// at once on Button6: its aircraft is appended to icao24plus1.txt and drops out of the unknown
// list. The timer takes the second page within three seconds and deletes that page.
TEST_F(DownloadsShellTest, ManagerListsAndImportFromTheWindow)
{
    Write(dir + "extra/airframesunknown.txt", "3C6441:Germany   :::\r\n000001:ufo       :::\r\n");
    manager->ShowUnknownList();
    manager->ShowKnownList();
    AircraftManagerWindow* win = manager->Window();
    EXPECT_EQ(Child<QGroupBox>(*win, "UfoGroupBox")->title(), QStringLiteral("my list of 2 unknown aircraft"));
    EXPECT_EQ(Child<QPlainTextEdit>(*win, "ExtraMemo")->toPlainText(), QStringLiteral("##  no File ##"));

    Child(*w, "manageunknownaircraft1")->trigger();
    const QString html = dir + "html/";
    w->Core().htmlPath = html;
    Write(html + "VELLMARK_a.htm", "<th>ICAO24</th><th>Registration</th><td>3C6441</td><td>D-AIBA</td>");
    Write(html + "VELLMARK_b.htm", "<th>ICAO24</th><th>Registration</th><td>3C6442</td><td>D-AIBB</td>");
    Click("Button6");
    EXPECT_EQ(ReadAll(dir + "extra/icao24plus1.txt"), QByteArray("3C6441\tD-AIBA\t\t\r\n"));
    EXPECT_EQ(Child<QGroupBox>(*win, "ExtraGroupBox")->title(), QStringLiteral("my list of 1 known aircraft"));
    EXPECT_EQ(Child<QGroupBox>(*win, "UfoGroupBox")->title(), QStringLiteral("my list of 1 unknown aircraft"));
    // The second a second later, by the timer.
    ASSERT_TRUE(WaitFor([&] { return !QFile::exists(html + "VELLMARK_b.htm"); }, 3000));
    EXPECT_EQ(ReadAll(dir + "extra/icao24plus1.txt"), QByteArray("3C6441\tD-AIBA\t\t\r\n3C6442\tD-AIBB\t\t\r\n"));

    // Removes what is left of the unknown list, the one remaining entry, and empties its memo.
    Click("Button1");
    EXPECT_TRUE(InfoMemo().contains("1 ufos removed"));
    EXPECT_EQ(Child<QPlainTextEdit>(*win, "UfoMemo")->toPlainText(), QString());

    // "Erase ALL" asks first.
    Write(dir + "extra/airframesunknown.txt", "3C6441:Germany   :::\r\n");
    // boxes is emptied first so that the comparison sees only the question Button2 asks.
    boxes.clear();
    Click("Button2");
    EXPECT_EQ(boxes, QStringList{"Do you really want to erase the list of unknown aircraft?"});
    EXPECT_FALSE(QFile::exists(dir + "extra/airframesunknown.txt"));
    EXPECT_EQ(Child<QPlainTextEdit>(*win, "UfoMemo")->toPlainText(), QStringLiteral("##  no File ##"));

    manager->AskPageFile = [&](const QString&) { return dir + "gpx/VELLMARK_x.htm"; };
    // htmlPath becomes the folder of the chosen file, with a trailing slash.
    Click("BitBtn2");
    EXPECT_EQ(w->Core().htmlPath, dir + "gpx/");
    EXPECT_TRUE(InfoMemo().contains("Path: " + dir + "gpx/"));
}

// An exception thrown by AskPageFile becomes one error-log line. htmlPath and the window stay as
// they were, and the next click reaches the handler again.
TEST_F(DownloadsShellTest, AFailureBehindAManagerButtonIsAnErrorLogLineAndTheWindowGoesOn)
{
    Child(*w, "manageunknownaircraft1")->trigger();
    AircraftManagerWindow* win = manager->Window();
    ASSERT_TRUE(win->isVisible());
    const QString before = w->Core().htmlPath;
    manager->AskPageFile = [](const QString&) -> QString { throw std::runtime_error("file dialog broke"); };
    Click("BitBtn2");
    EXPECT_EQ(ErrorLog().count("file dialog broke"), 1) << ErrorLog().toStdString();
    EXPECT_EQ(w->Core().htmlPath, before);
    EXPECT_TRUE(win->isVisible());
    // The next click of the window still reaches its handler.
    manager->AskPageFile = [&](const QString&) { return dir + "gpx/VELLMARK_x.htm"; };
    Click("BitBtn2");
    EXPECT_TRUE(InfoMemo().contains("Path: " + dir + "gpx/"));
    Click("Button3");
    EXPECT_FALSE(win->isVisible());
}

// Captions count the entries of each file and drop the count when the file is missing. Showing the
// window again reads both files anew, so changes made while it was hidden appear.
TEST_F(DownloadsShellTest, ManagerCaptionsShowWhatIsInTheFiles)
{
    AircraftManagerWindow* win = manager->Window();
    QAction* item = Child(*w, "manageunknownaircraft1");
    auto unknownTitle = [&] { return Child<QGroupBox>(*win, "UfoGroupBox")->title(); };
    auto knownTitle = [&] { return Child<QGroupBox>(*win, "ExtraGroupBox")->title(); };
    auto unknownMemo = [&] { return Child<QPlainTextEdit>(*win, "UfoMemo")->toPlainText(); };
    Write(dir + "extra/airframesunknown.txt", "3C6441:Germany   :::\r\n000001:ufo       :::\r\n400001:United Ki.:::\r\n");
    item->trigger();
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(unknownTitle(), QStringLiteral("my list of 3 unknown aircraft"));

    // "Erase ALL unknown aircraft": no list, and no count left in the caption.
    Click("Button2");
    EXPECT_FALSE(QFile::exists(dir + "extra/airframesunknown.txt"));
    EXPECT_EQ(unknownMemo(), QStringLiteral("##  no File ##"));
    EXPECT_EQ(unknownTitle(), QStringLiteral("my list of unknown aircraft"));

    // While the window is away, the program meets an unknown aircraft and
    // the user edits the known-aircraft file: shown again, it shows both.
    Click("Button3");
    ASSERT_FALSE(win->isVisible());
    w->Core().planes->NewAircraft(0x000002);
    Write(dir + "extra/icao24plus1.txt", "3C6442\tD-AIBB\t\t\r\n4CA1B2\tEI-DCL\t\t\r\n");
    Child<QToolButton>(*w, "ToolButton23")->click();
    ASSERT_TRUE(win->isVisible());
    EXPECT_EQ(unknownTitle(), QStringLiteral("my list of 1 unknown aircraft"));
    EXPECT_TRUE(unknownMemo().startsWith("000002:")) << unknownMemo().toStdString();
    EXPECT_EQ(knownTitle(), QStringLiteral("my list of 2 known aircraft"));

    // The list deleted by hand: shown again, no list and no count.
    item->trigger();
    ASSERT_TRUE(QFile::remove(dir + "extra/airframesunknown.txt"));
    ASSERT_TRUE(QFile::remove(dir + "extra/icao24plus1.txt"));
    item->trigger();
    EXPECT_EQ(unknownMemo(), QStringLiteral("##  no File ##"));
    EXPECT_EQ(unknownTitle(), QStringLiteral("my list of unknown aircraft"));
    EXPECT_EQ(knownTitle(), QStringLiteral("my list of known aircraft"));
}

TEST_F(DownloadsShellTest, NewUnknownAircraftIsListedAndAFailureIsContained)
{
    AircraftTable& planes = *w->Core().planes;
    // An aircraft missing from the database is appended to the unknown list as a padded "ufo"
    // line; one that the database holds is not listed.
    planes.NewAircraft(0x000001);
    EXPECT_EQ(ReadAll(dir + "extra/airframesunknown.txt"), QByteArray("000001:ufo       :::\r\n"));
    // Known to the database: not listed.
    planes.NewAircraft(0x3C6441);
    EXPECT_EQ(ReadAll(dir + "extra/airframesunknown.txt"), QByteArray("000001:ufo       :::\r\n"));

    // A list that cannot be read or written: one error-log line, and the
    // aircraft still enters the table.
    QFile::remove(dir + "extra/airframesunknown.txt");
    // A folder put where the list file belongs makes reading and writing it fail.
    QDir().mkpath(dir + "extra/airframesunknown.txt");
    const int slot = planes.NewAircraft(0x000002);
    // The aircraft still gets a slot below Capacity, and FindAircraft finds it there.
    EXPECT_LT(slot, planes.Capacity());
    EXPECT_EQ(planes.FindAircraft(0x000002), slot);
    // The window is closed before the error log is read, which must hold the line naming the
    // aircraft.
    ASSERT_TRUE(w->close());
    EXPECT_TRUE(ErrorLog().contains("reportufo 000002: ")) << ErrorLog().toStdString();
}

}  // namespace
