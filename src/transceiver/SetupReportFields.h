#pragma once

#include "db/Records.h"

#include <QString>

#include <vector>

namespace varnek::setup {

// One caption and its value in a block of the printed setup list.
struct SetupReportField {
    QString caption;
    QString value;
};

// The voltage caption names what the system voltage is measured between: phase to phase in a
// three-phase installation (mode 3), phase to ground otherwise.
QString setupVoltageCaption(int mode);

// The fields of one arrester's block, in print order.
std::vector<SetupReportField> setupReportFields(const db::ArresterRecord& row);

}  // namespace varnek::setup
