/*
 * Builds the View, Colors and Config menus of the main window. Each checkable item is bound to a
 * field of the map's layers, the text options, the receiver options or the aircraft lifetime.
 * Toggle and Radio register every item by object name in items_ and keep its setter in apply_
 * (switches) or choose_ (radio choices). This lets other code and the settings reader set a mark
 * and run the same setter a click would. Build stores the frame, builds the three menus and then
 * runs every setter once from the initial marks. A click goes through the frame's guard and ends
 * with a redraw or a reprojecting repaint, as the item asks.
 */
#include "display/ui/view_menus_feature.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>

#include "display/map_style.h"
#include "display/ui/map_feature.h"
#include "display/ui/view_menu_items.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "platform/guard.h"

namespace korvantis::display::ui {

namespace {

// The two captions of the label colour item; the random-colour switch picks between them.
const char* const kLabelRandom = "Aircraft Label: random";
const char* const kLabelPlain = "Aircraft Label";

// Both, one after the other.
std::function<void()> Then(std::function<void()> first, std::function<void()> second)
{
    // The two functions are captured by value, so the pair outlives the caller's copies.
    // BuildConfig uses it to run a radio's choice and then its submenu's after-click step.
    return [first, second] {
        first();
        second();
    };
}

} // namespace

void ViewMenusFeature::SetHint(QMenu* menu, const char* hint)
{
    // A null hint leaves both tips untouched. Otherwise the menu and its action in the parent menu
    // both get the hint.
    if (!hint)
        return;
    menu->setToolTip(QString::fromLatin1(hint));
    menu->menuAction()->setStatusTip(QString::fromLatin1(hint));
}

ViewMenusFeature::ViewMenusFeature(MapFeature& map, AircraftLifetime& lifetime, ReceiverLocation& receiver,
                                   ViewState& view, TextOptions& texts, TownReload& towns)
    : map_(map), lifetime_(lifetime), receiver_(receiver), view_(view), texts_(texts), towns_(towns)
{
    // ColourItemClicked calls whatever ChooseColour holds, and does nothing while it is empty.
    ChooseColour = [this](uint32_t& colour) { return DefaultColourChooser(colour); };
}

ViewMenusFeature::~ViewMenusFeature() = default;

// Layers and colours live in the map's display, so every setter writes through the map feature
// instead of holding a copy.
MapLayers& ViewMenusFeature::Layers()
{
    return map_.Display().Layers;
}

void ViewMenusFeature::LoadTowns()
{
    // Reloads with the threshold currently in the layers, so a Towns choice must be stored before
    // this runs.
    towns_.LoadTownsOver(Layers().TownThreshold);
}

MapColours& ViewMenusFeature::Colours()
{
    return map_.Display().Colours;
}

QAction* ViewMenusFeature::Item(const char* objectName) const
{
    // Returns null for a name that was never registered. Callers that dereference the result need
    // the item to have been built already.
    return items_.value(QLatin1String(objectName));
}

void ViewMenusFeature::Repaint(Paint how)
{
    // Redraw and Reproject differ only in the first argument passed to map_.Repaint; None leaves
    // the map as it is.
    if (how == Paint::Redraw)
        map_.Repaint(false, true);
    else if (how == Paint::Reproject)
        map_.Repaint(true, true);
}

void ViewMenusFeature::Build(MainFrame& frame)
{
    // Stored first, because Toggle and Radio connect through frame_->Guard while the menus are
    // built.
    frame_ = &frame;
    // The setter passes below run only after all three menus exist, because some setters find
    // items of another menu by name. For example, the random-colour setter renames the label
    // colour item built by BuildColours.
    BuildView(frame);
    BuildColours(frame);
    BuildConfig(frame);
    // The values start from the items' defaults, whatever an earlier window
    // of this process left in the shared ones (the text formats).
    for (auto it = apply_.cbegin(); it != apply_.cend(); ++it)
        it.value()(it.key()->isChecked());
    // Only the checked choice of each radio group runs, so each group sets its target once. QHash
    // order is unspecified, so the order in which groups run is not fixed.
    for (auto it = choose_.cbegin(); it != choose_.cend(); ++it)
        if (it.key()->isChecked())
            it.value()();
    // Swatches show the colours as they stand after the setters.
    UpdateAllMenuColors();
}

QMenu* ViewMenusFeature::SubMenu(QMenu* parent, const char* objectName, const char* caption, const char* hint,
                                 QAction* before)
{
    // Parented to the parent menu, which owns and deletes it.
    auto* menu = new QMenu(QString::fromLatin1(caption), parent);
    menu->setObjectName(QString::fromLatin1(objectName));
    SetHint(menu, hint);
    // A null before appends the submenu at the end.
    parent->insertMenu(before, menu);
    return menu;
}

// Adds a checkable switch. apply stores the value and is kept in apply_ so Build and
// SetRandomColour can run it without a click. On a click, apply runs first, then afterClick, then
// the repaint chosen by paint.
QAction* ViewMenusFeature::Toggle(QMenu* menu, const char* name, const char* caption, bool checked,
                                  std::function<void(bool)> apply, Paint paint, std::function<void(bool)> afterClick)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(checked);
    items_.insert(a->objectName(), a);
    apply_.insert(a, apply);
    // The mark has flipped when the click arrives.
    connect(a, &QAction::triggered, this, frame_->Guard([this, a, apply, paint, afterClick] {
        const bool on = a->isChecked();
        apply(on);
        if (afterClick)
            afterClick(on);
        Repaint(paint);
    }));
    return a;
}

