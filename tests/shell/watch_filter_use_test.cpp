// The watch list and the filter window as a user meets them in the main
// window: what the windows show at their default size, what typing does,
// what a hand-edited settings file gives, and what a full disk or a log
// that keeps failing leaves in the files and the error log.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <cerrno>
#include <cstring>

#include "aircraftdata/ui/filter_window.h"
#include "aircraftdata/ui/watch_feature.h"
#include "aircraftdata/ui/watch_list_window.h"
#include "platform/settings_file.h"
#include "tests/file_size_limit.h"
#include "tests/qt_printers.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;

namespace {

class WatchUseTest : public ShellFixture {
protected:
    QByteArray FileText(const QString& name)
    {
        QFile f(dir + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteSettings(const QStringList& lines)
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const QString& l : lines)
            f.write(l.toLatin1() + "\r\n");
        f.write("#end of ini-file\r\n");
    }
    // The lines of the error logs that hold text.
    QStringList ErrorLines(const char* text)
    {
        QStringList lines;
        for (const QString& n : QDir(dir + "log").entryList({"errorlog*"}, QDir::Files))
            for (const QByteArray& l : FileText("log/" + n).split('\n'))
                if (l.contains(text))
                    lines << QString::fromUtf8(l);
        return lines;
    }
    // Whether the widget lies whole inside the window's own area.
    static bool InsideWindow(QWidget& w)
    {
        QWidget* top = w.window();
        const QRect r(w.mapTo(top, QPoint(0, 0)), w.size());
        return top->rect().contains(r);
    }
    // The pixels of the field drawn in a strong red.
    static int RedPixels(QWidget& w)
    {
        const QImage img = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    ++n;
            }
        return n;
    }
    // Whether the line of the memo lies inside its visible area.
    static bool LineShown(QPlainTextEdit& memo, const QTextBlock& block)
    {
        const QRect r = memo.cursorRect(QTextCursor(block));
        return r.top() >= 0 && r.bottom() <= memo.viewport()->height();
    }

    FakeClock clock{EncodeDateTime(2026, 3, 14, 10, 20, 30)};
    ScopedClock scoped{&clock};
};

