#pragma once
// Moving the map as a feature of the main window: the mouse on the map
// image "Image1" (pick, pan, zoom, read-out under the cursor, a double
// click for the full-graphic mode), the pan and zoom buttons of the tool
// bar, the Navigation menu with its fixed places and the window "goto Town
// or Airport".
#include <QObject>
#include <functional>

#include "display/map_navigation.h"
#include "platform/ui/feature.h"
#include "platform/ui/tool_window.h"
#include "display/ui/layer.h"

class QAction;
class QToolButton;
namespace korvantis::intake {
struct ListingState;
}  // namespace korvantis::intake

namespace korvantis::display::ui {

class GotoWindow;
class MapFeature;
class ViewMenusFeature;

class NavigationFeature : public QObject, public Feature, public NavigationHost {
    Q_OBJECT
public:
    // listing: its FullScreen flag is the full-graphic mode; menus: the
    // View items of the background pictures, cleared when a picture is
    // dropped.
    NavigationFeature(MapFeature& map, ViewMenusFeature& menus, ListingState& listing);

    void Build(MainFrame& frame) override;

    MapNavigation& Navigation() { return navigation_; }
    // "goto Town or Airport ...": a new window at every request.
    GotoWindow* ShowGotoWindow();
    // The newest goto window, none once it is closed.
    GotoWindow* NewestGotoWindow() const;
    // The full-graphic mode switched (double click on the map, or its tool button).
    void ToggleFullScreen();

    // NavigationHost
    void Repaint(bool reproject, bool redraw) override;
    void ShowCursorTexts(const QString& range, const QString& position) override;
    int ZoomPosition() override;
    void SetZoomPosition(int position) override;
    void PictureDropped(bool tiles) override;
    bool ConfirmNewReceiver() override;
    void ReportSelect(int address, const QString& registration, const QString& typeCode,
                      const QString& typeText) override;

signals:
    // An aircraft was picked on the map (the "select" day report follows).
    void aircraftPicked(int address, const QString& registration, const QString& typeCode, const QString& typeText);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* AddButton(const char* name, const char* text, const char* hint, void (MapNavigation::*step)());
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, const char* hint,
                     void (MapNavigation::*step)());

    MapFeature& map_;
    ViewMenusFeature& menus_;
    ListingState& listing_;
    MapNavigation navigation_;
    MainFrame* frame_ = nullptr;
    NewestWindow<GotoWindow> gotoWindow_;
};

}  // namespace korvantis::display::ui
