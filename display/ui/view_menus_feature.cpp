#include "display/ui/view_menus_feature.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>

#include "display/map_style.h"
#include "display/ui/map_feature.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "platform/canvas.h"
#include "platform/guard.h"

namespace korvantis::display::ui {

namespace {

const char* const kLabelRandom = "Aircraft Label: random";
const char* const kLabelPlain = "Aircraft Label";

// The View items, in the menu's and the settings file's order, without the
// two background pictures that follow them.
struct ViewItem {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Key;
    bool MapLayers::*Field;
    bool Reproject;
};
const ViewItem kViewItems[] = {
    {"Aircraft1", "Aircraft", "Ctrl+A", "ViewAircraft", &MapLayers::Aircraft, true},
    {"Grid1", "Lat/Long.-Grid", "Ctrl+L", "ViewGrid", &MapLayers::Grid, true},
    {"Crosshair1", "Crosshair", "Ctrl+X", "ViewCrosshair", &MapLayers::Crosshair, true},
    {"States1", "States", "Ctrl+S", "ViewStates", &MapLayers::States, true},
    {"Statenames1", "State Names", "Ctrl+N", "ViewStatenames", &MapLayers::StateNames, true},
    {"Towns1", "Towns", "Ctrl+T", "ViewTowns", &MapLayers::Towns, true},
    {"Detailedmaps1", "Detailed maps only", "Ctrl+D", "ViewDetailedmaps", &MapLayers::DetailedMapsOnly, true},
    {"Airports1", "Airports", "Ctrl+P", "ViewAirports", &MapLayers::Airports, true},
    {"AirportILS1", "Airport ILS", "Ctrl+I", "ViewAirportILS", &MapLayers::AirportIls, true},
    {"AirportAltitude1", "Airport Altitude", "Ctrl+H", "ViewAirportAltitude", &MapLayers::AirportAltitude, false},
    {"RangeCircles1", "Range Rings", "Ctrl+R", "ViewRangeCircles", &MapLayers::RangeRings, false},
    {"Receiver1", "Receiver", nullptr, "ViewReceiver", &MapLayers::Receiver, false},
    {"maximumrange1", "maximum Range", nullptr, "ViewRangeMax", &MapLayers::MaximumRange, true},
    {"GroundRADAR1", "Ground RADAR", nullptr, "ViewGroundRADAR", &MapLayers::GroundRadar, true},
    {"ATSRoutes1", "ATS-Routes", nullptr, "ViewATSRoutes", &MapLayers::AtsRoutes, true},
    {"GPXOverlay1", "GPX-Overlay", nullptr, "ViewGPX", &MapLayers::Gpx, true},
};

void SetHint(QMenu* menu, const char* hint)
{
    if (!hint)
        return;
    menu->setToolTip(QString::fromLatin1(hint));
    menu->menuAction()->setStatusTip(QString::fromLatin1(hint));
}

// Both, one after the other.
std::function<void()> Then(std::function<void()> first, std::function<void()> second)
{
    return [first, second] {
        first();
        second();
    };
}

} // namespace

ViewMenusFeature::ViewMenusFeature(MapFeature& map, AircraftLifetime& lifetime, ReceiverLocation& receiver,
                                   ViewState& view, TextOptions& texts, TownReload& towns)
    : map_(map), lifetime_(lifetime), receiver_(receiver), view_(view), texts_(texts), towns_(towns)
{
    ChooseColour = [this](uint32_t& colour) { return DefaultColourChooser(colour); };
}

ViewMenusFeature::~ViewMenusFeature() = default;

MapLayers& ViewMenusFeature::Layers()
{
    return map_.Display().Layers;
}

void ViewMenusFeature::LoadTowns()
{
    towns_.LoadTownsOver(Layers().TownThreshold);
}

MapColours& ViewMenusFeature::Colours()
{
    return map_.Display().Colours;
}

QAction* ViewMenusFeature::Item(const char* objectName) const
{
    return items_.value(QLatin1String(objectName));
}

void ViewMenusFeature::Repaint(Paint how)
{
    if (how == Paint::Redraw)
        map_.Repaint(false, true);
    else if (how == Paint::Reproject)
        map_.Repaint(true, true);
}

void ViewMenusFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    BuildView(frame);
    BuildColours(frame);
    BuildConfig(frame);
    // The values start from the items' defaults, whatever an earlier window
    // of this process left in the shared ones (the text formats).
    for (auto it = apply_.cbegin(); it != apply_.cend(); ++it)
        it.value()(it.key()->isChecked());
    for (auto it = choose_.cbegin(); it != choose_.cend(); ++it)
        if (it.key()->isChecked())
            it.value()();
    UpdateAllMenuColors();
}

