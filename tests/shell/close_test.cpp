// The program's end: the process ends with its main window whatever tool
// windows are open; File > "End" disconnects and closes; a full disk keeps
// the settings file and says so; settings that were not read keep the last
// view and its range tables; failures while closing reach the error log.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <csignal>

#include "display/ui/map_feature.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_menus.h"
#include "links/ui/decoder_status_window.h"
#include "mapdata/map_files.h"
#include "platform/guard.h"
#include "shell/program_run.h"
#include "sim/decoder_sim.h"
#include "sim/pty.h"
#include "tests/file_size_limit.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
using namespace korvantis::shell;
namespace sim = korvantis::sim;

namespace {

// ---- the whole program in a child process ---------------------------------

constexpr char kChildVariable[] = "KV_PROGRAM_END_CHILD";
constexpr char kWindowsOpenFile[] = "/windows-open";

// The tool windows a user opens from the menu and the tool bar.
const char* const kToolItems[] = {"Watchlist1", "filter1", "manageunknownaircraft1"};

// Not a test of its own: the program that ProgramEnd.* below runs in a child
// process, with every tool window open.  It tells its parent once they are
// up; "closebox" closes the main window itself, "signal" waits for one.
TEST(ProgramEnd, ChildWithToolWindowsOpen)
{
    const QString how = qEnvironmentVariable(kChildVariable);
    if (how.isEmpty())
        GTEST_SKIP() << "the child of ProgramEnd.TheProcessEndsWithToolWindowsOpen";
    const QString home = qEnvironmentVariable("KORVANTIS_HOME");
    const int code = RunProgram(256, QStringLiteral("small"), {QStringLiteral("korvantis")}, [&](MainWindow& w) {
        for (const char* name : kToolItems)
            Child<QAction>(w, name)->trigger();
        Child<QToolButton>(w, "ToolButton21")->click();   // the big table
        int open = 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &w && top->isVisible())
                ++open;
        testsupport::Write(home + QLatin1String(kWindowsOpenFile), QByteArray::number(open));
        if (how == QLatin1String("closebox"))
            QTimer::singleShot(200, &w, [&w] { w.close(); });
    });
    EXPECT_EQ(code, 0);
}

TEST(ProgramEnd, TheProcessEndsWithToolWindowsOpen)
{
    for (const char* how : {"signal", "closebox"}) {
        SCOPED_TRACE(how);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANTIS_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QLatin1String(kChildVariable), QLatin1String(how));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProgramEnd.ChildWithToolWindowsOpen")});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString marker = home.path() + QLatin1String(kWindowsOpenFile);
        const bool up = testsupport::WaitFor([&] { return QFileInfo(marker).size() > 0; }, 60000);
        if (up && QLatin1String(how) == QLatin1String("signal"))
            ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        // Bounded: a process that stays is ended here and fails the test.
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        const QByteArray output = p.readAll();
        ASSERT_TRUE(up) << output.toStdString();
        // Watchlist, Filter, Aircraftmanager and the big table.
        EXPECT_EQ(testsupport::ReadAll(marker), "4");
        ASSERT_TRUE(ended) << "still running with its tool windows open";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        const QByteArray init = testsupport::ReadAll(home.path() + QStringLiteral("/initfile.txt"));
        EXPECT_TRUE(init.startsWith("#Korvantis-InitFile    "));
        EXPECT_TRUE(init.endsWith("#end of ini-file\r\n"));
    }
}

// ---- a signal while a message box waits --------------------------------------

constexpr char kBoxChildVariable[] = "KV_PROGRAM_BOX_CHILD";
constexpr char kBoxesSeenFile[] = "/boxes-seen";

