#pragma once

// What the PC should make of one sensor's data, for --dump-expected and the log:
//
//   { "serial": "10500123", "frequency": 50, "mode": 3, "highSerial": false,
//     "expected": {
//       "resistiveColumn": "OK",            receive grid column 1 (status word, or OK when
//       "totalColumn": "OK",                  the PC accepts the reading), column 2
//       "surgeColumn": "OK",                column 3: OK or NONE
//       "resistive": {                      only for status 0
//         "voltage": 132, "temperature": 21, "timestamp": "2024-05-06T10:30:00" | "invalid",
//         "current": {harmonics}, "probe": {harmonics},   from the samples as sent
//         "polarityInverted": false,
//         "i3resMicroAmpPeak": 60.0,                      from the nominal waveform
//         "i3resFromSamplesMicroAmpPeak": 60.2 },         from the rounded samples
//       "total": { "totCurrentMilliAmpPeak": 1.2, "timestamp": ... },   only for status 0
//       "surges": [ { "seqNr": 43, "time": "2024-04-01T12:00:00", "ampere": 1000,
//                     "seqNrInternal": 0 } ],             the rows surge2Temp gets
//       "surgeBlocks": 2 } }                              blocks the PC receives
// {harmonics} = { "fundamentalMagnitude", "fundamentalPhase", "thirdMagnitude", "thirdPhase" }
// in mA half peak and radians, as the PC's harmonic analysis reports them.

#include "SensorReading.h"

#include <QDateTime>
#include <QJsonObject>

namespace varnek::sim {

// Surges dated after `now` are left out, as the PC leaves out surges from its future.
QJsonObject expectedReading(const SensorReading& reading, const QDateTime& now);

// The grid word for a status byte other than 0.
QString statusWord(int status);

}  // namespace varnek::sim
