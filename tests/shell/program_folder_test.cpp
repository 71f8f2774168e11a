// What the program folder and its settings file hold against: a second
// program on a folder in use is refused with a message naming the folder
// (and a lock left by a program that died does not block); window sizes in
// the settings file are bounded by the screens, and so are the map's
// bitmaps; a Latin-1 byte in a text value of the settings file comes back
// byte for byte.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstdio>

#include "display/ui/map_feature.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_room.h"
#include "shell/folder_lock.h"
#include "shell/program_run.h"
#include "tests/file_size_limit.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::shell;

namespace {

constexpr char kFolderChildVariable[] = "KV_FOLDER_LOCK_CHILD";
constexpr char kBoxesFile[] = "/boxes.txt";
constexpr char kUpFile[] = "/up.txt";

// A program run as a child process on home: the program binary itself
// ("program"), or this test program running it with its message boxes
// written to a file ("close": it closes once up; "hold": it runs until a
// signal).
class FolderChild {
public:
    FolderChild(const QString& home, const char* how)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANTIS_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The leak checker's options as in the test program itself.
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("use_tls=0:suppressions=" KV_FIXTURES "/../lsan.supp"));
        p_.setProcessChannelMode(QProcess::MergedChannels);
        if (QLatin1String(how) == QLatin1String("program")) {
            p_.setProcessEnvironment(env);
            p_.start(QStringLiteral(KV_PROGRAM), {});
        } else {
            env.insert(QLatin1String(kFolderChildVariable), QLatin1String(how));
            p_.setProcessEnvironment(env);
            p_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FolderInUse.Child")});
        }
    }
    ~FolderChild()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(10000);
        }
    }
    QProcess& Process() { return p_; }
    bool Ended(int msecs) { return p_.state() == QProcess::NotRunning || p_.waitForFinished(msecs); }
    std::string Output() { return p_.readAll().toStdString(); }

private:
    QProcess p_;
};

// The program ended by itself with code 0.  A build with the sanitizers
// checks for leaks as the process exits; now and then that checker itself
// crashes (its tracer thread catching a signal while it stops the
// process's threads), ending the process with code 1 without a verdict on
// the program.  That is told, not taken for the program's failure; a leak
// found, or any other report, fails as ever.
void ExpectEndedCleanly(FolderChild& child)
{
    const std::string out = child.Output();
    EXPECT_EQ(child.Process().exitStatus(), QProcess::NormalExit) << out;
    if (child.Process().exitCode() == 1 && out.find("LeakSanitizer has encountered a fatal error") != std::string::npos &&
        out.find("ERROR: ") == std::string::npos && out.find("runtime error") == std::string::npos) {
        std::printf("note: the leak checker crashed as the program exited; its exit code says nothing of the program\n");
        return;
    }
    EXPECT_EQ(child.Process().exitCode(), 0) << out;
}

// The real program is up on home once start-up has made its last folder.
bool ProgramUp(const QString& home)
{
    return testsupport::WaitFor([&] { return QFileInfo::exists(home + QStringLiteral("/srtm/lupe")); }, 30000);
}

} // namespace

// Not a test of its own: the program that FolderInUse.* below runs in a
// child process, its message boxes written to a file.
TEST(FolderInUse, Child)
{
    const QString how = qEnvironmentVariable(kFolderChildVariable);
    if (how.isEmpty())
        GTEST_SKIP() << "the child of the FolderInUse tests";
    const QString home = qEnvironmentVariable("KORVANTIS_HOME");
    SetMessageBoxHandler([home](MsgKind, const QString&, const QString& text) {
        QFile f(home + QLatin1String(kBoxesFile));
        if (f.open(QIODevice::Append))
            f.write(text.toUtf8() + '\n');
        return MsgButton::Ok;
    });
    const int code = RunProgram(256, QStringLiteral("small"), {QStringLiteral("korvantis")}, [&](MainWindow& w) {
        testsupport::Write(home + QLatin1String(kUpFile), "up");
        if (how == QLatin1String("close"))
            QTimer::singleShot(100, &w, [&w] { w.close(); });
    });
    std::printf("exit code %d\n", code);
    SetMessageBoxHandler(nullptr);
}

