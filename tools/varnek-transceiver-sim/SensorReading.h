#pragma once

#include "MeasurementRecord.h"
#include "SensorSpec.h"

#include <QStringList>

#include <vector>

namespace varnek::sim {

// The bytes the simulator sends for one sensor, worked out once per receive dialogue.
struct SensorReading {
    SensorSpec given;  // the current channel's third harmonic resolved
    Samples current{};
    Samples probe{};
    Samples total{};
    Bytes resistiveRecord;  // K record data
    Bytes totalRecord;      // F record data
    std::vector<Bytes> surges;  // 16-byte records in sending order
    QStringList warnings;       // e.g. clipped samples
};

SensorReading synthesiseReading(const SensorSpec& given);

}  // namespace varnek::sim
