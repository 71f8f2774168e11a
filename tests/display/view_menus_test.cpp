/*
 * Checks the View, Colors and Config menus of the main window against the live map state they
 * drive, and the settings file that saves and restores them. ViewMenusTest starts one window per
 * test and looks up its view-menus and map features. It replaces the colour dialog with a queue of
 * canned answers and exposes the map's layers, colours, paint-pass count and shown picture. Each
 * test triggers actions or feeds settings lines through Apply. It then compares check marks, layer
 * fields, repaint counts, pixels and the lines the settings writer would produce. Several tests
 * start a second window to check what survives a restart.
 */
#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"
#include "tests/recording_info_sink.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QRegularExpression>
#include <deque>
#include <map>

#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "display/map_style.h"
#include "display/ui/map_feature.h"
#include "display/ui/view_menus_feature.h"
#include "intake/text_helpers.h"
#include "mapdata/places.h"
#include "platform/canvas.h"
#include "platform/settings_file.h"
#include "shell/main_window.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
using namespace korvantis::display::ui;
using namespace korvantis::mapdata;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;
using namespace korvantis::shell;

namespace {

// Four towns of 0.2, 0.5, 2 and 5 million people.
void WriteTowns(const QString& dir)
{
    // Each line holds a code, two numeric fields, a population in millions and, after a tab, the
    // town name, with CRLF endings and a closing % line. The populations sit on both sides of
    // every town threshold item, so each threshold keeps a different subset.
    testsupport::Write(dir + QStringLiteral("extra/citys.txt"),
                       "A10 50 0 0.2\tSmall\r\nA11 50 0 0.5\tMiddle\r\nB12 50 0 2\tLarge\r\nC13 50 0 5\tHuge\r\n%\r\n");
}

// Collects the names in table order, so a comparison checks both which towns passed the threshold
// and the order in which they were loaded.
QStringList TownNames(const TownTable& towns)
{
    QStringList names;
    for (int i = 0; i < towns.Count(); ++i) names << towns[i].Name.Str();
    return names;
}

// Fixture that gives every test a fresh, shown main window with its view-menus and map features
// found, the colour dialog answered from a queue, and helpers that read the map's state and the
// settings writer's output.
class ViewMenusTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The base setup must run first, because Start relies on whatever ShellFixture prepares.
        ShellFixture::SetUp();
        // Start comes from ShellFixture and returns the window the test drives; the feature
        // pointers below belong to this window and go stale when it is replaced.
        w = Start();
        menus = w->Find<ViewMenusFeature>();
        map = w->Find<MapFeature>();
        // ASSERT in SetUp stops the test before its body runs, so no test dereferences a missing
        // feature.
        ASSERT_NE(menus, nullptr);
        ASSERT_NE(map, nullptr);
        // The map is painted while it can be seen.
        w->show();
        // Waiting until the map reports it is exposed makes Image() hold a painted picture before
        // any pixel is read.
        ASSERT_TRUE(testsupport::WaitFor([&] { return map->Exposed(); }));
        // The colour dialog is never opened: answers come from the queue.
        menus->ChooseColour = [this](uint32_t& colour) {
            ++dialogs;
            if (answers.empty())
                return false;
            const auto a = answers.front();
            answers.pop_front();
            if (a.first)
                colour = a.second;
            return a.first;
        };
    }
    void TearDown() override
    {
        // The window is released before the base teardown runs, so it is gone before the fixture's
        // own cleanup.
        w.reset();
        ShellFixture::TearDown();
    }

    // Finds an action by object name anywhere under the window; it can return null, which the
    // tests assert against before use.
    QAction* A(const char* name) { return Child<QAction>(*w, name); }
    // References into the live display state, so tests can both read the values the menus set and
    // change them directly.
    MapLayers& L() { return map->Display().Layers; }
    MapColours& C() { return map->Display().Colours; }
    // Number of static paint passes so far; tests take it before a click and compare afterwards to
    // see whether the click repainted exactly once or not at all.
    int Passes() { return map->Display().StaticPasses; }
    // Tests set this panel to "-" before a click; finding other text afterwards means the click
    // re-projected the map.
    QString CenterPanel() { return w->StatusPanel(0)->text(); }
    // The pixel of the map picture shown, as $00BBGGRR.
    uint32_t ShownPixel(int x, int y) { return BgrFromRgb(map->Image()->Picture().pixel(x, y)); }
    void Apply(const QString& line)
    {
        // A fresh sink per call catches the messages of just this line, which are then appended to
        // applyInfo.
        testsupport::RecordingInfoSink info;
        // Feeds one line through the same reader used for the settings file, so the menus react as
        // they would on start-up.
        w->Settings().ApplyLine(line, info);
        applyInfo << info.lines;
    }
    // The key lines of the file as the writer would make it now.
    QStringList WrittenLines()
    {
        // The settings are rendered in memory, not read from disk, so the lines show the current
        // state of the menus.
        QStringList out;
        // The rendered text is split on LF; a trailing CR is chopped so CRLF lines compare equal
        // to plain strings.
        for (const QByteArray& l : w->Settings().Render(QStringLiteral("x")).split('\n')) {
            QByteArray t = l;
            if (t.endsWith('\r'))
                t.chop(1);
            // Blank lines and lines starting with '#' are dropped, leaving only key lines.
            if (!t.isEmpty() && !t.startsWith('#'))
                out << QString::fromLatin1(t);
        }
        return out;
    }
    QStringList WrittenKeys()
    {
        QStringList keys;
        for (const QString& l : WrittenLines())
            keys << l.left(l.indexOf(QLatin1Char(' '))).left(l.indexOf(QLatin1Char('=')));
        return keys;
    }

    std::unique_ptr<MainWindow> w;
    ViewMenusFeature* menus = nullptr;
    MapFeature* map = nullptr;
    int dialogs = 0;
    // Queued answers for ChooseColour, consumed front first: first is accept or cancel, second the
    // colour given on accept.
    std::deque<std::pair<bool, uint32_t>> answers;
    // Collects info lines over every Apply in one test, so an error reported by an earlier line
    // can still be found.
    QStringList applyInfo;
};

// One menu action by object name, with its expected caption and default check state.
struct ItemSpec {
    const char* name;
    const char* caption;
    bool checked;
};

// ---- captions and defaults -------------------------------------------------

TEST_F(ViewMenusTest, ViewItemsCaptionsShortcutsAndDefaults)
{
    // Rows follow the expected menu order, because the order list below is compared with this one.
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool checked;
    } items[] = {
        {"Aircraft1", "Aircraft", "Ctrl+A", true},
        {"Grid1", "Lat/Long.-Grid", "Ctrl+L", true},
        {"Crosshair1", "Crosshair", "Ctrl+X", true},
        {"States1", "States", "Ctrl+S", true},
        {"Statenames1", "State Names", "Ctrl+N", true},
        {"Towns1", "Towns", "Ctrl+T", true},
        {"Detailedmaps1", "Detailed maps only", "Ctrl+D", false},
        {"Airports1", "Airports", "Ctrl+P", true},
        {"AirportILS1", "Airport ILS", "Ctrl+I", false},
        {"AirportAltitude1", "Airport Altitude", "Ctrl+H", true},
        {"RangeCircles1", "Range Rings", "Ctrl+R", false},
        {"Receiver1", "Receiver", "", true},
        {"maximumrange1", "maximum Range", "", false},
        {"GroundRADAR1", "Ground RADAR", "", false},
        {"ATSRoutes1", "ATS-Routes", "", false},
        {"GPXOverlay1", "GPX-Overlay", "", false},
        {"OSMbackground1", "Background picture", "Ctrl+O", false},
        {"SRTMBackground1", "SRTM-Background", "Ctrl+M", false},
    };
    QMenu* view = Child<QMenu>(*w, "View1");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), QStringLiteral("View"));
    EXPECT_EQ(view->menuAction()->statusTip(), QStringLiteral("modify the graphic display"));
    QStringList order;
    // actions() lists every entry of the menu, so the View menu must hold exactly these eighteen
    // actions in this order.
    for (QAction* a : view->actions())
        order << a->objectName();
    QStringList expected;
    for (const auto& it : items) {
        expected << QLatin1String(it.name);
        QAction* a = A(it.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QLatin1String(it.caption)) << it.name;
        EXPECT_TRUE(a->isCheckable()) << it.name;
        EXPECT_EQ(a->isChecked(), it.checked) << it.name;
        // An empty shortcut string makes an empty QKeySequence, so items without one in the table
        // must have no shortcut at all.
        EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(it.shortcut))) << it.name;
    }
    EXPECT_EQ(order, expected);
}

