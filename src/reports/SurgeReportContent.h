#pragma once

#include "reports/ArresterBlock.h"
#include "reports/ReportInputs.h"

#include <QString>

#include <array>
#include <vector>

namespace varnek::reports {

// One detail line of the surge report; its running number is given while printing.
struct SurgeReportLine {
    QString date;       // MyDate as text
    QString amplitude;  // class text
};

struct SurgeReportContent {
    QString title;
    QString heading;  // the column heading line
    ArresterBlock arrester;
    std::array<QString, 5> counts;  // per class, decimal
    std::vector<SurgeReportLine> lines;
};

// The printed class text for the text of a stored `Ampere`: the five classes by their texts,
// "Amplitude DB error" for a text that is no number, any other number unchanged.
QString surgeReportClassText(const QString& ampereText);

SurgeReportContent surgeReportContent(const SurgeReportInput& input);

}  // namespace varnek::reports
