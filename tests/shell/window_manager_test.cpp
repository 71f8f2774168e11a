// The program under a real X server with a window manager, as a user runs
// it: the process ends when the main window is closed through the window
// manager or by a signal, whatever tool windows are open; the main window
// comes back where it stood, start after start; a tool window the user
// moved comes back where it was put when hidden and shown again; a tool
// window without a place of its own opens below the menu bar, and a place
// where a window's title bar is off the screen is not kept; the captions
// are the program's own.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <iterator>
#include <utility>

#include "platform/settings_file.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"
#include "tests/shell/window_manager_display.h"
#include "tests/test_support.h"

namespace {

const QString kMainTitle = QStringLiteral("Korvantis  (small)");

// The program binary on the display, ended on every path out of the test.
class ProgramOnDisplay {
public:
    ProgramOnDisplay(const WindowManagerDisplay& x, const QString& home)
    {
        p_.setProcessEnvironment(x.Environment(home));
        p_.setProcessChannelMode(QProcess::MergedChannels);
        p_.start(QStringLiteral(KV_PROGRAM), {});
    }
    ~ProgramOnDisplay()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.kill();
            p_.waitForFinished(5000);
        }
    }
    QProcess& Process() { return p_; }
    // Waits for the end; answers whether it came within msecs.
    bool Ended(int msecs) { return p_.state() == QProcess::NotRunning || p_.waitForFinished(msecs); }
    std::string Output() { return p_.readAll().toStdString(); }

private:
    QProcess p_;
};

// The settings file with "position on startup" > "last" chosen.
QByteArray StartWithLastView(QByteArray init)
{
    init.replace("DefaultPosition               = 1", "DefaultPosition               = 0");
    init.replace("LastPosition                  = 0", "LastPosition                  = 1");
    return init;
}

// Whether the keyboard reaches the item in a menu: a visible, enabled
// entry that is no separator.
bool Reachable(const QAction* a)
{
    return a->isVisible() && a->isEnabled() && !a->isSeparator();
}

// The keys that choose a menu item as a user does without the mouse: Alt
// to the menu bar, Right to the menu, Down into it and to the item, Return.
// Counted on a main window started here as the program starts, so the keys
// follow the menus as they are.
QStringList KeysToMenuItem(MainWindow& w, const char* menuName, const char* itemName)
{
    QStringList keys{QStringLiteral("alt")};
    int menuIndex = -1, reachableMenus = 0;
    for (QAction* a : w.menuBar()->actions()) {
        if (!Reachable(a))
            continue;
        if (a->menu() && a->menu()->objectName() == QLatin1String(menuName)) {
            menuIndex = reachableMenus;
            break;
        }
        ++reachableMenus;
    }
    if (menuIndex < 0)
        return {};
    for (int i = 0; i < menuIndex; ++i)
        keys << QStringLiteral("Right");
    keys << QStringLiteral("Down");
    QMenu* menu = Child<QMenu>(w, menuName);
    int itemIndex = 0;
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String(itemName)) {
            for (int i = 0; i < itemIndex; ++i)
                keys << QStringLiteral("Down");
            keys << QStringLiteral("Return");
            return keys;
        }
        if (Reachable(a))
            ++itemIndex;
    }
    return {};
}

class WindowManagerTest : public ShellFixture {
protected:
    void SetUp() override
    {
        if (!x.Ready())
            GTEST_SKIP() << "no X server with a window manager: " << x.Why().toStdString();
        ASSERT_TRUE(home.isValid());
        ShellFixture::SetUp();
    }
    QString Init() const { return home.path() + QStringLiteral("/initfile.txt"); }
    void EndWithToolWindowsOpen(bool bySignal);
    // The value of a key in the settings file written last.
    QByteArray Setting(const char* key) const
    {
        for (const QByteArray& line : testsupport::ReadAll(Init()).split('\n'))
            if (line.startsWith(key) && line.indexOf('=') >= 0 && line.left(line.indexOf('=')).trimmed() == key)
                return line.mid(line.indexOf('=') + 1).trimmed();
        return {};
    }

    WindowManagerDisplay x;
    QTemporaryDir home;
};

} // namespace

