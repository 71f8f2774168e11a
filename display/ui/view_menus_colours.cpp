// The Colors menu of the view menus: the colour items with their swatches,
// the picture filter and "set to defaults".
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
#include "platform/canvas.h"

namespace korvantis::display::ui {

// Adds one action per colour entry and remembers each one by entry index in colourItems_, so its
// swatch can be refreshed later. Then it adds the picture filter radio group and the defaults
// item. Every action is also registered by object name in items_.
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
        // The index is captured by value, so each action edits its own colour entry.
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
        // Copied into a local so the lambda captures the filter value, not the loop element.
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

// The chooser ChooseColour holds unless it is replaced. The dialog is created once, parented to
// the main window, and reused. Cancelling returns false and leaves colour untouched. Qt delivers
// RGB while the map stores BGR, so the result is converted.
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
    // A fixed label colour first switches random label colours off. This goes through the
    // random-colour item, so its mark, its value and the label item's caption change together.
    if (e.Field == &MapColours::Label && Layers().RandomColour)
        SetRandomColour(false);
    Colours().*e.Field = colour;
    MenuColorBitmapUpdate(colourItems_[entry], colour);
    Repaint(Paint::Redraw);
}

// Resets every colour to the MapColours defaults, the filter to pale (mark and value) and random
// label colour to on. It then refreshes all swatches and redraws.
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
    // Runs the same setter a click would run: it writes RandomColour and renames the label colour
    // item.
    apply_.value(random)(on);
}

void ViewMenusFeature::MenuColorBitmapUpdate(QAction* item, uint32_t colour)
{
    if (!item)
        return;
    // One 10×10 pixmap per item, kept in swatches_. It is made transparent on first use, so a
    // one-pixel clear border stays around the 8×8 colour square on every later repaint.
    QPixmap& swatch = swatches_[item];
    if (swatch.isNull()) {
        swatch = QPixmap(10, 10);
        swatch.fill(Qt::transparent);
    }
    {
        // The painter is scoped so it ends before the pixmap is copied into the icon.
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

}  // namespace korvantis::display::ui
