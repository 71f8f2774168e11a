// Paths through the real main window that cross features, checked by what
// the user meets: the info box the map paints (its country, the aircraft a
// table row or an arrow key selects, none once that aircraft is gone), the
// coordinate and heading formats the Config menu chooses as the tables and
// the info box write them, the radar sites an interrogator choice shows,
// and the error log's lines of a failing main-loop step.
#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <utility>
#include <stdexcept>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "aircraftdata/ui/aircraft_grid_view.h"
#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "aircraftdata/ui/big_table_window.h"
#include "display/aircraft_labels.h"
#include "display/ui/map_feature.h"
#include "platform/canvas.h"
#include "platform/geo_point.h"
#include "platform/tdatetime.h"
#include "sim/fake_serial_port.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;
namespace sim = korvantis::sim;

namespace {

// Addresses of Canada and of Germany.
constexpr int kCanadian = 0xC0FFEE;
constexpr int kGerman = 0x3C6441;

class CrossFeatureTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        w = Start();
        w->show();
        map = w->Find<MapFeature>();
        tables = w->Find<AircraftTablesFeature>();
        ASSERT_NE(map, nullptr);
        ASSERT_NE(tables, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([&] { return map->Image()->isVisible(); }));
        // Texts on an opaque box: the info box's pixels are the same over
        // whatever the map shows below them.
        QAction* opaque = Child<QAction>(*w, "backgroundnottransparent1");
        if (!opaque->isChecked())
            opaque->trigger();
        ASSERT_TRUE(map->Display().Layers.OpaqueTextOverlay);
    }
    void TearDown() override
    {
        w.reset();
        ShellFixture::TearDown();
    }

    AircraftTable& Planes() { return *w->Core().planes; }
    ViewState& View() { return w->Core().view; }
    QString Country(int address) { return w->Find<AircraftDataFeature>()->Countries().CountryName(address); }

    // A new aircraft at the map's centre with one track point.
    int Add(int address)
    {
        const int slot = Planes().NewAircraft(address);
        EXPECT_LT(slot, Planes().Capacity());
        AircraftRecord& a = Planes()[slot];
        a.Airborne = 1;
        a.Altitude = 31000;
        a.Lat = View().CenterLat * 180.0 / 3.14159265358979323846;
        a.Lon = View().CenterLon * 180.0 / 3.14159265358979323846;
        GeoPoint p = MakeGeoPoint(View().CenterLat, View().CenterLon);
        p.Visible = true;
        a.Track[0] = p;
        a.TrackLast = 0;
        a.LastSeen = Now();
        return slot;
    }

    // The requests waiting are painted, then one more painting as the main
    // loop makes it; answers the picture shown.
    const QImage& Painted()
    {
        QApplication::processEvents();
        map->Repaint(false, false);
        return map->Image()->Picture();
    }

    // Whether the picture shows text with its top-left corner at (x, y) as
    // the info box writes it: in the overlay colour on a box of the
    // background colour, in the map's font.
    bool ShowsText(const QImage& shown, int x, int y, const QString& text)
    {
        SituationDisplay& d = map->Display();
        QImage ref(200, 40, shown.format());
        ref.setDotsPerMeterX(shown.dotsPerMeterX());
        ref.setDotsPerMeterY(shown.dotsPerMeterY());
        const QRgb untouched = qRgb(1, 2, 3);
        ref.fill(untouched);
        {
            Canvas c(&ref);
            c.SetFontSize(d.Bitmaps.MapCanvas.FontSize());
            c.SetFontColor(d.Colours.Overlay);
            c.SetBrushColor(d.Colours.Back);
            c.TextOut(0, 0, text);
            c.End();
        }
        int compared = 0;
        for (int ry = 0; ry < ref.height(); ++ry)
            for (int rx = 0; rx < ref.width(); ++rx) {
                if (ref.pixel(rx, ry) == untouched)
                    continue;
                ++compared;
                const int px = x + rx, py = y + ry;
                if (px >= shown.width() || py >= shown.height() || shown.pixel(px, py) != ref.pixel(rx, ry))
                    return false;
            }
        return compared > 0;
    }

    // Where the info box's values begin in the map's font.
    int ValueX() { return InfoBoxValueX(map->Display().Bitmaps.MapCanvas, View().ScaleFactor); }

    // The columns of text's ink written as the info box writes it, from its
    // left edge: first and last.
    std::pair<int, int> InkColumns(const QString& text)
    {
        SituationDisplay& d = map->Display();
        QImage ref(200, 40, QImage::Format_RGB32);
        ref.fill(Qt::white);
        {
            Canvas c(&ref);
            c.SetFontSize(d.Bitmaps.MapCanvas.FontSize());
            c.SetFontColor(0x000000);
            c.SetBrushStyle(BrushStyle::Clear);
            c.TextOut(0, 0, text);
            c.End();
        }
        int first = -1, last = -1;
        for (int x = 0; x < ref.width(); ++x)
            for (int y = 0; y < ref.height(); ++y)
                if (ref.pixel(x, y) != qRgb(255, 255, 255)) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }

    // Whether the info box of the aircraft in slot shows this row (its
    // label and value at the row's place).
    bool InfoRowShown(const QImage& shown, int slot, const QString& label)
    {
        const AircraftRecord& a = Planes()[slot];
        const std::vector<InfoRow> rows = InfoBoxRows(a, slot, Country(a.Icao24), w->Core().textOptions);
        const int s = View().ScaleFactor;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (rows[k].Label != label)
                continue;
            const int y = 8 + 5 * s + 16 * static_cast<int>(k);
            return ShowsText(shown, 5 * s, y, rows[k].Label) && ShowsText(shown, ValueX(), y, rows[k].Value);
        }
        ADD_FAILURE() << "no row " << label.toStdString();
        return false;
    }

    // The row of a table showing the address.
    static int RowOf(AircraftGridView* grid, int address)
    {
        const QString hex = QStringLiteral("%1").arg(address, 6, 16, QLatin1Char('0')).toUpper();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, 1).data().toString().trimmed() == hex)
                return r;
        return -1;
    }
    static void ClickRow(AircraftGridView* grid, int row)
    {
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    }
    // The grid of a table, shown and filled by the pass the main loop runs.
    AircraftGridView* ShownGrid(TableKind kind)
    {
        tables->RefreshTable();
        AircraftGridView* grid = tables->MainGrid();
        if (kind == TableKind::Big) {
            tables->ActivateBigTable();
            grid = tables->BigTable()->Grid();
        }
        grid->show();
        EXPECT_TRUE(testsupport::WaitFor([&] { return grid->isVisible(); }));
        QApplication::processEvents();
        return grid;
    }

    std::unique_ptr<MainWindow> w;
    MapFeature* map = nullptr;
    AircraftTablesFeature* tables = nullptr;
};

} // namespace

