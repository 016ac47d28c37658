#pragma once

// Scenario files: JSON, read with QJsonDocument. Unknown keys are refused, so a misspelt key
// does not silently fall back to a default. The format is described in README.md; in short:
//
//   { "sensors": [ { "serial": "10500123", "frequency": 50, "mode": 3,
//                    "resistiveStatus": 0, "totalStatus": 0, "voltage": 132, "temperature": 21,
//                    "timestamp": "2024-05-06T10:30:00" | [20, 24, 5, 6, 10, 30, 0],
//                    "current": { "offset", "fundamental", "fundamentalPhase",
//                                 "third", "thirdPhase" | "resistiveThird", "resistiveThirdPhase" },
//                    "probe": { ... }, "total": { ... },
//                    "surges": [ { "time": "..." | [7 numbers], "class": 3, "seq": 43,
//                                  "damaged": false } ],
//                    "surgeSeries": { "count", "firstSeq", "seqStep", "start", "stepMinutes",
//                                     "classes": [ ... ] } } ],
//     "faults": { "silenceAfterFrames", "damageG", "damageSurgeRecord", "garbageBytes",
//                 "coalesce", "splitBytes", "splitDelayMs", "strayFrames", "busyReplies",
//                 "lineRate", "floodAfterFrames", "endlessSurges" } }

#include "SensorSpec.h"
#include "SimFaults.h"

#include <QDateTime>
#include <QString>

#include <stdexcept>
#include <vector>

namespace varnek::sim {

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Scenario {
    std::vector<SensorSpec> sensors;
    SimFaults faults;
};

// `now` dates readings without a time stamp (an hour before it). Throws ScenarioError with
// the place and the reason.
Scenario parseScenario(const QByteArray& json, const QDateTime& now);
Scenario loadScenario(const QString& path, const QDateTime& now);

// century, year in century, month, day, hour, minute, second
std::array<int, 7> timeFields(const QDateTime& dateTime);

}  // namespace varnek::sim