// The program with the watch list, the big table and the filter open is
// closed through its main window by the window manager or by a signal: the
// process ends within a few seconds and the settings file is written.
void WindowManagerTest::EndWithToolWindowsOpen(bool bySignal)
{
    QStringList toFilter;
    {
        auto here = Start();
        toFilter = KeysToMenuItem(*here, "other1", "filter1");
        here->close();
    }
    ASSERT_FALSE(toFilter.isEmpty());
    ProgramOnDisplay program(x, home.path());
    const QString main = x.WaitForWindow(kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << program.Output();
    // The captions are the windows' own, nothing appended.
    EXPECT_EQ(x.Title(main), kMainTitle);
    // The watch list and the big table from their short cuts.
    x.Keys(main, QStringLiteral("ctrl+w"));
    const QString watch = x.WaitForWindow(QStringLiteral("Watchlist"), 10000);
    ASSERT_FALSE(watch.isEmpty()) << program.Output();
    EXPECT_EQ(x.Title(watch), QStringLiteral("Watchlist"));
    x.Keys(main, QStringLiteral("F1"));
    ASSERT_FALSE(x.WaitForWindow(QStringLiteral("Table of detected aircraft"), 10000).isEmpty());
    // "other" > "Filter" from the menu bar.
    x.Keys(main, toFilter.join(QLatin1Char(' ')));
    ASSERT_FALSE(x.WaitForWindow(QStringLiteral("Filter"), 10000).isEmpty()) << toFilter.join(QLatin1Char(' ')).toStdString();
    if (bySignal)
        ::kill(static_cast<pid_t>(program.Process().processId()), SIGTERM);
    else
        x.CloseThroughWindowManager(main);
    ASSERT_TRUE(program.Ended(10000)) << "still running with its tool windows open";
    EXPECT_EQ(program.Process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.Process().exitCode(), 0) << program.Output();
    const QByteArray init = testsupport::ReadAll(Init());
    EXPECT_TRUE(init.startsWith("#Korvantis-InitFile    "));
    EXPECT_TRUE(init.endsWith("#end of ini-file\r\n"));
}

TEST_F(WindowManagerTest, TheCloseBoxEndsTheProcessWithToolWindowsOpen)
{
    EndWithToolWindowsOpen(false);
}

TEST_F(WindowManagerTest, SigtermEndsTheProcessWithToolWindowsOpen)
{
    EndWithToolWindowsOpen(true);
}

TEST_F(WindowManagerTest, TheMainWindowStaysWhereItStoodStartAfterStart)
{
    // A first start where the program places the window, then starts with
    // "position on startup" > "last": each takes the place from the settings
    // and then from the last view, both saved at the close before.
    QPoint first(-1, -1);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ProgramOnDisplay program(x, home.path());
        const QString main = x.WaitForWindow(kMainTitle);
        ASSERT_FALSE(main.isEmpty()) << program.Output();
        // The window manager has framed and placed it.
        QThread::msleep(300);
        const QPoint at = x.FramePosition(main);
        if (run == 0)
            first = at;
        else
            EXPECT_EQ(at, first);
        x.CloseThroughWindowManager(main);
        ASSERT_TRUE(program.Ended(10000));
        EXPECT_EQ(Setting("FormLeft"), QByteArray::number(first.x()));
        EXPECT_EQ(Setting("FormTop"), QByteArray::number(first.y()));
        EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/save/lastpos.pos")));
        if (run == 0) {
            const QByteArray init = StartWithLastView(testsupport::ReadAll(Init()));
            ASSERT_TRUE(init.contains("LastPosition                  = 1"));
            testsupport::Write(Init(), init);
        }
    }
}

TEST_F(WindowManagerTest, AMovedToolWindowComesBackWhereItWasPut)
{
    ProgramOnDisplay program(x, home.path());
    const QString main = x.WaitForWindow(kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << program.Output();
    x.Keys(main, QStringLiteral("ctrl+w"));
    const QString watch = x.WaitForWindow(QStringLiteral("Watchlist"), 10000);
    ASSERT_FALSE(watch.isEmpty());
    QThread::msleep(300);
    // The user puts it elsewhere, through the window manager.
    const QPoint placed = x.FramePosition(watch);
    const QPoint want = placed + QPoint(placed.x() > 400 ? -173 : 173, placed.y() > 300 ? -91 : 91);
    x.Run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-r"), watch, QStringLiteral("-e"),
                                     QStringLiteral("0,%1,%2,-1,-1").arg(want.x()).arg(want.y())});
    const QPoint moved = x.WaitForFrameAt(watch, want);
    ASSERT_NE(moved, placed) << "the window manager did not move the window";
    QThread::msleep(300);
    // Hidden and shown again with its short cut.
    x.Keys(main, QStringLiteral("ctrl+w"));
    ASSERT_TRUE(testsupport::WaitFor([&] { return x.WaitForWindow(QStringLiteral("Watchlist"), 0).isEmpty(); }, 10000));
    x.Keys(main, QStringLiteral("ctrl+w"));
    const QString again = x.WaitForWindow(QStringLiteral("Watchlist"), 10000);
    ASSERT_FALSE(again.isEmpty());
    QThread::msleep(500);
    EXPECT_EQ(x.FramePosition(again), moved);
    x.CloseThroughWindowManager(main);
    EXPECT_TRUE(program.Ended(10000));
}