TEST_F(CrossFeatureTest, TheInfoBoxNamesTheCountryTheTableShows)
{
    const int slot = Add(kCanadian);
    ASSERT_EQ(Country(kCanadian).trimmed(), QStringLiteral("Canada"));
    // The table's pass shows the country in "Regist." of an unknown aircraft.
    AircraftGridView* grid = ShownGrid(TableKind::Main);
    const int row = RowOf(grid, kCanadian);
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid->model()->index(row, 2).data().toString().trimmed(), QStringLiteral("Canada"));

    // A click on the aircraft on the map selects it; the info box names
    // the same country.
    Painted();
    const QImage& bm = map->Display().Bitmaps.Map;
    ASSERT_EQ(bm.size(), map->Image()->size());
    const QPoint on(bm.width() / 2 + 3, bm.height() / 2 + 3);
    QTest::mouseClick(map->Image(), Qt::LeftButton, Qt::NoModifier, on);
    ASSERT_EQ(View().Selected.Slot(), slot);
    const QImage& shown = Painted();
    EXPECT_TRUE(InfoRowShown(shown, slot, QStringLiteral("ICAO24")));
    EXPECT_TRUE(InfoRowShown(shown, slot, QStringLiteral("Nation")));
}

TEST_F(CrossFeatureTest, ARowClickOrAnArrowKeyInEitherTableSelectsTheAircraftForTheInfoBox)
{
    for (const TableKind kind : {TableKind::Main, TableKind::Big}) {
        SCOPED_TRACE(kind == TableKind::Main ? "main table" : "big table");
        Planes().Clear();
        View().Selected.Clear();
        const int canadian = Add(kCanadian);
        const int german = Add(kGerman);
        AircraftGridView* grid = ShownGrid(kind);
        const int canadianRow = RowOf(grid, kCanadian), germanRow = RowOf(grid, kGerman);
        ASSERT_GE(canadianRow, 0);
        ASSERT_EQ(germanRow, canadianRow == 0 ? 1 : 0);

        // Nothing selected: no info box.
        EXPECT_FALSE(InfoRowShown(Painted(), canadian, QStringLiteral("Nr.")));

        ClickRow(grid, canadianRow);
        const QImage& afterClick = Painted();
        EXPECT_TRUE(InfoRowShown(afterClick, canadian, QStringLiteral("ICAO24")));
        EXPECT_TRUE(InfoRowShown(afterClick, canadian, QStringLiteral("Nation")));
        EXPECT_FALSE(InfoRowShown(afterClick, german, QStringLiteral("ICAO24")));

        // The arrow key to the other row selects its aircraft, as a click.
        QTest::keyClick(grid, germanRow > canadianRow ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(grid->currentIndex().row(), germanRow);
        const QImage& afterKey = Painted();
        EXPECT_TRUE(InfoRowShown(afterKey, german, QStringLiteral("ICAO24")));
        EXPECT_FALSE(InfoRowShown(afterKey, canadian, QStringLiteral("ICAO24")));
        EXPECT_EQ(w->Core().decoder.Filter().Address, kGerman);
        if (kind == TableKind::Big)
            tables->BigTable()->hide();
    }
}

TEST_F(CrossFeatureTest, TheInfoBoxEndsWithTheDroppedAircraftAndNeverShowsTheNextInItsSlot)
{
    const int slot = Add(kCanadian);
    AircraftGridView* grid = ShownGrid(TableKind::Main);
    ClickRow(grid, RowOf(grid, kCanadian));
    ASSERT_TRUE(InfoRowShown(Painted(), slot, QStringLiteral("ICAO24")));

    // Silent beyond the drop time: the table's pass drops it.
    Planes()[slot].LastSeen = Now() - SecondsToDays(tables->Tables().AircraftDrop + 60);
    tables->RefreshTable();
    ASSERT_FALSE(Planes()[slot].InUse);
    const QImage& afterDrop = Painted();
    EXPECT_FALSE(ShowsText(afterDrop, 5 * View().ScaleFactor, 8 + 5 * View().ScaleFactor, QStringLiteral("Nr.")));

    // A new aircraft takes the slot: still no info box, neither for it nor
    // for the one that left.
    ASSERT_EQ(Add(kGerman), slot);
    const QImage& afterNew = Painted();
    EXPECT_FALSE(InfoRowShown(afterNew, slot, QStringLiteral("Nr.")));
    EXPECT_FALSE(InfoRowShown(afterNew, slot, QStringLiteral("ICAO24")));
    const int s = View().ScaleFactor;
    EXPECT_FALSE(ShowsText(afterNew, ValueX(), 8 + 5 * s + 16, QStringLiteral("C0FFEE")));
}

TEST_F(CrossFeatureTest, TheConfigMenusTextChoicesReachTheTablesAndTheInfoBox)
{
    const int slot = Add(kCanadian);
    AircraftRecord& a = Planes()[slot];
    a.Lat = 50.5;
    a.Lon = 8.25;
    a.Heading = 3.0 * 3.14159265358979323846 / 2.0;   // 270 degrees
    AircraftGridView* grid = ShownGrid(TableKind::Main);
    ClickRow(grid, RowOf(grid, kCanadian));
    AircraftGridView* big = ShownGrid(TableKind::Big);
    const QString deg(QChar(0x00B0));
    // The row of the info box with this label shows value (which rows the
    // box has does not depend on the formats).
    const auto infoShows = [&](const QImage& shown, const QString& label, const QString& value) {
        const std::vector<InfoRow> rows = InfoBoxRows(a, slot, Country(a.Icao24), TextOptions{});
        const int s = View().ScaleFactor;
        for (size_t k = 0; k < rows.size(); ++k)
            if (rows[k].Label == label)
                return ShowsText(shown, ValueX(), 8 + 5 * s + 16 * static_cast<int>(k), value);
        return false;
    };
    // Main table: heading in column 8; big table: latitude and longitude in
    // columns 6 and 7, heading in 9.
    const auto cell = [](AircraftGridView* g, int column) {
        return g->model()->index(RowOf(g, kCanadian), column).data().toString();
    };

    const struct {
        const char* item;       // the Config menu item chosen
        const char* heading;    // the heading as the tables write it
        QString lat, lon;
    } choices[] = {
        {"N03591", "-90", "50.5000" + deg, "8.2500" + deg},
        {"N5111221", "-90", "50" + deg + " 30' 0''", "8" + deg + " 15' 0''"},
        {"N5111222", "-90", "50" + deg + " 30.00'", "8" + deg + " 15.00'"},
        {"N03601", "270", "50" + deg + " 30.00'", "8" + deg + " 15.00'"},
        {"N5112341", "270", "50.5000" + deg, "8.2500" + deg},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.item);
        Child<QAction>(*w, c.item)->trigger();
        tables->RefreshTable();
        tables->FillTable();
        EXPECT_EQ(cell(grid, 8), QString::fromLatin1(c.heading));
        EXPECT_EQ(cell(big, 9), QString::fromLatin1(c.heading));
        EXPECT_EQ(cell(big, 6), c.lat);
        EXPECT_EQ(cell(big, 7), c.lon);
        const QImage& shown = Painted();
        EXPECT_TRUE(infoShows(shown, QStringLiteral("Lat."), c.lat));
        EXPECT_TRUE(infoShows(shown, QStringLiteral("Long."), c.lon));
        EXPECT_TRUE(infoShows(shown, QStringLiteral("Head."), QString::fromLatin1(c.heading) + deg));
    }
}

