#pragma once

#include "reports/ArresterBlock.h"
#include "reports/ReportInputs.h"

#include <QString>

#include <vector>

namespace varnek::reports {

// Everything the measurement report prints, apart from positions.
struct MeasurementReportContent {
    QString title;
    ArresterBlock arrester;  // with the measurement's operating voltage as third row
    double arresterValuesAtMm = 68.8;
    // Maximum recommended, date and time, resistive current, converted, temperature, percentage.
    std::vector<LabelledValue> values;
    QString note;
    QString totalPicture;  // Total.bmp and Probe.bmp in the input's picture directory
    QString probePicture;
};

MeasurementReportContent measurementReportContent(const MeasurementReportInput& input);

}  // namespace varnek::reports
