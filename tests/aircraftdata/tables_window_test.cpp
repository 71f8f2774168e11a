// The aircraft tables in the main window: the side panel's table, its
// header and row clicks, the big table window, the drop menu and the
// settings rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "aircraftdata/ui/aircraft_grid_view.h"
#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "aircraftdata/ui/big_table_window.h"
#include "platform/settings_file.h"
#include "tests/shell/shell_fixture.h"

namespace {

void Press(QWidget* w, QPoint p, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void ClickRow(AircraftGridView* v, int row)
{
    const QRect r = v->visualRect(v->model()->index(row, 1));
    Press(v->viewport(), r.center());
    Press(v->viewport(), r.center(), QEvent::MouseButtonRelease);
}

class TablesWindow : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        w = Start();
        f = w->Find<AircraftTablesFeature>();
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override
    {
        w.reset();
        ShellFixture::TearDown();
    }
    AircraftTable& Planes() { return *w->Core().planes; }
    int Add(int address, int trackLast = -1)
    {
        const int slot = Planes().NewAircraft(address);
        Planes()[slot].TrackLast = trackLast;
        return slot;
    }

    std::unique_ptr<MainWindow> w;
    AircraftTablesFeature* f = nullptr;
};

TEST_F(TablesWindow, TableSitsInTheSidePanelAboveTheLists)
{
    auto* grid = Child<AircraftGridView>(*w, "StringGrid1");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, f->MainGrid());
    EXPECT_EQ(grid->toolTip(), QStringLiteral("list of tracked planes"));
    QVBoxLayout* side = w->SidePanel();
    const int at = side->indexOf(grid);
    const int memo2 = side->indexOf(Child<QWidget>(*w, "Memo2"));
    const int memo1 = side->indexOf(Child<QWidget>(*w, "Memo1"));
    EXPECT_GE(at, 0);
    EXPECT_EQ(at + 1, memo2);
    EXPECT_LT(memo2, memo1);
    EXPECT_EQ(grid->model()->columnCount(), 12);
    EXPECT_EQ(grid->columnWidth(2), 68);
    EXPECT_EQ(grid->font().pixelSize(), 11);
}

TEST_F(TablesWindow, TheMainLoopsTablePassFillsTheTable)
{
    Add(0x3C6441);
    Add(0x4B1234);
    // The loop's duty is answered by the feature.
    EXPECT_EQ(f->RefreshTable(), 2);
    EXPECT_EQ(f->MainGrid()->model()->rowCount(), 2);
    EXPECT_EQ(f->MainGrid()->model()->index(0, 1).data().toString(), QStringLiteral("4B1234"));
    // The country comes from the country table ("Regist." of an unknown aircraft).
    EXPECT_FALSE(f->MainGrid()->model()->index(0, 2).data().toString().trimmed().isEmpty());
    EXPECT_FALSE(f->TableFormVisible());
}

TEST_F(TablesWindow, HeaderPressSortsTheColumnUnderThePointerAlsoWhenScrolled)
{
    for (int i = 0; i < 3; ++i)
        Add(0x100000 + i);
    f->RefreshTable();
    AircraftGridView* grid = f->MainGrid();
    QHeaderView* h = grid->horizontalHeader();
    // Unscrolled: a press inside "Alt" sorts by altitude.
    const int altX = h->sectionViewportPosition(4) + 5;
    Press(h->viewport(), QPoint(altX, 5));
    EXPECT_EQ(f->Tables().SortColumn, kSortAltitude);
    // Scrolled to the right end: the press at the left edge is not "Nr.".
    grid->resize(160, 300);
    w->SidePanel()->parentWidget()->setMinimumWidth(0);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    const int column = h->logicalIndexAt(3);
    ASSERT_GT(column, 0);
    Press(h->viewport(), QPoint(3, 5));
    EXPECT_EQ(f->Tables().SortColumn, ColumnSortKey(TableKind::Main, column));
    EXPECT_FALSE(f->Tables().SortReverse);
    // Pressed again: reversed.
    Press(h->viewport(), QPoint(3, 5));
    EXPECT_TRUE(f->Tables().SortReverse);
}

TEST_F(TablesWindow, HeaderPressRightOfAllColumnsSortsBySlot)
{
    AircraftGridView* grid = f->MainGrid();
    grid->resize(2000, 300);
    QApplication::processEvents();
    f->Tables().SortColumn = kSortAltitude;
    QHeaderView* h = grid->horizontalHeader();
    ASSERT_LT(h->length(), 1900);
    Press(h->viewport(), QPoint(1900, 5));
    EXPECT_EQ(f->Tables().SortColumn, kSortSlot);
}