// Adds a choice to an exclusive group. choose sets the value and is kept in choose_ for Build and
// the Choose methods. When click is given, it replaces choose on a click, so it must do the
// choosing itself; BuildConfig builds it that way.
QAction* ViewMenusFeature::Radio(QMenu* menu, QActionGroup* group, const char* name, const char* caption,
                                 bool checked, std::function<void()> choose, Paint paint, std::function<void()> click)
{
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(checked);
    group->addAction(a);
    items_.insert(a->objectName(), a);
    choose_.insert(a, choose);
    connect(a, &QAction::triggered, this, frame_->Guard([this, a, choose, click, paint] {
        // Makes sure the clicked item holds the mark before its choice runs.
        a->setChecked(true);
        if (click)
            click();
        else
            choose();
        Repaint(paint);
    }));
    return a;
}

// ---- View ------------------------------------------------------------------

void ViewMenusFeature::BuildView(MainFrame& frame)
{
    QMenu* view = frame.Menu("View1", "View");
    SetHint(view, "modify the graphic display");
    // Each View item starts from the current layer flag and repaints as its table row says. For
    // example, Aircraft reprojects while Airport Altitude only redraws.
    for (const ViewItem& it : kViewItems) {
        // The member pointer is copied out of the table so each lambda captures its own field.
        bool MapLayers::*field = it.Field;
        QAction* a = Toggle(
            view, it.Name, it.Caption, Layers().*field, [this, field](bool on) { Layers().*field = on; },
            it.Reproject ? Paint::Reproject : Paint::Redraw);
        // The layer flag is the value; the mark shows it, and whoever sets
        // the mark (a click, the settings file, another feature) sets it.
        connect(a, &QAction::toggled, this, [this, field](bool on) { Layers().*field = on; });
        if (it.Shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(it.Shortcut)));
    }
    // The two background pictures: a mark only while its picture is
    // present, and at most one of the two.
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool terrain;
    } pictures[] = {{"OSMbackground1", "Background picture", "Ctrl+O", false},
                    {"SRTMBackground1", "SRTM-Background", "Ctrl+M", true}};
    for (const auto& p : pictures) {
        QAction* a = view->addAction(QString::fromLatin1(p.caption));
        a->setObjectName(QString::fromLatin1(p.name));
        a->setCheckable(true);
        a->setShortcut(QKeySequence(QString::fromLatin1(p.shortcut)));
        const bool terrain = p.terrain;
        // Marks start from the layer flags. A click, however, keeps a mark only when its picture
        // is present.
        a->setChecked(terrain ? Layers().TerrainPicture : Layers().TilePicture);
        items_.insert(a->objectName(), a);
        // This setter only copies the mark into its flag. Clicks do not use it: they go to
        // BackgroundItemClicked, which also clears the other picture when needed.
        apply_.insert(a, [this, terrain](bool on) { (terrain ? Layers().TerrainPicture : Layers().TilePicture) = on; });
        connect(a, &QAction::triggered, this, frame.Guard([this, terrain] { BackgroundItemClicked(terrain); }));
    }
}

// Sets the flag and the mark together. setChecked also fires toggled, whose handler writes the
// same flag again.
void ViewMenusFeature::SetGroundRadar(bool on)
{
    Layers().GroundRadar = on;
    Item("GroundRADAR1")->setChecked(on);
}