// The desktop's font for the windows made while it lives: the default one,
// or a large one as on a desktop set up for large text.
class DesktopFont {
public:
    explicit DesktopFont(int pixels) : old_(QApplication::font())
    {
        if (pixels > 0) {
            QFont f = old_;
            f.setPixelSize(pixels);
            QApplication::setFont(f);
        }
    }
    ~DesktopFont() { QApplication::setFont(old_); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    QFont old_;
};

constexpr int kDesktopFonts[] = {0, 28};

TEST_F(WatchUseTest, TheWatchlistWindowShowsEveryColumnAndControlAtItsDefaultSize)
{
    for (const int font : kDesktopFonts) {
        SCOPED_TRACE(font);
        DesktopFont desktop(font);
        auto f = Start();
        WatchFeature& w = *f->Find<WatchFeature>();
        WatchListWindow& win = *w.WatchWindow();
        w.Watch().SetAddressText(16, "3C6441");
        w.Watch().CheckNewPlane(0x3C6441, 16383);
        w.Watch().ToggleBeep(16);
        Child<QAction>(*f, "Watchlist1")->trigger();
        ASSERT_TRUE(win.isVisible());
        QApplication::processEvents();
        QTableWidget& grid = *win.Grid();
        const QRect visible = grid.viewport()->rect();
        // Every header, and the cells of the last entry, whole inside the grid.
        for (int c = 0; c < 8; ++c) {
            const int left = grid.horizontalHeader()->sectionViewportPosition(c);
            EXPECT_GE(left, 0) << c;
            EXPECT_LE(left + grid.horizontalHeader()->sectionSize(c), visible.width())
                << grid.horizontalHeaderItem(c)->text().toStdString();
            EXPECT_TRUE(visible.contains(grid.visualRect(grid.model()->index(15, c)))) << c;
        }
        EXPECT_EQ(grid.item(15, 6)->text(), QString("16383"));
        EXPECT_EQ(grid.item(15, 7)->text(), QString("on"));
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
        for (const char* name : {"WatchlistStringGrid", "EditID", "EditAA", "CloseButton"})
            EXPECT_TRUE(InsideWindow(*Child<QWidget>(win, name))) << name;
        f->close();
    }
}

TEST_F(WatchUseTest, TheFilterWindowShowsItsTenStateLinesAndControlsAtItsDefaultSize)
{
    for (const int font : kDesktopFonts) {
        SCOPED_TRACE(font);
        DesktopFont desktop(font);
        auto f = Start();
        WatchFeature& w = *f->Find<WatchFeature>();
        FilterWindow& win = *w.FilterWin();
        Child<QAction>(*f, "filter1")->trigger();
        // Shown and laid out, as the user sees it, before any line comes.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win, 5000));
        ASSERT_TRUE(win.isVisible());
        AircraftTable& planes = *f->Core().planes;
        const int slot = planes.NewAircraft(0x4840D6);
        planes[slot].Ident.Set(QByteArray("KLM1023 "));
        planes[slot].Lat = -33.123456;
        planes[slot].Lon = -151.654321;
        w.SetFilterAddress(0x4840D6);
        w.ShowFiltered(slot, "ident KLM1023", RawFrame{});
        QApplication::processEvents();
        QPlainTextEdit& memo = *win.StateMemo();
        ASSERT_EQ(memo.document()->blockCount(), 10);
        const QTextBlock ident = memo.document()->lastBlock();
        EXPECT_TRUE(ident.text().startsWith("Ident")) << ident.text().toStdString();
        EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
        EXPECT_TRUE(testsupport::WaitFor([&] { return LineShown(memo, ident); }, 5000));
        EXPECT_EQ(memo.horizontalScrollBar()->maximum(), 0);
        for (const char* name : {"ProgressBar1", "MemoF", "MemoFL", "FilterLogButton", "Edit1", "FilterCloseButton"})
            EXPECT_TRUE(InsideWindow(*Child<QWidget>(win, name))) << name;
        f->close();
    }
}

TEST_F(WatchUseTest, TheFilterLogMemoFollowsItsLastLine)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    FilterWindow& win = *w.FilterWin();
    Child<QAction>(*f, "filter1")->trigger();
    // Shown and laid out, as the user sees it, before any line comes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win, 5000));
    AircraftTable& planes = *f->Core().planes;
    const int slot = planes.NewAircraft(0x4840D6);
    w.SetFilterAddress(0x4840D6);
    win.LogButton()->click();
    ASSERT_TRUE(w.Filter().LogOn());
    const RawFrame frame = RawFrame{{0x8D, 0x48, 0x40, 0xD6, 0x20}, Now(), 0};
    for (int i = 0; i < 40; ++i)
        w.ShowFiltered(slot, QStringLiteral("frame %1").arg(i), frame);
    QApplication::processEvents();
    QPlainTextEdit& memo = *win.LogMemo();
    ASSERT_GT(memo.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo.document()->lastBlock().text(), QString("frame 39"));
    EXPECT_TRUE(LineShown(memo, memo.document()->lastBlock()));
    // Scrolled back to its top, the memo goes to the next line that comes.
    memo.verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    ASSERT_FALSE(LineShown(memo, memo.document()->lastBlock()));
    w.ShowFiltered(slot, QStringLiteral("frame 40"), frame);
    QApplication::processEvents();
    EXPECT_EQ(memo.document()->lastBlock().text(), QString("frame 40"));
    EXPECT_TRUE(LineShown(memo, memo.document()->lastBlock()));
    memo.verticalScrollBar()->setValue(0);
    win.LogButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(memo.document()->lastBlock().text(), QString("logfile closed"));
    EXPECT_TRUE(LineShown(memo, memo.document()->lastBlock()));
}

