#pragma once
// A table view over an aircraft table model, drawn like the program's
// string grids: fixed-pitch font, fixed column widths, each widened to its
// caption and to the longest text its format gives or its cells have shown
// (never narrower, by a pass or by the user), one row selected at a time.  A
// press on the header sorts by the column under the pointer, found by the
// header's own hit test, so a scrolled table sorts the column the user
// sees; a press right of every column counts as column 0, a press on a
// column's border only starts its resize.  A row reached
// with the keyboard (arrow keys, page keys, Home, End) counts as a click on
// it.  After every pass the row shown as chosen (selected and current) is
// the selected aircraft's, wherever the sort has put it, or none when no
// aircraft is selected or it is not listed; the keys move from that row.
#include <QTableView>

#include "aircraftdata/table_rows.h"
#include "aircraftdata/ui/layer.h"

namespace korvantis::aircraftdata {
class AircraftTableModel;
}  // namespace korvantis::aircraftdata
namespace korvantis::intake {
class SelectedAircraft;
}  // namespace korvantis::intake

namespace korvantis::aircraftdata::ui {

class AircraftGridView : public QTableView {
    Q_OBJECT
public:
    // selection: the program's selected aircraft, whose row is chosen.
    AircraftGridView(AircraftTableModel& model, const SelectedAircraft& selection, QWidget* parent = nullptr);

    // The column a press at x (header coordinates) sorts.
    int HeaderColumnAt(int x) const;
    // A press at x would start resizing a column: it sorts nothing.
    bool OnBorder(int x) const;
    // The width a column needs to show this many characters whole.
    int FittingWidth(int characters) const;
    // The width a column needs for its caption and its longest cell.
    int NeededWidth(int column) const;

signals:
    // The header was pressed over this column.
    void headerClicked(int column);
    // A row was clicked, or moved to with the keyboard.
    void rowClicked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Widens every column narrower than it needs after a pass.
    void WidenToFit();
    // Chooses the selected aircraft's row, keeping the scrolled place.
    void ChooseSelectedRow();

    AircraftTableModel& model_;
    const SelectedAircraft& selection_;
    TableKind kind_;
};

}  // namespace korvantis::aircraftdata::ui