// Not a test of its own: the program that ProgramEnd.ASignalEndsItWhileABoxWaits
// runs in a child process.  Each message box it shows is written to a file
// when it comes up, so the parent knows when to send its signal; "close"
// closes the main window on a disk too full for the settings file.
TEST(ProgramEnd, ChildWithABoxOpen)
{
    const QString how = qEnvironmentVariable(kBoxChildVariable);
    if (how.isEmpty())
        GTEST_SKIP() << "the child of ProgramEnd.ASignalEndsItWhileABoxWaits";
    const QString home = qEnvironmentVariable("KORVANTIS_HOME");
    QTimer watch;
    QPointer<QWidget> seen;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == seen)
            return;
        seen = box;
        QFile f(home + QLatin1String(kBoxesSeenFile));
        if (f.open(QIODevice::Append))
            f.write(box->text().toUtf8() + '\n');
    });
    watch.start(20);
    std::unique_ptr<FileSizeLimit> full;
    const int code = RunProgram(256, QStringLiteral("small"), {QStringLiteral("korvantis")}, [&](MainWindow& w) {
        if (how == QLatin1String("close-limit")) {
            // A file size limit as a shell's ulimit sets it: the signal it
            // raises left as it comes, for the program to deal with.
            rlimit r = {};
            ::getrlimit(RLIMIT_FSIZE, &r);
            r.rlim_cur = 2048;
            ::setrlimit(RLIMIT_FSIZE, &r);
            QTimer::singleShot(100, &w, [&w] { w.close(); });
            return;
        }
        if (how != QLatin1String("close"))
            return;
        // Room for the boxes' file, not for the settings file.
        full = std::make_unique<FileSizeLimit>(2048);
        QTimer::singleShot(100, &w, [&w] { w.close(); });
    });
    full.reset();
    EXPECT_EQ(code, 0);
}

TEST(ProgramEnd, ASignalEndsItWhileABoxWaits)
{
    struct Case {
        const char* how;
        int signal;
        const char* box;   // how the box's text begins
    };
    const Case cases[] = {
        {"startup-map", SIGTERM, "Datei extra/"},
        {"startup-view", SIGINT, "can not open "},
        {"close", SIGHUP, "## init file not written: "},
        {"close", SIGTERM, "## init file not written: "},
        {"close", SIGINT, "## init file not written: "},
        // Under a file size limit: the write fails as on a full disk.
        {"close-limit", SIGTERM, "## init file not written: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.signal));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const QString init = home.path() + QStringLiteral("/initfile.txt");
        const QByteArray header = "#Korvantis-InitFile    x\r\n#software-generated, do not edit !\r\n";
        QByteArray settings = header + "#end of ini-file\r\n";
        if (QLatin1String(c.how) == QLatin1String("startup-view"))
            settings = header + WriteInitBool(QStringLiteral("DefaultPosition"), false).toLatin1() + "\r\n" +
                       WriteInitBool(QStringLiteral("LastPosition"), true).toLatin1() + "\r\n#end of ini-file\r\n";
        testsupport::Write(init, settings);
        if (QLatin1String(c.how) == QLatin1String("startup-map")) {
            // Two map files too large to read: two boxes, of which the
            // second must not wait for anyone after the signal.
            ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("extra")));
            for (const char* name : {"/extra/world1.txt", "/extra/citys.txt"}) {
                QFile big(home.path() + QLatin1String(name));
                ASSERT_TRUE(big.open(QIODevice::WriteOnly));
                ASSERT_TRUE(big.resize(korvantis::mapdata::kMapFileLimit + 1));
            }
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANTIS_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QLatin1String(kBoxChildVariable), QLatin1String(c.how));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProgramEnd.ChildWithABoxOpen")});
        ASSERT_TRUE(p.waitForStarted(10000));
        const QString seen = home.path() + QLatin1String(kBoxesSeenFile);
        const bool up = testsupport::WaitFor([&] { return QFileInfo(seen).size() > 0; }, 60000);
        if (up)
            ::kill(static_cast<pid_t>(p.processId()), c.signal);
        // Bounded: a process that stays is ended here and fails the test.
        const bool ended = p.waitForFinished(30000);
        if (!ended) {
            p.kill();
            p.waitForFinished(10000);
        }
        const QByteArray output = p.readAll();
        ASSERT_TRUE(up) << output.toStdString();
        ASSERT_TRUE(ended) << "still running with its box open";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
        // The box that was open is the only one shown.
        const QList<QByteArray> boxes = testsupport::ReadAll(seen).trimmed().split('\n');
        ASSERT_EQ(boxes.size(), 1) << testsupport::ReadAll(seen).toStdString();
        EXPECT_TRUE(boxes[0].startsWith(c.box)) << boxes[0].toStdString();
        const QByteArray written = testsupport::ReadAll(init);
        if (QLatin1String(c.how).startsWith(QLatin1String("close"))) {
            // The disk was full: the settings file stays as it was.
            EXPECT_EQ(written, settings);
        } else {
            // The close ran in order after the start-up: the settings and
            // the last view written, nothing left half done beside them.
            EXPECT_TRUE(written.startsWith("#Korvantis-InitFile    "));
            EXPECT_TRUE(written.endsWith("#end of ini-file\r\n"));
            EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/save/lastpos.pos")));
        }
        EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral("initfile*")}, QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("initfile.txt")});
    }
}