TEST_F(WatchUseTest, AFullDiskEndsTheFilterLogWithWholeLinesAndSaysWhyWhereTheUserLooks)
{
    auto f = Start({QStringLiteral("/E")});
    WatchFeature& w = *f->Find<WatchFeature>();
    FilterWindow& win = *w.FilterWin();
    Child<QAction>(*f, "filter1")->trigger();
    // Shown and laid out, as the user sees it, before any line comes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win, 5000));
    AircraftTable& planes = *f->Core().planes;
    const int slot = planes.NewAircraft(0x4840D6);
    w.SetFilterAddress(0x4840D6);
    win.LogButton()->click();
    ASSERT_TRUE(w.Filter().LogOn());
    const QString name = dir + "log/" + w.Filter().LogFileName();
    const RawFrame frame = RawFrame{{0x8D, 0x48, 0x40, 0xD6, 0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0, 0x57, 0x60, 0x98},
                                       Now(), 0};
    const QString text = QStringLiteral("ident KLM1023");
    const qint64 line = FilterFollow::LogLine(frame, text).size() + 2;
    // A few lines first: the error log, written while the disk is full
    // too, stays shorter than the filter log.
    for (int i = 0; i < 4; ++i)
        w.ShowFiltered(slot, text, frame);
    {
        // The disk has room for one and a half lines more.
        FileSizeLimit full(static_cast<rlim_t>(QFileInfo(name).size() + line + line / 2));
        ASSERT_TRUE(full.On());
        for (int i = 0; i < 4; ++i)
            w.ShowFiltered(slot, text, frame);
    }
    QApplication::processEvents();
    EXPECT_FALSE(w.Filter().LogOn());
    EXPECT_EQ(win.LogButton()->text(), QString("start log to file"));
    const QByteArray file = testsupport::ReadAll(name);
    EXPECT_EQ(file.count("\r\n"), 6) << file.toStdString();
    EXPECT_TRUE(file.endsWith(",ident KLM1023\r\n")) << file.toStdString();
    // The memo ends with the reason and the closing, and shows them.
    QPlainTextEdit& memo = *win.LogMemo();
    const QString reason = QString::fromLocal8Bit(strerror(EFBIG));
    const QTextBlock last = memo.document()->lastBlock();
    EXPECT_EQ(last.text(), QString("logfile closed"));
    EXPECT_TRUE(last.previous().text().contains(reason)) << last.previous().text().toStdString();
    // Shown once the window's layout is done (on a loaded machine its events
    // may come after the first pass of the event loop).
    EXPECT_TRUE(testsupport::WaitFor([&] { return LineShown(memo, last) && LineShown(memo, last.previous()); }, 5000))
        << memo.cursorRect(QTextCursor(last)).bottom() << " below " << memo.viewport()->height();
    EXPECT_TRUE(LineShown(memo, last));
    EXPECT_TRUE(LineShown(memo, last.previous()));
    f->close();
    const QStringList errors = ErrorLines("filter log");
    ASSERT_EQ(errors.size(), 1) << errors.join('|').toStdString();
    EXPECT_TRUE(errors[0].contains(reason)) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains("Unknown error"));
}

TEST_F(WatchUseTest, AMistypedWatchAddressStaysVisibleInRedAndIsNotTaken)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    WatchListWindow& win = *w.WatchWindow();
    Child<QAction>(*f, "Watchlist1")->trigger();
    QLineEdit& field = *win.AddressField();
    win.CellClicked(2, 2);
    // The field has the focus (and showed the entry's address) before the
    // user types.
    QApplication::processEvents();
    // What is typed, what the field shows, whether it is red, what leaving
    // the field leaves in the entry.
    const struct {
        const char* typed;
        bool red;
        int taken;
    } cases[] = {
        {"xyz12g", true, 0},   {"12G", true, 0},       {"1234567", true, 0},
        {"$3C", true, 0},      {"3c6441", false, 0x3C6441},
        {"4840d6 ", true, 0x3C6441}, {"4840d6", false, 0x4840D6},
    };
    for (const auto& c : cases) {
        field.clear();
        QTest::keyClicks(&field, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.text(), QString::fromLatin1(c.typed));
        QApplication::processEvents();
        EXPECT_EQ(RedPixels(field) > 0, c.red) << c.typed;
        win.AddressLeft();
        EXPECT_EQ(w.Watch().Entries[2].Icao24, c.taken) << c.typed;
        EXPECT_EQ(field.text(), WatchList::AddressText(c.taken)) << c.typed;
        EXPECT_EQ(RedPixels(field), 0) << c.typed;
    }
}

TEST_F(WatchUseTest, AnIdentTheSettingsCannotCarryIsRefusedWhereItIsTyped)
{
    for (const char* typed : {"A=B", "DLH\"4"}) {
        {
            auto f = Start();
            WatchFeature& w = *f->Find<WatchFeature>();
            WatchListWindow& win = *w.WatchWindow();
            Child<QAction>(*f, "Watchlist1")->trigger();
            w.Watch().SetAddressText(3, "3C6441");
            w.Watch().SetIdent(3, "dlh4ab");
            win.CellClicked(3, 1);
            win.IdentField()->clear();
            QTest::keyClicks(win.IdentField(), QString::fromLatin1(typed));
            boxes.clear();
            win.IdentLeft();
            EXPECT_EQ(boxes, QStringList{InitTextRefusal()}) << typed;
            EXPECT_EQ(w.Watch().Entries[3].Ident, QString("DLH4AB  ")) << typed;
            EXPECT_EQ(win.IdentField()->text(), QString("DLH4AB")) << typed;
            f->close();
        }
        // The entry is whole at the next start.
        auto f = Start();
        WatchFeature& w = *f->Find<WatchFeature>();
        EXPECT_EQ(w.Watch().Entries[3].Ident, QString("DLH4AB  ")) << typed;
        EXPECT_EQ(w.Watch().Entries[3].Icao24, 0x3C6441) << typed;
        EXPECT_FALSE(InfoText(*f).contains("##error")) << typed;
        f->close();
    }
}

