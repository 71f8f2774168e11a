// The aircraft tables in the main window: the side panel's table, its
// header and row clicks, the big table window, the drop menu and the
// settings rows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include "aircraftdata/aircraft_table_model.h"
#include "aircraftdata/ui/aircraft_grid_view.h"
#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "aircraftdata/ui/watch_feature.h"
#include "aircraftdata/ui/big_table_window.h"
#include "platform/settings_file.h"
#include "tests/shell/shell_fixture.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::platform;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;

namespace {

// Builds one synthetic left-button mouse event and delivers it with sendEvent, which bypasses the
// event queue, so the widget's handler has run before Press returns. A press holds the left
// button; a release reports no held buttons, as a real button-up does.
void Press(QWidget* w, QPoint p, QEvent::Type type = QEvent::MouseButtonPress)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Where a user presses the header over a column: the middle of the
// section's rectangle as the header view lays it out, on a header that is
// shown with a height of its own.
QPoint SectionMiddle(QHeaderView* h, int column)
{
    // These are EXPECTs rather than ASSERTs because gtest's ASSERT macros can only be used in
    // functions returning void. A hidden header, or one with zero height, still yields a point,
    // but the test is flagged as failed.
    EXPECT_TRUE(h->isVisible());
    EXPECT_GT(h->height(), 0);
    // sectionViewportPosition already takes off the horizontal scroll offset, so the point lies on
    // the section as drawn. For example, a section starting at 120 with a width of 50 gives x =
    // 145, at half the header's height.
    return QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2);
}

// Pixels dark enough to be the ink of a caption.
int InkIn(const QImage& image, const QRect& r)
{
    int ink = 0;
    // The rectangle is clamped to the image bounds so that no pixel outside the image is read.
    // Rectangles that overhang an edge simply count fewer pixels.
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            ink += qGray(image.pixel(x, y)) < 100;
    return ink;
}

void ClickRow(AircraftGridView* v, int row)
{
    // Takes the centre of the row's cell in column 1. Press and release both go to the viewport,
    // because that is the widget that receives the view's mouse input.
    const QRect r = v->visualRect(v->model()->index(row, 1));
    Press(v->viewport(), r.center());
    Press(v->viewport(), r.center(), QEvent::MouseButtonRelease);
}

// Each test starts a main window through the shell fixture and keeps a pointer to its
// aircraft-tables feature. The feature is owned by the window, so `f` is valid only while `w`
// lives.
class TablesWindow : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        w = Start();
        f = w->Find<AircraftTablesFeature>();
        // An ASSERT in SetUp stops the test before any test body can dereference a null feature.
        ASSERT_NE(f, nullptr);
    }
    void TearDown() override
    {
        // The window is released before the shell fixture's own teardown, which reverses the order
        // of SetUp.
        w.reset();
        ShellFixture::TearDown();
    }
    AircraftTable& Planes() { return *w->Core().planes; }
    // Claims a slot for the address from the shared aircraft table and sets its TrackLast field.
    // It returns the slot index, which the tests use to reach the record through Planes()[slot].
    int Add(int address, int trackLast = -1)
    {
        const int slot = Planes().NewAircraft(address);
        Planes()[slot].TrackLast = trackLast;
        return slot;
    }

    void ShowWindow()
    {
        w->show();
        // Lets the show and layout events run, so the widgets have real geometry before the tests
        // measure or click them.
        QApplication::processEvents();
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
    // indexOf returns -1 for a widget that is not in the layout, hence the separate check that
    // `at` is not negative.
    const int at = side->indexOf(grid);
    const int memo2 = side->indexOf(Child<QWidget>(*w, "Memo2"));
    const int memo1 = side->indexOf(Child<QWidget>(*w, "Memo1"));
    EXPECT_GE(at, 0);
    // The grid sits directly above Memo2, and Memo2 comes before Memo1 in the same layout.
    EXPECT_EQ(at + 1, memo2);
    EXPECT_LT(memo2, memo1);
    EXPECT_EQ(grid->model()->columnCount(), 12);
    // "Regist." is at least as wide as its place and fits a country text.
    EXPECT_GE(grid->columnWidth(2), 68);
    EXPECT_GE(grid->columnWidth(1), 50);
    EXPECT_EQ(grid->columnWidth(4), 50);
    EXPECT_EQ(grid->font().pixelSize(), 11);
}