TEST_F(ViewMenusTest, ColoursMenuItemsInOrderWithSwatches)
{
    // The Colors menu holds plain, uncheckable actions that open the colour dialog, each shown
    // with a 10 by 10 swatch icon.
    QMenu* colours = Child<QMenu>(*w, "Colors1");
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(colours->title(), QStringLiteral("Colors"));
    EXPECT_EQ(colours->menuAction()->statusTip(), QStringLiteral("modify the colors on the graphic display"));
    const ItemSpec items[] = {
        {"Borders1", "State Borders", false},   {"Grid2", "Lat/Long.-Grid", false},
        {"Towns2", "Towns", false},             {"Crosshair2", "Crosshair", false},
        {"Textoverlay1", "Text overlay", false}, {"Statenames2", "State Names", false},
        {"Airports2", "Airports", false},       {"ATSRoutes2", "ATS-Routes", false},
        {"GPXOverlay2", "GPX-Overlay", false},  {"rangering1", "Range Ring", false},
        {"Receiver2", "Receiver", false},       {"maximumRange2", "maximum Range", false},
        {"GroundRADAR2", "Ground RADAR", false}, {"Background1", "Background", false},
        {"AircraftLabel1", "Aircraft Label: random", false},
    };
    QStringList names;
    // Separators are skipped, and a submenu is listed by its menu's object name, which is how the
    // background picture submenu appears among the items.
    for (QAction* a : colours->actions())
        if (!a->isSeparator())
            names << (a->menu() ? a->menu()->objectName() : a->objectName());
    QStringList expected;
    for (const ItemSpec& it : items) {
        expected << QLatin1String(it.name);
        QAction* a = A(it.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QLatin1String(it.caption));
        EXPECT_FALSE(a->isCheckable()) << it.name;
        // Swatch returns the pixmap the feature drew for the action; its size and the icon are
        // checked for every colour item.
        const QImage swatch = menus->Swatch(a).toImage();
        ASSERT_EQ(swatch.size(), QSize(10, 10)) << it.name;
        EXPECT_FALSE(a->icon().isNull()) << it.name;
    }
    // After the fifteen colour items, the Background Picture submenu and the "set to defaults"
    // item must close the list.
    expected << QStringLiteral("OSmap1") << QStringLiteral("defaults1");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(A("defaults1")->text(), QStringLiteral("set to defaults"));
    EXPECT_EQ(Child<QMenu>(*w, "OSmap1")->title(), QStringLiteral("Background Picture"));
    // Each swatch shows its default colour.
    EXPECT_EQ(BgrFromRgb(menus->Swatch(A("Towns2")).toImage().pixel(4, 4)), 0xFFC080u);
    EXPECT_EQ(BgrFromRgb(menus->Swatch(A("Background1")).toImage().pixel(1, 8)), 0xFFFFFFu);
    EXPECT_EQ(BgrFromRgb(menus->Swatch(A("ATSRoutes2")).toImage().pixel(8, 1)), 0x80FFFFu);
}

TEST_F(ViewMenusTest, ConfigItemsCaptionsAndDefaults)
{
    // Captions are compared exactly, spellings and trailing spaces included. The checked column is
    // the default state, with one item marked in each radio group listed in
    // RadioGroupsAreExclusive.
    const ItemSpec items[] = {
        {"N50NM1", "50 NM", false},
        {"N50km1", "50 km", true},
        {"N5005ftaltitude1", "5000 ft altitude", false},
        {"normal2", "normal", false},
        {"ICAO2", "ICAO", false},
        {"IATA2", "IATA", true},
        {"none2", "none", false},
        {"after20s1", "after 20 s", false},
        {"after1min1", "after 1 min", false},
        {"after5min1", "after 5 min", true},
        {"after30min1", "after 30 min", false},
        {"after1hour1", "after 1 hour", false},
        {"never1", "after 10 houres", false},
        {"hideitafter20sec1", "hide it after 20 sec", false},
        {"circle1", "circle", false},
        {"rectangle1", "rectangle", false},
        {"aircraft2", "aircraft", true},
        {"N2lines1", "2 lines", true},
        {"N3lines1", "3 lines", false},
        {"N4lines1", "4 lines", false},
        {"N0Lines", "non", false},
        {"randomcolor1", "random color", true},
        {"N5000ft1", "5000 ft", false},
        {"N6000ft1", "6000 ft", true},
        {"N7000ft1", "7000 ft", false},
        {"N8000ft1", "8000 ft", false},
        {"showpredictedposition1", "show predicted position", true},
        {"colorbyaltitude1", "color by altitude", true},
        {"allairtargetswithin180NM1", "all air targets are within 180 NM", false},
        {"allsurfacetargetswithin45NM1", "all surface targets are within 45 NM", false},
        {"N5112341", "51,1234", true},
        {"N5111221", "51:11'22''", false},
        {"N5111222", "51:11,22'", false},
        {"N03601", "0 ... 360", true},
        {"N03591", "-180 ... +180", false},
        {"showMaximumonly1", "show Maximum only", true},
        {"showbyaltitude1", "show all altitudes", false},
        {"N10000ft1", "< 10000 ft", false},
        {"N10000200001", "10000 ft...20000 ft", false},
        {"N20000ft30000ft1", "20000 ft ... 30000 ft", false},
        {"N30000ft1", "> 30000 ft", false},
        {"showMinimumonly1", "show Minimum ", false},
        {"backgroundnottransparent1", "background not transparent", false},
        {"SRTM1", "SRTM", false},
        {"MapQuestOSM1", "MapQuest/OSM", true},
        {"MapQuestAerial1", "MapQuest/Aerial", false},
        {"OpenStreetMap1", "OpenStreetMap", false},
        {"N1000001", ">100.000", true},
        {"N5000001", ">300.000", false},
        {"N1Million1", ">1 Million", false},
        {"N3Million1", ">3 Million", false},
        {"defaultposition1", "default", true},
        {"lastposition1", "last", false},
        {"fullcolor1", "full color", false},
        {"pale1", "lessl color", false},
        {"pale2", "pale", true},
        {"gray1", "gray", false},
    };
    for (const ItemSpec& it : items) {
        QAction* a = A(it.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QLatin1String(it.caption)) << it.name;
        EXPECT_TRUE(a->isCheckable()) << it.name;
        EXPECT_EQ(a->isChecked(), it.checked) << it.name;
    }
    EXPECT_EQ(A("backgroundnottransparent1")->statusTip(), QStringLiteral("improves visibility"));
}

TEST_F(ViewMenusTest, ConfigSubmenusComeFirstInTheirOrderWithTheirHints)
{
    // The Config menu must open with these eleven submenus, in this order; other entries may
    // follow them.
    QMenu* config = Child<QMenu>(*w, "Config1");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->menuAction()->statusTip(), QStringLiteral("config"));
    QStringList titles;
    for (QAction* a : config->actions()) {
        // Titles are gathered only until the first entry that is not a submenu, so any plain item
        // placed before a submenu would cut the list short.
        if (!a->menu())
            break;
        titles << a->menu()->title();
    }
    const QStringList expected{"Range Rings",     "Airport Names",      "drop Aircraft", "Aircraft track",
                               "Coordinates",     "Heading",            "Maximum Range", "Text overlay",
                               "Background Picture", "Towns",           "position on startup"};
    // Only the first eleven titles are compared, so submenus after them do not matter, but fewer
    // than eleven fails.
    EXPECT_EQ(titles.mid(0, expected.size()), expected);
    const struct {
        const char* menu;
        const char* hint;
    } hints[] = {
        {"RangeRings2", "range ring increment"},
        {"AirportNames1", "select the type of label used for airports"},
        {"dropAircraft1", "time from the last received data until the aircraft data will be erased"},
        {"TransitionAltitude1", "below this value: in feet / above this value in flight levels"},
        {"CoordinatesMenu", "format for coordinate values"},
        {"HeadingMenu", "degree range for server, table and aircraft label"},
        {"MaximumRange1", "show range capability of the receiver"},
    };
    for (const auto& h : hints) {
        QMenu* m = Child<QMenu>(*w, h.menu);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->menuAction()->statusTip(), QLatin1String(h.hint)) << h.menu;
    }
    // The Aircraft track submenu holds the three submenus and four switches.
    QStringList track;
    // The list includes every entry, separators too as empty text, so the submenu must hold
    // exactly these seven in order.
    for (QAction* a : Child<QMenu>(*w, "Aircrafttrack1")->actions())
        track << (a->menu() ? a->menu()->title() : a->text());
    EXPECT_EQ(track, (QStringList{"Symbol", "Label", "Transition Altitude / FL", "show predicted position",
                                  "color by altitude", "all air targets are within 180 NM",
                                  "all surface targets are within 45 NM"}));
}

// ---- radio groups ----------------------------------------------------------

