#pragma once

#include "db/Records.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace varnek::reports {

// The file name of a waveform picture of the mailed report: "harm1_" (kind 1), "harm3_" (kind 3)
// or "default_" (any other kind), the sensor, "_", the date as MM-dd-yyyy and, unless exactly
// midnight, the time as HH-mm-ss straight after it, then ".bmp":
// harm1_10510123_03-17-200414-05-09.bmp, harm1_10510123_03-17-2004.bmp.
QString pictureName(int kind, const db::LCDataRecord& measurement);

}  // namespace varnek::reports
