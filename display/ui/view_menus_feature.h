#pragma once
// The View, Colors and Config menus: which layers the map draws, the colour
// table with its swatches and colour dialog, and the options that the
// painting, the position decoding, the texts, the aircraft lifetime and the
// start-up read.  Every item's check mark stands for a value in a core
// object (the map's layers and colours, the receiver's decoding options, the
// text formats, the drop time); a click sets the value first and then asks
// the map for the picture the item needs, so the map shows the new choice
// at once.  A View item's layer flag follows its check mark through
// QAction::toggled, whoever sets the mark.  The settings rows store the
// check marks.
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <vector>

#include "aircraftdata/aircraft_lifetime.h"
#include "display/ui/ground_radar_switch.h"
#include "display/ui/town_reload.h"
#include "intake/text_helpers.h"
#include "platform/settings_file.h"
#include "platform/ui/feature.h"
#include "display/ui/layer.h"

class QAction;
class QActionGroup;
class QColorDialog;
class QMenu;
namespace korvantis::display {
struct MapColours;
struct MapLayers;
struct ViewState;
}  // namespace korvantis::display
namespace korvantis::intake {
struct ReceiverLocation;
}  // namespace korvantis::intake

namespace korvantis::display::ui {

class MapFeature;

class ViewMenusFeature : public QObject, public Feature, public GroundRadarSwitch {
    Q_OBJECT
public:
    // texts: the coordinate format and heading range the Config menu sets.
    // towns: loads the town table again with the threshold the Towns items
    // chose (MapLayers::TownThreshold), after those items and once after the
    // settings file at start-up.
    ViewMenusFeature(MapFeature& map, AircraftLifetime& lifetime, ReceiverLocation& receiver, ViewState& view,
                     TextOptions& texts, TownReload& towns);
    ~ViewMenusFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;

    // Asks for a colour ($00BBGGRR); false when cancelled.  By default the
    // colour dialog "ColorDialog1", which starts from the last colour chosen
    // in it; tests put their own chooser here.
    std::function<bool(uint32_t& colour)> ChooseColour;

    // A 10 x 10 swatch for the item (made when it has none) whose pixels
    // 1..8 in both directions are filled with the colour.
    void MenuColorBitmapUpdate(QAction* item, uint32_t colour);
    // The swatches of all colour items from the colour table.
    void UpdateAllMenuColors();
    // The swatch of a colour item; null when it has none.
    QPixmap Swatch(QAction* item) const { return swatches_.value(item); }

    // The handlers the settings reader runs as well.
    void ChooseDropTime(int index);   // index into kDropChoices
    void ChooseHeading(bool heading180);
    // A click on colour item entry (index into kColourEntries).
    void ColourItemClicked(int entry);
    // "set to defaults".
    void SetColoursToDefaults();
    // "random color" and the label colour item's caption.
    void SetRandomColour(bool on);
    // A background picture was made: its View item is checked and the
    // other's cleared (the maker repaints).
    void PictureMade(bool terrain);
    // A background picture was dropped (a drag shifted it off): its View
    // item's mark goes with it.
    void PictureDropped(bool terrain);
    // Config > "Background Picture": the picture sources, which the picture
    // maker's clean-up items follow.
    QMenu* PictureSourceMenu() const { return sourceMenu_; }

    // The item with this object name (also for tests).
    QAction* Item(const char* objectName) const;

    // The map's layer switches and options these menus set.
    MapLayers& Layers();

    // "Ground RADAR" on or off (the item's mark and the layer flag).
    void SetGroundRadar(bool on) override;

private:
    // The picture an item asks for: none, repaint (false, true) or (true, true).
    enum class Paint { None, Redraw, Reproject };
    // A menu's hint, as its tool tip and status tip (none without a hint).
    static void SetHint(QMenu* menu, const char* hint);
    MapColours& Colours();
    void Repaint(Paint how);
    // A submenu of parent, placed before the action (at the end when none).
    QMenu* SubMenu(QMenu* parent, const char* objectName, const char* caption, const char* hint = nullptr,
                   QAction* before = nullptr);
    QAction* Toggle(QMenu* menu, const char* name, const char* caption, bool checked, std::function<void(bool)> apply,
                    Paint paint, std::function<void(bool)> afterClick = {});
    QAction* Radio(QMenu* menu, QActionGroup* group, const char* name, const char* caption, bool checked,
                   std::function<void()> choose, Paint paint, std::function<void()> click = {});
    void BuildView(MainFrame& frame);
    void BuildColours(MainFrame& frame);
    void BuildConfig(MainFrame& frame);
    void BackgroundItemClicked(bool terrain);
    void SetBackgroundMark(bool terrain, bool on);
    // A row "= 1" for a checked choice; reading "1" chooses the item.
    void AddChoiceRow(InitFile& t, const char* key, const char* item, InitFile::Rule rule = InitFile::IfSet);
    // A row of a toggle item, written always or when checked.
    void AddCheckRow(InitFile& t, const char* key, const char* item, InitFile::Rule rule = InitFile::Always);
    bool DefaultColourChooser(uint32_t& colour);
    void LoadTowns();

    MapFeature& map_;
    AircraftLifetime& lifetime_;
    ReceiverLocation& receiver_;
    ViewState& view_;
    TextOptions& texts_;
    TownReload& towns_;
    MainFrame* frame_ = nullptr;
    QColorDialog* dialog_ = nullptr;
    QMenu* sourceMenu_ = nullptr;
    // Every item by object name, with what choosing (radio) or setting
    // (toggle) it does to the value it stands for.
    QHash<QString, QAction*> items_;
    QHash<QAction*, std::function<void()>> choose_;
    QHash<QAction*, std::function<void(bool)>> apply_;
    QHash<QAction*, QPixmap> swatches_;
    QAction* colourItems_[15] = {};
    QAction* dropItems_[kDropChoiceCount] = {};
};

}  // namespace korvantis::display::ui