TEST_F(TablesWindow, TheMainLoopsTablePassFillsTheTable)
{
    Add(0x3C6441);
    Add(0x4B1234);
    // The loop's duty is answered by the feature.
    EXPECT_EQ(f->RefreshTable(), 2);
    EXPECT_EQ(f->MainGrid()->model()->rowCount(), 2);
    // The second aircraft added shows in row 0, because rows come in descending slot order.
    EXPECT_EQ(f->MainGrid()->model()->index(0, 1).data().toString(), QStringLiteral("4B1234"));
    // The country comes from the country table ("Regist." of an unknown aircraft).
    EXPECT_FALSE(f->MainGrid()->model()->index(0, 2).data().toString().trimmed().isEmpty());
    // Refreshing the table does not show the big table window.
    EXPECT_FALSE(f->TableFormVisible());
}

TEST_F(TablesWindow, HeaderPressSortsTheColumnUnderThePointerAlsoWhenScrolled)
{
    for (int i = 0; i < 3; ++i)
        Add(0x100000 + i);
    f->RefreshTable();
    ShowWindow();
    AircraftGridView* grid = f->MainGrid();
    QHeaderView* h = grid->horizontalHeader();
    // Unscrolled: a press inside "Alt" sorts by altitude.
    Press(h->viewport(), SectionMiddle(h, 4));
    EXPECT_EQ(f->Tables().SortColumn, kSortAltitude);
    // Scrolled to the right end: the press at the left edge is not "Nr.".
    grid->resize(160, 300);
    // The side panel's container would otherwise keep the grid from shrinking to 160 px.
    w->SidePanel()->parentWidget()->setMinimumWidth(0);
    // The shown window lays the panel out first.
    QApplication::processEvents();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    // logicalIndexAt takes a viewport x. Once the header is scrolled to its right end, x = 3 falls
    // inside a later column, and the ASSERT confirms that column 0 is no longer under the pointer.
    const int column = h->logicalIndexAt(3);
    ASSERT_GT(column, 0);
    ASSERT_GT(h->height(), 0);
    Press(h->viewport(), QPoint(3, h->height() / 2));
    // The sort key must come from the column under the pointer after scrolling. This is the main
    // table's key for that column, not the key that x = 3 would map to when unscrolled.
    EXPECT_EQ(f->Tables().SortColumn, ColumnSortKey(TableKind::Main, column));
    // The first press on a new column sorts forward.
    EXPECT_FALSE(f->Tables().SortReverse);
    // Pressed again: reversed.
    Press(h->viewport(), QPoint(3, h->height() / 2));
    EXPECT_TRUE(f->Tables().SortReverse);
}

