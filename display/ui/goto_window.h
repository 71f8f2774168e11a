#pragma once
// The window "goto Town or Airport": the names of the towns and the labels
// of the airports, each in a text box over its sorted list that is always
// shown; an exact name typed or chosen centres the map there, "go back"
// returns to the centre the window found when it was made.  A new window at
// every request, freed when it is closed.
#include <QWidget>

#include "display/map_style.h"
#include "display/ui/layer.h"

class QLineEdit;
class QListWidget;
class QPushButton;
namespace korvantis::display {
class MapNavigation;
struct MapTables;
struct ViewState;
}  // namespace korvantis::display

namespace korvantis::display::ui {

class GotoWindow : public QWidget {
    Q_OBJECT
public:
    GotoWindow(const MapTables& tables, const AirportLabel& labels, const ViewState& view, MapNavigation& navigation,
               QWidget* parent = nullptr);

    // The text box := prefix, the list := the names that begin with it.
    void UpdateTownList(const QString& prefix);
    void UpdatePortList(const QString& prefix);
    // The first town (airport) named as the box's text: the map goes there.
    void GotoTheTown();
    void GotoThePort();
    // "go back".
    void GoBack();

    double BackLat = 0.0;   // radians: the centre when the window was made
    double BackLon = 0.0;

    QLineEdit* TownBox = nullptr;      // "TownComboBox"
    QListWidget* TownList = nullptr;
    QLineEdit* PortBox = nullptr;      // "PortComboBox"
    QListWidget* PortList = nullptr;
    QPushButton* BackButton = nullptr;    // "go back"
    QPushButton* CloseButton = nullptr;   // "Close"

private:
    const MapTables& tables_;
    const AirportLabel& labels_;   // the "Airport Names" choice, as it is now
    MapNavigation& navigation_;
};

}  // namespace korvantis::display::ui
