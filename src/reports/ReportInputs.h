#pragma once

#include "db/Records.h"
#include "reports/AmplitudeClasses.h"

#include <QString>

#include <optional>
#include <vector>

namespace varnek::reports {

// What the leakage current window hands over for its reports: the chosen arrester row and the
// shown history of both modes, oldest first. The window gathers it; the reports only read it.
struct LeakageReportInput {
    std::optional<db::ArresterRecord> arrester;   // the chosen arrester row; none before a choice
    bool resistive = false;                       // the selected mode
    std::vector<db::LCDataRecord> resistiveRows;  // shown resistive history
    std::vector<db::TotalLeakageRecord> totalRows;  // shown total history
    int currentRow = 0;  // index into resistiveRows of the current measurement (mailed report)
};

// One resistive measurement with its arrester, for the printed measurement report. The two
// pictures "Total.bmp" and "Probe.bmp" are read from `pictureDir` (the program's work directory).
struct MeasurementReportInput {
    std::optional<db::ArresterRecord> arrester;
    std::optional<db::LCDataRecord> measurement;
    QString pictureDir;
};

// The surge window's content: the chosen arrester, its surge list in the window's order (oldest
// first, larger class first at equal times) and the class counters of that list.
struct SurgeReportInput {
    std::optional<db::ArresterRecord> arrester;
    std::vector<db::SurgeRecord> surges;
    AmplitudeClassCounts counts;
};

}  // namespace varnek::reports
