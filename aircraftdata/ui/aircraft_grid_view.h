#pragma once
// A table view over an aircraft table model, drawn like the program's
// string grids: fixed-pitch font, fixed column widths (widened where the
// longest text of a column would not fit), one row selected at a time.  A
// press on the header sorts by the column under the pointer, found by the
// header's own hit test, so a scrolled table sorts the column the user
// sees; a press right of every column counts as column 0.  A row reached
// with the keyboard (arrow keys, page keys, Home, End) counts as a click on
// it.
#include <QTableView>
#include <functional>

#include "aircraftdata/table_rows.h"
#include "aircraftdata/ui/layer.h"

namespace korvantis::aircraftdata {
class AircraftTableModel;
}  // namespace korvantis::aircraftdata

namespace korvantis::aircraftdata::ui {

class AircraftGridView : public QTableView {
    Q_OBJECT
public:
    AircraftGridView(AircraftTableModel& model, QWidget* parent = nullptr);

    // The header was pressed over this column.
    std::function<void(int column)> HeaderClicked;
    // A row was clicked, or moved to with the keyboard.
    std::function<void(int row)> RowClicked;

    // The column a press at x (header coordinates) sorts.
    int HeaderColumnAt(int x) const;
    // The width a column needs to show this many characters whole.
    int FittingWidth(int characters) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TableKind kind_;
};

}  // namespace korvantis::aircraftdata::ui
