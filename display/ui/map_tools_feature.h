#pragma once
// The map-making tools on their developer buttons below the map: border
// file out, shrink, and the hand-digitising of a border along the display
// centre; and the switch that starts the main loop's timer by hand.  Start-up hides the buttons; nothing else reaches them.
#include <QObject>
#include <functional>

#include "platform/ui/feature.h"

class AirportGrid;
class MapFeature;
class QPushButton;
class RunLogs;
struct ViewState;

class MapToolsFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // bordersFileName: the name of the loaded border file, which the border
    // files written are named after; info: the info list, where the tools
    // tell what they did.
    MapToolsFeature(MapFeature& map, ViewState& view, AirportGrid& grid, RunLogs& logs, InfoSink& info,
                    std::function<QString()> bordersFileName);

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;

    void Mapout();     // "Mapout"
    void Shrink();     // "shrink"
    void StartNew();   // "Start"
    void Post();       // "Post"
    void PostOsm();    // "PostOSM": "Post", then the background picture
    void Erase();      // "Erase"
    void TestPort();   // "port ?"

    // "Timer an": switches the main loop's timer on.  Set by the window.
    std::function<void()> SwitchTimerOn;
    // Builds the background picture of the view (set by its owner).
    std::function<void()> BuildBackground;

private:
    QPushButton* AddButton(const char* objectName, const char* caption, const char* hint, void (MapToolsFeature::*handler)());

    MapFeature& map_;
    InfoSink& info_;
    ViewState& view_;
    AirportGrid& grid_;
    RunLogs& logs_;
    std::function<QString()> bordersFileName_;
    MainFrame* frame_ = nullptr;
    QWidget* bar_ = nullptr;
    QPushButton* mapoutButton_ = nullptr;
    QPushButton* shrinkButton_ = nullptr;
};
