#pragma once

#include "reports/ReportInputs.h"

#include <QString>

namespace varnek::reports {

// The file names the save dialogs suggest: what is saved, the arrester's station, position and
// phase, and the day of the newest measurement in it ("leakage-Millbrook-T2-T-2025-06-30.pdf").
// `suffix` empty gives the name without one.
QString leakageFileName(const LeakageReportInput& input, const QString& suffix);
QString measurementFileName(const MeasurementReportInput& input, const QString& suffix);
QString surgeFileName(const SurgeReportInput& input, const QString& suffix);

}  // namespace varnek::reports
