#pragma once
// The aircraft tables as a feature of the main window: the table
// "StringGrid1" in the side panel, the big table window with its menu items
// and tool button, and the settings of the big table's place (the drop time
// is chosen in the Config menu).  The main loop runs the table passes through it; the
// passes age the aircraft and drop the silent ones.
#include <QObject>
#include <functional>
#include <memory>

#include "aircraftdata/aircraft_lifetime.h"
#include "intake/main_loop.h"
#include "platform/ui/feature.h"
#include "platform/ui/window_rect.h"

class AircraftGridView;
class BigTableWindow;
class CountryTable;
class Decoder;
class QAction;
class QToolButton;

class AircraftTablesFeature : public QObject, public Feature, public MainLoopDuties, public TableEvents {
    Q_OBJECT
public:
    // selection: the program's selected aircraft, which a row click sets;
    // texts: how the cells write coordinates and angles.
    AircraftTablesFeature(AircraftTable& planes, Decoder& decoder, MainLoop& loop, const CountryTable& countries,
                          SelectedAircraft& selection, const TextOptions& texts);
    ~AircraftTablesFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    MainLoopDuties* LoopDuties() override { return this; }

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

    // Where a row click sends the filter address (the filter window); unset,
    // the decoder's filter address is set directly.
    std::function<void(int)> FilterAddressSink;

    // MainLoopDuties
    int RefreshTable() override;
    bool TableFormVisible() override;
    void FillTable() override;

    // TableEvents
    QString CountryOfAddress(int address) override;
    void ReportLost(const AircraftRecord& a, const QString& country) override;
    void SetFilterAddress(int address) override;
    void RepaintMap() override;
    void WriteErrorLog(const QString& text) override;

private:
    void HeaderClicked(TableKind kind, int column);
    void RowClicked(TableKind kind, int row);

    AircraftTable& planes_;
    Decoder& decoder_;
    MainLoop& loop_;
    const CountryTable& countries_;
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