TEST_F(TablesWindow, HeaderPressRightOfAllColumnsSortsBySlot)
{
    ShowWindow();
    AircraftGridView* grid = f->MainGrid();
    // At 2000 px the sections end well before the header's right edge; the ASSERT below confirms
    // that x = 1900 lies past all of them.
    grid->resize(2000, 300);
    QApplication::processEvents();
    // Starting from the altitude key makes the switch to kSortSlot observable.
    f->Tables().SortColumn = kSortAltitude;
    QHeaderView* h = grid->horizontalHeader();
    ASSERT_LT(h->length(), 1900);
    ASSERT_GT(h->height(), 0);
    Press(h->viewport(), QPoint(1900, h->height() / 2));
    EXPECT_EQ(f->Tables().SortColumn, kSortSlot);
}

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons held)
{
    // Unlike Press, the held buttons are passed in explicitly. A move carries NoButton as its
    // button, as Qt reports for mouse moves.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

TEST_F(TablesWindow, ADragOfAColumnBorderResizesOnlyAndAPressOnACaptionSortsOnly)
{
    for (int i = 0; i < 3; ++i)
        Add(0x100000 + i);
    ShowWindow();
    // The big table is shown and both tables are filled so that the same checks can run on each
    // grid.
    f->ShowTable(f->BigTablePlace());
    f->RefreshTable();
    f->FillTable();
    QApplication::processEvents();
    for (AircraftGridView* grid : {f->MainGrid(), f->BigTable()->Grid()}) {
        SCOPED_TRACE(grid == f->MainGrid() ? "main" : "big");
        QHeaderView* h = grid->horizontalHeader();
        ASSERT_GT(h->height(), 0);
        // The starting section widths, restored before every trial so that a resize left by one
        // trial does not move the borders for the next.
        std::vector<int> widths;
        for (int c = 0; c < h->count(); ++c)
            widths.push_back(h->sectionSize(c));
        // Every x across the first columns: a press, a drag of 12 px to the
        // right and a release either sort or resize, never both, and a
        // press over a border never sorts.
        const int end = h->sectionViewportPosition(4) + h->sectionSize(4);
        int sorts = 0, resizes = 0;
        for (int x = 1; x < end; ++x) {
            SCOPED_TRACE(x);
            for (int c = 0; c < h->count(); ++c)
                h->resizeSection(c, widths[static_cast<size_t>(c)]);
            // -1 stands for "unsorted", so any sort the trial triggers changes it.
            f->Tables().SortColumn = -1;
            f->Tables().SortReverse = false;
            const int y = h->height() / 2;
            // The trial is a press, two moves of 6 px each and a release, 12 px to the right of
            // the press point.
            Mouse(h->viewport(), QEvent::MouseButtonPress, QPoint(x, y), Qt::LeftButton);
            Mouse(h->viewport(), QEvent::MouseMove, QPoint(x + 6, y), Qt::LeftButton);
            Mouse(h->viewport(), QEvent::MouseMove, QPoint(x + 12, y), Qt::LeftButton);
            Mouse(h->viewport(), QEvent::MouseButtonRelease, QPoint(x + 12, y), Qt::NoButton);
            bool resized = false;
            for (int c = 0; c < h->count(); ++c)
                resized |= h->sectionSize(c) != widths[static_cast<size_t>(c)];
            const bool sorted = f->Tables().SortColumn != -1;
            // Exactly one outcome per trial: a sort without a resize, or a resize without a sort.
            EXPECT_NE(sorted, resized);
            if (sorted)
                EXPECT_EQ(f->Tables().SortColumn, ColumnSortKey(grid == f->MainGrid() ? TableKind::Main : TableKind::Big,
                                                                h->logicalIndexAt(x)));
            sorts += sorted;
            resizes += resized;
        }
        // Both happen: each border can be dragged, each caption pressed.
        EXPECT_GE(resizes, 4);
        // Caption areas are wider than border grips, so more x positions sort than resize.
        EXPECT_GT(sorts, resizes);
        for (int c = 0; c < h->count(); ++c)
            h->resizeSection(c, widths[static_cast<size_t>(c)]);
    }
    f->BigTable()->hide();
}

TEST_F(TablesWindow, HeaderClickStoresTheCountForTheLoop)
{
    Add(0x100000);
    Add(0x100001);
    // Zeroed first so that only the header click can set it to the aircraft count.
    w->Core().loop.AircraftCount = 0;
    ShowWindow();
    QHeaderView* h = f->MainGrid()->horizontalHeader();
    Press(h->viewport(), SectionMiddle(h, 0));
    // 2 is the number of aircraft added above.
    EXPECT_EQ(w->Core().loop.AircraftCount, 2);
}

TEST_F(TablesWindow, BothTablesShowTheirCaptionsAndAClickOnOneSortsByItsColumn)
{
    // In slot order the altitudes are unsorted, so a sort by altitude visibly reorders the rows.
    const int altitudes[] = {12000, 35000, 3000};
    for (int i = 0; i < 3; ++i) {
        AircraftRecord& a = Planes()[Add(0x100000 + i)];
        a.Altitude = altitudes[i];
        a.Airborne = 1;
    }
    ShowWindow();
    f->ShowTable(f->BigTablePlace());
    f->RefreshTable();
    QApplication::processEvents();
    // Each table's expected captions, plus the index of its "Alt" column: 4 in the main table, 5
    // in the big one, where "Nation" comes before it.
    const struct {
        const char* table;
        AircraftGridView* grid;
        QStringList captions;
        int altitudeColumn;
    } tables[] = {
        {"main", f->MainGrid(),
         {"Nr.", "ICAO24", "Regist.", "Ident", "Alt", "Lat", "Long", "Speed", "Head.", "Climb", "Type", "T-out"}, 4},
        {"big", f->BigTable()->Grid(),
         {"Nr.", "ICAO24", "Regist.", "Ident", "Nation", "Alt", "Lat", "Long", "Speed", "Head.", "Climb", "Type",
          "Sub-Type", "T-out", "Squawk", "Dist [km]", "Direction", "detected at", "Interrogator", "CPR-Quality"},
         5},
    };
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        QHeaderView* h = t.grid->horizontalHeader();
        ASSERT_TRUE(h->isVisible());
        // The header must be at least one line of its font tall, or no caption could be drawn
        // whole.
        ASSERT_GE(h->height(), QFontMetrics(h->font()).height());
        ASSERT_EQ(h->count(), t.captions.size());
        // Every caption that lies in the view is drawn in its section.
        const QImage shown = h->viewport()->grab().toImage();
        int drawn = 0;
        for (int c = 0; c < h->count(); ++c) {
            EXPECT_EQ(h->model()->headerData(c, Qt::Horizontal).toString(), t.captions[c]);
            const int left = h->sectionViewportPosition(c);
            // A section that runs past the viewport's right edge is skipped, since its caption may
            // be clipped.
            if (left + h->sectionSize(c) > h->viewport()->width())
                continue;
            ++drawn;
            // Inset 2 px at each side and 1 px at top and bottom, so that section border lines do
            // not count as ink.
            const QRect inside(left + 2, 1, h->sectionSize(c) - 4, h->height() - 2);
            EXPECT_GE(InkIn(shown, inside), 5) << t.captions[c].toStdString();
        }
        // Every section up to and including "Alt" lay fully in view and was checked.
        EXPECT_GT(drawn, t.altitudeColumn);
        // A click on "Alt" sorts the rows shown by altitude, highest first;
        // a second click turns them round.
        f->Tables().SortColumn = kSortSlot;
        f->Tables().SortReverse = false;
        // Reads the displayed altitude texts from top to bottom.
        auto column = [&] {
            QStringList texts;
            for (int r = 0; r < t.grid->model()->rowCount(); ++r)
                texts << t.grid->model()->index(r, t.altitudeColumn).data().toString();
            return texts;
        };
        ASSERT_EQ(h->model()->headerData(t.altitudeColumn, Qt::Horizontal).toString(), QStringLiteral("Alt"));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, SectionMiddle(h, t.altitudeColumn));
        EXPECT_EQ(column(), (QStringList{"35000", "12000", "3000"}));
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, SectionMiddle(h, t.altitudeColumn));
        EXPECT_EQ(column(), (QStringList{"3000", "12000", "35000"}));
    }
    f->BigTable()->hide();
}

