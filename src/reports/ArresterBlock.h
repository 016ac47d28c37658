#pragma once

#include "db/Records.h"

#include <QString>

#include <optional>
#include <vector>

namespace varnek::reports {

// A bold label and the value printed after it.
struct LabelledValue {
    QString label;
    QString value;
};

// The arrester's data at the head of every printed report: station, position and phase on one
// line, then one row per field.
struct ArresterBlock {
    QString station;
    QString pos;
    QString phase;
    std::vector<LabelledValue> rows;  // identification, system voltage, rated voltage, type,
                                      // arrester serial, operating voltage, sensor serial
};

// Without an arrester the labels stay and the values are empty. `spacedVoltageLabel` picks the
// measurement report's spelling of the system voltage label.
ArresterBlock arresterBlock(const std::optional<db::ArresterRecord>& arrester, bool spacedVoltageLabel = false);

}  // namespace varnek::reports