TEST(FolderInUse, ASecondProgramOnTheFolderIsRefusedAndTheFirstKeepsIt)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString boxes = home.path() + QLatin1String(kBoxesFile);
    FolderChild first(home.path(), "program");
    ASSERT_TRUE(first.Process().waitForStarted(10000));
    ASSERT_TRUE(ProgramUp(home.path())) << first.Output();
    ASSERT_TRUE(QFileInfo::exists(FolderLock::FileName(home.path() + QLatin1Char('/'))));
    {
        // The second start says which folder is in use and ends, writing nothing.
        FolderChild second(home.path(), "close");
        ASSERT_TRUE(second.Ended(60000));
        const std::string out = second.Output();
        EXPECT_NE(out.find("exit code 1"), std::string::npos) << out;
        const QString told = QString::fromUtf8(testsupport::ReadAll(boxes));
        EXPECT_TRUE(told.contains(QStringLiteral("already running in the folder ") + home.path() + QLatin1Char('/')))
            << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home.path() + QLatin1String(kUpFile)));
        EXPECT_FALSE(QFileInfo::exists(home.path() + QStringLiteral("/initfile.txt")));
    }
    // The first runs on and closes as ever.
    ASSERT_EQ(first.Process().state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first.Process().processId()), SIGTERM);
    ASSERT_TRUE(first.Ended(30000));
    ExpectEndedCleanly(first);
    EXPECT_TRUE(testsupport::ReadAll(home.path() + QStringLiteral("/initfile.txt")).endsWith("#end of ini-file\r\n"));
    // Once it has ended, a new start works.
    QFile::remove(boxes);
    FolderChild next(home.path(), "close");
    ASSERT_TRUE(next.Ended(60000));
    const std::string out = next.Output();
    EXPECT_NE(out.find("exit code 0"), std::string::npos) << out;
    EXPECT_TRUE(QFileInfo::exists(home.path() + QLatin1String(kUpFile)));
    EXPECT_FALSE(QFileInfo::exists(boxes)) << testsupport::ReadAll(boxes).toStdString();
}

TEST(FolderInUse, TheLockOfAProgramThatDiedDoesNotBlock)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    {
        FolderChild killed(home.path(), "program");
        ASSERT_TRUE(killed.Process().waitForStarted(10000));
        ASSERT_TRUE(ProgramUp(home.path())) << killed.Output();
        killed.Process().kill();
        ASSERT_TRUE(killed.Ended(10000));
    }
    // The lock stays behind, naming a process that is gone.
    ASSERT_TRUE(QFileInfo::exists(FolderLock::FileName(home.path() + QLatin1Char('/'))));
    FolderChild next(home.path(), "close");
    ASSERT_TRUE(next.Ended(60000));
    const std::string out = next.Output();
    EXPECT_NE(out.find("exit code 0"), std::string::npos) << out;
    EXPECT_TRUE(QFileInfo::exists(home.path() + QLatin1String(kUpFile)));
    EXPECT_FALSE(QFileInfo::exists(home.path() + QLatin1String(kBoxesFile)))
        << testsupport::ReadAll(home.path() + QLatin1String(kBoxesFile)).toStdString();
}

TEST(FolderInUse, OnAFullDiskADeadProgramsLockIsTakenOverAndALiveOnesStillRefuses)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.path() + QLatin1Char('/');
    {
        FolderChild killed(home.path(), "program");
        ASSERT_TRUE(killed.Process().waitForStarted(10000));
        ASSERT_TRUE(ProgramUp(home.path())) << killed.Output();
        killed.Process().kill();
        ASSERT_TRUE(killed.Ended(10000));
    }
    ASSERT_TRUE(QFileInfo::exists(FolderLock::FileName(folder)));
    {
        // Not a byte fits on the disk: the lock the dead program left is
        // still no reason to refuse the start.
        FileSizeLimit full(0);
        ASSERT_TRUE(full.On());
        const FolderLock lock(folder);
        EXPECT_FALSE(lock.HeldByAnother());
    }
    EXPECT_FALSE(QFileInfo::exists(FolderLock::FileName(folder)));

    // A program that runs holds its lock; one that cannot write its own is
    // refused all the same.
    FolderChild live(home.path(), "program");
    ASSERT_TRUE(live.Process().waitForStarted(10000));
    ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(FolderLock::FileName(folder)); }, 30000));
    {
        FileSizeLimit full(0);
        ASSERT_TRUE(full.On());
        const FolderLock lock(folder);
        EXPECT_TRUE(lock.HeldByAnother());
        EXPECT_TRUE(lock.RefusalText().contains(QStringLiteral("already running in the folder ") + folder));
    }
    EXPECT_TRUE(QFileInfo::exists(FolderLock::FileName(folder)));
}