TEST_F(TablesWindow, CountryCellsShowTheWholeNameWithoutItsPadding)
{
    // Each address is paired with the exact text its cell must hold. Exact equality below rejects
    // any padding left on the text.
    const struct {
        int address;
        const char* shown;
    } countries[] = {{0x140000, "Russian Federa"}, {0x340000, "Spain"}, {0x0BC000, "Saint Vincent"}};
    for (const auto& c : countries)
        Add(c.address);
    ShowWindow();
    f->ShowTable(f->BigTablePlace());
    f->RefreshTable();
    QApplication::processEvents();
    const struct {
        const char* where;
        AircraftGridView* grid;
        int column;
    } columns[] = {{"main Regist.", f->MainGrid(), 2}, {"big Regist.", f->BigTable()->Grid(), 2},
                   {"big Nation", f->BigTable()->Grid(), 4}};
    for (const auto& col : columns) {
        SCOPED_TRACE(col.where);
        AircraftGridView* grid = col.grid;
        ASSERT_EQ(grid->model()->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            const QModelIndex index = grid->model()->index(r, col.column);
            // AddressRole ties each row to its aircraft regardless of how the rows are ordered.
            const int address = index.data(AircraftTableModel::AddressRole).toInt();
            const auto* c = std::find_if(std::begin(countries), std::end(countries),
                                         [&](const auto& k) { return k.address == address; });
            ASSERT_NE(c, std::end(countries));
            EXPECT_EQ(index.data().toString(), QLatin1String(c->shown));
            // The cell as drawn is the left part of the same text in a far
            // wider column: nothing of it is cut off or replaced by "…".
            grid->scrollTo(index);
            QApplication::processEvents();
            const QRect cell = grid->visualRect(index);
            ASSERT_TRUE(grid->viewport()->rect().contains(cell)) << c->shown;
            // grab(cell) renders only the cell's rectangle.
            const QImage fitted = grid->viewport()->grab(cell).toImage();
            const int width = grid->columnWidth(col.column);
            // At 600 px wide the text has room in full. The same rectangle is then grabbed again,
            // so an elided or clipped narrow cell would differ in its pixels.
            grid->setColumnWidth(col.column, 600);
            QApplication::processEvents();
            const QImage wide = grid->viewport()->grab(cell).toImage();
            // Restores the width so that the next row and column are checked at the default size.
            grid->setColumnWidth(col.column, width);
            QApplication::processEvents();
            EXPECT_EQ(fitted, wide) << c->shown;
            // Two blank images would also compare equal, so at least 10 ink pixels are required to
            // show that text was actually drawn.
            EXPECT_GE(InkIn(fitted, fitted.rect()), 10) << c->shown;
        }
    }
    f->BigTable()->hide();
}