// Keeps the mark and layer flag of both pictures in step. Turning one on turns the other off;
// turning one off leaves the other as it is. For example, (true, true) checks SRTM, sets
// TerrainPicture, unchecks the tile item and clears TilePicture.
void ViewMenusFeature::SetBackgroundMark(bool terrain, bool on)
{
    QAction* self = Item(terrain ? "SRTMBackground1" : "OSMbackground1");
    QAction* other = Item(terrain ? "OSMbackground1" : "SRTMBackground1");
    self->setChecked(on);
    (terrain ? Layers().TerrainPicture : Layers().TilePicture) = on;
    if (on) {
        other->setChecked(false);
        (terrain ? Layers().TilePicture : Layers().TerrainPicture) = false;
    }
}

void ViewMenusFeature::BackgroundItemClicked(bool terrain)
{
    const MapBitmaps& b = map_.Display().Bitmaps;
    // Example: clicking an unchecked SRTM item before any terrain picture exists gives on = false.
    // The mark goes off again, TerrainPicture stays false and the tile item keeps its state.
    const bool present = terrain ? b.TerrainPresent : b.TilesPresent;
    // The click has flipped the mark: it stays only with a picture to show.
    const bool on = present && Item(terrain ? "SRTMBackground1" : "OSMbackground1")->isChecked();
    SetBackgroundMark(terrain, on);
    Repaint(Paint::Redraw);
}

// Shows the given picture's mark and flag, which drops the other picture's mark and flag.
void ViewMenusFeature::PictureMade(bool terrain)
{
    SetBackgroundMark(terrain, true);
}

// Clears only the given picture's mark and flag.
void ViewMenusFeature::PictureDropped(bool terrain)
{
    SetBackgroundMark(terrain, false);
}

// ---- Config ----------------------------------------------------------------

namespace {

// One choice of a Config radio group: whether it is checked at first and
// what choosing it sets.
struct ConfigChoice {
    bool Checked;
    std::function<void()> Choose;
};

// A radio item of a Config submenu; Click, when set, is what a click does
// instead of Choose (the reader of the settings file only chooses).
struct ConfigRadio {
    const char* Name;
    const char* Caption;
    ConfigChoice What;
    // Empty unless a click must do more than Choose.
    std::function<void()> Click = {};
};

} // namespace