TEST_F(ViewMenusTest, RadioGroupsAreExclusive)
{
    // Each inner list is one group that should allow one choice; every member is tried in turn, so
    // each group ends the test on its last member.
    const std::vector<std::vector<const char*>> groups = {
        {"N50NM1", "N50km1", "N5005ftaltitude1"},
        {"normal2", "ICAO2", "IATA2", "none2"},
        {"after20s1", "after1min1", "after5min1", "after30min1", "after1hour1", "never1"},
        {"circle1", "rectangle1", "aircraft2"},
        {"N2lines1", "N3lines1", "N4lines1", "N0Lines"},
        {"N5000ft1", "N6000ft1", "N7000ft1", "N8000ft1"},
        {"N5112341", "N5111221", "N5111222"},
        {"N03601", "N03591"},
        {"showMaximumonly1", "showbyaltitude1", "N10000ft1", "N10000200001", "N20000ft30000ft1", "N30000ft1"},
        {"SRTM1", "MapQuestOSM1", "MapQuestAerial1", "OpenStreetMap1"},
        {"N1000001", "N5000001", "N1Million1", "N3Million1"},
        {"defaultposition1", "lastposition1"},
        {"fullcolor1", "pale1", "pale2", "gray1"},
    };
    for (const auto& g : groups) {
        for (const char* chosen : g) {
            // A checkable action flips on trigger unless it sits in an exclusive group. The second
            // trigger therefore checks that the group will not let the choice be cleared.
            A(chosen)->trigger();
            for (const char* other : g)
                EXPECT_EQ(A(other)->isChecked(), other == chosen) << chosen << " / " << other;
            // A second click keeps the choice.
            A(chosen)->trigger();
            EXPECT_TRUE(A(chosen)->isChecked()) << chosen;
        }
    }
}

// ---- what each item sets ---------------------------------------------------

TEST_F(ViewMenusTest, EveryViewItemTogglesItsLayerAndRepaintsAsItSays)
{
    // field points at the layer flag the item toggles. reproject says whether the click must
    // re-project, which the test sees as new text in the centre panel.
    const struct {
        const char* name;
        bool MapLayers::*field;
        bool reproject;
    } items[] = {
        {"Aircraft1", &MapLayers::Aircraft, true},
        {"Grid1", &MapLayers::Grid, true},
        {"Crosshair1", &MapLayers::Crosshair, true},
        {"States1", &MapLayers::States, true},
        {"Statenames1", &MapLayers::StateNames, true},
        {"Towns1", &MapLayers::Towns, true},
        {"Detailedmaps1", &MapLayers::DetailedMapsOnly, true},
        {"Airports1", &MapLayers::Airports, true},
        {"AirportILS1", &MapLayers::AirportIls, true},
        {"AirportAltitude1", &MapLayers::AirportAltitude, false},
        {"RangeCircles1", &MapLayers::RangeRings, false},
        {"Receiver1", &MapLayers::Receiver, false},
        {"maximumrange1", &MapLayers::MaximumRange, true},
        {"GroundRADAR1", &MapLayers::GroundRadar, true},
        {"ATSRoutes1", &MapLayers::AtsRoutes, true},
        {"GPXOverlay1", &MapLayers::Gpx, true},
    };
    for (const auto& it : items) {
        // Two rounds flip each layer both ways and leave it back at its default for the checks
        // after the loop.
        for (int round = 0; round < 2; ++round) {
            const bool before = L().*it.field;
            const int passes = Passes();
            // A re-projection writes the centre text again.
            w->StatusPanel(0)->setText(QStringLiteral("-"));
            A(it.name)->trigger();
            // The layer flag and the check mark must both flip, and every click must cost exactly
            // one paint pass.
            EXPECT_EQ(L().*it.field, !before) << it.name;
            EXPECT_EQ(A(it.name)->isChecked(), !before) << it.name;
            EXPECT_EQ(Passes(), passes + 1) << it.name;
            EXPECT_EQ(CenterPanel() != QStringLiteral("-"), it.reproject) << it.name;
        }
    }
    // After the loop Ground RADAR is off again, so this click turns it on; the decoder must follow
    // the layer both ways.
    A("GroundRADAR1")->trigger();
    EXPECT_TRUE(w->Core().decoder.GroundRadarShown());
    A("GroundRADAR1")->trigger();
    EXPECT_FALSE(w->Core().decoder.GroundRadarShown());
}

TEST_F(ViewMenusTest, ThePaintingReadsTheNewChoiceAtOnce)
{
    // What the layers held when the painting reached them.
    bool gridSeen = true;
    RingChoice ringsSeen = RingChoice::None;
    CoordFormat formatSeen = CoordFormat::Decimal;
    // The hook runs before each static layer is painted, so the captured values prove the new
    // choice was stored before the repaint, not after it.
    map->Display().BeforeLayer = [&](int layer) {
        // Grid starts on, so gridSeen starts true and only turns false if the grid layer was
        // painted with the new value.
        if (layer == static_cast<int>(StaticLayer::Grid)) gridSeen = map->Display().Layers.Grid;
        if (layer == static_cast<int>(StaticLayer::RangeRings)) ringsSeen = map->Display().Layers.Rings;
        if (layer == static_cast<int>(StaticLayer::CenterCoordinates)) formatSeen = w->Core().textOptions.Coordinates;
    };
    A("Grid1")->trigger();
    EXPECT_FALSE(gridSeen);
    A("N50NM1")->trigger();
    EXPECT_EQ(ringsSeen, RingChoice::Nm50);
    A("N5111221")->trigger();
    EXPECT_EQ(formatSeen, CoordFormat::DegMinSec);
    // The hook captures locals by reference, so it is cleared before they go out of scope and
    // later repaints cannot write into them.
    map->Display().BeforeLayer = nullptr;

    // And by pixels: the new background colour is on the map shown.
    answers.push_back({true, 0x123456});
    A("Background1")->trigger();
    // A pixel near the corner lies on the background, which must show the new colour in the
    // picture already on screen.
    EXPECT_EQ(ShownPixel(2, 2), 0x123456u);
    // The filter of the background pictures changes no picture now.
    const int passes = Passes();
    // Choosing a filter stores it and costs no paint pass.
    A("gray1")->trigger();
    EXPECT_EQ(L().Filter, PictureFilter::Gray);
    EXPECT_EQ(Passes(), passes);
}

TEST_F(ViewMenusTest, TheMapShownFollowsAViewItemAtOnce)
{
    // The crosshair's lines run through the middle of the map.
    const QImage& shown = map->Image()->Picture();
    ASSERT_FALSE(shown.isNull());
    // The crosshair's lines run through this point, half the map bitmap's width and height.
    const int cx = map->Display().Bitmaps.Map.width() / 2, cy = map->Display().Bitmaps.Map.height() / 2;
    // Counts the pixels of the default crosshair colour along the centre column and the centre
    // row.
    auto crosshairPixels = [&] {
        int n = 0;
        const QImage& p = map->Image()->Picture();
        for (int y = 0; y < p.height(); ++y)
            n += BgrFromRgb(p.pixel(cx, y)) == 0x80FF80u;
        for (int x = 0; x < p.width(); ++x)
            n += BgrFromRgb(p.pixel(x, cy)) == 0x80FF80u;
        return n;
    };
    const int full = crosshairPixels();
    // More than half of width plus height must match, so the lines have to span most of the map,
    // not just a few pixels.
    EXPECT_GT(full, (shown.width() + shown.height()) / 2);
    A("Crosshair1")->trigger();
    EXPECT_EQ(crosshairPixels(), 0);
    A("Crosshair1")->trigger();
    EXPECT_EQ(crosshairPixels(), full);
    // A new crosshair colour is on the map at once.
    answers.push_back({true, 0x0000FF});
    A("Crosshair2")->trigger();
    EXPECT_EQ(crosshairPixels(), 0);
    EXPECT_EQ(BgrFromRgb(map->Image()->Picture().pixel(cx, 1)), 0x0000FFu);
}

TEST_F(ViewMenusTest, RangeRingChoicesShowTheRings)
{
    const struct {
        const char* name;
        RingChoice choice;
    } items[] = {{"N50NM1", RingChoice::Nm50}, {"N5005ftaltitude1", RingChoice::Altitude5000ft},
                 {"N50km1", RingChoice::Km50}};
    for (const auto& it : items) {
        // The rings are switched off first, so each choice shows that picking a ring kind turns
        // the Range Rings layer and its mark on.
        if (A("RangeCircles1")->isChecked())
            A("RangeCircles1")->trigger();   // off
        ASSERT_FALSE(L().RangeRings);
        const int passes = Passes();
        w->StatusPanel(0)->setText(QStringLiteral("-"));
        A(it.name)->trigger();
        EXPECT_EQ(L().Rings, it.choice);
        EXPECT_TRUE(L().RangeRings);
        EXPECT_TRUE(A("RangeCircles1")->isChecked());
        EXPECT_EQ(Passes(), passes + 1);
        EXPECT_EQ(CenterPanel(), QStringLiteral("-"));   // no re-projection
    }
}

