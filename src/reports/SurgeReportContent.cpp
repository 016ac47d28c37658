/*
 * Collects the printed surge report's texts: the title, the column heading, the arrester block,
 * the five per-class counts as decimals, and one date-and-class line per surge.
 */
#include "reports/SurgeReportContent.h"

#include "reports/ReportFormat.h"

namespace varnek::reports {

QString surgeReportClassText(const QString& ampereText) {
    bool number = false;
    // The text is trimmed before parsing, so " 150 " counts as a number. Empty or non-numeric text
    // gives the error text.
    const int ampere = ampereText.trimmed().toInt(&number);
    if (!number) return QStringLiteral("Amplitude DB error");
    return amplitudeClassOrNumber(ampere);
}

SurgeReportContent surgeReportContent(const SurgeReportInput& input) {
    SurgeReportContent c;
    c.title = QStringLiteral("Report of surge counter data");
    c.heading = QStringLiteral("No.                       Date and time                  Amplitude (Apeak) ");
    c.arrester = arresterBlock(input.arrester);
    for (std::size_t i = 0; i < c.counts.size(); ++i) c.counts[i] = QString::number(input.counts.counts[i]);
    for (const db::SurgeRecord& surge : input.surges)
        c.lines.push_back({dateTimeText(surge.myDate), surgeReportClassText(QString::number(surge.ampere))});
    return c;
}

}  // namespace varnek::reports
