#pragma once

#include "reports/ArresterBlock.h"
#include "reports/ReportInputs.h"

#include <QString>

#include <vector>

namespace varnek::reports {

// One detail line of the table report; its running number is given while printing.
struct TableReportLine {
    QString date;       // MyDate as text
    QString current;    // ResCurrent or TotCurrent, one decimal
    QString converted;  // StdCond, one decimal; empty in the total report
};

// Everything the table report prints, apart from positions and page numbers.
struct TableReportContent {
    QString title;    // also the print job's name
    QString heading;  // the column heading line
    ArresterBlock arrester;
    double arresterValuesAtMm = 68.8;  // where the seven arrester values start
    bool summary = false;              // the three summary rows (resistive report)
    QString maxRecommended;
    QString highestConverted;
    QString highestPercent;
    std::vector<TableReportLine> lines;
};

TableReportContent tableReportContent(const LeakageReportInput& input);

}  // namespace varnek::reports
