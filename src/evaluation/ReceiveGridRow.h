#pragma once

#include <QString>

#include <array>
#include <vector>

namespace varnek {

// One sensor's row of the receive grid, as the cell texts the window shows (and keeps in two
// hidden columns).
struct ReceiveGridRow {
    enum Column {
        Identification = 0,  // STAPOSPHA, "NOT RECOGNIZED", or empty in the blank last row
        Resistive = 1,       // "OK", "ERROR" or a sensor condition
        Total = 2,           // the same words
        Surge = 3,           // "OK" or "NONE"
        Serial = 4,          // serial number as received
        ReceiveNo = 5,       // grid row number at the time of receipt: TempID / ReceiveNo of its readings
    };
    static constexpr int kColumnCount = 6;

    std::array<QString, kColumnCount> cells;

    const QString& cell(Column c) const { return cells[static_cast<std::size_t>(c)]; }
    QString& cell(Column c) { return cells[static_cast<std::size_t>(c)]; }
};

// The data rows of the receive grid, without its header row: rows[0] is the grid's row 1.
using ReceiveGridRows = std::vector<ReceiveGridRow>;

// Removes `row` (an index into `rows`) and moves the later rows up; nothing for an index outside
// the list. Each row keeps its receive number, so later saves still find their readings.
// Returns whether a row was removed.
bool removeGridRow(ReceiveGridRows& rows, int row);

}  // namespace varnek
