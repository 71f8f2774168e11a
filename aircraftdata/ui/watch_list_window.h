#pragma once
// The "Watchlist" window: the grid of the 16 watch entries, the editor
// fields "Flight" and "ICAO24" and the button "Close".  Thin: every edit
// goes to the watch list.
#include <QWidget>
#include <functional>

#include "aircraftdata/watch_list.h"
#include "aircraftdata/ui/layer.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
namespace korvantis::aircraftdata {
class AircraftDatabase;
}  // namespace korvantis::aircraftdata
namespace korvantis::platform::ui {
class MainFrame;
}  // namespace korvantis::platform::ui

namespace korvantis::aircraftdata::ui {

class WatchListWindow : public QWidget {
    Q_OBJECT
public:
    WatchListWindow(WatchList& list, const AircraftDatabase* database, QWidget* parent = nullptr);
    ~WatchListWindow() override;

    // The grid's clicks and the fields' edits run under the frame's guard,
    // so that nothing they throw leaves them.  Without it they run as is.
    void GuardWith(MainFrame& frame) { frame_ = &frame; }

    // Refills the grid from the entries.
    void UpdateGrid();
    // A click on the grid's cell (row 1..16 an entry).
    void CellClicked(int row, int column);
    int Selected() const { return selected_; }

    QTableWidget* Grid() const { return grid_; }
    QLineEdit* IdentField() const { return editId_; }
    QLineEdit* AddressField() const { return editAa_; }

    // The field handlers (also run by the focus changes).
    void IdentEntered();
    void IdentLeft();
    void AddressEntered();
    void AddressLeft();
    void AddressEdited(const QString& text);

signals:
    // "Close" and the window's close box: the menu toggle.
    void closeClicked();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FitToGrid();
    void Run(const std::function<void()>& f);
    WatchList& list_;
    const AircraftDatabase* database_;
    int selected_ = 0;
    QTableWidget* grid_ = nullptr;
    QLineEdit* editId_ = nullptr;
    QLineEdit* editAa_ = nullptr;
    QPushButton* close_ = nullptr;
    MainFrame* frame_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
