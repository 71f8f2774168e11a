// The settings rows of the view menus: each row stores an item's check mark,
// and reading it sets the mark and the value the item stands for.
#include "display/ui/view_menus_feature.h"

#include <QAction>

#include "display/map_style.h"
#include "display/ui/map_feature.h"
#include "display/ui/view_menu_items.h"
#include "platform/guard.h"

namespace korvantis::display::ui {

// Build must have run first: the item is looked up by object name and its choose handler copied
// from choose_ now, so a row registered before the items exist throws, and one whose item has no
// handler would hold an empty function.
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
            // Checks the item, then lets choose set the value the check mark stands for.
            a->setChecked(true);
            choose();
        },
        rule);
}

// Unlike a choice row, a "0" is applied too: the mark is cleared and apply(false) resets the
// value; apply is copied from apply_ at registration, so Build must have run.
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
    // One row per View item, keyed by the table's Key and written always, so a cleared layer is
    // stored too.
    for (const ViewItem& it : kViewItems)
        AddCheckRow(t, it.Key, it.Name);
    // At most one background picture: a "1" clears the other's mark.
    t.AddFlag(QStringLiteral("ViewOSMbackground"), [this] { return Item("OSMbackground1")->isChecked(); },
              [this](bool v) { SetBackgroundMark(false, v); });
    // terrain true stands for the SRTM item and false for the OSM one, as in the two rows'
    // writers.
    t.AddFlag(QStringLiteral("ViewSRTMbackground"), [this] { return Item("SRTMBackground1")->isChecked(); },
              [this](bool v) { SetBackgroundMark(true, v); });

    t.SetGroup(SettingsGroup::Colours);
    // Colour rows are written in kColourKeyOrder; index is the entry's position in kColourEntries,
    // e.g. the third entry gives 2, and also picks its item in colourItems_.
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
                // Field is a pointer to a MapColours member, so one closure serves every entry;
                // the item's swatch is then redrawn from the stored value.
                Colours().*e->Field = static_cast<uint32_t>(n);
                MenuColorBitmapUpdate(colourItems_[index], Colours().*e->Field);
            },
            [this, e, name](QStringList& lines) { lines << WriteInitHex8(name, Colours().*e->Field); });
    }

    t.SetGroup(SettingsGroup::DisplayOptions);
    // Display options: check rows written always, read back into both the mark and the value.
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
    // The one entry without an item, TrackLabeColorRandom, is the random-colour toggle and so a
    // check row; every other entry is a choice of its group.
    for (const auto& o : options) {
        if (!o.item)
            AddCheckRow(t, o.key, "randomcolor1");
        else
            AddChoiceRow(t, o.key, o.item);
    }
    // The drop time: the chosen item's handler runs again.
    for (int i = 0; i < kDropChoiceCount; ++i)
        AddChoiceRow(t, kDropChoices[i].Key, kDropChoices[i].Item);
    // The one check row here written only when checked (IfSet), so an unchecked item leaves no
    // row.
    AddCheckRow(t, "AircraftHide20s", "hideitafter20sec1", InitFile::IfSet);
    // The three coordinate formats the Config menu sets in the text options.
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
    // Heading, range, background source and town threshold choices, each row written only when its
    // item is chosen.
    for (const auto& o : more)
        AddChoiceRow(t, o.key, o.item);

    t.SetGroup(SettingsGroup::StartupPosition);
    // Written always, unlike the other choices, so both start-up rows appear; reading the unchosen
    // one's "0" leaves the current choice.
    AddChoiceRow(t, "DefaultPosition", "defaultposition1", InitFile::Always);
    AddChoiceRow(t, "LastPosition", "lastposition1", InitFile::Always);
}

}  // namespace korvantis::display::ui
