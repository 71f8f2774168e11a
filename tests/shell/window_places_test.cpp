// Where the windows stand at start and when they open: a place from the
// settings file is kept only where the window's title bar is on a screen
// (else the window goes where it goes with no place), and a window that has
// no place of its own opens below the main window's menu bar and tool bar.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QScreen>
#include <QSet>
#include <QToolBar>
#include <QWidget>
#include <string>

#include "platform/settings_file.h"
#include "platform/ui/screen_room.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;

namespace {

std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

class WindowPlacesTest : public ShellFixture {
protected:
    void WriteInit(const QStringList& lines)
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#Korvantis-InitFile    x\r\n#software-generated, do not edit !\r\n");
        for (const QString& l : lines)
            f.write(l.toLatin1() + "\r\n");
        f.write("#end of ini-file\r\n");
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The main window's menu bar and the tool bar under it, on the screen.
    static QRect Bars(MainWindow& f)
    {
        QRect r(f.menuBar()->mapToGlobal(QPoint(0, 0)), f.menuBar()->size());
        for (QToolBar* t : f.findChildren<QToolBar*>())
            if (t->isVisible())
                r |= QRect(t->mapToGlobal(QPoint(0, 0)), t->size());
        return r;
    }
    // Starts the program with these settings lines, its main window shown
    // at the screen's top left unless the settings place it.
    std::unique_ptr<MainWindow> StartWith(const QStringList& lines, bool atTopLeft)
    {
        WriteInit(lines);
        auto f = Start();
        if (atTopLeft)
            f->move(Screen().topLeft());
        f->show();
        return f;
    }
    // The top-level window that the item opens, shown.
    static QWidget* Opens(MainWindow& f, const char* item)
    {
        QSet<QWidget*> before;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before << w;
        Child<QAction>(f, item)->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && w != &f)
                return w;
        return nullptr;
    }
};

}  // namespace

TEST_F(WindowPlacesTest, TheMainWindowKeepsAPlaceOnlyWhereItsTitleBarIsOnAScreen)
{
    QPoint unplaced;
    {
        auto f = StartWith({}, false);
        unplaced = f->pos();
        f->close();
    }
    const QRect s = Screen();
    struct Case {
        const char* what;
        QPoint at;
        bool kept;
    };
    const Case cases[] = {
        {"near the top left", s.topLeft() + QPoint(10, 20), true},
        {"the title bar's last grip at the right edge", QPoint(s.right() + 1 - kTitleBarGrip, s.top() + 5), true},
        {"less than a grip at the right edge", QPoint(s.right() + 1 - kTitleBarGrip / 2, s.top() + 5), false},
        {"on a second screen to the right that is gone", QPoint(s.right() + 1 + 100, s.top() + 20), false},
        {"far above and to the left", QPoint(-3000, -3000), false},
        {"the title bar above the screen", QPoint(s.left() + 10, s.top() - 5), false},
        {"the title bar partly below the screen", QPoint(s.left() + 10, s.bottom() - kTitleBarHeight / 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = StartWith({WriteInitInt(QStringLiteral("FormLeft"), c.at.x()),
                            WriteInitInt(QStringLiteral("FormTop"), c.at.y())},
                           false);
        EXPECT_EQ(f->pos(), c.kept ? c.at : unplaced);
        f->close();
        // What the next start finds is where the window stood.
        EXPECT_TRUE(InitText().contains(WriteInitInt(QStringLiteral("FormLeft"), (c.kept ? c.at : unplaced).x()).toLatin1()));
    }
}

TEST_F(WindowPlacesTest, AToolWindowOpensClearOfTheMenuBarWithoutAUsablePlace)
{
    const QRect s = Screen();
    // Where the filter window opens in a fresh folder.
    QPoint fresh;
    {
        auto f = StartWith({}, true);
        QWidget* w = Opens(*f, "filter1");
        ASSERT_NE(w, nullptr);
        fresh = w->pos();
        EXPECT_FALSE(w->frameGeometry().intersects(Bars(*f))) << Text(w->frameGeometry()) << " over " << Text(Bars(*f));
        EXPECT_TRUE(TitleBarOnScreens(w->frameGeometry().topLeft(), w->frameGeometry().width()));
        f->close();
    }
    struct Case {
        const char* what;
        QPoint at;
        bool kept;
    };
    const Case cases[] = {
        {"a place on the screen", s.topLeft() + QPoint(33, 44), true},
        {"far above and to the left", QPoint(-3000, -3000), false},
        {"beyond the right edge", QPoint(s.right() + 500, s.top() + 44), false},
        {"the title bar below the screen", QPoint(s.left() + 33, s.bottom() - 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto f = StartWith({WriteInitInt(QStringLiteral("FilterFormLeft"), c.at.x()),
                            WriteInitInt(QStringLiteral("FilterFormTop"), c.at.y()),
                            WriteInitInt(QStringLiteral("FilterFormWidth"), 300),
                            WriteInitInt(QStringLiteral("FilterFormHeight"), 200)},
                           true);
        QWidget* w = Opens(*f, "filter1");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), c.kept ? c.at : fresh);
        f->close();
    }
}

TEST_F(WindowPlacesTest, WindowsWithoutAPlaceOfTheirOwnLeaveTheMenuBarFree)
{
    auto f = StartWith({}, true);
    const QRect bars = Bars(*f);
    ASSERT_GT(bars.height(), 0);
    for (const char* item : {"Watchlist1", "filter1", "gotoTown1", "manageunknownaircraft1", "Log1", "decoderstatus1"}) {
        SCOPED_TRACE(item);
        QWidget* w = Opens(*f, item);
        ASSERT_NE(w, nullptr);
        const QRect frame = w->frameGeometry();
        EXPECT_FALSE(frame.intersects(bars)) << Text(frame) << " over " << Text(bars);
        EXPECT_GE(frame.top(), bars.bottom());
        EXPECT_TRUE(TitleBarOnScreens(frame.topLeft(), frame.width())) << Text(frame);
        w->close();
    }
    f->close();
}