TEST_F(ViewMenusTest, AirportNamesSymbolsLabelsAndTransitionAltitude)
{
    const struct {
        const char* name;
        AirportLabel label;
    } ports[] = {{"normal2", AirportLabel::Normal}, {"ICAO2", AirportLabel::Icao}, {"none2", AirportLabel::None},
                 {"IATA2", AirportLabel::Iata}};
    for (const auto& p : ports) {
        const int passes = Passes();
        A(p.name)->trigger();
        EXPECT_EQ(L().AirportNames, p.label) << p.name;
        EXPECT_EQ(Passes(), passes + 1) << p.name;
    }
    const struct {
        const char* name;
        SymbolChoice symbol;
    } symbols[] = {{"circle1", SymbolChoice::Circle}, {"rectangle1", SymbolChoice::Rectangle},
                   {"aircraft2", SymbolChoice::Aircraft}};
    for (const auto& s : symbols) {
        const int passes = Passes();
        A(s.name)->trigger();
        EXPECT_EQ(L().Symbol, s.symbol) << s.name;
        // Choosing a symbol stores it but causes no paint pass.
        EXPECT_EQ(Passes(), passes) << s.name;   // seen at the next paint
    }
    const struct {
        const char* name;
        LabelChoice lines;
    } labels[] = {{"N3lines1", LabelChoice::Three}, {"N4lines1", LabelChoice::Four}, {"N0Lines", LabelChoice::None},
                  {"N2lines1", LabelChoice::Two}};
    for (const auto& s : labels) {
        A(s.name)->trigger();
        EXPECT_EQ(L().Label, s.lines) << s.name;
    }
    const struct {
        const char* name;
        int feet;
    } levels[] = {{"N5000ft1", 5000}, {"N7000ft1", 7000}, {"N8000ft1", 8000}, {"N6000ft1", 6000}};
    for (const auto& t : levels) {
        A(t.name)->trigger();
        EXPECT_EQ(L().TransAlt, t.feet) << t.name;
    }
}

TEST_F(ViewMenusTest, TrackSwitchesAndDecodingRanges)
{
    const struct {
        const char* name;
        // Getters let layer flags and receiver options be checked the same way. Each check mark
        // must mirror its value before the click, and two clicks must restore it.
        std::function<bool()> value;
    } items[] = {
        {"hideitafter20sec1", [this] { return L().HideStale; }},
        {"showpredictedposition1", [this] { return L().ShowPredicted; }},
        {"colorbyaltitude1", [this] { return L().ColourByAltitude; }},
        {"backgroundnottransparent1", [this] { return L().OpaqueTextOverlay; }},
        {"allairtargetswithin180NM1", [this] { return w->Core().receiver.Options.allAirTargetsWithin180NM; }},
        {"allsurfacetargetswithin45NM1", [this] { return w->Core().receiver.Options.allSurfaceTargetsWithin45NM; }},
    };
    for (const auto& it : items) {
        const bool before = it.value();
        EXPECT_EQ(before, A(it.name)->isChecked()) << it.name;
        A(it.name)->trigger();
        EXPECT_EQ(it.value(), !before) << it.name;
        A(it.name)->trigger();
        EXPECT_EQ(it.value(), before) << it.name;
    }
}

TEST_F(ViewMenusTest, DropTimeHeadingAndCoordinates)
{
    // The drop time lives in the aircraft tables feature, not in the map, so the reference is
    // taken from there.
    AircraftLifetime& life = w->Find<AircraftTablesFeature>()->Tables();
    const struct {
        const char* name;
        int seconds;
    } drops[] = {{"after20s1", 20},     {"after1min1", 60},   {"after30min1", 1800},
                 {"after1hour1", 3600}, {"never1", 36000},    {"after5min1", 300}};
    for (const auto& d : drops) {
        A(d.name)->trigger();
        EXPECT_EQ(life.AircraftDrop, d.seconds) << d.name;
    }
    A("N03591")->trigger();
    EXPECT_TRUE(w->Core().textOptions.Heading180);
    // 3π/2 radians is 270 degrees, past 180. Formatting with the window's options must equal
    // formatting with the ±180 range asked for directly.
    EXPECT_EQ(FormatAngle(3.0 * 3.14159265358979 / 2.0, w->Core().textOptions),
              FormatAngle(3.0 * 3.14159265358979 / 2.0, true));
    A("N03601")->trigger();
    EXPECT_FALSE(w->Core().textOptions.Heading180);

    const struct {
        const char* name;
        CoordFormat format;
    } formats[] = {{"N5111222", CoordFormat::DegMin}, {"N5111221", CoordFormat::DegMinSec},
                   {"N5112341", CoordFormat::Decimal}};
    for (const auto& f : formats) {
        const int passes = Passes();
        A(f.name)->trigger();
        EXPECT_EQ(w->Core().textOptions.Coordinates, f.format) << f.name;
        // A new coordinate format costs one paint pass, unlike a heading range.
        EXPECT_EQ(Passes(), passes + 1) << f.name;
    }
}

TEST_F(ViewMenusTest, ANewWindowStartsFromTheDefaultFormats)
{
    A("N5111222")->trigger();
    A("N03591")->trigger();
    // The window is dropped without close(), which ChoicesSurviveARestart uses before reading the
    // saved file. The new window must come up with the default coordinate format and the 0 ... 360
    // heading range.
    w.reset();
    w = Start();
    EXPECT_EQ(w->Core().textOptions.Coordinates, CoordFormat::Decimal);
    EXPECT_FALSE(w->Core().textOptions.Heading180);
}

TEST_F(ViewMenusTest, MaximumRangeChoicesShowTheDiagram)
{
    const struct {
        const char* name;
        RangeDiagramChoice choice;
    } items[] = {{"N10000ft1", RangeDiagramChoice::Band0},      {"N10000200001", RangeDiagramChoice::Band1},
                 {"N20000ft30000ft1", RangeDiagramChoice::Band2}, {"N30000ft1", RangeDiagramChoice::Band3},
                 {"showbyaltitude1", RangeDiagramChoice::AllAltitudes},
                 {"showMaximumonly1", RangeDiagramChoice::MaximumOnly}};
    for (const auto& it : items) {
        // The diagram is hidden before each choice, so the test sees the choice turn it back on.
        if (A("maximumrange1")->isChecked())
            A("maximumrange1")->trigger();
        ASSERT_FALSE(L().MaximumRange);
        const int passes = Passes();
        w->StatusPanel(0)->setText(QStringLiteral("-"));
        A(it.name)->trigger();
        EXPECT_EQ(L().RangeDiagram, it.choice) << it.name;
        EXPECT_TRUE(A("maximumrange1")->isChecked()) << it.name;
        EXPECT_TRUE(L().MaximumRange) << it.name;
        EXPECT_EQ(Passes(), passes + 1) << it.name;
        EXPECT_NE(CenterPanel(), QStringLiteral("-")) << it.name;   // re-projected
    }
    // "show Minimum ": checking it shows the diagram, unchecking leaves it.
    A("maximumrange1")->trigger();
    ASSERT_FALSE(L().MaximumRange);
    A("showMinimumonly1")->trigger();
    EXPECT_TRUE(L().ShowMinimumRange);
    EXPECT_TRUE(A("maximumrange1")->isChecked());
    A("maximumrange1")->trigger();
    A("showMinimumonly1")->trigger();
    EXPECT_FALSE(L().ShowMinimumRange);
    EXPECT_FALSE(A("maximumrange1")->isChecked());
    A("maximumrange1")->trigger();
    A("showMinimumonly1")->trigger();
    A("showMinimumonly1")->trigger();
    EXPECT_TRUE(A("maximumrange1")->isChecked());
}

TEST_F(ViewMenusTest, BackgroundPicturesNeedTheirPictureAndExcludeEachOther)
{
    // The Present flags stand for pictures that exist; the background items refuse to be checked
    // while their flag is false.
    MapBitmaps& b = map->Display().Bitmaps;
    // No picture: the items stay unchecked.
    A("OSMbackground1")->trigger();
    EXPECT_FALSE(A("OSMbackground1")->isChecked());
    EXPECT_FALSE(L().TilePicture);
    A("SRTMBackground1")->trigger();
    EXPECT_FALSE(A("SRTMBackground1")->isChecked());
    // With both pictures: each toggles and clears the other.
    b.TilesPresent = b.TerrainPresent = true;
    A("SRTMBackground1")->trigger();
    EXPECT_TRUE(L().TerrainPicture);
    const int passes = Passes();
    A("OSMbackground1")->trigger();
    EXPECT_TRUE(A("OSMbackground1")->isChecked());
    EXPECT_TRUE(L().TilePicture);
    EXPECT_FALSE(A("SRTMBackground1")->isChecked());
    EXPECT_FALSE(L().TerrainPicture);
    // Switching from the terrain picture to the tile picture costs one paint pass.
    EXPECT_EQ(Passes(), passes + 1);
    A("OSMbackground1")->trigger();
    EXPECT_FALSE(A("OSMbackground1")->isChecked());
    EXPECT_FALSE(L().TilePicture);
    // A picture made checks its item.
    menus->PictureMade(true);
    EXPECT_TRUE(A("SRTMBackground1")->isChecked());
    menus->PictureMade(false);
    EXPECT_TRUE(A("OSMbackground1")->isChecked());
    EXPECT_FALSE(A("SRTMBackground1")->isChecked());
}

