#pragma once
// An item model over the rows of one aircraft table.  Each pass hands it
// the new rows; it tells its views only about the cells whose text changed,
// in runs of neighbouring rows per column, and about rows added or gone at
// the end.  Cell texts are made when a view asks for them.
#include <QAbstractTableModel>
#include <vector>

#include "aircraftdata/table_rows.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

class AircraftTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The roles besides the display text.
    enum Role { SlotRole = Qt::UserRole, AddressRole };

    // texts: how the cells write coordinates and angles.
    AircraftTableModel(TableKind kind, const TextOptions& texts, QObject* parent = nullptr);

    TableKind Kind() const { return kind_; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Shows the rows of a pass, top to bottom.
    void SetRows(std::vector<TableRowValues> rows);
    // The same with the rows source[order[0]], source[order[1]], ...: they
    // are copied straight into the model's own rows.
    void SetRowsInOrder(const std::vector<TableRowValues>& source, const std::vector<int>& order);
    // The row shown at a position, or none.
    const TableRowValues* RowAt(int row) const;
    const std::vector<TableRowValues>& Rows() const { return rows_; }
    QString Cell(int row, int column) const;
    // The most characters a cell of the column has shown or can show by its
    // format, so that a view never makes the column narrower.
    int LongestCell(int column) const;

    // What the last SetRows announced: cells changed in rows that stayed,
    // and the dataChanged signals it took.
    int ChangedCells() const { return changedCells_; }
    int ChangeSignals() const { return changeSignals_; }

signals:
    // A pass's rows are shown (after the changes it announced).
    void rowsShown();

private:
    TableKind kind_;
    const TextOptions& texts_;
    int columns_;
    std::vector<TableRowValues> rows_;
    struct Run {
        int first, last;
    };
    // Per column: the runs of changed cells of the last pass (kept for
    // their storage).
    std::vector<std::vector<Run>> runs_;
    std::vector<int> identity_;
    // Per column: the longest cell text shown so far (CellLength).
    std::vector<int> longest_;
    int changedCells_ = 0;
    int changeSignals_ = 0;
};

}  // namespace korvantis::aircraftdata
