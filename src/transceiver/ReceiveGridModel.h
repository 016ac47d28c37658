#pragma once

#include "evaluation/ReceiveGridRow.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace varnek {

// The receive grid: one row per sensor received, six columns whose texts are derived from the
// typed rows (ReceiveGridRow.h). Columns 4 and 5 have no header; the window keeps them out of sight.
//
// Row numbers: the window's grid has a header row, so the model's row i is the grid's row i + 1.
// The grid row number is what the temporary readings and surges carry as TempID and ReceiveNo.
class ReceiveGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // True for a row whose reading will be stored but not shown (dated at or before its sensor's
    // registration); the window marks such rows before they are saved.
    static constexpr int UnshownRole = Qt::UserRole + 1;

    explicit ReceiveGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static QString columnHeader(int column);
    // The text the grid shows for `row` in `column`.
    static QString cellText(const ReceiveGridRow& row, int column);
    // Why a row's reading, dated at or before its sensor's registration, will not be shown.
    static QString unshownNote(const ReceiveGridRow& row);
    // The word shown for a reading's outcome.
    static QString outcomeWord(ReadingOutcome outcome);

    // One empty row, which becomes the current row.
    void reset();
    // The row the dialogue writes to: the last one while it runs.
    int currentRow() const { return current_; }
    // Its number in the window's grid (header row 0), the receive number of its readings.
    int currentGridRow() const { return current_ + 1; }
    // Adds an empty row and makes it the current row.
    void advanceRow();

    // The text shown in a cell; empty outside the rows.
    QString cell(int row, ReceiveGridRow::Column column) const;
    // Row `index` now reads `row`; an index one past the last adds it as the current row.
    void showRow(int index, const ReceiveGridRow& row);
    // Changes a row through `change` and lets the views know; nothing outside the rows.
    void updateRow(int row, const std::function<void(ReceiveGridRow&)>& change);

    const ReceiveGridRows& rows() const { return rows_; }
    // Removes rows (indices, any order); later rows move up and keep their receive numbers.
    void removeRows(const std::vector<int>& indices);
    using QAbstractTableModel::removeRows;

signals:
    void currentRowChanged(int row);

private:
    ReceiveGridRows rows_;
    int current_ = 0;
};

}  // namespace varnek