TEST_F(TablesWindow, EveryCaptionAndEveryCellIsShownWholeAtTheDefaultSize)
{
    // An aircraft with the longest texts of every column: a long type text,
    // a stale age, coordinates west and south, an interrogator "SI-63".
    const int slot = Add(0x4CA1B2, 2);
    AircraftRecord& a = Planes()[slot];
    a.DbEntry.Known = 1;
    a.DbEntry.Registration.Set(QStringLiteral("EI-DCLXY"));
    a.DbEntry.TypeCode.Set(QStringLiteral("B738"));
    a.DbEntry.TypeText.Set(QStringLiteral("Boeing 737-8AS Winglets"));
    a.Ident.Set(QStringLiteral("RYR12AB"));
    a.Airborne = 1;
    a.Altitude = 37025;
    a.Lat = -33.94612;
    a.Lon = -151.17722;
    a.Speed = 456.4;
    a.Heading = 3.5;
    a.VertRate = -2432;
    a.ModeA = 0x0FC0;
    a.ModeAText.Set(QStringLiteral("7700"));
    a.Distance = 1234.4;
    a.Bearing = 4.0;
    a.IffCode = 16 + 63;
    a.PosQuality = -5;
    // Last seen 250 seconds ago.
    a.LastSeen = Now() - SecondsToDays(250);
    ShowWindow();
    f->ShowTable(f->BigTablePlace());
    // The coordinate cells hold different texts in each format, so every column is checked once
    // per format.
    const CoordFormat formats[] = {CoordFormat::Decimal, CoordFormat::DegMinSec};
    for (CoordFormat format : formats) {
        w->Core().textOptions.Coordinates = format;
        // Two passes: the main table marks the stale age one pass later.
        for (int pass = 0; pass < 2; ++pass) {
            f->RefreshTable();
            f->FillTable();
        }
        QApplication::processEvents();
        for (AircraftGridView* grid : {f->MainGrid(), f->BigTable()->Grid()}) {
            SCOPED_TRACE(grid == f->MainGrid() ? "main" : "big");
            ASSERT_EQ(grid->model()->rowCount(), 1);
            QHeaderView* h = grid->horizontalHeader();
            const QFontMetrics captions(h->font());
            // The header style's margin, applied on each side of a caption.
            const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
            for (int c = 0; c < h->count(); ++c) {
                const QModelIndex index = grid->model()->index(0, c);
                const QString caption = h->model()->headerData(c, Qt::Horizontal).toString();
                const QString text = index.data().toString();
                SCOPED_TRACE((caption + QStringLiteral(": ") + text).toStdString());
                // The caption's letters and the header's margins on either side.
                EXPECT_GE(h->sectionSize(c), captions.horizontalAdvance(caption) + 2 * margin);
                // The cell as drawn is the left part of the same text in a
                // far wider column: nothing cut off, no "…".
                grid->scrollTo(index);
                QApplication::processEvents();
                const QRect cell = grid->visualRect(index);
                ASSERT_TRUE(grid->viewport()->rect().contains(cell));
                const QImage fitted = grid->viewport()->grab(cell).toImage();
                // The same narrow-against-600-px comparison as in the country test, applied to
                // every column of both grids.
                const int width = grid->columnWidth(c);
                grid->setColumnWidth(c, 600);
                QApplication::processEvents();
                const QImage wide = grid->viewport()->grab(cell).toImage();
                grid->setColumnWidth(c, width);
                QApplication::processEvents();
                EXPECT_EQ(fitted, wide);
            }
            // Scrolls back to the left so that the next grid or format starts from column 0.
            grid->scrollTo(grid->model()->index(0, 0));
        }
    }
    // The user cannot make a column narrower than that either.
    QHeaderView* h = f->BigTable()->Grid()->horizontalHeader();
    // Index 12 is "Sub-Type" among the big table's captions.
    const int subType = 12;
    const int width = h->sectionSize(subType);
    // Asks for a width of 20 px. The section keeps its width, so the header does not let it shrink
    // below its default.
    h->resizeSection(subType, 20);
    EXPECT_EQ(h->sectionSize(subType), width);
    // Sets the coordinate format back to Decimal; the loop above last set it to DegMinSec.
    w->Core().textOptions.Coordinates = CoordFormat::Decimal;
    f->BigTable()->hide();
}