TEST_F(CrossFeatureTest, AnInterrogatorChoiceShowsTheRadarSitesAndTheItemFollows)
{
    // One radar site north-east of the centre.
    RadarSite site{};
    site.Name.Set(QStringLiteral("TESTSITE"));
    site.Position = MakeGeoPoint(View().CenterLat + 0.01, View().CenterLon + 0.015);
    MapTables& t = map->Display().Tables;
    ASSERT_TRUE(t.RadarSites.Append(site));
    const int index = t.RadarSites.Filled().Last;
    QAction* radar = Child<QAction>(*w, "GroundRADAR1");
    ASSERT_FALSE(radar->isChecked());

    // Iff-coloured pixels on the site's circle.
    const uint32_t iff = map->Display().Colours.Iff;
    auto ringPixels = [&](const QImage& shown, QPoint at) {
        int n = 0;
        for (int y = at.y() - 6; y <= at.y() + 6; ++y)
            for (int x = at.x() - 6; x <= at.x() + 6; ++x)
                if (x >= 0 && y >= 0 && x < shown.width() && y < shown.height() &&
                    BgrFromRgb(shown.pixel(x, y)) == iff)
                    ++n;
        return n;
    };

    Child<QAction>(*w, "N11")->trigger();
    EXPECT_TRUE(radar->isChecked());
    EXPECT_TRUE(w->Core().decoder.GroundRadarShown());
    const RadarSite& projected = t.RadarSites[index];
    ASSERT_TRUE(projected.Position.Visible);
    const QImage& bm = map->Display().Bitmaps.Map;
    const QPoint at(bm.width() / 2 + projected.Position.X, bm.height() / 2 + projected.Position.Y);
    ASSERT_TRUE(QRect(10, 10, bm.width() - 20, bm.height() - 20).contains(at)) << at.x() << "," << at.y();
    EXPECT_GE(ringPixels(Painted(), at), 8);

    // The next click on the item turns the layer off, mark and all.
    radar->trigger();
    EXPECT_FALSE(radar->isChecked());
    EXPECT_FALSE(w->Core().decoder.GroundRadarShown());
    EXPECT_EQ(ringPixels(Painted(), at), 0);
    // And on again.
    radar->trigger();
    EXPECT_TRUE(radar->isChecked());
    EXPECT_GE(ringPixels(Painted(), at), 8);
}