QMenu* ViewMenusFeature::SubMenu(QMenu* parent, const char* objectName, const char* caption, const char* hint,
                                 QAction* before)
{
    auto* menu = new QMenu(QString::fromLatin1(caption), parent);
    menu->setObjectName(QString::fromLatin1(objectName));
    SetHint(menu, hint);
    parent->insertMenu(before, menu);
    return menu;
}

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
    for (const ViewItem& it : kViewItems) {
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
        a->setChecked(terrain ? Layers().TerrainPicture : Layers().TilePicture);
        items_.insert(a->objectName(), a);
        apply_.insert(a, [this, terrain](bool on) { (terrain ? Layers().TerrainPicture : Layers().TilePicture) = on; });
        connect(a, &QAction::triggered, this, frame.Guard([this, terrain] { BackgroundItemClicked(terrain); }));
    }
}

void ViewMenusFeature::SetGroundRadar(bool on)
{
    Layers().GroundRadar = on;
    Item("GroundRADAR1")->setChecked(on);
}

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
    const bool present = terrain ? b.TerrainPresent : b.TilesPresent;
    // The click has flipped the mark: it stays only with a picture to show.
    const bool on = present && Item(terrain ? "SRTMBackground1" : "OSMbackground1")->isChecked();
    SetBackgroundMark(terrain, on);
    Repaint(Paint::Redraw);
}

void ViewMenusFeature::PictureMade(bool terrain)
{
    SetBackgroundMark(terrain, true);
}

void ViewMenusFeature::PictureDropped(bool terrain)
{
    SetBackgroundMark(terrain, false);
}

// ---- Colors ----------------------------------------------------------------

void ViewMenusFeature::BuildColours(MainFrame& frame)
{
    QMenu* colours = frame.Menu("Colors1", "Colors");
    SetHint(colours, "modify the colors on the graphic display");
    for (int i = 0; i < kColourEntryCount; ++i) {
        const ColourEntry& e = kColourEntries[i];
        QAction* a = colours->addAction(QString::fromLatin1(e.Caption));
        a->setObjectName(QString::fromLatin1(e.Item));
        items_.insert(a->objectName(), a);
        colourItems_[i] = a;
        connect(a, &QAction::triggered, this, frame.Guard([this, i] { ColourItemClicked(i); }));
    }
    colours->addSeparator();
    QMenu* filter = SubMenu(colours, "OSmap1", "Background Picture");
    auto* group = new QActionGroup(filter);
    const struct {
        const char* name;
        const char* caption;
        PictureFilter filter;
    } filters[] = {{"fullcolor1", "full color", PictureFilter::FullColour},
                   {"pale1", "lessl color", PictureFilter::LessColour},
                   {"pale2", "pale", PictureFilter::Pale},
                   {"gray1", "gray", PictureFilter::Gray}};
    for (const auto& f : filters) {
        const PictureFilter chosen = f.filter;
        // Only the mark: the filter is applied when a picture is next built.
        Radio(filter, group, f.name, f.caption, Layers().Filter == chosen, [this, chosen] { Layers().Filter = chosen; },
              Paint::None);
    }
    colours->addSeparator();
    QAction* defaults = colours->addAction(QStringLiteral("set to defaults"));
    defaults->setObjectName(QStringLiteral("defaults1"));
    items_.insert(defaults->objectName(), defaults);
    connect(defaults, &QAction::triggered, this, frame.Guard([this] { SetColoursToDefaults(); }));
}