TEST_F(ViewMenusTest, AnotherTileSourceMakesTheTilePictureAbsent)
{
    MapBitmaps& b = map->Display().Bitmaps;
    b.TilesPresent = true;
    // Choosing the source already in use keeps the tile picture.
    A("MapQuestOSM1")->trigger();   // already chosen
    EXPECT_TRUE(b.TilesPresent);
    EXPECT_EQ(L().Source, PictureSource::MapQuestOsm);
    // Switching between tile sources marks the tile picture absent, so a picture of the old source
    // is not shown as the new one.
    A("MapQuestAerial1")->trigger();
    EXPECT_FALSE(b.TilesPresent);
    EXPECT_EQ(L().Source, PictureSource::MapQuestAerial);
    b.TilesPresent = true;
    A("MapQuestAerial1")->trigger();   // again: the picture stays
    EXPECT_TRUE(b.TilesPresent);
    // The terrain source does not discard the tile picture, though the source changes.
    A("SRTM1")->trigger();   // the terrain: the tile picture stays
    EXPECT_TRUE(b.TilesPresent);
    EXPECT_EQ(L().Source, PictureSource::Terrain);
    A("OpenStreetMap1")->trigger();
    EXPECT_FALSE(b.TilesPresent);
    EXPECT_EQ(L().Source, PictureSource::OpenStreetMap);
}

TEST_F(ViewMenusTest, AnotherTileSourceTakesTheShownPictureOffTheMapAtOnceWithItsMark)
{
    w->show();
    QApplication::processEvents();
    MapBitmaps& b = map->Display().Bitmaps;
    const QSize size = map->Image()->Picture().size();
    // Offsets of 7 and 9 pixels keep the sampled point off the crosshair's lines, which run
    // through the centre.
    const int cx = size.width() / 2 + 7, cy = size.height() / 2 + 9;   // off the crosshair
    const struct {
        const char* item;   // the source chosen
        // stays is true only for the source already chosen, whose picture must remain on the map.
        bool stays;
    } cases[] = {
        {"MapQuestOSM1", true},   // the one chosen already
        {"MapQuestAerial1", false},
        {"OpenStreetMap1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A picture of the source chosen before, shown with its mark.
        b.Tiles = QImage(size, QImage::Format_RGB32);
        b.Tiles.fill(qRgb(0x20, 0xC0, 0x40));
        b.TilesView = PictureView{};
        // The picture's view starts from its defaults with the map's current zoom, which the
        // following assertion needs for the picture to be shown.
        b.TilesView.Zoom = w->Core().view.Zoom;
        // As BackgroundPicturesNeedTheirPictureAndExcludeEachOther shows, this checks the tile
        // picture item.
        menus->PictureMade(false);
        b.TilesPresent = true;
        map->Repaint(false, true);
        ASSERT_EQ(ShownPixel(cx, cy), 0x40C020u);
        ASSERT_TRUE(A("OSMbackground1")->isChecked());
        A(c.item)->trigger();
        EXPECT_EQ(A("OSMbackground1")->isChecked(), c.stays);
        // On failure the pixel is printed in hex for reading.
        EXPECT_EQ(ShownPixel(cx, cy) == 0x40C020u, c.stays) << std::hex << ShownPixel(cx, cy);
        // Ticked again without a picture, the item stays clear.
        if (!c.stays) {
            // With the picture marked absent, the item must refuse to be checked again.
            A("OSMbackground1")->trigger();
            EXPECT_FALSE(A("OSMbackground1")->isChecked());
        }
    }
}

TEST_F(ViewMenusTest, TownThresholdLoadsTheTownsAgain)
{
    // dir comes from the fixture; the towns file must exist before a threshold click reloads it.
    WriteTowns(dir);
    const struct {
        const char* name;
        double millions;
        QStringList towns;   // the town table after the click
    } items[] = {{"N5000001", 0.3, {"Middle", "Large", "Huge"}},
                 {"N1Million1", 1.0, {"Large", "Huge"}},
                 {"N3Million1", 3.0, {"Huge"}},
                 {"N1000001", 0.1, {"Small", "Middle", "Large", "Huge"}}};
    for (const auto& it : items) {
        SCOPED_TRACE(it.name);
        const int passes = Passes();
        const QString loaded = QString::number(it.towns.size()) + QStringLiteral(" Towns loaded");
        // Counts the existing lines that match the expected load message, so the check after the
        // click proves exactly one new load.
        const qsizetype before = InfoText(*w).split(QLatin1Char('\n')).count(loaded);
        w->StatusPanel(0)->setText(QStringLiteral("-"));
        A(it.name)->trigger();
        EXPECT_DOUBLE_EQ(L().TownThreshold, it.millions);
        // Loaded again with the new threshold, once.
        EXPECT_EQ(TownNames(map->Display().Tables.Towns), it.towns);
        EXPECT_EQ(InfoText(*w).split(QLatin1Char('\n')).count(loaded), before + 1) << InfoText(*w).toStdString();
        EXPECT_EQ(Passes(), passes + 1);
        // A threshold change re-projects the map.
        EXPECT_NE(CenterPanel(), QStringLiteral("-"));
    }
    // The startup position radio pair is checked here too: each item sets StartupPosition.
    A("lastposition1")->trigger();
    EXPECT_EQ(L().Startup, StartupPosition::Last);
    A("defaultposition1")->trigger();
    EXPECT_EQ(L().Startup, StartupPosition::Default);
}

// ---- colours ---------------------------------------------------------------

TEST_F(ViewMenusTest, EveryColourItemSetsItsColourSwatchAndPicture)
{
    // kColourEntries pairs each colour item with its MapColours field and settings key; each entry
    // in turn is given a new colour.
    for (int i = 0; i < kColourEntryCount; ++i) {
        const ColourEntry& e = kColourEntries[i];
        QAction* a = A(e.Item);
        const QImage before = menus->Swatch(a).toImage();
        // Distinct colours for each entry: i = 0 gives 0x010203, i = 4 gives 0x050A0F. No byte
        // carries into the next while i + 1 is at most 85.
        const uint32_t colour = 0x010203u * static_cast<uint32_t>(i + 1);
        answers.push_back({true, colour});
        const int passes = Passes();
        a->trigger();
        EXPECT_EQ(C().*e.Field, colour) << e.Item;
        EXPECT_EQ(Passes(), passes + 1) << e.Item;
        const QImage swatch = menus->Swatch(a).toImage();
        // The 8 by 8 interior, from 1 to 8, must take the new colour, while the one-pixel frame
        // must stay as it was.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 8;
                if (inside)
                    EXPECT_EQ(BgrFromRgb(swatch.pixel(x, y)), colour) << e.Item << " " << x << "," << y;
                else
                    EXPECT_EQ(swatch.pixel(x, y), before.pixel(x, y)) << e.Item << " " << x << "," << y;
            }
    }
    // Exactly one dialog per colour item, with each answer used up.
    EXPECT_EQ(dialogs, kColourEntryCount);
}

TEST_F(ViewMenusTest, CancellingTheColourDialogChangesNothing)
{
    // Copies of the colours, the swatch and the shown picture taken before the cancels, for the
    // comparisons below.
    const MapColours old = C();
    const QImage swatch = menus->Swatch(A("Background1")).toImage();
    const QImage shown = map->Image()->Picture();
    const int passes = Passes();
    // A {false, 0} answer cancels; the zero is never written, because ChooseColour returns false
    // before touching the colour.
    answers.push_back({false, 0});
    A("Background1")->trigger();
    answers.push_back({false, 0});
    A("AircraftLabel1")->trigger();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(C().Back, old.Back);
    EXPECT_EQ(C().Label, old.Label);
    EXPECT_EQ(menus->Swatch(A("Background1")).toImage(), swatch);
    EXPECT_EQ(map->Image()->Picture(), shown);
    EXPECT_EQ(Passes(), passes);
    // A cancelled label colour must leave random colouring on and the caption unchanged.
    EXPECT_TRUE(A("randomcolor1")->isChecked());
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label: random"));
}

TEST_F(ViewMenusTest, ALabelColourTurnsRandomColourOff)
{
    // An accepted label colour switches random colouring off and drops ": random" from the
    // caption.
    answers.push_back({true, 0x00FF00});
    A("AircraftLabel1")->trigger();
    EXPECT_EQ(C().Label, 0x00FF00u);
    EXPECT_FALSE(A("randomcolor1")->isChecked());
    EXPECT_FALSE(L().RandomColour);
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label"));
    // The switch itself sets the caption both ways.
    A("randomcolor1")->trigger();
    EXPECT_TRUE(L().RandomColour);
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label: random"));
    A("randomcolor1")->trigger();
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label"));
}