// ---- the close sequence in the main window -----------------------------------

class CloseTest : public ShellFixture {
protected:
    // Every file below the folder with its bytes.
    QMap<QString, QByteArray> Files(const QString& folder)
    {
        QMap<QString, QByteArray> out;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            out.insert(name, testsupport::ReadAll(name));
        }
        return out;
    }
    // A first run leaves its settings, last view and range tables.
    void FirstRun()
    {
        auto f = Start();
        ASSERT_TRUE(StartedUp(*f));
        f->close();
        ASSERT_TRUE(InitText().endsWith("#end of ini-file\r\n"));
        ASSERT_FALSE(Files(dir + QStringLiteral("save")).isEmpty());
    }
    // Changes what the close would write: the window's place, the ranges seen.
    static void UseTheWindow(MainWindow& f)
    {
        f.move(f.x() + 37, f.y() + 11);
        f.resize(f.width() + 50, f.height() + 20);
        MapFeature& map = *f.Find<MapFeature>();
        map.Display().Ranges.RangeMax[7][1].RangeKm = 321.5;
        map.Display().Ranges.RangeMin[3][0].RangeKm = 12.25;
    }
    QString ErrorLog()
    {
        QString all;
        for (const QString& name : QDir(dir + QStringLiteral("log")).entryList({QStringLiteral("errorlog*")}, QDir::Files))
            all += QString::fromUtf8(testsupport::ReadAll(dir + QStringLiteral("log/") + name));
        return all;
    }
};

TEST_F(CloseTest, AFullDiskKeepsTheSettingsFileAndSaysSo)
{
    FirstRun();
    const QByteArray before = InitText();
    const auto views = Files(dir + QStringLiteral("save"));
    auto f = Start();
    ASSERT_TRUE(StartedUp(*f));
    ASSERT_TRUE(boxes.isEmpty());
    UseTheWindow(*f);
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.On());
        f->close();
    }
    EXPECT_EQ(InitText(), before);
    EXPECT_EQ(Files(dir + QStringLiteral("save")), views);
    const QString message = QStringLiteral("## init file not written: ") + dir + QStringLiteral("initfile.txt (File too large)");
    EXPECT_TRUE(boxes.contains(message)) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(InfoText(*f).contains(message));
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral("initfile*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("initfile.txt")});
}

// A file that could not be read keeps not only itself but the last view and
// the range tables, which grow over days; read, the same close writes them.
TEST_F(CloseTest, SettingsThatWereNotReadKeepTheLastViewAndRanges)
{
    FirstRun();
    QByteArray damaged = InitText();
    damaged.chop(QByteArray("#end of ini-file\r\n").size());
    testsupport::Write(dir + QStringLiteral("initfile.txt"), damaged);
    const auto views = Files(dir + QStringLiteral("save"));
    {
        auto f = Start();
        ASSERT_TRUE(StartedUp(*f));
        ASSERT_FALSE(f->SettingsRead());
        UseTheWindow(*f);
        f->close();
    }
    EXPECT_EQ(InitText(), damaged);
    EXPECT_EQ(Files(dir + QStringLiteral("save")), views);

    // Mended, the next close writes both.
    testsupport::Write(dir + QStringLiteral("initfile.txt"), damaged + "#end of ini-file\r\n");
    auto g = Start();
    ASSERT_TRUE(g->SettingsRead());
    UseTheWindow(*g);
    g->close();
    EXPECT_NE(InitText(), damaged + "#end of ini-file\r\n");
    EXPECT_NE(Files(dir + QStringLiteral("save")), views);
}

