#pragma once
// The window "Table of detected aircraft": the big table of twenty columns,
// a tool button and a menu item back to the main window, and "Close", which
// hides it.  It only shows what the table passes give it.
#include <QMainWindow>

#include "aircraftdata/ui/layer.h"

class QAction;
class QToolButton;
namespace korvantis::aircraftdata {
class AircraftTableModel;
}  // namespace korvantis::aircraftdata
namespace korvantis::intake {
class SelectedAircraft;
}  // namespace korvantis::intake

namespace korvantis::aircraftdata::ui {

class AircraftGridView;

class BigTableWindow : public QMainWindow {
    Q_OBJECT
public:
    // selection: the program's selected aircraft, whose row the table chooses.
    BigTableWindow(AircraftTableModel& model, const SelectedAircraft& selection, QWidget* parent = nullptr);

    AircraftGridView* Grid() const { return grid_; }

signals:
    // "Main window" and its tool button.
    void backToMainWindow();

private:
    AircraftGridView* grid_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QAction* backItem_ = nullptr;
    QAction* closeItem_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