TEST_F(ViewMenusTest, SetToDefaultsRestoresColoursFilterAndRandomColour)
{
    // Every colour is changed, the centre colour is set directly, and the filter is set to gray.
    // The label colour switch turns random colour off, which is asserted before the reset.
    for (int i = 0; i < kColourEntryCount; ++i) {
        answers.push_back({true, 0x0A0B0C});
        A(kColourEntries[i].Item)->trigger();
    }
    C().Center = 0x111111;
    A("gray1")->trigger();
    ASSERT_FALSE(L().RandomColour);
    const int passes = Passes();
    A("defaults1")->trigger();
    // A default-built MapColours holds the expected defaults, so each field and each swatch's
    // interior pixel is compared against it.
    const MapColours d;
    for (int i = 0; i < kColourEntryCount; ++i) {
        const ColourEntry& e = kColourEntries[i];
        EXPECT_EQ(C().*e.Field, d.*e.Field) << e.Key;
        EXPECT_EQ(BgrFromRgb(menus->Swatch(A(e.Item)).toImage().pixel(5, 5)), d.*e.Field) << e.Item;
    }
    // The centre colour has no menu item but the reset restores it too.
    EXPECT_EQ(C().Center, 0xFF0000u);
    EXPECT_EQ(C().Back, 0xFFFFFFu);
    EXPECT_TRUE(A("pale2")->isChecked());
    EXPECT_FALSE(A("gray1")->isChecked());
    EXPECT_EQ(L().Filter, PictureFilter::Pale);
    EXPECT_TRUE(A("randomcolor1")->isChecked());
    EXPECT_TRUE(L().RandomColour);
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label: random"));
    EXPECT_EQ(Passes(), passes + 1);
    // The reset repaints once, and the shown background is back at its default.
    EXPECT_EQ(ShownPixel(2, 2), 0xFFFFFFu);
}

// ---- settings --------------------------------------------------------------

TEST_F(ViewMenusTest, DefaultsAreWrittenInTheFilesOrderAndFormat)
{
    // The settings text as the writer would now produce it, with the window left at its defaults.
    const QStringList lines = WrittenLines();
    auto slice = [&](const QString& first, int count) {
        // indexOf with a regular expression needs the whole line to match, so this finds the line
        // of exactly this key, padded by spaces before "= ".
        const int at = static_cast<int>(lines.indexOf(QRegularExpression(first + QStringLiteral(" += .*"))));
        EXPECT_GE(at, 0) << first.toStdString();
        // A missing key gives an empty slice, so the comparison fails instead of reading other
        // lines.
        return at < 0 ? QStringList() : lines.mid(at, count);
    };
    // Values are written padded to one column; flags as 0 or 1, colours as $ and eight hex digits
    // in $00BBGGRR order.
    EXPECT_EQ(slice(QStringLiteral("ViewAircraft"), 18),
              (QStringList{"ViewAircraft                  = 1", "ViewGrid                      = 1",
                           "ViewCrosshair                 = 1", "ViewStates                    = 1",
                           "ViewStatenames                = 1", "ViewTowns                     = 1",
                           "ViewDetailedmaps              = 0", "ViewAirports                  = 1",
                           "ViewAirportILS                = 0", "ViewAirportAltitude           = 1",
                           "ViewRangeCircles              = 0", "ViewReceiver                  = 1",
                           "ViewRangeMax                  = 0", "ViewGroundRADAR               = 0",
                           "ViewATSRoutes                 = 0", "ViewGPX                       = 0",
                           "ViewOSMbackground             = 0", "ViewSRTMbackground            = 0"}));
    EXPECT_EQ(slice(QStringLiteral("ColorGrid"), 15),
              (QStringList{"ColorGrid                     = $00C0C0C0", "ColorCrosshair                = $0080FF80",
                           "ColorBorder                   = $00C0C0C0", "ColorStatename                = $00FFC080",
                           "ColorTowns                    = $00FFC080", "ColorReceiver                 = $008080FF",
                           "ColorRangemax                 = $00000000", "ColorAirport                  = $00FFA080",
                           "ColorATS                      = $0080FFFF", "ColorGPX                      = $008080FF",
                           "ColorRangeCircles             = $0080FF80", "ColorIFF                      = $008080FF",
                           "ColorBack                     = $00FFFFFF", "ColorLabel                    = $00000000",
                           "ColorOverlay                  = $00FF0000"}));
    EXPECT_EQ(slice(QStringLiteral("OverlayBackTrans"), 5),
              (QStringList{"OverlayBackTrans              = 0", "ShowPredictedPosition         = 1",
                           "ColorByAltitude               = 1", "SingleFrameDetectAir          = 0",
                           "SingleFrameDetectSurface      = 0"}));
    EXPECT_EQ(slice(QStringLiteral("TransAlt6000ft"), 9),
              (QStringList{"TransAlt6000ft                = 1", "TrackLabel2Lines              = 1",
                           "TrackLabeColorRandom          = 1", "SymbolAircraft                = 1",
                           "ColorOsmPale2                 = 1", "Rr50NM                        = 1",
                           "AirportNameIATA               = 1", "AircraftDrop5min              = 1",
                           "Coordinates1                  = 1"}));
    EXPECT_EQ(slice(QStringLiteral("Heading360"), 4),
              (QStringList{"Heading360                    = 1", "RangeMaxMax                   = 1",
                           "Background_MPQ                = 1", "Town_100k                     = 1"}));
    EXPECT_EQ(slice(QStringLiteral("DefaultPosition"), 2),
              (QStringList{"DefaultPosition               = 1", "LastPosition                  = 0"}));
    // The groups in the file's order.
    const QStringList keys = WrittenKeys();
    // Each group must appear after the one before it, judged by the first position of a key from
    // each.
    const char* order[] = {"WinMaximized", "ViewAircraft", "ColorGrid", "OverlayBackTrans", "TransAlt6000ft",
                           "Coordinates1", "Tag12MHz", "Heading360", "Town_100k", "DecoderOrvex",
                           "DefaultPosition", "ComPort"};
    for (size_t i = 1; i < std::size(order); ++i)
        EXPECT_LT(keys.indexOf(QLatin1String(order[i - 1])), keys.indexOf(QLatin1String(order[i])))
            << order[i - 1] << " before " << order[i];
}

TEST_F(ViewMenusTest, EveryChoiceKeyWritesOnlyTheChosenItem)
{
    // Each row gives a key to read as set, the item it must check, and the other keys of its group
    // that must then be absent from the output.
    const struct {
        const char* key;
        const char* item;
        std::vector<const char*> group;
    } choices[] = {
        {"TransAlt5000ft", "N5000ft1", {"TransAlt6000ft", "TransAlt7000ft", "TransAlt8000ft"}},
        {"TransAlt8000ft", "N8000ft1", {"TransAlt5000ft", "TransAlt6000ft", "TransAlt7000ft"}},
        {"TrackLabel0Lines", "N0Lines", {"TrackLabel2Lines", "TrackLabel3Lines", "TrackLabel4Lines"}},
        {"TrackLabel4Lines", "N4lines1", {"TrackLabel0Lines", "TrackLabel2Lines", "TrackLabel3Lines"}},
        {"SymbolCircle", "circle1", {"SymbolRectangle", "SymbolAircraft"}},
        {"ColorOsmGray", "gray1", {"ColorOsmFull", "ColorOsmPale1", "ColorOsmPale2"}},
        {"ColorOsmPale1", "pale1", {"ColorOsmFull", "ColorOsmGray", "ColorOsmPale2"}},
        // The crossed keys: "Rr50km" holds "50 NM".
        {"Rr50km", "N50NM1", {"Rr50NM", "Rr5000f"}},
        {"Rr5000f", "N5005ftaltitude1", {"Rr50NM", "Rr50km"}},
        {"AirportNameNone", "none2", {"AirportNameNormal", "AirportNameICAO", "AirportNameIATA"}},
        {"AirportNameICAO", "ICAO2", {"AirportNameNormal", "AirportNameNone", "AirportNameIATA"}},
        {"AircraftDrop10houre", "never1", {"AircraftDrop5min", "AircraftDrop20s"}},
        {"Coordinates3", "N5111222", {"Coordinates1", "Coordinates2"}},
        {"Coordinates2", "N5111221", {"Coordinates1", "Coordinates3"}},
        {"Heading180", "N03591", {"Heading360"}},
        {"Range30000", "N30000ft1", {"RangeMaxMax", "RangeMaxAltitude", "Range00000", "Range10000", "Range20000"}},
        {"Range00000", "N10000ft1", {"RangeMaxMax", "RangeMaxAltitude", "Range30000", "Range10000", "Range20000"}},
        {"RangeMaxAltitude", "showbyaltitude1", {"RangeMaxMax", "Range00000"}},
        {"Background_SRTM", "SRTM1", {"Background_MPQ", "Background_MPQA", "Background_OSM"}},
        {"Background_OSM", "OpenStreetMap1", {"Background_MPQ", "Background_MPQA", "Background_SRTM"}},
        {"Town_3M", "N3Million1", {"Town_100k", "Town_300k", "Town_1M"}},
        {"Town_300k", "N5000001", {"Town_100k", "Town_3M", "Town_1M"}},
    };
    // Rows are applied one after another, so the last row of each group decides the values checked
    // after the loop. The 8000 ft row beats 5000 ft, and "ColorOsmPale1" gives
    // PictureFilter::LessColour.
    for (const auto& c : choices) {
        Apply(WriteInitBool(QLatin1String(c.key), true));
        EXPECT_TRUE(A(c.item)->isChecked()) << c.key;
        const QStringList keys = WrittenKeys();
        EXPECT_TRUE(keys.contains(QLatin1String(c.key))) << c.key;
        // The chosen key must come back in the same form WriteInitBool made it.
        EXPECT_TRUE(WrittenLines().contains(WriteInitBool(QLatin1String(c.key), true))) << c.key;
        for (const char* other : c.group)
            EXPECT_FALSE(keys.contains(QLatin1String(other))) << c.key << " / " << other;
    }
    // The values the reader applied.
    EXPECT_EQ(L().TransAlt, 8000);
    EXPECT_EQ(L().Label, LabelChoice::Four);
    EXPECT_EQ(L().Symbol, SymbolChoice::Circle);
    EXPECT_EQ(L().Filter, PictureFilter::LessColour);
    EXPECT_EQ(L().Rings, RingChoice::Altitude5000ft);
    EXPECT_EQ(L().AirportNames, AirportLabel::Icao);
    EXPECT_EQ(w->Find<AircraftTablesFeature>()->Tables().AircraftDrop, 36000);
    EXPECT_EQ(w->Core().textOptions.Coordinates, CoordFormat::DegMinSec);
    EXPECT_TRUE(w->Core().textOptions.Heading180);
    EXPECT_EQ(L().RangeDiagram, RangeDiagramChoice::AllAltitudes);
    EXPECT_EQ(L().Source, PictureSource::OpenStreetMap);
    EXPECT_DOUBLE_EQ(L().TownThreshold, 0.3);
    // Reading a choice changes nothing else: no rings or diagram shown.
    EXPECT_FALSE(L().RangeRings);
    EXPECT_FALSE(L().MaximumRange);
}

