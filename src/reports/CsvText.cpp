/*
 * Writes CSV text, quoting only the cells that need it.
 */
#include "reports/CsvText.h"

namespace varnek::reports {

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    // a"b becomes "a""b" with the quotes doubled and the whole cell wrapped.
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList& cells) {
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        line += csvField(cells[i]);
    }
    // Every line ends with "\n", the last one too; an empty header still gives "\n".
    return line + QLatin1Char('\n');
}

QString csvText(const QStringList& header, const std::vector<QStringList>& rows) {
    QString text = csvLine(header);
    for (const QStringList& row : rows) text += csvLine(row);
    return text;
}

}  // namespace varnek::reports
