/*
 * Keeps the rows of one aircraft table for Qt views and tells them of changes with as few signals
 * as it can. SetRows and SetRowsInOrder copy a pass's rows over the kept ones in place, compare
 * each cell, and group the changed cells of each column into runs of neighbouring rows, one
 * dataChanged each. Rows past the common count are then removed or appended, and rowsShown
 * follows. longest_ only grows, so LongestCell never narrows a column; data makes the texts on
 * request.
 */
#include "aircraftdata/aircraft_table_model.h"

#include <algorithm>

namespace korvantis::aircraftdata {

namespace {

// A cell is shown without the blanks that pad it (the country texts): they
// would only take room, and a padded text that meets the column's edge is
// cut with an ellipsis although all of its letters fit.
QString ShownText(QString text)
{
    // Only trailing blanks go: "Spain   " becomes "Spain", leading blanks stay, and an all-blank
    // text becomes empty.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    if (n != text.size())
        text.truncate(n);
    return text;
}

} // namespace

AircraftTableModel::AircraftTableModel(TableKind kind, const TextOptions& texts, QObject* parent)
    : QAbstractTableModel(parent),
      kind_(kind),
      texts_(texts),
      columns_(ColumnCount(kind)),
      longest_(static_cast<size_t>(columns_), 0)
{
}

int AircraftTableModel::LongestCell(int column) const
{
    if (column < 0 || column >= columns_)
        return 0;
    // The longest text shown so far is weighed against the longest the column's format can give,
    // whichever is more.
    return std::max(longest_[static_cast<size_t>(column)], LongestCellText(kind_, column, texts_));
}

int AircraftTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AircraftTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_;
}

QVariant AircraftTableModel::data(const QModelIndex& index, int role) const
{
    // An invalid index, a row out of range or a column out of range all give an empty QVariant.
    const TableRowValues* r = index.isValid() ? RowAt(index.row()) : nullptr;
    if (!r || index.column() < 0 || index.column() >= columns_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return ShownText(CellText(kind_, *r, index.column(), texts_));
    case SlotRole:
        return r->Slot;
    case AddressRole:
        return r->Icao24;
    default:
        return QVariant();
    }
}

QVariant AircraftTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    // No size hint: the header takes the height its captions need.
    if (role == Qt::DisplayRole)
        return HeaderText(kind_, section);
    return QVariant();
}

const TableRowValues* AircraftTableModel::RowAt(int row) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<size_t>(row)];
}

QString AircraftTableModel::Cell(int row, int column) const
{
    const TableRowValues* r = RowAt(row);
    return r ? CellText(kind_, *r, column, texts_) : QString();
}

void AircraftTableModel::SetRows(std::vector<TableRowValues> rows)
{
    // identity_ is rebuilt only when the row count changes; it holds 0, 1, 2, ..., so SetRows is
    // SetRowsInOrder taking each row at its own position.
    if (identity_.size() != rows.size()) {
        identity_.resize(rows.size());
        for (size_t i = 0; i < identity_.size(); ++i)
            identity_[i] = static_cast<int>(i);
    }
    SetRowsInOrder(rows, identity_);
}

void AircraftTableModel::SetRowsInOrder(const std::vector<TableRowValues>& source, const std::vector<int>& order)
{
    const int oldCount = static_cast<int>(rows_.size());
    // order's length sets the new row count; each of its entries must index source.
    const int newCount = static_cast<int>(order.size());
    const int common = std::min(oldCount, newCount);

    // Runs of changed cells among the rows that stay, column by column; the
    // rows are walked once, each compared with its successor and replaced.
    runs_.resize(static_cast<size_t>(columns_));
    for (std::vector<Run>& r : runs_)
        r.clear();
    std::vector<int> start(static_cast<size_t>(columns_), -1);
    changedCells_ = 0;
    // Example for one column: rows 2, 3 and 5 changed among rows 0 to 5 give the run {2,3}, closed
    // at unchanged row 4, and {5,5}, closed after the loop: two signals for three cells.
    for (int i = 0; i < common; ++i) {
        TableRowValues& old = rows_[static_cast<size_t>(i)];
        const TableRowValues& now = source[static_cast<size_t>(order[static_cast<size_t>(i)])];
        for (int c = 0; c < columns_; ++c) {
            int& s = start[static_cast<size_t>(c)];
            if (!SameCell(kind_, old, now, c)) {
                ++changedCells_;
                int& longest = longest_[static_cast<size_t>(c)];
                longest = std::max(longest, CellLength(kind_, now, c));
                if (s < 0)
                    s = i;
            } else if (s >= 0) {
                runs_[static_cast<size_t>(c)].push_back({s, i - 1});
                s = -1;
            }
        }
        // The old row is overwritten only after all of its cells were compared with the new one.
        AssignRow(old, now);
    }
    // A run still open at the last common row ends at common - 1.
    for (int c = 0; c < columns_; ++c)
        if (start[static_cast<size_t>(c)] >= 0)
            runs_[static_cast<size_t>(c)].push_back({start[static_cast<size_t>(c)], common - 1});

    // Runs cover only rows below common, which stay through both the removal and the insertion, so
    // their indices still hold when signalled below.
    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        rows_.resize(static_cast<size_t>(newCount));
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        rows_.reserve(static_cast<size_t>(newCount));
        for (int i = oldCount; i < newCount; ++i) {
            rows_.push_back(source[static_cast<size_t>(order[static_cast<size_t>(i)])]);
            for (int c = 0; c < columns_; ++c) {
                int& longest = longest_[static_cast<size_t>(c)];
                // Appended rows widen longest_ but are not counted in changedCells_ or the runs;
                // the insert signal covers them.
                longest = std::max(longest, CellLength(kind_, rows_.back(), c));
            }
        }
        endInsertRows();
    }
    changeSignals_ = 0;
    for (const std::vector<Run>& r : runs_)
        changeSignals_ += static_cast<int>(r.size());
    for (int c = 0; c < columns_; ++c)
        for (const Run& r : runs_[static_cast<size_t>(c)])
            emit dataChanged(index(r.first, c), index(r.last, c), {Qt::DisplayRole});
    emit rowsShown();
}

}  // namespace korvantis::aircraftdata
