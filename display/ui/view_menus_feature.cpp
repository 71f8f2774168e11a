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
                                   ViewState& view)
    : map_(map), lifetime_(lifetime), receiver_(receiver), view_(view)
{
    ChooseColour = [this](uint32_t& colour) { return DefaultColourChooser(colour); };
}

ViewMenusFeature::~ViewMenusFeature() = default;

MapLayers& ViewMenusFeature::Layers()
{
    return map_.Display().Layers;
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

void ViewMenusFeature::BuildConfig(MainFrame& frame)
{
    QMenu* config = frame.Menu("Config1", "Config");
    SetHint(config, "config");
    // These choices come first, before what other parts of the program put
    // into the menu.
    const QList<QAction*> present = config->actions();
    QAction* before = present.isEmpty() ? nullptr : present.first();
    MapLayers& l = Layers();

    // "Range Rings": the increment; a choice also shows the rings.
    QMenu* rings = SubMenu(config, "RangeRings2", "Range Rings", "range ring increment", before);
    auto* group = new QActionGroup(rings);
    const auto showRings = [this] {
        Item("RangeCircles1")->setChecked(true);
        Layers().RangeRings = true;
    };
    const struct {
        const char* name;
        const char* caption;
        RingChoice choice;
    } ringItems[] = {{"N50NM1", "50 NM", RingChoice::Nm50},
                     {"N50km1", "50 km", RingChoice::Km50},
                     {"N5005ftaltitude1", "5000 ft altitude", RingChoice::Altitude5000ft}};
    for (const auto& r : ringItems) {
        const RingChoice c = r.choice;
        const std::function<void()> choose = [this, c] { Layers().Rings = c; };
        Radio(rings, group, r.name, r.caption, l.Rings == c, choose, Paint::Redraw, Then(choose, showRings));
    }

    QMenu* ports =
        SubMenu(config, "AirportNames1", "Airport Names", "select the type of label used for airports", before);
    group = new QActionGroup(ports);
    const struct {
        const char* name;
        const char* caption;
        AirportLabel label;
    } portItems[] = {{"normal2", "normal", AirportLabel::Normal},
                     {"ICAO2", "ICAO", AirportLabel::Icao},
                     {"IATA2", "IATA", AirportLabel::Iata},
                     {"none2", "none", AirportLabel::None}};
    for (const auto& p : portItems) {
        const AirportLabel c = p.label;
        Radio(ports, group, p.name, p.caption, l.AirportNames == c, [this, c] { Layers().AirportNames = c; },
              Paint::Redraw);
    }

    QMenu* drop = SubMenu(config, "dropAircraft1", "drop Aircraft",
                          "time from the last received data until the aircraft data will be erased", before);
    group = new QActionGroup(drop);
    for (int i = 0; i < kDropChoiceCount; ++i) {
        const int seconds = kDropChoices[i].Seconds;
        dropItems_[i] = Radio(drop, group, kDropChoices[i].Item, kDropChoices[i].Caption,
                              seconds == kDefaultDropSeconds, [this, seconds] { lifetime_.AircraftDrop = seconds; },
                              Paint::None);
    }
    drop->addSeparator();
    Toggle(drop, "hideitafter20sec1", "hide it after 20 sec", l.HideStale, [this](bool on) { Layers().HideStale = on; },
           Paint::None);

    QMenu* track = SubMenu(config, "Aircrafttrack1", "Aircraft track", nullptr, before);
    QMenu* symbol = SubMenu(track, "Symbol1", "Symbol");
    group = new QActionGroup(symbol);
    const struct {
        const char* name;
        const char* caption;
        SymbolChoice symbol;
    } symbols[] = {{"circle1", "circle", SymbolChoice::Circle},
                   {"rectangle1", "rectangle", SymbolChoice::Rectangle},
                   {"aircraft2", "aircraft", SymbolChoice::Aircraft}};
    for (const auto& s : symbols) {
        const SymbolChoice c = s.symbol;
        Radio(symbol, group, s.name, s.caption, l.Symbol == c, [this, c] { Layers().Symbol = c; }, Paint::None);
    }
    QMenu* label = SubMenu(track, "TrackLabel1", "Label");
    group = new QActionGroup(label);
    const struct {
        const char* name;
        const char* caption;
        LabelChoice lines;
    } labels[] = {{"N2lines1", "2 lines", LabelChoice::Two},
                  {"N3lines1", "3 lines", LabelChoice::Three},
                  {"N4lines1", "4 lines", LabelChoice::Four},
                  {"N0Lines", "non", LabelChoice::None}};
    for (const auto& s : labels) {
        const LabelChoice c = s.lines;
        Radio(label, group, s.name, s.caption, l.Label == c, [this, c] { Layers().Label = c; }, Paint::None);
    }
    label->addSeparator();
    Toggle(label, "randomcolor1", "random color", l.RandomColour,
           [this](bool on) {
               Layers().RandomColour = on;
               if (QAction* colourItem = Item("AircraftLabel1"))
                   colourItem->setText(QLatin1String(on ? kLabelRandom : kLabelPlain));
           },
           Paint::None);
    QMenu* trans = SubMenu(track, "TransitionAltitude1", "Transition Altitude / FL",
                           "below this value: in feet / above this value in flight levels");
    group = new QActionGroup(trans);
    const struct {
        const char* name;
        const char* caption;
        int feet;
    } levels[] = {{"N5000ft1", "5000 ft", 5000}, {"N6000ft1", "6000 ft", 6000}, {"N7000ft1", "7000 ft", 7000},
                  {"N8000ft1", "8000 ft", 8000}};
    for (const auto& t : levels) {
        const int feet = t.feet;
        Radio(trans, group, t.name, t.caption, l.TransAlt == feet, [this, feet] { Layers().TransAlt = feet; },
              Paint::None);
    }
    Toggle(track, "showpredictedposition1", "show predicted position", l.ShowPredicted,
           [this](bool on) { Layers().ShowPredicted = on; }, Paint::None);
    Toggle(track, "colorbyaltitude1", "color by altitude", l.ColourByAltitude,
           [this](bool on) { Layers().ColourByAltitude = on; }, Paint::None);
    Toggle(track, "allairtargetswithin180NM1", "all air targets are within 180 NM",
           receiver_.Options.allAirTargetsWithin180NM,
           [this](bool on) { receiver_.Options.allAirTargetsWithin180NM = on; }, Paint::None);
    Toggle(track, "allsurfacetargetswithin45NM1", "all surface targets are within 45 NM",
           receiver_.Options.allSurfaceTargetsWithin45NM,
           [this](bool on) { receiver_.Options.allSurfaceTargetsWithin45NM = on; }, Paint::None);

    QMenu* coords = SubMenu(config, "CoordinatesMenu", "Coordinates", "format for coordinate values", before);
    group = new QActionGroup(coords);
    const struct {
        const char* name;
        const char* caption;
        CoordFormat format;
    } formats[] = {{"N5112341", "51,1234", CoordFormat::Decimal},
                   {"N5111221", "51:11'22''", CoordFormat::DegMinSec},
                   {"N5111222", "51:11,22'", CoordFormat::DegMin}};
    for (const auto& f : formats) {
        const CoordFormat c = f.format;
        Radio(coords, group, f.name, f.caption, c == CoordFormat::Decimal,
              [c] { TheTextOptions().Coordinates = c; }, Paint::Redraw);
    }

    QMenu* heading =
        SubMenu(config, "HeadingMenu", "Heading", "degree range for server, table and aircraft label", before);
    group = new QActionGroup(heading);
    const auto setHeading = [this](bool heading180) {
        return [this, heading180] {
            TheTextOptions().Heading180 = heading180;
        };
    };
    Radio(heading, group, "N03601", "0 ... 360", true, setHeading(false), Paint::None);
    Radio(heading, group, "N03591", "-180 ... +180", false, setHeading(true), Paint::None);

    // "Maximum Range": the range diagram's variant; a choice also shows it.
    QMenu* range = SubMenu(config, "MaximumRange1", "Maximum Range", "show range capability of the receiver", before);
    group = new QActionGroup(range);
    const auto showRange = [this] {
        Item("maximumrange1")->setChecked(true);
        Layers().MaximumRange = true;
    };
    const struct {
        const char* name;
        const char* caption;
        RangeDiagramChoice choice;
    } diagrams[] = {
        {"showMaximumonly1", "show Maximum only", RangeDiagramChoice::MaximumOnly},
        {"showbyaltitude1", "show all altitudes", RangeDiagramChoice::AllAltitudes},
        {"N10000ft1", "< 10000 ft", RangeDiagramChoice::Band0},
        {"N10000200001", "10000 ft...20000 ft", RangeDiagramChoice::Band1},
        {"N20000ft30000ft1", "20000 ft ... 30000 ft", RangeDiagramChoice::Band2},
        {"N30000ft1", "> 30000 ft", RangeDiagramChoice::Band3},
    };
    for (const auto& d : diagrams) {
        const RangeDiagramChoice c = d.choice;
        const std::function<void()> choose = [this, c] { Layers().RangeDiagram = c; };
        Radio(range, group, d.name, d.caption, l.RangeDiagram == c, choose, Paint::Reproject, Then(choose, showRange));
    }
    range->addSeparator();
    Toggle(range, "showMinimumonly1", "show Minimum ", l.ShowMinimumRange,
           [this](bool on) { Layers().ShowMinimumRange = on; }, Paint::Reproject, [showRange](bool on) {
               if (on)
                   showRange();
           });

    QMenu* overlay = SubMenu(config, "Textoverlay2", "Text overlay", nullptr, before);
    QAction* opaque = Toggle(overlay, "backgroundnottransparent1", "background not transparent", l.OpaqueTextOverlay,
                             [this](bool on) { Layers().OpaqueTextOverlay = on; }, Paint::None);
    opaque->setStatusTip(QStringLiteral("improves visibility"));
    opaque->setToolTip(QStringLiteral("improves visibility"));

    // "Background Picture": what the picture button builds.  Another tile
    // source than the one checked makes the present tile picture stale.
    QMenu* source = SubMenu(config, "BackgroundPictureMenu", "Background Picture", nullptr, before);
    group = new QActionGroup(source);
    const struct {
        const char* name;
        const char* caption;
        PictureSource source;
    } sources[] = {{"SRTM1", "SRTM", PictureSource::Terrain},
                   {"MapQuestOSM1", "MapQuest/OSM", PictureSource::MapQuestOsm},
                   {"MapQuestAerial1", "MapQuest/Aerial", PictureSource::MapQuestAerial},
                   {"OpenStreetMap1", "OpenStreetMap", PictureSource::OpenStreetMap}};
    for (const auto& s : sources) {
        const PictureSource c = s.source;
        const std::function<void()> choose = [this, c] { Layers().Source = c; };
        std::function<void()> click;
        if (c != PictureSource::Terrain)
            click = [this, c] {
                if (Layers().Source != c)
                    map_.Display().Bitmaps.TilesPresent = false;
                Layers().Source = c;
            };
        Radio(source, group, s.name, s.caption, l.Source == c, choose, Paint::None, click);
    }

    // "Towns": the population threshold; a choice loads the towns again.
    QMenu* towns = SubMenu(config, "TownsMenu", "Towns", nullptr, before);
    group = new QActionGroup(towns);
    const struct {
        const char* name;
        const char* caption;
        double millions;
    } thresholds[] = {{"N1000001", ">100.000", 0.1},
                      {"N5000001", ">300.000", 0.3},
                      {"N1Million1", ">1 Million", 1.0},
                      {"N3Million1", ">3 Million", 3.0}};
    for (const auto& t : thresholds) {
        const double millions = t.millions;
        const std::function<void()> choose = [this, millions] { Layers().TownThreshold = millions; };
        Radio(towns, group, t.name, t.caption, l.TownThreshold == millions, choose, Paint::Reproject,
              Then(choose, [this] {
                  if (LoadTowns)
                      LoadTowns();
              }));
    }

    QMenu* startup = SubMenu(config, "StartupPositionMenu", "position on startup", nullptr, before);
    group = new QActionGroup(startup);
    Radio(startup, group, "defaultposition1", "default", l.Startup == StartupPosition::Default,
          [this] { Layers().Startup = StartupPosition::Default; }, Paint::None);
    Radio(startup, group, "lastposition1", "last", l.Startup == StartupPosition::Last,
          [this] { Layers().Startup = StartupPosition::Last; }, Paint::None);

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
        if (LoadTowns)
            LoadTowns();
        UpdateAllMenuColors();
        map_.Repaint(true, true);
    });
}