// The error log closes last: a close step that fails after the other run
// logs closed, the statistics among them, is written into it.
TEST_F(CloseTest, FailuresOfTheLastCloseStepsReachTheErrorLog)
{
    auto f = Start({QStringLiteral("/E")});
    ASSERT_TRUE(StartedUp(*f));
    ASSERT_EQ(QDir(dir + QStringLiteral("log")).entryList({QStringLiteral("errorlog*")}, QDir::Files).size(), 1);
    // A folder where the statistics file goes.
    ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("log/interogatoren.txt/x")));
    f->Steps().OnClose(CloseStep::SaveView, [] { throw KvError("view disk gone"); });
    f->close();
    const QString log = ErrorLog();
    EXPECT_TRUE(log.contains(QStringLiteral(" : SaveIntStat: ") + dir + QStringLiteral("log/interogatoren.txt (")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(" : ## SaveView: view disk gone"))) << log.toStdString();
    EXPECT_TRUE(InfoText(*f).contains(QStringLiteral("## SaveView: view disk gone")));
}

// ---- File > "End" and the decoder-status button ------------------------------

class EndItemTest : public CloseTest {
protected:
    void TearDown() override
    {
        pty.Close();
        CloseTest::TearDown();
    }
    // A shown window connected to an own decoder with status frames.
    std::unique_ptr<MainWindow> Connected()
    {
        box.SetFirmware(9);
        if (!pty.Start(&box))
            return nullptr;
        auto f = Start();
        f->show();
        LinkOf(*f).ComSettings.Port = pty.SlavePath();
        // The box answers within the link's read time-out; on a loaded
        // machine a reply may come late, and the user would connect again.
        for (int attempt = 0; attempt < 3 && !DecoderOf(*f).Port().IsOpen(); ++attempt)
            MenusOf(*f).connectItem->trigger();
        return f;
    }
    sim::OrvexBox box;
    sim::PtyHarness pty;
};

TEST_F(EndItemTest, TheStatusButtonIsHiddenUntilADecoderWithStatusIsFound)
{
    auto f = Start();
    f->show();
    ASSERT_TRUE(testsupport::WaitFor([&] { return f->isVisible(); }, 2000));
    QToolButton* status = Child<QToolButton>(*f, "ToolButton24");
    // Not even once the tool bar has laid itself out.
    testsupport::WaitFor([] { return false; }, 200);
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(Child<QAction>(*f, "decoderstatus1")->isVisible());
    // Its neighbours are there.
    EXPECT_TRUE(Child<QToolButton>(*f, "ToolButton11")->isVisible());
    f->close();
    f.reset();

    auto g = Connected();
    if (!g)
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    ASSERT_TRUE(DecoderOf(*g).Port().IsOpen()) << InfoText(*g).toStdString();
    // The tool bar lays the button out from its event loop.
    QToolButton* shown = Child<QToolButton>(*g, "ToolButton24");
    EXPECT_TRUE(testsupport::WaitFor([&] { return shown->isVisible(); }, 3000));
    // It opens the decoder-status window.
    shown->click();
    EXPECT_TRUE(StatusOf(*g).StatusWindow()->isVisible());
    g->close();
}

TEST_F(EndItemTest, EndDisconnectsAndCloses)
{
    auto f = Connected();
    if (!f)
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    ASSERT_TRUE(DecoderOf(*f).Port().IsOpen()) << InfoText(*f).toStdString();
    QAction* end = Child<QAction>(*f, "End1");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->text(), "End");
    EXPECT_EQ(end->statusTip(), "this is the end ...");
    // The last item of the File menu.
    QMenu* file = Child<QMenu>(*f, "File1");
    ASSERT_FALSE(file->actions().isEmpty());
    EXPECT_EQ(file->actions().last(), end);
    ASSERT_EQ(box.ModeNumber(), 2);
    box.ClearLog();
    int closedSignals = 0;
    QObject::connect(f.get(), &MainWindow::closed, [&] { ++closedSignals; });

    end->trigger();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(closedSignals, 1);
    EXPECT_FALSE(DecoderOf(*f).Port().IsOpen());
    // The disconnect told the box mode 0 and the info list says so; the
    // close sequence found the port closed and sent nothing more.
    EXPECT_EQ(box.ModeNumber(), 0);
    EXPECT_TRUE(InfoText(*f).contains(QStringLiteral("Mode: 0"))) << InfoText(*f).toStdString();
    const std::vector<QByteArray> told = box.Commands();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), QByteArray("\xFF", 1));
    EXPECT_TRUE(InitText().endsWith("#end of ini-file\r\n"));
    // A second close runs nothing again.
    f->close();
    EXPECT_EQ(closedSignals, 1);
    EXPECT_EQ(box.Commands().size(), told.size());
}

}  // namespace
