#pragma once
// The map-making tools on their developer buttons below the map: border
// file out, shrink, and the hand-digitising of a border along the display
// centre; and the switch that starts the main loop's timer by hand.  Start-up hides the buttons; nothing else reaches them.
#include <QObject>
#include <functional>

#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "display/ui/layer.h"

class QPushButton;
namespace korvantis::display {
struct ViewState;
}  // namespace korvantis::display
namespace korvantis::intake {
class AirportGrid;
class MainTimer;
class RunLogs;
}  // namespace korvantis::intake

namespace korvantis::display::ui {

class MapFeature;

class MapToolsFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // bordersFileName: the name of the loaded border file, which the border
    // files written are named after; timer: the main timer, which "Timer an"
    // switches on; info: the info list, where the tools tell what they did.
    MapToolsFeature(MapFeature& map, ViewState& view, AirportGrid& grid, RunLogs& logs, MainTimer& timer, InfoSink& info,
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

signals:
    // "PostOSM" wants the background picture of the view built.
    void backgroundWanted();

private:
    QPushButton* AddButton(const char* objectName, const char* caption, const char* hint, void (MapToolsFeature::*handler)());

    MapFeature& map_;
    InfoSink& info_;
    ViewState& view_;
    AirportGrid& grid_;
    RunLogs& logs_;
    MainTimer& timer_;
    std::function<QString()> bordersFileName_;
    MainFrame* frame_ = nullptr;
    QWidget* bar_ = nullptr;
    QPushButton* mapoutButton_ = nullptr;
    QPushButton* shrinkButton_ = nullptr;
};

}  // namespace korvantis::display::ui