namespace {

// A decoder port whose every read fails.
class BrokenPort : public sim::FakeSerialPort {
public:
    qint64 BytesWaiting() override { throw std::runtime_error("port gone"); }
    qint64 Read(char*, qint64) override { throw std::runtime_error("port gone"); }
    QByteArray ReadTimed(qint64, int) override { throw std::runtime_error("port gone"); }
};

class ErrorLogTest : public ShellFixture {};

} // namespace

TEST_F(ErrorLogTest, AFailingMainLoopStepIsOneErrorLogLinePerFailure)
{
    auto f = Start({QStringLiteral("/E")});
    auto* port = new BrokenPort;
    DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
    port->open = true;
    constexpr int kTicks = 3;
    for (int i = 0; i < kTicks; ++i)
        f->Tick();
    f->close();

    QStringList lines;
    const QStringList logs = QDir(dir + QStringLiteral("log")).entryList({QStringLiteral("errorlog*")}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    QFile file(dir + QStringLiteral("log/") + logs[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QByteArray& l : file.readAll().split('\n'))
        if (l.trimmed().endsWith(" : Workoff"))
            lines << QString::fromLatin1(l.trimmed());
    EXPECT_EQ(lines.size(), kTicks) << lines.join(QLatin1Char('|')).toStdString();
}

TEST_F(CrossFeatureTest, TheInfoBoxValuesStandClearOfTheWidestLabel)
{
    const int slot = Add(kGerman);
    AircraftRecord& a = Planes()[slot];
    a.ModeA = 0x4662;
    a.ModeAText.Set(QStringLiteral("4662"));
    a.Speed = 451;
    View().Selected.Select(slot, a.Icao24);
    const QImage& shown = Painted();
    for (const char* label : {"Nr.", "ICAO24", "Nation", "Alt.", "Lat.", "Long.", "Speed", "Squawk."})
        EXPECT_TRUE(InfoRowShown(shown, slot, QString::fromLatin1(label))) << label;

    // Between the last ink of "Squawk." and the first of its value a gap
    // of blank columns, as wide as the margin before the labels.
    const int s = View().ScaleFactor;
    const int labelEnd = 5 * s + InkColumns(QStringLiteral("Squawk.")).second;
    const int valueStart = ValueX() + InkColumns(QStringLiteral("4662")).first;
    EXPECT_GE(valueStart - labelEnd - 1, 4 * s) << "label ends at " << labelEnd << ", value starts at " << valueStart;
    // The widest label of all sets the column, whichever rows are shown.
    for (const char* label : {"Regist.", "Ident.", "Head.", "Type"})
        EXPECT_LT(5 * s + InkColumns(QString::fromLatin1(label)).second, ValueX()) << label;
}

TEST_F(CrossFeatureTest, TheInfoBoxFollowsTheAircraftHiddenFromTheMap)
{
    const int slot = Add(kGerman);
    AircraftRecord& a = Planes()[slot];
    a.Colour = 0x0000FF;
    map->Display().Layers.ColourByAltitude = false;
    View().Selected.Select(slot, a.Icao24);
    const auto aircraftPixels = [&](const QImage& shown) {
        int n = 0;
        for (int y = shown.height() / 2 - 6; y <= shown.height() / 2 + 6; ++y)
            for (int x = shown.width() / 2 - 6; x <= shown.width() / 2 + 6; ++x)
                if (BgrFromRgb(shown.pixel(x, y)) == 0x0000FF) ++n;
        return n;
    };
    ASSERT_TRUE(InfoRowShown(Painted(), slot, QStringLiteral("ICAO24")));

    // Silent for more than 10 s: the table's pass marks it stale; shown
    // with its cross and info box while "hide it after 20 sec" is off.
    a.LastSeen = Now() - SecondsToDays(15);
    tables->RefreshTable();
    ASSERT_TRUE(a.Stale);
    ASSERT_TRUE(a.InUse);
    EXPECT_GT(aircraftPixels(Painted()), 0);
    EXPECT_TRUE(InfoRowShown(Painted(), slot, QStringLiteral("ICAO24")));

    QAction* hide = Child<QAction>(*w, "hideitafter20sec1");
    ASSERT_FALSE(hide->isChecked());
    hide->trigger();
    const QImage& hidden = Painted();
    EXPECT_EQ(aircraftPixels(hidden), 0);
    EXPECT_FALSE(InfoRowShown(hidden, slot, QStringLiteral("ICAO24")));
    EXPECT_FALSE(InfoRowShown(hidden, slot, QStringLiteral("Nr.")));
    EXPECT_EQ(View().Selected.SlotIn(Planes()), slot);   // still the selection

    // Heard again: back on the map with its box.
    a.LastSeen = Now();
    tables->RefreshTable();
    ASSERT_FALSE(a.Stale);
    const QImage& back = Painted();
    EXPECT_GT(aircraftPixels(back), 0);
    EXPECT_TRUE(InfoRowShown(back, slot, QStringLiteral("ICAO24")));
    hide->trigger();
}