bool ViewMenusFeature::DefaultColourChooser(uint32_t& colour)
{
    if (!dialog_) {
        dialog_ = new QColorDialog(&frame_->Window());
        dialog_->setObjectName(QStringLiteral("ColorDialog1"));
    }
    if (dialog_->exec() != QDialog::Accepted)
        return false;
    colour = BgrFromRgb(dialog_->selectedColor().rgb());
    return true;
}

void ViewMenusFeature::ColourItemClicked(int entry)
{
    if (entry < 0 || entry >= kColourEntryCount || !ChooseColour)
        return;
    uint32_t colour = 0;
    if (!ChooseColour(colour))
        return;   // cancelled: nothing changes
    const ColourEntry& e = kColourEntries[entry];
    if (e.Field == &MapColours::Label && Layers().RandomColour)
        SetRandomColour(false);
    Colours().*e.Field = colour;
    MenuColorBitmapUpdate(colourItems_[entry], colour);
    Repaint(Paint::Redraw);
}

void ViewMenusFeature::SetColoursToDefaults()
{
    Colours() = MapColours{};
    Item("pale2")->setChecked(true);
    Layers().Filter = PictureFilter::Pale;
    SetRandomColour(true);
    UpdateAllMenuColors();
    Repaint(Paint::Redraw);
}

void ViewMenusFeature::SetRandomColour(bool on)
{
    QAction* random = Item("randomcolor1");
    random->setChecked(on);
    apply_.value(random)(on);
}

void ViewMenusFeature::MenuColorBitmapUpdate(QAction* item, uint32_t colour)
{
    if (!item)
        return;
    QPixmap& swatch = swatches_[item];
    if (swatch.isNull()) {
        swatch = QPixmap(10, 10);
        swatch.fill(Qt::transparent);
    }
    {
        QPainter p(&swatch);
        p.fillRect(QRect(1, 1, 8, 8), ColorFromBgr(colour));
    }
    item->setIcon(QIcon(swatch));
}

void ViewMenusFeature::UpdateAllMenuColors()
{
    for (int i = 0; i < kColourEntryCount; ++i)
        MenuColorBitmapUpdate(colourItems_[i], Colours().*kColourEntries[i].Field);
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
    std::function<void()> Click = {};
};

} // namespace

void ViewMenusFeature::BuildConfig(MainFrame& frame)
{
    QMenu* config = frame.Menu("Config1", "Config");
    SetHint(config, "config");
    // These choices come first, before what other parts of the program put
    // into the menu.
    const QList<QAction*> present = config->actions();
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
    const auto heading = [this](bool heading180) {
        return [this, heading180] {
            texts_.Heading180 = heading180;
        };
    };
    const auto coordinates = [this](CoordFormat c) {
        return ConfigChoice{c == CoordFormat::Decimal, [this, c] { texts_.Coordinates = c; }};
    };
    // Another tile source than the one checked makes the present tile
    // picture stale.
    const auto tiles = [this, &layer](const char* name, const char* caption, PictureSource c) {
        return ConfigRadio{name, caption, layer(&MapLayers::Source, c), [this, c] {
                               if (Layers().Source != c)
                                   map_.Display().Bitmaps.TilesPresent = false;
                               Layers().Source = c;
                           }};
    };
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
    QHash<QString, QMenu*> made;
    for (const auto& m : menus) {
        QMenu* menu = m.Parent ? SubMenu(made.value(QLatin1String(m.Parent)), m.Name, m.Caption, m.Hint)
                               : SubMenu(config, m.Name, m.Caption, m.Hint, before);
        made.insert(menu->objectName(), menu);
        if (m.Items.empty())
            continue;
        auto* group = new QActionGroup(menu);
        for (const ConfigRadio& r : m.Items) {
            std::function<void()> click = r.Click;
            if (m.AfterClick)
                click = Then(click ? click : r.What.Choose, m.AfterClick);
            Radio(menu, group, r.Name, r.Caption, r.What.Checked, r.What.Choose, m.How, click);
        }
    }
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
        const auto apply = [value, also](bool on) {
            *value = on;
            if (also)
                also(on);
        };
        QAction* a = Toggle(menu, t.Name, t.Caption, *value, apply, t.How, t.AfterClick);
        if (t.Hint) {
            a->setStatusTip(QLatin1String(t.Hint));
            a->setToolTip(QLatin1String(t.Hint));
        }
    }

    if (before)
        config->insertSeparator(before);
}