TEST_F(TablesWindow, HeaderClickStoresTheCountForTheLoop)
{
    Add(0x100000);
    Add(0x100001);
    w->Core().loop.AircraftCount = 0;
    Press(f->MainGrid()->horizontalHeader()->viewport(), QPoint(5, 5));
    EXPECT_EQ(w->Core().loop.AircraftCount, 2);
}

TEST_F(TablesWindow, RowClickSelectsHighlightsAndSetsTheFilterAddress)
{
    const int slot = Add(0x3C6441, 2);
    Add(0x4B1234);
    f->RefreshTable();
    AircraftGridView* grid = f->MainGrid();
    grid->resize(600, 300);
    grid->show();
    QApplication::processEvents();
    // Rows in descending slot order: the first row is the second aircraft.
    ClickRow(grid, 1);
    EXPECT_EQ(w->Core().decoder.FilterAddress, 0x3C6441);
    EXPECT_EQ(w->Core().decoder.HighlightCount, 30);
    EXPECT_EQ(w->Core().decoder.HighlightPlane, slot);
    EXPECT_EQ(f->Tables().Selection.Slot(), slot);
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
}

TEST_F(TablesWindow, RowClickOnAnAircraftThatLeftDoesNothing)
{
    const int slot = Add(0x3C6441, 2);
    f->RefreshTable();
    Planes()[slot].InUse = 0;            // gone since the pass
    Add(0x4B1234, 2);                    // and its slot taken by another
    AircraftGridView* grid = f->MainGrid();
    grid->resize(600, 300);
    grid->show();
    QApplication::processEvents();
    w->Core().decoder.FilterAddress = -1;
    ClickRow(grid, 0);
    EXPECT_EQ(w->Core().decoder.FilterAddress, -1);
    EXPECT_EQ(f->Tables().Selection.Slot(), -1);
    EXPECT_EQ(w->Core().decoder.HighlightCount, 0);
}

TEST_F(TablesWindow, BigTableWindowLockedCoversTheMainWindow)
{
    BigTableWindow* big = f->BigTable();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->windowTitle(), QStringLiteral("Table of detected aircraft"));
    EXPECT_FALSE(big->isVisible());
    auto* locked = Child(*w, "lockedtomainwindow1");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->isChecked());
    Add(0x3C6441);
    w->move(40, 30);
    w->resize(1300, 820);
    f->BigTablePlace() = WindowRect{5, 6, 700, 500};
    Child(*w, "activate1")->trigger();
    EXPECT_TRUE(big->isVisible());
    EXPECT_TRUE(f->TableFormVisible());
    EXPECT_EQ(big->x(), w->x());
    EXPECT_EQ(big->y(), w->y());
    EXPECT_EQ(big->width(), w->width());
    EXPECT_EQ(big->height(), w->height());
    // Shown and filled.
    EXPECT_EQ(big->Grid()->model()->rowCount(), 1);
    EXPECT_EQ(big->Grid()->model()->columnCount(), 20);
    // "activate" again while shown does not move it.
    big->move(100, 90);
    Child(*w, "activate1")->trigger();
    EXPECT_EQ(big->x(), 100);
    EXPECT_TRUE(big->isVisible());
    // "Close" hides it.
    Child(*big, "Close1")->trigger();
    EXPECT_FALSE(big->isVisible());
    EXPECT_FALSE(f->TableFormVisible());
}

TEST_F(TablesWindow, BigTableUnlockedTakesItsRectangle)
{
    Child(*w, "lockedtomainwindow1")->trigger();
    EXPECT_FALSE(f->LockedToMainWindow());
    f->BigTablePlace() = WindowRect{60, 70, 800, 500};
    Child<QToolButton>(*w, "ToolButton21")->click();
    BigTableWindow* big = f->BigTable();
    EXPECT_TRUE(big->isVisible());
    EXPECT_EQ(big->x(), 70);
    EXPECT_EQ(big->y(), 60);
    EXPECT_EQ(big->width(), 800);
    EXPECT_EQ(big->height(), 500);
    big->hide();
}

TEST_F(TablesWindow, BigTableHeaderClickSortsBothTablesByOneKey)
{
    for (int i = 0; i < 3; ++i) {
        const int s = Add(0x100000 + i);
        Planes()[s].ModeA = static_cast<uint16_t>(i == 1 ? 7 : i);
    }
    f->ShowTable(f->BigTablePlace());
    AircraftGridView* grid = f->BigTable()->Grid();
    QHeaderView* h = grid->horizontalHeader();
    h->resize(2000, h->height());
    Press(h->viewport(), QPoint(h->sectionViewportPosition(14) + 5, 5));   // "Squawk"
    EXPECT_EQ(f->Tables().SortColumn, kSortModeA);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    f->RefreshTable();
    EXPECT_EQ(f->MainGrid()->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    f->BigTable()->hide();
}

TEST_F(TablesWindow, BackToTheMainWindow)
{
    f->ShowTable(f->BigTablePlace());
    auto* back = Child<QToolButton>(*f->BigTable(), "ToolButton1");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->toolTip(), QStringLiteral("Main Window"));
    auto* item = Child(*f->BigTable(), "hallo1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Main window"));
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F1));
    back->click();   // the main window comes to the front; the table stays
    EXPECT_TRUE(f->BigTable()->isVisible());
    f->BigTable()->hide();
}

