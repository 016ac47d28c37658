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

// One buffer for the whole table and one write: a listing of ten thousand sensors spent most of
// its time padding, joining and trimming a list of cells per row.
void TextTable::writeAligned(QTextStream& out) const {
    std::vector<qsizetype> width(header.size());
    for (int i = 0; i < header.size(); ++i) width[i] = header[i].size();
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size() && i < header.size(); ++i) width[i] = std::max(width[i], row[i].size());
    qsizetype lineWidth = 1;
    for (qsizetype w : width) lineWidth += w + 2;
    QString text;
    text.reserve(lineWidth * static_cast<qsizetype>(rows.size() + 1));
    // Cells padded to their column's width, two spaces apart, without the line's outer white space.
    auto line = [&](const QStringList& cells) {
        const qsizetype start = text.size();
        for (int i = 0; i < cells.size(); ++i) {
            if (i > 0) text.append(QLatin1String("  "));
            text.append(cells[i]);
            if (i < header.size() && cells[i].size() < width[i]) text.resize(text.size() + width[i] - cells[i].size(), u' ');
        }
        while (text.size() > start && text.back().isSpace()) text.chop(1);
        qsizetype lead = start;
        while (lead < text.size() && text.at(lead).isSpace()) ++lead;
        if (lead > start) text.remove(start, lead - start);
        text.append(u'\n');
    };
    line(header);
    for (const QStringList& row : rows) line(row);
    out << text;
}

}  // namespace varnek::cli