// A start that has made its lock file and not yet locked it (a moment a
// loaded machine can stretch) is a live program: a second start is refused
// and the file stays; the same file left by a process that is gone is
// taken over.
TEST(FolderInUse, ALockFileJustMadeByALiveProgramIsNotTakenOver)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = home.path() + QLatin1Char('/');
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted(10000));
    const auto writeLock = [&](qint64 pid) {
        testsupport::Write(FolderLock::FileName(folder),
                           QByteArray::number(pid) + "\nsleep\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    };
    writeLock(other.processId());
    {
        const FolderLock lock(folder);
        EXPECT_TRUE(lock.HeldByAnother());
    }
    EXPECT_TRUE(QFileInfo::exists(FolderLock::FileName(folder)));
    const qint64 gone = other.processId();
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    writeLock(gone);
    {
        const FolderLock lock(folder);
        EXPECT_FALSE(lock.HeldByAnother());
    }
}

// ---- the settings file ---------------------------------------------------

namespace {

class SettingsFileBounds : public ShellFixture {
protected:
    void PutInit(const QByteArray& keyLines)
    {
        testsupport::Write(dir + QStringLiteral("initfile.txt"),
                           "#Korvantis-InitFile    \r\n#software-generated, do not edit !\r\n" + keyLines +
                               "#end of ini-file\r\n");
    }
};

} // namespace

TEST_F(SettingsFileBounds, AHugeWindowSizeIsBoundedByTheScreens)
{
    PutInit("FormWidth                     = 100000\r\n"
            "FormHeight                    = 70000\r\n");
    auto f = Start();
    ASSERT_TRUE(f->SettingsRead());
    f->show();
    MapFeature& map = *f->Find<MapFeature>();
    const QSize room = ScreensRoom(f->minimumSize());
    ASSERT_TRUE(testsupport::WaitFor([&] { return map.Image()->isVisible(); }, 5000));
    QCoreApplication::processEvents();
    EXPECT_LE(f->width(), room.width());
    EXPECT_LE(f->height(), room.height());
    const QSize bitmap = map.Display().Bitmaps.Map.size();
    EXPECT_LE(bitmap.width(), room.width());
    EXPECT_LE(bitmap.height(), room.height());
    EXPECT_GT(bitmap.width(), 1);
    f->close();
    // What is written back is the bounded size.
    const QByteArray init = InitText();
    EXPECT_TRUE(init.contains("FormWidth                     = " + QByteArray::number(f->width()) + "\r\n")) << init.toStdString();
    EXPECT_FALSE(init.contains("= 100000\r\n"));
}

TEST_F(SettingsFileBounds, TextValuesKeepTheirBytes)
{
    // A Latin-1 byte, and a character beyond Latin-1 (kept as UTF-8).
    const QByteArray lines[] = {
        "ComPort                       = \"COM\xE9\"\r\n",
        "ClientHost                    = \"h\xC3\xB4te-\xCE\xA9\"\r\n",
    };
    PutInit(lines[0] + lines[1]);
    auto f = Start();
    ASSERT_TRUE(f->SettingsRead());
    f->close();
    const QByteArray init = InitText();
    for (const QByteArray& line : lines)
        EXPECT_TRUE(init.contains(line)) << line.toStdString() << "\n" << init.toStdString();
}