TEST_F(TablesWindow, DropMenuSetsTheDropTime)
{
    auto* item20 = Child(*w, "after20s1");
    auto* item5 = Child(*w, "after5min1");
    auto* never = Child(*w, "never1");
    ASSERT_TRUE(item20 && item5 && never);
    EXPECT_TRUE(item5->isChecked());
    EXPECT_EQ(never->text(), QStringLiteral("after 10 houres"));
    item20->trigger();
    EXPECT_EQ(f->Tables().AircraftDrop, 20);
    EXPECT_TRUE(item20->isChecked());
    EXPECT_FALSE(item5->isChecked());
    never->trigger();
    EXPECT_EQ(f->Tables().AircraftDrop, 36000);
}

TEST_F(TablesWindow, SettingsRows)
{
    const InitFile& t = w->Settings();
    for (const char* k : {"TableFormLeft", "TableFormTop", "TableFormWidth", "TableFormHeight", "TableFormLocked",
                          "AircraftDrop20s", "AircraftDrop1min", "AircraftDrop5min", "AircraftDrop30min",
                          "AircraftDrop1hour", "AircraftDrop10houre"})
        EXPECT_TRUE(t.Has(QLatin1String(k))) << k;
    QStringList info;
    t.ApplyLine(WriteInitBool(QStringLiteral("AircraftDrop1min"), true), info);
    EXPECT_EQ(f->Tables().AircraftDrop, 60);
    EXPECT_TRUE(Child(*w, "after1min1")->isChecked());
    t.ApplyLine(WriteInitBool(QStringLiteral("TableFormLocked"), false), info);
    EXPECT_FALSE(f->LockedToMainWindow());
    t.ApplyLine(WriteInitInt(QStringLiteral("TableFormWidth"), 777), info);
    EXPECT_EQ(f->BigTablePlace().Width, 777);
    const QByteArray text = t.Render(QStringLiteral("01.01.2026"));
    EXPECT_TRUE(text.contains(WriteInitBool(QStringLiteral("AircraftDrop1min"), true).toLatin1() + "\r\n"))
        << text.constData();
    EXPECT_FALSE(text.contains("AircraftDrop5min"));
    EXPECT_TRUE(text.contains(WriteInitBool(QStringLiteral("TableFormLocked"), false).toLatin1() + "\r\n"));
    // The big table's keys follow the main window's.
    EXPECT_LT(text.indexOf("FormHeight"), text.indexOf("TableFormLeft"));
}

TEST_F(TablesWindow, BigTablePlaceStartsAsTheMainWindowsBounds)
{
    const WindowRect& r = f->BigTablePlace();
    EXPECT_EQ(r.Left, w->x());
    EXPECT_EQ(r.Top, w->y());
    EXPECT_EQ(r.Width, w->width());
    EXPECT_EQ(r.Height, w->height());
}

class TablesSettingsFile : public ShellFixture {};

TEST_F(TablesSettingsFile, TheFileSetsThePlaceAndTheMainWindowStandsForMissingKeys)
{
    QFile file(dir + QStringLiteral("initfile.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList lines{WriteInitInt(QStringLiteral("FormLeft"), 50),       WriteInitInt(QStringLiteral("FormTop"), 40),
                      WriteInitInt(QStringLiteral("FormWidth"), 1300),    WriteInitInt(QStringLiteral("FormHeight"), 820),
                      WriteInitInt(QStringLiteral("TableFormLeft"), 11),  WriteInitInt(QStringLiteral("TableFormWidth"), 900),
                      WriteInitBool(QStringLiteral("TableFormLocked"), false),
                      WriteInitBool(QStringLiteral("AircraftDrop30min"), true)};
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n#end of ini-file\r\n")).toLatin1());
    file.close();
    auto w = Start();
    auto* f = w->Find<AircraftTablesFeature>();
    const WindowRect& r = f->BigTablePlace();
    EXPECT_EQ(r.Left, 11);
    EXPECT_EQ(r.Width, 900);
    EXPECT_EQ(r.Top, w->y());
    EXPECT_EQ(r.Height, w->height());
    EXPECT_FALSE(f->LockedToMainWindow());
    EXPECT_EQ(f->Tables().AircraftDrop, 1800);
}

} // namespace
