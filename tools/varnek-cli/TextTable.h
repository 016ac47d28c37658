#pragma once

#include <QStringList>
#include <QTextStream>

#include <vector>

namespace varnek::cli {

// Rows of cells printed either as CSV with a header row or as columns aligned for reading.
struct TextTable {
    QStringList header;
    std::vector<QStringList> rows;

    void writeCsv(QTextStream& out) const;
    void writeAligned(QTextStream& out) const;
};

// A number as the tables hold it, without trailing zeros.
QString plainNumber(double value);

}  // namespace varnek::cli