// Builds the Config submenus from the table below, each with its own exclusive radio group. It
// then adds the switches into those submenus by name. Finally it adds a separator between these
// entries and whatever the menu held before.
void ViewMenusFeature::BuildConfig(MainFrame& frame)
{
    QMenu* config = frame.Menu("Config1", "Config");
    SetHint(config, "config");
    // These choices come first, before what other parts of the program put
    // into the menu.
    const QList<QAction*> present = config->actions();
    // Null when Config is still empty; everything is then appended.
    QAction* before = present.isEmpty() ? nullptr : present.first();
    MapLayers& l = Layers();

    // A choice that sets a field of the map's layers to a value.
    const auto layer = [this, &l](auto MapLayers::*field, auto value) {
        return ConfigChoice{l.*field == value, [this, field, value] { Layers().*field = value; }};
    };
    // After a click: the range rings or the range diagram shown, the towns
    // loaded again.
    const auto showRings = [this] {
        Item("RangeCircles1")->setChecked(true);
        Layers().RangeRings = true;
    };
    const auto showRange = [this] {
        Item("maximumrange1")->setChecked(true);
        Layers().MaximumRange = true;
    };
    const auto loadTowns = [this] { LoadTowns(); };
    // Unlike the layer choices, the heading and coordinate choices start from fixed marks (0 ...
    // 360 and decimal) rather than from texts_. Build's choose pass then writes those marks into
    // texts_.
    const auto heading = [this](bool heading180) {
        return [this, heading180] {
            texts_.Heading180 = heading180;
        };
    };
    const auto coordinates = [this](CoordFormat c) {
        return ConfigChoice{c == CoordFormat::Decimal, [this, c] { texts_.Coordinates = c; }};
    };
    // Another tile source than the one checked makes the present tile
    // picture stale: it goes from the map at once, and its View item's mark
    // with it.
    const auto tiles = [this, &layer](const char* name, const char* caption, PictureSource c) {
        // The old source is compared before it is overwritten. Choosing the source already set
        // does nothing more. Another source clears TilesPresent and, if the tile mark or flag was
        // on, drops both and redraws. SRTM has no such click, so choosing it only stores the
        // source.
        return ConfigRadio{name, caption, layer(&MapLayers::Source, c), [this, c] {
                               const bool other = Layers().Source != c;
                               Layers().Source = c;
                               if (!other)
                                   return;
                               map_.Display().Bitmaps.TilesPresent = false;
                               if (Item("OSMbackground1")->isChecked() || Layers().TilePicture) {
                                   SetBackgroundMark(false, false);
                                   Repaint(Paint::Redraw);
                               }
                           }};
    };
    // The drop times come from kDropChoices. The entry equal to kDefaultDropSeconds starts
    // checked, whatever lifetime_ holds.
    std::vector<ConfigRadio> dropTimes;
    for (const DropChoice& d : kDropChoices) {
        const int seconds = d.Seconds;
        dropTimes.push_back({d.Item, d.Caption,
                             {seconds == kDefaultDropSeconds, [this, seconds] { lifetime_.AircraftDrop = seconds; }}});
    }

    // The submenus in their order; Parent is the submenu's own parent (none:
    // the Config menu, ahead of the others' items).  A submenu without items
    // holds only toggles or further submenus.
    const struct {
        const char* Parent;
        const char* Name;
        const char* Caption;
        const char* Hint;
        Paint How;
        std::vector<ConfigRadio> Items;
        std::function<void()> AfterClick = {};
    } menus[] = {
        {nullptr, "RangeRings2", "Range Rings", "range ring increment", Paint::Redraw,
         {{"N50NM1", "50 NM", layer(&MapLayers::Rings, RingChoice::Nm50)},
          {"N50km1", "50 km", layer(&MapLayers::Rings, RingChoice::Km50)},
          {"N5005ftaltitude1", "5000 ft altitude", layer(&MapLayers::Rings, RingChoice::Altitude5000ft)}},
         showRings},
        {nullptr, "AirportNames1", "Airport Names", "select the type of label used for airports", Paint::Redraw,
         {{"normal2", "normal", layer(&MapLayers::AirportNames, AirportLabel::Normal)},
          {"ICAO2", "ICAO", layer(&MapLayers::AirportNames, AirportLabel::Icao)},
          {"IATA2", "IATA", layer(&MapLayers::AirportNames, AirportLabel::Iata)},
          {"none2", "none", layer(&MapLayers::AirportNames, AirportLabel::None)}}},
        {nullptr, "dropAircraft1", "drop Aircraft",
         "time from the last received data until the aircraft data will be erased", Paint::None, dropTimes},
        {nullptr, "Aircrafttrack1", "Aircraft track", nullptr, Paint::None, {}},
        {"Aircrafttrack1", "Symbol1", "Symbol", nullptr, Paint::None,
         {{"circle1", "circle", layer(&MapLayers::Symbol, SymbolChoice::Circle)},
          {"rectangle1", "rectangle", layer(&MapLayers::Symbol, SymbolChoice::Rectangle)},
          {"aircraft2", "aircraft", layer(&MapLayers::Symbol, SymbolChoice::Aircraft)}}},
        {"Aircrafttrack1", "TrackLabel1", "Label", nullptr, Paint::None,
         {{"N2lines1", "2 lines", layer(&MapLayers::Label, LabelChoice::Two)},
          {"N3lines1", "3 lines", layer(&MapLayers::Label, LabelChoice::Three)},
          {"N4lines1", "4 lines", layer(&MapLayers::Label, LabelChoice::Four)},
          {"N0Lines", "non", layer(&MapLayers::Label, LabelChoice::None)}}},
        {"Aircrafttrack1", "TransitionAltitude1", "Transition Altitude / FL",
         "below this value: in feet / above this value in flight levels", Paint::None,
         {{"N5000ft1", "5000 ft", layer(&MapLayers::TransAlt, 5000)},
          {"N6000ft1", "6000 ft", layer(&MapLayers::TransAlt, 6000)},
          {"N7000ft1", "7000 ft", layer(&MapLayers::TransAlt, 7000)},
          {"N8000ft1", "8000 ft", layer(&MapLayers::TransAlt, 8000)}}},
        {nullptr, "CoordinatesMenu", "Coordinates", "format for coordinate values", Paint::Redraw,
         {{"N5112341", "51,1234", coordinates(CoordFormat::Decimal)},
          {"N5111221", "51:11'22''", coordinates(CoordFormat::DegMinSec)},
          {"N5111222", "51:11,22'", coordinates(CoordFormat::DegMin)}}},
        {nullptr, "HeadingMenu", "Heading", "degree range for server, table and aircraft label", Paint::None,
         {{"N03601", "0 ... 360", {true, heading(false)}}, {"N03591", "-180 ... +180", {false, heading(true)}}}},
        {nullptr, "MaximumRange1", "Maximum Range", "show range capability of the receiver", Paint::Reproject,
         {{"showMaximumonly1", "show Maximum only", layer(&MapLayers::RangeDiagram, RangeDiagramChoice::MaximumOnly)},
          {"showbyaltitude1", "show all altitudes", layer(&MapLayers::RangeDiagram, RangeDiagramChoice::AllAltitudes)},
          {"N10000ft1", "< 10000 ft", layer(&MapLayers::RangeDiagram, RangeDiagramChoice::Band0)},
          {"N10000200001", "10000 ft...20000 ft", layer(&MapLayers::RangeDiagram, RangeDiagramChoice::Band1)},
          {"N20000ft30000ft1", "20000 ft ... 30000 ft", layer(&MapLayers::RangeDiagram, RangeDiagramChoice::Band2)},
          {"N30000ft1", "> 30000 ft", layer(&MapLayers::RangeDiagram, RangeDiagramChoice::Band3)}},
         showRange},
        {nullptr, "Textoverlay2", "Text overlay", nullptr, Paint::None, {}},
        // What the picture button builds.
        {nullptr, "BackgroundPictureMenu", "Background Picture", nullptr, Paint::None,
         {{"SRTM1", "SRTM", layer(&MapLayers::Source, PictureSource::Terrain)},
          tiles("MapQuestOSM1", "MapQuest/OSM", PictureSource::MapQuestOsm),
          tiles("MapQuestAerial1", "MapQuest/Aerial", PictureSource::MapQuestAerial),
          tiles("OpenStreetMap1", "OpenStreetMap", PictureSource::OpenStreetMap)}},
        // The population threshold of the towns shown.
        {nullptr, "TownsMenu", "Towns", nullptr, Paint::Reproject,
         {{"N1000001", ">100.000", layer(&MapLayers::TownThreshold, 0.1)},
          {"N5000001", ">300.000", layer(&MapLayers::TownThreshold, 0.3)},
          {"N1Million1", ">1 Million", layer(&MapLayers::TownThreshold, 1.0)},
          {"N3Million1", ">3 Million", layer(&MapLayers::TownThreshold, 3.0)}},
         loadTowns},
        {nullptr, "StartupPositionMenu", "position on startup", nullptr, Paint::None,
         {{"defaultposition1", "default", layer(&MapLayers::Startup, StartupPosition::Default)},
          {"lastposition1", "last", layer(&MapLayers::Startup, StartupPosition::Last)}}},
    };
    // Submenus by object name, so a child row and the switches below find their menu. A parent
    // must come earlier in the table than its children.
    QHash<QString, QMenu*> made;
    for (const auto& m : menus) {
        // Top-level submenus are placed before the Config menu's earlier items; children are
        // appended to their parent.
        QMenu* menu = m.Parent ? SubMenu(made.value(QLatin1String(m.Parent)), m.Name, m.Caption, m.Hint)
                               : SubMenu(config, m.Name, m.Caption, m.Hint, before);
        made.insert(menu->objectName(), menu);
        // No radio group here; such a submenu only gets children or switches later.
        if (m.Items.empty())
            continue;
        auto* group = new QActionGroup(menu);
        for (const ConfigRadio& r : m.Items) {
            std::function<void()> click = r.Click;
            // With an after-click step, a click runs Click (or else Choose) and then the step. For
            // example, "50 km" sets Rings to Km50 and then checks Range Rings in View. Choose
            // alone, as run by Build and the Choose methods, skips the step.
            if (m.AfterClick)
                click = Then(click ? click : r.What.Choose, m.AfterClick);
            Radio(menu, group, r.Name, r.Caption, r.What.Checked, r.What.Choose, m.How, click);
        }
    }
    // The drop-time items are kept in kDropChoices order for ChooseDropTime's index lookup.
    sourceMenu_ = made.value(QStringLiteral("BackgroundPictureMenu"));
    for (int i = 0; i < kDropChoiceCount; ++i)
        dropItems_[i] = Item(kDropChoices[i].Item);

    // The switches, after the choices of their submenu.  AlsoOnSet runs
    // whoever sets the switch, AfterClick only on a click.
    const auto labelCaption = [this](bool on) {
        if (QAction* colourItem = Item("AircraftLabel1"))
            colourItem->setText(QLatin1String(on ? kLabelRandom : kLabelPlain));
    };
    const auto showRangeWhenOn = [showRange](bool on) {
        if (on)
            showRange();
    };
    const struct {
        const char* Menu;
        bool SeparatorFirst;
        const char* Name;
        const char* Caption;
        bool* Value;
        Paint How;
        const char* Hint = nullptr;
        std::function<void(bool)> AlsoOnSet = {};
        std::function<void(bool)> AfterClick = {};
    } toggles[] = {
        {"dropAircraft1", true, "hideitafter20sec1", "hide it after 20 sec", &l.HideStale, Paint::None},
        {"TrackLabel1", true, "randomcolor1", "random color", &l.RandomColour, Paint::None, nullptr, labelCaption},
        {"Aircrafttrack1", false, "showpredictedposition1", "show predicted position", &l.ShowPredicted, Paint::None},
        {"Aircrafttrack1", false, "colorbyaltitude1", "color by altitude", &l.ColourByAltitude, Paint::None},
        {"Aircrafttrack1", false, "allairtargetswithin180NM1", "all air targets are within 180 NM",
         &receiver_.Options.allAirTargetsWithin180NM, Paint::None},
        {"Aircrafttrack1", false, "allsurfacetargetswithin45NM1", "all surface targets are within 45 NM",
         &receiver_.Options.allSurfaceTargetsWithin45NM, Paint::None},
        {"MaximumRange1", true, "showMinimumonly1", "show Minimum ", &l.ShowMinimumRange, Paint::Reproject, nullptr,
         {}, showRangeWhenOn},
        {"Textoverlay2", false, "backgroundnottransparent1", "background not transparent", &l.OpaqueTextOverlay,
         Paint::None, "improves visibility"},
    };
    for (const auto& t : toggles) {
        QMenu* menu = made.value(QLatin1String(t.Menu));
        if (t.SeparatorFirst)
            menu->addSeparator();
        bool* value = t.Value;
        const std::function<void(bool)> also = t.AlsoOnSet;
        // Each switch writes through a raw pointer into the layers or the receiver options, so
        // those objects must outlive the menu. AlsoOnSet follows every write, including the writes
        // made by Build and SetRandomColour.
        const auto apply = [value, also](bool on) {
            *value = on;
            if (also)
                also(on);
        };
        // Switches start from the value they point at. Build's apply pass therefore writes back
        // the same value and runs AlsoOnSet once, which sets the label caption.
        QAction* a = Toggle(menu, t.Name, t.Caption, *value, apply, t.How, t.AfterClick);
        if (t.Hint) {
            a->setStatusTip(QLatin1String(t.Hint));
            a->setToolTip(QLatin1String(t.Hint));
        }
    }

    // Separates these entries from the items already there; nothing is added when Config was
    // empty.
    if (before)
        config->insertSeparator(before);
}

// Out-of-range indices are ignored. Otherwise the item is checked, which unchecks the others in
// its group, and only its choice runs: no after-click step and no repaint.
void ViewMenusFeature::ChooseDropTime(int index)
{
    if (index < 0 || index >= kDropChoiceCount)
        return;
    dropItems_[index]->setChecked(true);
    choose_.value(dropItems_[index])();
}

// Sets the mark and texts_.Heading180 only, as a choice made without a click.
void ViewMenusFeature::ChooseHeading(bool heading180)
{
    QAction* a = Item(heading180 ? "N03591" : "N03601");
    a->setChecked(true);
    choose_.value(a)();
}

void ViewMenusFeature::AddSteps(ProgramSteps& steps)
{
    // After the settings file: the towns with the threshold it chose, the
    // swatches of the colours it set, and a map that shows its choices.
    steps.OnStart(StartStep::TownsAndColours, [this] {
        LoadTowns();
        UpdateAllMenuColors();
        // The same call Paint::Reproject makes.
        map_.Repaint(true, true);
    });
}

}  // namespace korvantis::display::ui