TEST_F(ViewMenusTest, TheCrossedRangeRingKeys)
{
    // The reader follows the crossed keys too: Rr50NM checks the 50 km item and Rr50km the 50 NM
    // item.
    Apply(WriteInitBool(QStringLiteral("Rr50NM"), true));
    EXPECT_TRUE(A("N50km1")->isChecked());
    EXPECT_EQ(L().Rings, RingChoice::Km50);
    Apply(WriteInitBool(QStringLiteral("Rr50km"), true));
    EXPECT_TRUE(A("N50NM1")->isChecked());
    EXPECT_EQ(L().Rings, RingChoice::Nm50);
    // Choosing 50 NM is written back under Rr50km.
    EXPECT_TRUE(WrittenLines().contains(QStringLiteral("Rr50km                        = 1")));
}

TEST_F(ViewMenusTest, AZeroForAChoiceKeepsTheGroupsChoice)
{
    // A 0 for a group's key is ignored rather than clearing the group, so 6000 ft stays chosen.
    Apply(WriteInitBool(QStringLiteral("TransAlt6000ft"), false));
    EXPECT_TRUE(A("N6000ft1")->isChecked());
    EXPECT_EQ(L().TransAlt, 6000);
    Apply(WriteInitBool(QStringLiteral("LastPosition"), true));
    Apply(WriteInitBool(QStringLiteral("DefaultPosition"), false));
    EXPECT_TRUE(A("lastposition1")->isChecked());
    EXPECT_EQ(L().Startup, StartupPosition::Last);
    // The startup pair is written as both keys, one 0 and one 1, unlike the other groups, which
    // write only the chosen key.
    EXPECT_TRUE(WrittenLines().contains(QStringLiteral("DefaultPosition               = 0")));
    EXPECT_TRUE(WrittenLines().contains(QStringLiteral("LastPosition                  = 1")));
}

TEST_F(ViewMenusTest, ToggleKeysSetTheirMarkEitherWay)
{
    const struct {
        const char* key;
        const char* item;
    } toggles[] = {
        {"ViewAircraft", "Aircraft1"},         {"ViewGrid", "Grid1"},
        {"ViewCrosshair", "Crosshair1"},       {"ViewStates", "States1"},
        {"ViewStatenames", "Statenames1"},     {"ViewTowns", "Towns1"},
        {"ViewDetailedmaps", "Detailedmaps1"}, {"ViewAirports", "Airports1"},
        {"ViewAirportILS", "AirportILS1"},     {"ViewAirportAltitude", "AirportAltitude1"},
        {"ViewRangeCircles", "RangeCircles1"}, {"ViewReceiver", "Receiver1"},
        {"ViewRangeMax", "maximumrange1"},     {"ViewGroundRADAR", "GroundRADAR1"},
        {"ViewATSRoutes", "ATSRoutes1"},       {"ViewGPX", "GPXOverlay1"},
        {"OverlayBackTrans", "backgroundnottransparent1"},
        {"ShowPredictedPosition", "showpredictedposition1"},
        {"ColorByAltitude", "colorbyaltitude1"},
        {"SingleFrameDetectAir", "allairtargetswithin180NM1"},
        {"SingleFrameDetectSurface", "allsurfacetargetswithin45NM1"},
        {"TrackLabeColorRandom", "randomcolor1"},
        {"AircraftHide20s", "hideitafter20sec1"},
    };
    for (const auto& t : toggles) {
        // The values true, false and true check that the mark follows the key both ways, and the
        // final false leaves every toggle off.
        for (bool v : {true, false, true}) {
            Apply(WriteInitBool(QLatin1String(t.key), v));
            EXPECT_EQ(A(t.item)->isChecked(), v) << t.key;
        }
        Apply(WriteInitBool(QLatin1String(t.key), false));
    }
    // The values follow the marks.
    EXPECT_FALSE(L().Aircraft);
    EXPECT_FALSE(L().ShowPredicted);
    EXPECT_FALSE(L().RandomColour);
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label"));
    EXPECT_FALSE(w->Core().decoder.GroundRadarShown());
    // The receiver options follow their keys, and hiding stale aircraft follows its key.
    Apply(WriteInitBool(QStringLiteral("SingleFrameDetectSurface"), true));
    EXPECT_TRUE(w->Core().receiver.Options.allSurfaceTargetsWithin45NM);
    Apply(WriteInitBool(QStringLiteral("AircraftHide20s"), true));
    EXPECT_TRUE(L().HideStale);
    // "hide it after 20 sec" is written only when checked; the rest always.
    QStringList keys = WrittenKeys();
    EXPECT_TRUE(keys.contains(QStringLiteral("AircraftHide20s")));
    EXPECT_TRUE(keys.contains(QStringLiteral("ViewAircraft")));
    Apply(WriteInitBool(QStringLiteral("AircraftHide20s"), false));
    keys = WrittenKeys();
    EXPECT_FALSE(keys.contains(QStringLiteral("AircraftHide20s")));
    EXPECT_TRUE(keys.contains(QStringLiteral("TrackLabeColorRandom")));
    EXPECT_TRUE(WrittenLines().contains(QStringLiteral("TrackLabeColorRandom          = 0")));
}

TEST_F(ViewMenusTest, BackgroundKeysKeepAtMostOnePicture)
{
    // Reading one background key as 1 clears the other picture, as the menu items do.
    Apply(WriteInitBool(QStringLiteral("ViewOSMbackground"), true));
    EXPECT_TRUE(A("OSMbackground1")->isChecked());
    EXPECT_TRUE(L().TilePicture);
    Apply(WriteInitBool(QStringLiteral("ViewSRTMbackground"), true));
    EXPECT_TRUE(A("SRTMBackground1")->isChecked());
    EXPECT_TRUE(L().TerrainPicture);
    EXPECT_FALSE(A("OSMbackground1")->isChecked());
    EXPECT_FALSE(L().TilePicture);
    // A 0 for the terrain key hides that picture.
    Apply(WriteInitBool(QStringLiteral("ViewSRTMbackground"), false));
    EXPECT_FALSE(L().TerrainPicture);
}

