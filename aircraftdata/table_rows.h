#pragma once
// The rows of the two aircraft tables: the main window's table (12 columns)
// and the big table window (20 columns).  A row is a snapshot of one
// aircraft's values taken in a table pass; its texts are made from the
// snapshot when a view asks for them.  Both tables share one numbering of
// sort keys, so sorting one table sorts the other by the same value.
#include <QString>
#include <cstdint>
#include <vector>

#include "intake/aircraft.h"
#include "intake/text_helpers.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

// Sort keys, one numbering for both tables.  A stored number that is no key
// (the big table's columns without a value to sort by store their own
// column number) leaves the rows in descending slot order.
enum SortKey : int {
    kSortSlot = 0,
    kSortAddress = 1,
    kSortCountry = 2,
    kSortIdent = 3,
    kSortAltitude = 4,
    kSortLat = 5,
    kSortLon = 6,
    kSortSpeed = 7,
    kSortHeading = 8,
    kSortVertRate = 9,
    kSortTypeCode = 10,
    kSortTypeText = 11,
    kSortLastSeen = 12,
    kSortModeA = 13,
    kSortDistance = 14,
};
constexpr int kSortKeyCount = 15;

enum class TableKind { Main, Big };

// Seconds of silence after which an aircraft is stale.
constexpr int kStaleSeconds = 10;

// One aircraft as a table pass saw it: the plain values, and the country
// text below.
struct TableRowFields {
    int Slot = 0;
    int32_t Icao24 = 0;
    FixedText<8> Ident{};
    FixedText<16> Registration{};
    FixedText<16> TypeCode{};
    FixedText<32> TypeText{};
    bool Known = false;
    bool Airborne = false;
    int32_t Altitude = 0;
    double Lat = 0.0, Lon = 0.0;
    double Speed = 0.0;
    double Heading = kHeadingUnknown;
    int32_t VertRate = 0;
    TDateTime LastSeen = 0;
    TDateTime FirstSeen = 0;
    int64_t Age = 0;            // whole seconds since LastSeen
    bool StaleMark = false;     // " M" after the age
    uint16_t ModeA = 0;
    FixedText<4> ModeAText{};
    double Distance = kDistanceUnknown;
    double Bearing = 0.0;
    int32_t IffCode = -1;
    int32_t PosQuality = 0;
};

struct TableRowValues : TableRowFields {
    QString Country;            // the padded country text of the address
};

// to := from; a country text in the same storage is left alone (the copy of
// a row costs no reference count then).
void AssignRow(TableRowValues& to, const TableRowValues& from);

// Age in whole seconds between lastSeen and now, a half to the even neighbour.
int64_t AgeSeconds(TDateTime now, TDateTime lastSeen);

// The row of aircraft a in slot slot; country is its country text.
TableRowValues MakeRow(const AircraftRecord& a, int slot, const QString& country, TDateTime now, bool staleMark);
// The same, written over an existing row (its storage used again).
void FillRow(TableRowValues& r, const AircraftRecord& a, int slot, const QString& country, TDateTime now,
             bool staleMark);

// ---- columns ----
int ColumnCount(TableKind kind);
QString HeaderText(TableKind kind, int column);
// Column width in pixels.
int ColumnWidth(TableKind kind, int column);
// The most characters a cell of the column can show whatever the values,
// where its format bounds it (the country texts without their padding, the
// addresses, coordinates, angles, times, interrogators); 0 where only the
// values tell (CellLength).
int LongestCellText(TableKind kind, int column, const TextOptions& texts);
// The characters of a cell's text without its padding, found without making
// the text, for the columns LongestCellText leaves to the values; else 0.
int CellLength(TableKind kind, const TableRowValues& row, int column);
// The sort key a click on the column's header stores: its key, or for a
// column without one its own column number.
int ColumnSortKey(TableKind kind, int column);
// The text of a cell, its coordinates and angles written as texts says;
// blank where the value is absent.
QString CellText(TableKind kind, const TableRowValues& row, int column, const TextOptions& texts);
// Whether the cell shows the same in both rows (without making the texts).
bool SameCell(TableKind kind, const TableRowValues& a, const TableRowValues& b, int column);

// ---- sort ----
// True when the key of a is smaller than that of b; never for a number that
// is no key.
bool KeyLess(int sortKey, const TableRowValues& a, const TableRowValues& b);
// Sorts rows given in descending slot order into descending key order;
// equal keys keep descending slot order.  With reverse the order is turned
// round.  A stable sort: the same order as an exchange sort on KeyLess.
void SortRows(std::vector<TableRowValues>& rows, int sortKey, bool reverse);
// The same order as positions into rows, which stay as they are: order[i]
// is the row shown i-th.  The keys are taken from the rows once.
void SortOrder(const std::vector<TableRowValues>& rows, int sortKey, bool reverse, std::vector<int>& order);

}  // namespace korvantis::aircraftdata
