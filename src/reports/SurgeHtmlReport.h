#pragma once

#include "reports/ReportInputs.h"

#include <QByteArray>
#include <QStringList>

namespace varnek::reports {

// The page template of the saved surge report, one entry per line.
const QStringList& surgeReportTemplate();

// The saved surge report, as the bytes of the file.
QByteArray surgeHtmlReport(const SurgeReportInput& input);

}  // namespace varnek::reports