TEST_F(ViewMenusTest, ColourKeysSetTheColourOrKeepItOnError)
{
    // WriteInitHex8 writes the $ form, which the reader accepts and the swatch shows at once.
    Apply(WriteInitHex8(QStringLiteral("ColorBack"), 0x00102030));
    EXPECT_EQ(C().Back, 0x102030u);
    EXPECT_EQ(BgrFromRgb(menus->Swatch(A("Background1")).toImage().pixel(3, 3)), 0x102030u);
    // A plain decimal value is also accepted: 4210752 is 0x404040, written back as $00404040.
    Apply(InitKeyLine(QStringLiteral("ColorGrid"), QStringLiteral("4210752")));   // decimal
    EXPECT_EQ(C().Grid, 4210752u);
    // An unreadable hex value keeps the default colour and reports the key and value in an error
    // line.
    Apply(InitKeyLine(QStringLiteral("ColorTowns"), QStringLiteral("$zz")));
    EXPECT_EQ(C().Towns, 0xFFC080u);
    EXPECT_TRUE(applyInfo.contains(QStringLiteral("##error init file:ColorTowns=$zz"))) << applyInfo.join('|').toStdString();
    EXPECT_TRUE(WrittenLines().contains(QStringLiteral("ColorBack                     = $00102030")));
    EXPECT_TRUE(WrittenLines().contains(QStringLiteral("ColorGrid                     = $00404040")));
}

TEST_F(ViewMenusTest, HandlerKeysRunTheirHandler)
{
    AircraftLifetime& life = w->Find<AircraftTablesFeature>()->Tables();
    // A drop-time key read as 1 sets the seconds and checks its item.
    Apply(WriteInitBool(QStringLiteral("AircraftDrop20s"), true));
    EXPECT_EQ(life.AircraftDrop, 20);
    EXPECT_TRUE(A("after20s1")->isChecked());
    // Only a value of "1" selects; any other value leaves the drop time alone.
    Apply(InitKeyLine(QStringLiteral("AircraftDrop1hour"), QStringLiteral("2")));   // not "1": nothing
    EXPECT_EQ(life.AircraftDrop, 20);
    // Choices are counted from 0 in menu order: 20 s, 1 min, 5 min, 30 min, so 3 gives 1800
    // seconds.
    menus->ChooseDropTime(3);
    EXPECT_EQ(life.AircraftDrop, 1800);
    // An index past the choices changes nothing.
    menus->ChooseDropTime(17);   // no such choice
    EXPECT_EQ(life.AircraftDrop, 1800);
    Apply(WriteInitBool(QStringLiteral("Heading180"), true));
    EXPECT_TRUE(w->Core().textOptions.Heading180);
    // Heading360 set to 1 undoes Heading180 and checks the 0 ... 360 item.
    Apply(WriteInitBool(QStringLiteral("Heading360"), true));
    EXPECT_FALSE(w->Core().textOptions.Heading180);
    EXPECT_TRUE(A("N03601")->isChecked());
}

// Every choice away from its default survives a close and a new start.
TEST_F(ViewMenusTest, ChoicesSurviveARestart)
{
    // Every click moves one item away from its default; two colours are also changed through the
    // dialog queue below.
    const char* const clicks[] = {"Grid1",        "AirportILS1",     "GPXOverlay1",   "N50NM1",
                                  "ICAO2",        "after1hour1",     "hideitafter20sec1", "rectangle1",
                                  "N4lines1",     "randomcolor1",    "N8000ft1",      "showpredictedposition1",
                                  "colorbyaltitude1", "allairtargetswithin180NM1", "allsurfacetargetswithin45NM1",
                                  "N5111221",     "N03591",          "N20000ft30000ft1", "showMinimumonly1",
                                  "backgroundnottransparent1", "OpenStreetMap1", "N1Million1", "lastposition1",
                                  "fullcolor1"};
    for (const char* c : clicks)
        A(c)->trigger();
    answers.push_back({true, 0x203040});
    A("Background1")->trigger();
    answers.push_back({true, 0x00AA00});
    A("rangering1")->trigger();
    // Records the mark of every named checkable action, to compare one by one after the restart.
    std::map<std::string, bool> marks;
    for (QAction* a : w->findChildren<QAction*>())
        if (a->isCheckable() && !a->objectName().isEmpty())
            marks[a->objectName().toStdString()] = a->isChecked();
    // Closing the window writes the settings file, whose text is kept to compare with the second
    // write.
    w->close();
    const QByteArray first = InitText();
    ASSERT_FALSE(first.isEmpty());
    w.reset();

    w = Start();
    // The new window has new features, so the fixture's pointers are looked up again for the
    // checks below.
    map = w->Find<MapFeature>();
    menus = w->Find<ViewMenusFeature>();
    for (const auto& [name, checked] : marks) {
        if (name == "showMinimumonly1")
            continue;   // no key: back to its default
        // Actions are found by name in the new window; any action that did not come back fails
        // here.
        QAction* a = w->findChild<QAction*>(QString::fromStdString(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->isChecked(), checked) << name;
    }
    EXPECT_FALSE(A("showMinimumonly1")->isChecked());
    EXPECT_FALSE(L().Grid);
    EXPECT_TRUE(L().AirportIls);
    EXPECT_EQ(L().Rings, RingChoice::Nm50);
    EXPECT_TRUE(L().RangeRings);
    EXPECT_EQ(L().AirportNames, AirportLabel::Icao);
    EXPECT_EQ(w->Find<AircraftTablesFeature>()->Tables().AircraftDrop, 3600);
    EXPECT_TRUE(L().HideStale);
    EXPECT_EQ(L().Symbol, SymbolChoice::Rectangle);
    EXPECT_EQ(L().Label, LabelChoice::Four);
    EXPECT_FALSE(L().RandomColour);
    EXPECT_EQ(A("AircraftLabel1")->text(), QStringLiteral("Aircraft Label"));
    EXPECT_EQ(L().TransAlt, 8000);
    EXPECT_FALSE(L().ShowPredicted);
    EXPECT_FALSE(L().ColourByAltitude);
    EXPECT_TRUE(w->Core().receiver.Options.allAirTargetsWithin180NM);
    EXPECT_TRUE(w->Core().receiver.Options.allSurfaceTargetsWithin45NM);
    EXPECT_EQ(w->Core().textOptions.Coordinates, CoordFormat::DegMinSec);
    EXPECT_TRUE(w->Core().textOptions.Heading180);
    EXPECT_EQ(L().RangeDiagram, RangeDiagramChoice::Band2);
    EXPECT_TRUE(L().MaximumRange);
    EXPECT_TRUE(L().OpaqueTextOverlay);
    EXPECT_EQ(L().Source, PictureSource::OpenStreetMap);
    EXPECT_DOUBLE_EQ(L().TownThreshold, 1.0);
    EXPECT_EQ(L().Startup, StartupPosition::Last);
    EXPECT_EQ(L().Filter, PictureFilter::FullColour);
    EXPECT_EQ(C().Back, 0x203040u);
    EXPECT_EQ(C().RangeCircles, 0x00AA00u);
    // Start-up drew the swatches of the colours read, and the first map.
    EXPECT_EQ(BgrFromRgb(menus->Swatch(A("Background1")).toImage().pixel(4, 4)), 0x203040u);
    EXPECT_EQ(BgrFromRgb(menus->Swatch(A("rangering1")).toImage().pixel(4, 4)), 0x00AA00u);
    EXPECT_EQ(ShownPixel(2, 2), 0x203040u);
    // Written again unchanged.
    w->close();
    // The text after the first line must match between the two writes, so reading and writing lose
    // or change nothing.
    auto body = [](const QByteArray& f) { return f.mid(f.indexOf('\n')); };
    EXPECT_EQ(body(InitText()), body(first));
}

TEST_F(ViewMenusTest, StartUpLoadsTheTownsWithTheThresholdRead)
{
    // The fixture's window is dropped first, so the settings file written below is read only by
    // the new window.
    w.reset();
    QFile f(dir + QStringLiteral("initfile.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds just the 3 million threshold key and an end line; every other setting stays
    // at its default.
    f.write((WriteInitBool(QStringLiteral("Town_3M"), true) + QStringLiteral("\r\n#end of ini-file\r\n")).toLatin1());
    f.close();
    // The towns file is written after the settings file, before the window starts.
    WriteTowns(dir);
    auto g = std::make_unique<MainWindow>(256, QStringLiteral("small"));
    g->Arguments = QStringList{QStringLiteral("korvantis")};
    // Runs the full start-up, which reads the settings file and loads the towns.
    g->RunStartup();
    // The towns of the threshold read, loaded after the settings file.
    EXPECT_EQ(TownNames(g->Find<MapFeature>()->Display().Tables.Towns), QStringList{"Huge"});
    const QStringList info = InfoText(*g).split(QLatin1Char('\n'));
    QStringList loads;
    // Collects every load message, because start-up may load the towns more than once.
    for (const QString& l : info)
        if (l.endsWith(QStringLiteral(" Towns loaded"))) loads << l;
    ASSERT_FALSE(loads.empty()) << InfoText(*g).toStdString();
    // The last load must have used the 3 million threshold read from the file, which leaves only
    // Huge.
    EXPECT_EQ(loads.back(), QStringLiteral("1 Towns loaded")) << InfoText(*g).toStdString();
    EXPECT_TRUE(Child<QAction>(*g, "N3Million1")->isChecked());
}

} // namespace