TEST_F(TablesWindow, RowClickSelectsHighlightsAndSetsTheFilterAddress)
{
    const int slot = Add(0x3C6441, 2);
    Add(0x4B1234);
    f->RefreshTable();
    AircraftGridView* grid = f->MainGrid();
    // The grid is sized and shown on its own, without the main window being shown.
    grid->resize(600, 300);
    grid->show();
    QApplication::processEvents();
    // Rows in descending slot order: the first row is the second aircraft.
    ClickRow(grid, 1);
    EXPECT_EQ(w->Core().decoder.Filter().Address, 0x3C6441);
    // The click sets the highlight count and the highlighted plane's slot in the view's paint
    // state.
    EXPECT_EQ(w->Core().view.Paint.HighlightCount, 30);
    EXPECT_EQ(w->Core().view.Paint.HighlightPlane, slot);
    EXPECT_EQ(f->Tables().Selection.Slot(), slot);
    // Exactly one row is selected in the view.
    EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1);
}

// The address of the row a grid shows as chosen (selected and current),
// -1 when none or when the two differ.
int ChosenAddress(AircraftGridView* grid)
{
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    const QModelIndex current = grid->currentIndex();
    // A row counts as chosen only when it is the single selected row and also the current index.
    // Any other combination returns -1.
    if (rows.size() != 1 || !current.isValid() || current.row() != rows.first().row())
        return -1;
    return rows.first().data(AircraftTableModel::AddressRole).toInt();
}

// The rows of a grid whose middle is drawn in the highlight colour.
std::vector<int> RowsDrawnHighlighted(AircraftGridView* grid)
{
    const QImage shown = grid->viewport()->grab().toImage();
    // Both the active and the inactive highlight colours are counted, since the grid may or may
    // not have focus.
    const QRgb active = grid->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb inactive = grid->palette().color(QPalette::Inactive, QPalette::Highlight).rgb();
    std::vector<int> rows;
    for (int r = 0; r < grid->model()->rowCount(); ++r) {
        const QRect cell = grid->visualRect(grid->model()->index(r, 0));
        // Rows whose first cell has its centre outside the grabbed image are not looked at.
        if (!shown.rect().contains(cell.center()))
            continue;
        int marked = 0;
        // Samples the cell's middle scan line, leaving out its outermost pixels at either side.
        for (int x = cell.left() + 1; x < cell.right(); ++x) {
            const QRgb p = shown.pixel(x, cell.center().y());
            marked += p == active || p == inactive;
        }
        // More than a quarter of the pixels in the highlight colour is enough, which allows for
        // text drawn over the highlight.
        if (marked > cell.width() / 4)
            rows.push_back(r);
    }
    return rows;
}

int RowOf(AircraftGridView* grid, int address)
{
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data(AircraftTableModel::AddressRole).toInt() == address)
            return r;
    // Returns -1 when no row shows the address.
    return -1;
}

TEST_F(TablesWindow, AfterAPassTheChosenRowIsTheSelectedAircraftsAndTheKeysMoveFromThere)
{
    // Sorted by "Alt", highest first: 100001, 100002, 100003, 100004, 100005.
    const int addresses[] = {0x100001, 0x100002, 0x100003, 0x100004, 0x100005};
    int slotOf[5];
    for (int i = 0; i < 5; ++i) {
        slotOf[i] = Add(addresses[i], 2);
        // The altitudes are 30000, 29000, 28000, 27000 and 26000 for the five addresses in turn.
        Planes()[slotOf[i]].Altitude = 30000 - 1000 * i;
        Planes()[slotOf[i]].Airborne = 1;
    }
    ShowWindow();
    f->ShowTable(f->BigTablePlace());
    QApplication::processEvents();
    const struct {
        const char* table;
        AircraftGridView* grid;
        int altitudeColumn;
    } tables[] = {{"main", f->MainGrid(), 4}, {"big", f->BigTable()->Grid(), 5}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        // Restored at the start of each table's iteration, because the previous iteration changed
        // slotOf[1]'s altitude.
        for (int i = 0; i < 5; ++i)
            Planes()[slotOf[i]].Altitude = 30000 - 1000 * i;
        f->Tables().Selection.Clear();
        f->Tables().SortColumn = kSortSlot;
        f->Tables().SortReverse = false;
        auto pass = [&] {
            f->RefreshTable();
            f->FillTable();
            QApplication::processEvents();
        };
        pass();
        QHeaderView* h = t.grid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, SectionMiddle(h, t.altitudeColumn));
        // With the "Alt" sort descending, 0x100002 at 29000 is in row 1.
        ASSERT_EQ(RowOf(t.grid, 0x100002), 1);
        ClickRow(t.grid, 1);
        ASSERT_EQ(f->Tables().Selection.Address(), 0x100002);
        EXPECT_EQ(ChosenAddress(t.grid), 0x100002);

        // It descends below two others: the pass shows it two rows down,
        // and the chosen row goes with it.
        Planes()[slotOf[1]].Altitude = 26500;
        pass();
        ASSERT_EQ(RowOf(t.grid, 0x100002), 3);
        EXPECT_EQ(f->Tables().Selection.Address(), 0x100002);
        EXPECT_EQ(ChosenAddress(t.grid), 0x100002);
        EXPECT_EQ(RowsDrawnHighlighted(t.grid), std::vector<int>{3});

        // Down chooses the row below it, as a click on that row would.
        t.grid->setFocus();
        // From row 3, Down moves to row 4, which holds 0x100005.
        QTest::keyClick(t.grid, Qt::Key_Down);
        EXPECT_EQ(f->Tables().Selection.Address(), 0x100005);
        EXPECT_EQ(ChosenAddress(t.grid), 0x100005);
        // Two presses of Up move from row 4 to row 2, which holds 0x100004.
        QTest::keyClick(t.grid, Qt::Key_Up);
        QTest::keyClick(t.grid, Qt::Key_Up);
        EXPECT_EQ(f->Tables().Selection.Address(), 0x100004);

        // Chosen on the map, another aircraft: the next pass marks its row.
        f->Tables().Selection.Select(slotOf[0], 0x100001);
        pass();
        EXPECT_EQ(ChosenAddress(t.grid), 0x100001);
        EXPECT_EQ(RowsDrawnHighlighted(t.grid), std::vector<int>{0});

        // No aircraft selected: no row is marked.
        f->Tables().Selection.Clear();
        pass();
        EXPECT_TRUE(t.grid->selectionModel()->selectedRows().isEmpty());
        EXPECT_TRUE(RowsDrawnHighlighted(t.grid).empty());
    }
    f->BigTable()->hide();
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
    w->Find<WatchFeature>()->SetFilterAddress(-1);   // the filter window follows nobody
    // The row still names the departed aircraft while its slot now holds a different address, so
    // the click must leave the filter, the selection and the highlight unchanged.
    ClickRow(grid, 0);
    EXPECT_EQ(w->Core().decoder.Filter().Address, -1);
    EXPECT_EQ(f->Tables().Selection.Slot(), -1);
    EXPECT_EQ(w->Core().view.Paint.HighlightCount, 0);
}

