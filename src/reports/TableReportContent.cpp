/*
 * Builds the table report for one of two modes, chosen by `input.resistive`. The resistive mode
 * adds a second current column and the three summary rows. The two modes differ in title, heading
 * and the millimetre where the arrester values start.
 */
#include "reports/TableReportContent.h"

#include "reports/ReportFormat.h"

#include <algorithm>

namespace varnek::reports {

TableReportContent tableReportContent(const LeakageReportInput& input) {
    TableReportContent c;
    c.arrester = arresterBlock(input.arrester);
    // Shared start of both headings: "No.", 23 blanks, "Date and time", 18 blanks.
    const QString columns = QStringLiteral("No.") + QString(23, QLatin1Char(' ')) + QStringLiteral("Date and time") +
                            QString(18, QLatin1Char(' '));
    if (input.resistive) {
        c.title = QStringLiteral("Report of resistive leakage current data");
        c.heading = columns + QStringLiteral("Resistive current (µApeak)") + QString(2, QLatin1Char(' ')) +
                    QStringLiteral("Conv. to std. cond.(µApeak)");
        // Replaces the struct's default of 68.8 mm. The total mode uses 79.4 instead.
        c.arresterValuesAtMm = 131.2;
        c.summary = true;
        // Starts at 0, so no rows, or only negative values, give a highest of 0.0.
        double highest = 0;
        for (const db::LCDataRecord& row : input.resistiveRows) highest = std::max(highest, row.stdCond);
        // The recommended maximum is taken from the first row only, and is 0 when there are no
        // rows.
        const double recommended = input.resistiveRows.empty() ? 0.0 : input.resistiveRows.front().recommended;
        c.maxRecommended = oneDecimal(recommended);
        c.highestConverted = oneDecimal(highest);
        // Example: highest 45.0 with recommended 150.0 gives "30.0". A recommended value of 0
        // gives 0.0 instead of dividing by zero.
        c.highestPercent = oneDecimal(recommended != 0 ? highest / recommended * 100 : 0.0);
        for (const db::LCDataRecord& row : input.resistiveRows)
            c.lines.push_back({dateTimeText(row.myDate), oneDecimal(row.resCurrent), oneDecimal(row.stdCond)});
    } else {
        c.title = QStringLiteral("Report of total leakage current data");
        c.heading = columns + QStringLiteral("Total leakage current (mApeak)");
        c.arresterValuesAtMm = 79.4;
        for (const db::TotalLeakageRecord& row : input.totalRows)
            c.lines.push_back({dateTimeText(row.myDate), oneDecimal(row.totCurrent), QString()});
    }
    return c;
}

}  // namespace varnek::reports