TEST_F(WatchUseTest, HandEditedWatchEntriesAreNormalisedOrReported)
{
    // Each line, the ident and the address it leaves, and whether it gives
    // the error line.
    const struct {
        const char* key;
        const char* value;
        int entry;
        const char* ident;
        int address;
        bool error;
    } cases[] = {
        {"Watchlist1ident", "\"dlh4ab\"", 1, "DLH4AB  ", 0, false},
        {"Watchlist2ident", "\"KLM1\"", 2, "KLM1    ", 0, false},
        {"Watchlist3ident", "\"ABC", 3, "", 0, true},
        {"Watchlist4ident", "DLH4AB", 4, "", 0, true},
        {"Watchlist5ident", "\"A\"B\"", 5, "", 0, true},
        {"Watchlist6AA", "$01ABCDEF", 6, "", 0, true},
        {"Watchlist7AA", "-5", 7, "", 0, true},
        {"Watchlist8AA", "$00ABCDEF", 8, "", 0xABCDEF, false},
        {"Watchlist9ident", "\"ab cd \"", 9, "AB CD   ", 0, false},
    };
    QStringList lines;
    for (const auto& c : cases)
        lines << InitKeyLine(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
    WriteSettings(lines);
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    const QString info = InfoText(*f);
    for (const auto& c : cases) {
        const WatchEntry& e = w.Watch().Entries[c.entry];
        EXPECT_EQ(e.Ident, QString::fromLatin1(c.ident)) << c.key;
        EXPECT_EQ(e.Icao24, c.address) << c.key;
        EXPECT_EQ(info.contains(QStringLiteral("##error init file:") + QString::fromLatin1(c.key) + "="), c.error)
            << c.key << "\n" << info.toStdString();
    }
    // A lower-case ident from the file matches the aircraft's callsign.
    AircraftTable& planes = *f->Core().planes;
    const int slot = planes.NewAircraft(0x3C6441);
    planes[slot].Ident.Set(QByteArray("DLH4AB  "));
    w.WatchlistCheckIdents();
    EXPECT_EQ(w.Watch().Entries[1].Icao24, 0x3C6441);
    EXPECT_TRUE(w.Watch().Entries[1].Active);
    EXPECT_EQ(w.WatchlistCheckPlanes(), QString("Watch=Table: 1=%1  ").arg(slot));
    EXPECT_EQ(w.WatchWindow()->Grid()->item(0, 1)->text(), QString("DLH4AB  "));
}

TEST_F(WatchUseTest, AWatchLogThatKeepsFailingIsOneErrorLine)
{
    auto f = Start({QStringLiteral("/E")});
    WatchFeature& w = *f->Find<WatchFeature>();
    AircraftTable& planes = *f->Core().planes;
    for (int n : {1, 2}) {
        const int address = 0x3C6440 + n;
        w.Watch().SetAddressText(n, WatchList::AddressText(address));
        w.Watch().ToggleActive(n);
        planes.NewAircraft(address);
    }
    // The day file cannot be made: a folder stands where it goes.
    const QString day = dir + "log/watchlog-260314.txt";
    ASSERT_TRUE(QDir().mkpath(day));
    for (int pass = 0; pass < 4; ++pass)
        EXPECT_FALSE(w.WatchlistCheckPlanes().isEmpty());
    // It works again, then fails again: a new failure, a new line.
    ASSERT_TRUE(QDir(day).removeRecursively());
    w.WatchlistCheckPlanes();
    EXPECT_TRUE(FileText("log/watchlog-260314.txt").contains("--     2  10:20:30  3C6442"));
    ASSERT_TRUE(QFile::remove(day));
    ASSERT_TRUE(QDir().mkpath(day));
    w.WatchlistCheckPlanes();
    w.WatchlistCheckPlanes();
    f->close();
    EXPECT_EQ(ErrorLines("watchlog").size(), 2) << ErrorLines("watchlog").join('|').toStdString();
}

} // namespace
