#pragma once

#include "DemoPlant.h"
#include "LeakageConversion.h"

#include "SensorSpec.h"

#include "db/Records.h"

#include <QDateTime>

#include <vector>

namespace varnek::demo {

// A planned sensor with its serial number, and what the transceiver simulator will report for
// it at the next campaign.
struct InstalledSensor {
    PlannedSensor plan;
    std::int64_t serial = 0;
    double recommended = 0;   // µA peak, manufacturer column 1
    sim::SensorSpec next;     // the simulator's next reading of this sensor
    double nextStdCond = 0;   // µA peak in standard conditions, as the program will find it
};

// The simulator draws a sensor's readings from its serial number. The demo chooses each serial
// number so that the next reading the simulator makes continues the sensor's history: a healthy
// arrester stays low, an ageing one high, and the one over its maximum stays over it. Serial
// numbers count up from each station's first one, skipping those that would not fit.
std::vector<InstalledSensor> chooseSerials(const std::vector<PlannedSensor>& plant,
                                           const LeakageConversion& conversion, const QDateTime& now);

// The sensor's record in arrester.DB, registered (or refitted) at `updated`.
db::ArresterRecord registration(const InstalledSensor& sensor, const QDateTime& updated);

// The band of the next reading, as a fraction of the recommended maximum.
struct Band {
    double low;
    double high;
};
Band nextReadingBand(Condition condition);

}  // namespace varnek::demo
