#include "aircraftdata/aircraft_lifetime.h"

#include <algorithm>
#include <exception>

namespace korvantis::aircraftdata {

const DropChoice kDropChoices[kDropChoiceCount] = {
    {"after20s1", "after 20 s", 20, "AircraftDrop20s"},
    {"after1min1", "after 1 min", 60, "AircraftDrop1min"},
    {"after5min1", "after 5 min", 300, "AircraftDrop5min"},
    {"after30min1", "after 30 min", 1800, "AircraftDrop30min"},
    {"after1hour1", "after 1 hour", 3600, "AircraftDrop1hour"},
    {"never1", "after 10 houres", 36000, "AircraftDrop10houre"},
};

AircraftLifetime::AircraftLifetime(AircraftTable& planes, int& highlightCount, int& highlightPlane,
                                   SelectedAircraft& selection, TableEvents& events, const TextOptions& texts)
    : Selection(selection),
      planes_(planes),
      highlightCount_(highlightCount),
      highlightPlane_(highlightPlane),
      events_(events),
      countries_(static_cast<size_t>(planes.Capacity())),
      mainModel_(TableKind::Main, texts),
      bigModel_(TableKind::Big, texts)
{
}

void AircraftLifetime::Collect(TDateTime now, bool markFromStale)
{
    const int top = std::min(planes_.MaxPlaneIndex, planes_.Capacity() - 1);
    size_t n = 0;
    for (int slot = top; slot >= 0; --slot) {
        const AircraftRecord& a = planes_.Planes[slot];
        if (!a.InUse)
            continue;
        if (n == rows_.size())
            rows_.emplace_back();
        // The country text is looked up once per row and pass: the row, the
        // sort and the drop report all use this one.
        FillRow(rows_[n++], a, slot, CountryOf(slot, a.Icao24), now, markFromStale && a.Stale != 0);
    }
    rows_.resize(n);
}

const QString& AircraftLifetime::CountryOf(int slot, int address)
{
    CountryCache& c = countries_[static_cast<size_t>(slot)];
    if (c.Pass != pass_ || c.Address != address) {
        // An unchanged text keeps its storage, which the rows share, so
        // the tables see an unchanged cell without comparing characters.
        QString text = events_.CountryOfAddress(address);
        if (c.Address != address || text != c.Text)
            c.Text = std::move(text);
        c.Address = address;
        c.Pass = pass_;
    }
    return c.Text;
}

void AircraftLifetime::SetTableRows()
{
    int k = 0;
    for (int i : order_)
        planes_.Planes[rows_[static_cast<size_t>(i)].Slot].TableRow = ++k;
}

int AircraftLifetime::RefreshTable()
{
    const TDateTime now = Now();
    ++pass_;
    passRowsValid_ = false;
    // The main table marks an age with " M" when the aircraft was stale
    // before this pass.
    Collect(now, true);
    SortOrder(rows_, SortColumn, SortReverse, order_);
    SetTableRows();
    // The row of an aircraft dropped below stays until the next pass.
    mainModel_.SetRowsInOrder(rows_, order_);

    // The rows of the aircraft that stay are kept, in their order, for the
    // big table's fill after this pass.
    int heard = 0;
    size_t kept = 0;
    newPos_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        TableRowValues& r = rows_[i];
        AircraftRecord& a = planes_.Planes[r.Slot];
        const int64_t age = r.Age;
        if (age > kStaleSeconds) {
            a.CprLatEven = a.CprLatOdd = a.CprLonEven = a.CprLonOdd = 0;
            a.Stale = 1;
        } else {
            a.Stale = 0;
            ++heard;
        }
        if (AircraftDrop > 0 && age > AircraftDrop) {
            Drop(r.Slot, r.Country);
            newPos_[i] = -1;
        } else {
            newPos_[i] = static_cast<int>(kept);
            r.StaleMark = a.Stale != 0;
            if (kept != i)
                std::swap(rows_[kept], r);
            ++kept;
        }
    }
    rows_.resize(kept);
    // Sorting is by key, then position; the kept rows keep their relative
    // positions, so their sorted order is the main order without the others.
    keptOrder_.clear();
    for (int i : order_)
        if (newPos_[static_cast<size_t>(i)] >= 0)
            keptOrder_.push_back(newPos_[static_cast<size_t>(i)]);
    passRowsValid_ = true;
    return heard;
}

void AircraftLifetime::Drop(int slot, const QString& country)
{
    AircraftRecord& a = planes_.Planes[slot];
    a.InUse = 0;
    // A report that cannot be written costs one error-log line, never the
    // rest of the pass.
    try {
        events_.ReportLost(a, country);
    } catch (const std::exception& e) {
        events_.WriteErrorLog(QStringLiteral("reportseen: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        events_.WriteErrorLog(QStringLiteral("reportseen: unknown error"));
    }
    if (slot == planes_.MaxPlaneIndex) {
        --planes_.MaxPlaneIndex;
        while (planes_.MaxPlaneIndex > 0 && !planes_.Planes[planes_.MaxPlaneIndex].InUse)
            --planes_.MaxPlaneIndex;
        if (planes_.MaxPlaneIndex < 0)
            planes_.MaxPlaneIndex = 0;
    }
    if (slot == highlightPlane_)
        highlightCount_ = 0;
    // By address too: the selection never passes to the next aircraft that
    // takes this slot.
    Selection.Dropped(slot, a.Icao24);
}

int AircraftLifetime::FillTable()
{
    passRowsValid_ = false;
    // The big table marks an age with the stale flag as it is now.
    Collect(Now(), true);
    return ShowBigRows(false);
}

int AircraftLifetime::FillTableAfterPass()
{
    if (!passRowsValid_)
        return FillTable();
    passRowsValid_ = false;
    order_.swap(keptOrder_);
    return ShowBigRows(true);
}

int AircraftLifetime::ShowBigRows(bool sorted)
{
    int heard = 0;
    for (const TableRowValues& r : rows_)
        if (r.Age <= kStaleSeconds)
            ++heard;
    if (!sorted)
        SortOrder(rows_, SortColumn, SortReverse, order_);
    SetTableRows();
    bigModel_.SetRowsInOrder(rows_, order_);
    return heard;
}

int AircraftLifetime::HeaderClicked(TableKind kind, int column)
{
    const int key = ColumnSortKey(kind, column);
    highlightCount_ = 0;
    if (key == SortColumn) {
        SortReverse = !SortReverse;
    } else {
        SortColumn = key;
        SortReverse = false;
    }
    return kind == TableKind::Main ? RefreshTable() : FillTable();
}

bool AircraftLifetime::RowClicked(TableKind kind, int row)
{
    const TableRowValues* r = Model(kind).RowAt(row);
    if (!r)
        return false;
    const int slot = r->Slot;
    if (slot < 0 || slot >= planes_.Capacity())
        return false;
    const AircraftRecord& a = planes_.Planes[slot];
    // The row may be older than the table: its aircraft may have left, and
    // its slot may even hold another aircraft by now.
    if (!a.InUse || a.Icao24 != r->Icao24)
        return false;
    if (a.TrackLast >= 0) {
        highlightCount_ = 30;
        highlightPlane_ = slot;
        Selection.Select(slot, a.Icao24);
    }
    events_.SetFilterAddress(a.Icao24);
    events_.RepaintMap();
    return true;
}

}  // namespace korvantis::aircraftdata
