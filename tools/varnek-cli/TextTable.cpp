#include "TextTable.h"

#include "reports/CsvText.h"

#include <algorithm>
#include <cmath>

namespace varnek::cli {

// Whole numbers, the usual case for voltages, skip the general conversion, which works in big
// numbers for 15 digits and showed in listings of thousands of rows. Same text either way.
QString plainNumber(double value) {
    if (std::abs(value) < 1e15 && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

void TextTable::writeCsv(QTextStream& out) const { out << reports::csvText(header, rows); }

void TextTable::writeAligned(QTextStream& out) const {
    std::vector<qsizetype> width(header.size());
    for (int i = 0; i < header.size(); ++i) width[i] = header[i].size();
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size() && i < header.size(); ++i) width[i] = std::max(width[i], row[i].size());
    auto line = [&](const QStringList& cells) {
        QStringList padded;
        for (int i = 0; i < cells.size(); ++i) padded << cells[i].leftJustified(i < header.size() ? width[i] : 0);
        out << padded.join(QStringLiteral("  ")).trimmed() << '\n';
    };
    line(header);
    for (const QStringList& row : rows) line(row);
}

}  // namespace varnek::cli