void ViewMenusFeature::ChooseDropTime(int index)
{
    if (index < 0 || index >= kDropChoiceCount)
        return;
    dropItems_[index]->setChecked(true);
    choose_.value(dropItems_[index])();
}

void ViewMenusFeature::ChooseHeading(bool heading180)
{
    QAction* a = Item(heading180 ? "N03591" : "N03601");
    a->setChecked(true);
    choose_.value(a)();
}

// ---- settings --------------------------------------------------------------

void ViewMenusFeature::AddChoiceRow(InitFile& t, const char* key, const char* item, InitFile::Rule rule)
{
    QAction* a = Item(item);
    if (!a)
        throw KvError(std::string("settings row without its item: ") + key);
    const std::function<void()> choose = choose_.value(a);
    // A "0" would leave the group without a choice: the group keeps the one
    // it has.  The program itself writes only the chosen item's "1".
    t.AddFlag(
        QLatin1String(key), [a] { return a->isChecked(); },
        [a, choose](bool v) {
            if (!v)
                return;
            a->setChecked(true);
            choose();
        },
        rule);
}

void ViewMenusFeature::AddCheckRow(InitFile& t, const char* key, const char* item, InitFile::Rule rule)
{
    QAction* a = Item(item);
    if (!a)
        throw KvError(std::string("settings row without its item: ") + key);
    const std::function<void(bool)> apply = apply_.value(a);
    t.AddFlag(
        QLatin1String(key), [a] { return a->isChecked(); },
        [a, apply](bool v) {
            a->setChecked(v);
            apply(v);
        },
        rule);
}

