#pragma once
// The two aircraft tables and the aircraft's lifetime.  The main table's
// pass lists every aircraft in the table, sorted by the shared sort key,
// and ages them: silent for more than 10 s an aircraft is stale (its CPR
// halves are cleared), silent for longer than the drop time it leaves the
// table.  The big table only lists.  Ages are read from the program's
// steady clock, so a step of the wall clock neither drops every aircraft
// at once nor stops their ageing.
#include <QString>
#include <vector>

#include "aircraftdata/aircraft_table_model.h"
#include "aircraftdata/table_rows.h"
#include "intake/aircraft_table.h"
#include "intake/selected_aircraft.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

// What the tables call outside; every call has its answer.
class TableEvents {
public:
    virtual ~TableEvents() = default;
    // The padded country text of an address.
    virtual QString CountryOfAddress(int address) = 0;
    // The day report's "<" line for an aircraft that left the table (it is
    // still in its record); it may fail by throwing.
    virtual void ReportLost(const AircraftRecord& a, const QString& country) = 0;
    // A row click: the filter window follows the address; the map is redrawn.
    virtual void SetFilterAddress(int address) = 0;
    virtual void RepaintMap() = 0;
    // A failed day report, one error-log line.
    virtual void WriteErrorLog(const QString& text) = 0;
};

// The drop-time choices of the menu "drop Aircraft".
struct DropChoice {
    const char* Item;      // object name of the menu item
    const char* Caption;
    int Seconds;
    const char* Key;       // settings key
};
constexpr int kDropChoiceCount = 6;
extern const DropChoice kDropChoices[kDropChoiceCount];
constexpr int kDefaultDropSeconds = 300;

class AircraftLifetime {
public:
    // highlightCount and highlightPlane are the decoder's: the highlight of
    // a table click and its countdown.  selection: the program's selected
    // aircraft (the map's view state holds it), set by a row click and
    // ended when that aircraft is dropped.  texts: how the cells write
    // coordinates and angles.
    AircraftLifetime(AircraftTable& planes, int& highlightCount, int& highlightPlane, SelectedAircraft& selection,
                     TableEvents& events, const TextOptions& texts);

    // ---- state both tables share ----
    int SortColumn = kSortSlot;     // a SortKey, or a number that sorts nothing
    bool SortReverse = false;
    int AircraftDrop = kDefaultDropSeconds;   // seconds; 0 or less never drops
    SelectedAircraft& Selection;    // the selected aircraft (info box)

    // One pass of the main table: the rows, then ageing and dropping.
    // Answers the aircraft heard within the last 10 s.
    int RefreshTable();
    // Fills the big table; answers its aircraft heard within the last 10 s.
    int FillTable();
    // The same, right after a main pass with nothing changed between (the
    // main loop's order): the rows the pass collected are used again.
    int FillTableAfterPass();

    // A click on the header of a column of a table: the column's sort key
    // becomes the shared one (the same key again turns the order round);
    // then that table's pass runs at once.  Answers the pass's count.
    int HeaderClicked(TableKind kind, int column);
    // A click on a row of a table (or a row reached with the arrow keys).
    // Only a row whose aircraft is still in its slot counts: it becomes the
    // filter address, and, when it has track points, the highlighted and
    // selected aircraft.  Answers whether the click counted.
    bool RowClicked(TableKind kind, int row);

    AircraftTableModel& MainModel() { return mainModel_; }
    AircraftTableModel& BigModel() { return bigModel_; }
    AircraftTableModel& Model(TableKind kind) { return kind == TableKind::Main ? mainModel_ : bigModel_; }

private:
    // The rows of every aircraft in use, in descending slot order, into
    // rows_ (its storage used again from pass to pass).
    void Collect(TDateTime now, bool markFromStale);
    // The country text of the aircraft in slot, looked up at most once per
    // main pass; the big table's fill after it uses the same texts.
    const QString& CountryOf(int slot, int address);
    // TableRow of each aircraft: its row in the order given.
    void SetTableRows();
    // The big table from rows_ (sorted first unless sorted).
    int ShowBigRows(bool sorted);
    void Drop(int slot, const QString& country);

    AircraftTable& planes_;
    int& highlightCount_;
    int& highlightPlane_;
    TableEvents& events_;
    struct CountryCache {
        int Address = -1;
        unsigned Pass = 0;
        QString Text;
    };
    std::vector<CountryCache> countries_;
    unsigned pass_ = 1;
    // The rows of a pass in descending slot order; after a main pass those
    // of the aircraft still in the table, with their stale flags after the
    // pass (valid for the big table's fill while passRowsValid_).
    std::vector<TableRowValues> rows_;
    std::vector<int> order_;   // the sorted order of rows_
    // After a main pass: the big table's order of the rows kept (the main
    // order without the rows dropped), so the fill after it sorts nothing.
    std::vector<int> keptOrder_;
    std::vector<int> newPos_;
    bool passRowsValid_ = false;
    AircraftTableModel mainModel_;
    AircraftTableModel bigModel_;
};

}  // namespace korvantis::aircraftdata