namespace {

// A window that the keys open from the main window, and its title.
struct Opening {
    const char* title;
    const char* menu;   // with item: chosen from the menu bar; else keys
    const char* item;
    const char* keys;
};

const Opening kToolWindows[] = {
    {"Watchlist", nullptr, nullptr, "ctrl+w"},
    {"Filter", "other1", "filter1", nullptr},
    {"goto Town or Airport", "Navigation1", "gotoTown1", nullptr},
    {"Aircraftmanager", "other1", "manageunknownaircraft1", nullptr},
    {"Log-Setup", "other1", "Log1", nullptr},
};

// The keys of each opening, counted on a main window started here, and the
// height of its menu bar.
struct OpeningKeys {
    QStringList keys[std::size(kToolWindows)];
    int menuBarHeight = 0;
};

OpeningKeys CountKeys(MainWindow& w)
{
    OpeningKeys k;
    w.show();
    k.menuBarHeight = w.menuBar()->height();
    for (size_t i = 0; i < std::size(kToolWindows); ++i) {
        const Opening& o = kToolWindows[i];
        k.keys[i] = o.menu ? KeysToMenuItem(w, o.menu, o.item) : QStringList{QLatin1String(o.keys)};
    }
    return k;
}

}  // namespace

TEST_F(WindowManagerTest, ToolWindowsWithoutAPlaceOpenBelowTheMenuBar)
{
    OpeningKeys k;
    {
        auto here = Start();
        k = CountKeys(*here);
        here->close();
    }
    ProgramOnDisplay program(x, home.path());
    const QString main = x.WaitForWindow(kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << program.Output();
    x.WaitForFrameSettled(main);
    const int menuBarBottom = x.InnerPosition(main).y() + k.menuBarHeight;
    for (size_t i = 0; i < std::size(kToolWindows); ++i) {
        const Opening& o = kToolWindows[i];
        SCOPED_TRACE(o.title);
        ASSERT_FALSE(k.keys[i].isEmpty());
        x.Keys(main, k.keys[i].join(QLatin1Char(' ')));
        const QString id = x.WaitForWindow(QLatin1String(o.title), 10000);
        ASSERT_FALSE(id.isEmpty()) << k.keys[i].join(QLatin1Char(' ')).toStdString();
        const QPoint at = x.WaitForFrameSettled(id);
        // Its frame starts below the menu bar, on the screen.
        EXPECT_GE(at.y(), menuBarBottom) << at.x() << "," << at.y();
        EXPECT_GE(at.x(), 0);
        x.CloseThroughWindowManager(id);
        EXPECT_TRUE(testsupport::WaitFor([&] { return x.WaitForWindow(QLatin1String(o.title), 0).isEmpty(); }, 10000));
    }
    x.CloseThroughWindowManager(main);
    EXPECT_TRUE(program.Ended(10000));
}

TEST_F(WindowManagerTest, PlacesWhereTheTitleBarIsOffTheScreenAreNotKept)
{
    OpeningKeys k;
    {
        auto here = Start();
        k = CountKeys(*here);
        here->close();
    }
    // The main window left on a second screen to the right of this one
    // (1600 wide), the filter window far above and to the left.
    QByteArray init = "#Korvantis-InitFile    x\r\n#software-generated, do not edit !\r\n";
    for (const auto& [key, value] : {std::pair{"FormLeft", 1700}, {"FormTop", 100}, {"FilterFormLeft", -3000},
                                     {"FilterFormTop", -3000}, {"FilterFormWidth", 400}, {"FilterFormHeight", 300}})
        init += WriteInitInt(QLatin1String(key), value).toLatin1() + "\r\n";
    testsupport::Write(Init(), init + "#end of ini-file\r\n");

    ProgramOnDisplay program(x, home.path());
    const QString main = x.WaitForWindow(kMainTitle);
    ASSERT_FALSE(main.isEmpty()) << program.Output();
    const QPoint at = x.WaitForFrameSettled(main);
    // The whole of its 1280 px title bar is on the screen.
    EXPECT_GE(at.x(), 0);
    EXPECT_LE(at.x() + 1280, 1600);
    EXPECT_GE(at.y(), 0);
    const int menuBarBottom = x.InnerPosition(main).y() + k.menuBarHeight;

    x.Keys(main, k.keys[1].join(QLatin1Char(' ')));
    const QString filter = x.WaitForWindow(QStringLiteral("Filter"), 10000);
    ASSERT_FALSE(filter.isEmpty());
    const QPoint filterAt = x.WaitForFrameSettled(filter);
    EXPECT_GE(filterAt.x(), 0);
    EXPECT_GE(filterAt.y(), menuBarBottom);
    x.CloseThroughWindowManager(main);
    ASSERT_TRUE(program.Ended(10000));
    // What the next start finds is where the windows stood.
    EXPECT_EQ(Setting("FormLeft"), QByteArray::number(at.x()));
    EXPECT_EQ(Setting("FilterFormLeft"), QByteArray::number(filterAt.x()));
}