TEST_F(TablesWindow, BigTableWindowLockedCoversTheMainWindow)
{
    // The big table exists before it is first shown.
    BigTableWindow* big = f->BigTable();
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->windowTitle(), QStringLiteral("Table of detected aircraft"));
    EXPECT_FALSE(big->isVisible());
    auto* locked = Child(*w, "lockedtomainwindow1");
    ASSERT_NE(locked, nullptr);
    // The big table starts locked to the main window.
    EXPECT_TRUE(locked->isChecked());
    Add(0x3C6441);
    w->move(40, 30);
    w->resize(1300, 820);
    // A rectangle different from the main window's, which locked mode must not use.
    f->BigTablePlace() = WindowRect{5, 6, 700, 500};
    Child(*w, "activate1")->trigger();
    EXPECT_TRUE(big->isVisible());
    EXPECT_TRUE(f->TableFormVisible());
    // When locked, the big table takes the main window's position and size.
    EXPECT_EQ(big->x(), w->x());
    EXPECT_EQ(big->y(), w->y());
    EXPECT_EQ(big->width(), w->width());
    EXPECT_EQ(big->height(), w->height());
    // Shown and filled.
    EXPECT_EQ(big->Grid()->model()->rowCount(), 1);
    // 20 columns, matching the big table's captions.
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
    // Triggering the checked item clears it, which unlocks the big table.
    Child(*w, "lockedtomainwindow1")->trigger();
    EXPECT_FALSE(f->LockedToMainWindow());
    f->BigTablePlace() = WindowRect{60, 70, 800, 500};
    // Once unlocked, the window's geometry comes from BigTablePlace and not from the main window.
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
        // The Mode A values for the three slots are 0, 7 and 2.
        Planes()[s].ModeA = static_cast<uint16_t>(i == 1 ? 7 : i);
    }
    f->ShowTable(f->BigTablePlace());
    AircraftGridView* grid = f->BigTable()->Grid();
    QHeaderView* h = grid->horizontalHeader();
    // Widening the header brings column 14 into the viewport, so its middle can be pressed.
    h->resize(2000, h->height());
    Press(h->viewport(), SectionMiddle(h, 14));   // "Squawk"
    EXPECT_EQ(f->Tables().SortColumn, kSortModeA);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    f->RefreshTable();
    // The main table, once refreshed, follows the same shared sort key that the big table set.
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
    // The 5-minute item is checked by default.
    EXPECT_TRUE(item5->isChecked());
    EXPECT_EQ(never->text(), QStringLiteral("after 10 houres"));
    item20->trigger();
    EXPECT_EQ(f->Tables().AircraftDrop, 20);
    // Checking one drop item unchecks the one that was checked before.
    EXPECT_TRUE(item20->isChecked());
    EXPECT_FALSE(item5->isChecked());
    never->trigger();
    // 36000 seconds is ten hours, the span the item's caption names.
    EXPECT_EQ(f->Tables().AircraftDrop, 36000);
}

