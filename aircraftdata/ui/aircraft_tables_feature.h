#pragma once
// The aircraft tables as a feature of the main window: the table
// "StringGrid1" in the side panel, the big table window with its menu items
// and tool button, and the settings of the big table's place (the drop time
// is chosen in the Config menu).  The main loop runs the table passes through it; the
// passes age the aircraft and drop the silent ones.
#include <QObject>
#include <memory>

#include "aircraftdata/aircraft_lifetime.h"
#include "intake/main_loop.h"
#include "intake/paint_counters.h"
#include "platform/ui/feature.h"
#include "platform/ui/window_rect.h"
#include "aircraftdata/ui/layer.h"

class QAction;
class QToolButton;
namespace korvantis::aircraftdata {
class CountryTable;
}  // namespace korvantis::aircraftdata
namespace korvantis::intake {
class Decoder;
}  // namespace korvantis::intake

namespace korvantis::aircraftdata::ui {

class AircraftGridView;
class BigTableWindow;

class AircraftTablesFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // selection: the program's selected aircraft, which a row click sets;
    // paint: the map's counters, whose highlight a row click starts; map:
    // the owner of the map's repaint, which a row click asks for; texts: how
    // the cells write coordinates and angles.
    AircraftTablesFeature(AircraftTable& planes, Decoder& decoder, MainLoop& loop, const CountryTable& countries,
                          SelectedAircraft& selection, PaintCounters& paint, const ServiceOwner<MapRepaintService>& map,
                          const TextOptions& texts);
    ~AircraftTablesFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    // The main loop's table passes.
    TableService& LoopService() { return loopPart_; }

    AircraftLifetime& Tables() { return tables_; }
    AircraftGridView* MainGrid() const { return grid_; }
    BigTableWindow* BigTable() const { return bigTable_.get(); }
    WindowRect& BigTablePlace() { return bigPlace_; }
    bool LockedToMainWindow() const;

    // The tool button "big table" and "activate": shows the big table when
    // it is hidden, else brings it to the front.
    void ActivateBigTable();
    // Places the big table over the main window (while locked) or at rect,
    // shows and fills it.
    void ShowTable(const WindowRect& rect);

    // The table pass: answers the aircraft heard within 10 s.
    int RefreshTable();
    bool TableFormVisible();
    void FillTable();

signals:
    // A row click chose the address for the filter window.
    void filterAddressChosen(int address);

private:
    class LoopPart : public TableService {
    public:
        explicit LoopPart(AircraftTablesFeature& f) : f_(f) {}
        int RefreshTable() override { return f_.RefreshTable(); }
        bool TableFormVisible() override { return f_.TableFormVisible(); }
        void FillTable() override { f_.FillTable(); }

    private:
        AircraftTablesFeature& f_;
    };
    LoopPart loopPart_{*this};
    // What the tables call outside.
    class EventsPart : public TableEvents {
    public:
        explicit EventsPart(AircraftTablesFeature& f) : f_(f) {}
        QString CountryOfAddress(int address) override { return f_.CountryOfAddress(address); }
        void ReportLost(const AircraftRecord& a, const QString& country) override { f_.ReportLost(a, country); }
        void SetFilterAddress(int address) override { f_.SetFilterAddress(address); }
        void RepaintMap() override { f_.RepaintMap(); }
        void WriteErrorLog(const QString& text) override { f_.WriteErrorLog(text); }

    private:
        AircraftTablesFeature& f_;
    };
    EventsPart eventsPart_{*this};

    QString CountryOfAddress(int address);
    // The day report's "<" line, told to the aircraft table's listeners.
    void ReportLost(const AircraftRecord& a, const QString& country);
    // A row click: the filter window follows the address; the map is redrawn.
    void SetFilterAddress(int address);
    void RepaintMap();
    // A line for the error log (once the window is built).
    void WriteErrorLog(const QString& text);

    // A grid's header presses and row clicks, under the frame's guard.
    void ConnectGrid(AircraftGridView& grid, TableKind kind);
    void HeaderClicked(TableKind kind, int column);
    void RowClicked(TableKind kind, int row);

    AircraftTable& planes_;
    Decoder& decoder_;
    MainLoop& loop_;
    const CountryTable& countries_;
    const ServiceOwner<MapRepaintService>& map_;
    AircraftLifetime tables_;
    MainFrame* frame_ = nullptr;
    AircraftGridView* grid_ = nullptr;
    // A window of its own, not a child of the main window.
    std::unique_ptr<BigTableWindow> bigTable_;
    WindowRect bigPlace_;
    PlacementWatch* bigWatch_ = nullptr;   // belongs to the big table
    bool placeRead_[4] = {};
    QAction* activateItem_ = nullptr;
    QAction* lockedItem_ = nullptr;
    QToolButton* bigTableButton_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