void ViewMenusFeature::AddSettings(InitFile& t)
{
    t.SetGroup(SettingsGroup::ViewMenu);
    for (const ViewItem& it : kViewItems)
        AddCheckRow(t, it.Key, it.Name);
    // At most one background picture: a "1" clears the other's mark.
    t.AddFlag(QStringLiteral("ViewOSMbackground"), [this] { return Item("OSMbackground1")->isChecked(); },
              [this](bool v) { SetBackgroundMark(false, v); });
    t.AddFlag(QStringLiteral("ViewSRTMbackground"), [this] { return Item("SRTMBackground1")->isChecked(); },
              [this](bool v) { SetBackgroundMark(true, v); });

    t.SetGroup(SettingsGroup::Colours);
    for (const char* key : kColourKeyOrder) {
        const ColourEntry* e = FindColourEntry(key);
        const int index = static_cast<int>(e - kColourEntries);
        const QString name = QLatin1String(key);
        // A value that is no number gives the error line and keeps the colour.
        t.Add(
            name,
            [this, e, index](const QString& v, const InitFile::Reader& r) {
                int n = 0;
                if (!r.Int(v, n))
                    return;
                Colours().*e->Field = static_cast<uint32_t>(n);
                MenuColorBitmapUpdate(colourItems_[index], Colours().*e->Field);
            },
            [this, e, name](QStringList& lines) { lines << WriteInitHex8(name, Colours().*e->Field); });
    }

    t.SetGroup(SettingsGroup::DisplayOptions);
    AddCheckRow(t, "OverlayBackTrans", "backgroundnottransparent1");
    AddCheckRow(t, "ShowPredictedPosition", "showpredictedposition1");
    AddCheckRow(t, "ColorByAltitude", "colorbyaltitude1");
    AddCheckRow(t, "SingleFrameDetectAir", "allairtargetswithin180NM1");
    AddCheckRow(t, "SingleFrameDetectSurface", "allsurfacetargetswithin45NM1");

    t.SetGroup(SettingsGroup::OptionMenus);
    const struct {
        const char* key;
        const char* item;
    } options[] = {
        {"TransAlt5000ft", "N5000ft1"},        {"TransAlt6000ft", "N6000ft1"},
        {"TransAlt7000ft", "N7000ft1"},        {"TransAlt8000ft", "N8000ft1"},
        {"TrackLabel2Lines", "N2lines1"},      {"TrackLabel3Lines", "N3lines1"},
        {"TrackLabel4Lines", "N4lines1"},      {"TrackLabel0Lines", "N0Lines"},
        {"TrackLabeColorRandom", nullptr},     {"SymbolCircle", "circle1"},
        {"SymbolRectangle", "rectangle1"},     {"SymbolAircraft", "aircraft2"},
        {"ColorOsmFull", "fullcolor1"},        {"ColorOsmPale1", "pale1"},
        {"ColorOsmPale2", "pale2"},            {"ColorOsmGray", "gray1"},
        // The first two keys name the other unit than their item.
        {"Rr50km", "N50NM1"},                  {"Rr50NM", "N50km1"},
        {"Rr5000f", "N5005ftaltitude1"},       {"AirportNameNormal", "normal2"},
        {"AirportNameICAO", "ICAO2"},          {"AirportNameIATA", "IATA2"},
        {"AirportNameNone", "none2"},
    };
    for (const auto& o : options) {
        if (!o.item)
            AddCheckRow(t, o.key, "randomcolor1");
        else
            AddChoiceRow(t, o.key, o.item);
    }
    // The drop time: the chosen item's handler runs again.
    for (int i = 0; i < kDropChoiceCount; ++i)
        AddChoiceRow(t, kDropChoices[i].Key, kDropChoices[i].Item);
    AddCheckRow(t, "AircraftHide20s", "hideitafter20sec1", InitFile::IfSet);
    AddChoiceRow(t, "Coordinates1", "N5112341");
    AddChoiceRow(t, "Coordinates2", "N5111221");
    AddChoiceRow(t, "Coordinates3", "N5111222");

    t.SetGroup(SettingsGroup::MoreOptionMenus);
    const struct {
        const char* key;
        const char* item;
    } more[] = {
        {"Heading360", "N03601"},           {"Heading180", "N03591"},
        {"RangeMaxMax", "showMaximumonly1"}, {"RangeMaxAltitude", "showbyaltitude1"},
        {"Range00000", "N10000ft1"},        {"Range10000", "N10000200001"},
        {"Range20000", "N20000ft30000ft1"}, {"Range30000", "N30000ft1"},
        {"Background_SRTM", "SRTM1"},       {"Background_MPQ", "MapQuestOSM1"},
        {"Background_MPQA", "MapQuestAerial1"}, {"Background_OSM", "OpenStreetMap1"},
        {"Town_100k", "N1000001"},          {"Town_300k", "N5000001"},
        {"Town_1M", "N1Million1"},          {"Town_3M", "N3Million1"},
    };
    for (const auto& o : more)
        AddChoiceRow(t, o.key, o.item);

    t.SetGroup(SettingsGroup::StartupPosition);
    AddChoiceRow(t, "DefaultPosition", "defaultposition1", InitFile::Always);
    AddChoiceRow(t, "LastPosition", "lastposition1", InitFile::Always);
}

void ViewMenusFeature::AddSteps(ProgramSteps& steps)
{
    // After the settings file: the towns with the threshold it chose, the
    // swatches of the colours it set, and a map that shows its choices.
    steps.OnStart(StartStep::TownsAndColours, [this] {
        LoadTowns();
        UpdateAllMenuColors();
        map_.Repaint(true, true);
    });
}

}  // namespace korvantis::display::ui