TEST_F(TablesWindow, SettingsRows)
{
    const InitFile& t = w->Settings();
    for (const char* k : {"TableFormLeft", "TableFormTop", "TableFormWidth", "TableFormHeight", "TableFormLocked",
                          "AircraftDrop20s", "AircraftDrop1min", "AircraftDrop5min", "AircraftDrop30min",
                          "AircraftDrop1hour", "AircraftDrop10houre"})
        EXPECT_TRUE(t.Has(QLatin1String(k))) << k;
    testsupport::RecordingInfoSink info;
    // Applying one written line switches the drop time to 60 seconds.
    t.ApplyLine(WriteInitBool(QStringLiteral("AircraftDrop1min"), true), info);
    EXPECT_EQ(f->Tables().AircraftDrop, 60);
    // The menu's check mark follows the setting.
    EXPECT_TRUE(Child(*w, "after1min1")->isChecked());
    t.ApplyLine(WriteInitBool(QStringLiteral("TableFormLocked"), false), info);
    EXPECT_FALSE(f->LockedToMainWindow());
    t.ApplyLine(WriteInitInt(QStringLiteral("TableFormWidth"), 777), info);
    EXPECT_EQ(f->BigTablePlace().Width, 777);
    const QByteArray text = t.Render(QStringLiteral("01.01.2026"));
    // Each rendered entry ends with CR LF.
    EXPECT_TRUE(text.contains(WriteInitBool(QStringLiteral("AircraftDrop1min"), true).toLatin1() + "\r\n"))
        << text.constData();
    // Only the drop entry now chosen is written; the unchecked 5-minute entry is absent.
    EXPECT_FALSE(text.contains("AircraftDrop5min"));
    EXPECT_TRUE(text.contains(WriteInitBool(QStringLiteral("TableFormLocked"), false).toLatin1() + "\r\n"));
    // The big table's keys follow the main window's.
    EXPECT_LT(text.indexOf("FormHeight"), text.indexOf("TableFormLeft"));
}

TEST_F(TablesWindow, BigTablePlaceStartsAsTheMainWindowsBounds)
{
    const WindowRect& r = f->BigTablePlace();
    // Before any setting applies, the big table's place equals the main window's bounds.
    EXPECT_EQ(r.Left, w->x());
    EXPECT_EQ(r.Top, w->y());
    EXPECT_EQ(r.Width, w->width());
    EXPECT_EQ(r.Height, w->height());
}

class TablesSettingsFile : public ShellFixture {};

TEST_F(TablesSettingsFile, TheFileSetsThePlaceAndTheMainWindowStandsForMissingKeys)
{
    // The file is written into the fixture's directory before Start, so the window reads it while
    // starting.
    QFile file(dir + QStringLiteral("initfile.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QStringList lines{WriteInitInt(QStringLiteral("FormLeft"), 50),       WriteInitInt(QStringLiteral("FormTop"), 40),
                      WriteInitInt(QStringLiteral("FormWidth"), 1300),    WriteInitInt(QStringLiteral("FormHeight"), 820),
                      WriteInitInt(QStringLiteral("TableFormLeft"), 11),  WriteInitInt(QStringLiteral("TableFormWidth"), 900),
                      WriteInitBool(QStringLiteral("TableFormLocked"), false),
                      WriteInitBool(QStringLiteral("AircraftDrop30min"), true)};
    // Lines are joined with CR LF and followed by an end-marker line.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n#end of ini-file\r\n")).toLatin1());
    file.close();
    auto w = Start();
    auto* f = w->Find<AircraftTablesFeature>();
    const WindowRect& r = f->BigTablePlace();
    EXPECT_EQ(r.Left, 11);
    EXPECT_EQ(r.Width, 900);
    // The file names no TableFormTop or TableFormHeight, so those come from the main window.
    EXPECT_EQ(r.Top, w->y());
    EXPECT_EQ(r.Height, w->height());
    EXPECT_FALSE(f->LockedToMainWindow());
    // The 30-minute drop entry gives 1800 seconds.
    EXPECT_EQ(f->Tables().AircraftDrop, 1800);
}

} // namespace
