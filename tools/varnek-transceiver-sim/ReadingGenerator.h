#pragma once

// Readings for the sensors of the stored setup list, when no scenario is given. Values are
// plausible for a metal-oxide arrester in service and repeat from run to run for a serial
// number (they are drawn from a generator seeded with it):
//   - voltage: the entry's system voltage; temperature 5..30 °C; time stamps in the hours
//     before `now`, a few minutes apart in list order;
//   - current channel: fundamental 0.6..1.8 mA peak; the probe's fundamental 0.01..0.04 mA
//     peak, within ±8° of the current's (one sensor in four is wired the other way round, 180°
//     turned, which the PC must notice); probe third harmonic 1..4 % of its fundamental;
//   - the current channel's third harmonic is built from a resistive third harmonic of
//     20..150 µA peak (see Waveform.h), which is what the PC should find;
//   - 0..11 surges newer than the entry's last downloaded surge, sequence numbers counting on
//     from its sequence number, sent newest first, none later than `now`.

#include "SensorSpec.h"
#include "SetupEntry.h"

#include <QDateTime>

namespace varnek::sim {

// `index` is the entry's place in the list (for spacing the time stamps).
SensorSpec generateSensor(const SetupEntry& entry, int index, const QDateTime& now);

}  // namespace varnek::sim
