#include "aircraftdata/aircraft_lifetime.h"

#include <algorithm>
#include <exception>

const DropChoice kDropChoices[kDropChoiceCount] = {
    {"after20s1", "after 20 s", 20, "AircraftDrop20s"},
    {"after1min1", "after 1 min", 60, "AircraftDrop1min"},
    {"after5min1", "after 5 min", 300, "AircraftDrop5min"},
    {"after30min1", "after 30 min", 1800, "AircraftDrop30min"},
    {"after1hour1", "after 1 hour", 3600, "AircraftDrop1hour"},
    {"never1", "after 10 houres", 36000, "AircraftDrop10houre"},
};

AircraftLifetime::AircraftLifetime(AircraftTable& planes, int& highlightCount, int& highlightPlane,
                                   TableEvents& events)
    : planes_(planes),
      highlightCount_(highlightCount),
      highlightPlane_(highlightPlane),
      events_(events),
      countries_(static_cast<size_t>(planes.Capacity())),
      mainModel_(TableKind::Main),
      bigModel_(TableKind::Big)
{
}

std::vector<TableRowValues> AircraftLifetime::Collect(TDateTime now, bool markFromStale)
{
    std::vector<TableRowValues> rows;
    const int top = std::min(planes_.MaxPlaneIndex, planes_.Capacity() - 1);
    rows.reserve(static_cast<size_t>(std::max(top + 1, 0)));
    for (int slot = top; slot >= 0; --slot) {
        const AircraftRecord& a = planes_.Planes[slot];
        if (!a.InUse)
            continue;
        // The country text is looked up once per row and pass: the row, the
        // sort and the drop report all use this one.
        rows.push_back(MakeRow(a, slot, CountryOf(slot, a.Icao24), now, markFromStale && a.Stale != 0));
    }
    return rows;
}

const QString& AircraftLifetime::CountryOf(int slot, int address)
{
    CountryCache& c = countries_[static_cast<size_t>(slot)];
    if (c.Pass != pass_ || c.Address != address) {
        c.Text = events_.CountryOfAddress(address);
        c.Address = address;
        c.Pass = pass_;
    }
    return c.Text;
}

void AircraftLifetime::SetTableRows(const std::vector<TableRowValues>& rows)
{
    int k = 0;
    for (const TableRowValues& r : rows)
        planes_.Planes[r.Slot].TableRow = ++k;
}

int AircraftLifetime::RefreshTable()
{
    const TDateTime now = Now();
    ++pass_;
    passRowsValid_ = false;
    // The main table marks an age with " M" when the aircraft was stale
    // before this pass.
    std::vector<TableRowValues> collected = Collect(now, true);
    std::vector<TableRowValues> rows = collected;
    SortRows(rows, SortColumn, SortReverse);
    SetTableRows(rows);
    // The row of an aircraft dropped below stays until the next pass.
    mainModel_.SetRows(std::move(rows));

    passRows_.clear();
    passRows_.reserve(collected.size());
    int heard = 0;
    for (TableRowValues& r : collected) {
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
        } else {
            r.StaleMark = a.Stale != 0;
            passRows_.push_back(std::move(r));
        }
    }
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
    if (slot == SelectedPlane)
        SelectedPlane = -1;
}

int AircraftLifetime::FillTable()
{
    passRowsValid_ = false;
    // The big table marks an age with the stale flag as it is now.
    return ShowBigRows(Collect(Now(), true));
}

int AircraftLifetime::FillTableAfterPass()
{
    if (!passRowsValid_)
        return FillTable();
    passRowsValid_ = false;
    return ShowBigRows(std::move(passRows_));
}

int AircraftLifetime::ShowBigRows(std::vector<TableRowValues> rows)
{
    int heard = 0;
    for (const TableRowValues& r : rows)
        if (r.Age <= kStaleSeconds)
            ++heard;
    SortRows(rows, SortColumn, SortReverse);
    SetTableRows(rows);
    bigModel_.SetRows(std::move(rows));
    passRows_.clear();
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
        SelectedPlane = slot;
    }
    events_.SetFilterAddress(a.Icao24);
    events_.RepaintMap();
    return true;
}
