#include "aircraftdata/aircraft_table_model.h"

#include <QSize>
#include <algorithm>

AircraftTableModel::AircraftTableModel(TableKind kind, QObject* parent)
    : QAbstractTableModel(parent), kind_(kind), columns_(ColumnCount(kind))
{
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
    const TableRowValues* r = index.isValid() ? RowAt(index.row()) : nullptr;
    if (!r || index.column() < 0 || index.column() >= columns_)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return CellText(kind_, *r, index.column());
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
    if (role == Qt::DisplayRole)
        return HeaderText(kind_, section);
    if (role == Qt::SizeHintRole)
        return QSize(ColumnWidth(kind_, section), 0);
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
    return r ? CellText(kind_, *r, column) : QString();
}

void AircraftTableModel::SetRows(std::vector<TableRowValues> rows)
{
    const int oldCount = static_cast<int>(rows_.size());
    const int newCount = static_cast<int>(rows.size());
    const int common = std::min(oldCount, newCount);

    // Runs of changed cells among the rows that stay, column by column.
    struct Run {
        int first, last, column;
    };
    std::vector<Run> runs;
    changedCells_ = 0;
    for (int c = 0; c < columns_; ++c) {
        int start = -1;
        for (int i = 0; i < common; ++i) {
            const bool same = SameCell(kind_, rows_[static_cast<size_t>(i)], rows[static_cast<size_t>(i)], c);
            if (!same) {
                ++changedCells_;
                if (start < 0)
                    start = i;
            } else if (start >= 0) {
                runs.push_back({start, i - 1, c});
                start = -1;
            }
        }
        if (start >= 0)
            runs.push_back({start, common - 1, c});
    }

    if (newCount < oldCount) {
        beginRemoveRows(QModelIndex(), newCount, oldCount - 1);
        rows_ = std::move(rows);
        endRemoveRows();
    } else if (newCount > oldCount) {
        beginInsertRows(QModelIndex(), oldCount, newCount - 1);
        rows_ = std::move(rows);
        endInsertRows();
    } else {
        rows_ = std::move(rows);
    }
    changeSignals_ = static_cast<int>(runs.size());
    for (const Run& r : runs)
        emit dataChanged(index(r.first, r.column), index(r.last, r.column), {Qt::DisplayRole});
}
