#pragma once

#include "DemoRandom.h"
#include "LeakageConversion.h"
#include "SerialChooser.h"

#include "SensorSpec.h"

#include <QDateTime>

namespace varnek::demo {

// Air temperature at a station, °C: the seasons of a temperate climate, warmer in the afternoon,
// with the weather's scatter.
int ambientTemperature(const QDateTime& when, DemoRandom& draw);

// What the sensor sent at one earlier campaign, in the simulator's terms: its installation as
// the simulator will report it next time (wiring, probe, capacitive current), at that day's
// voltage and temperature, with a resistive third harmonic that the program turns into
// `stdCond` µA peak in standard conditions. Sampling starts at a random point of the period,
// so all phases turn together from reading to reading.
sim::SensorSpec historyReading(const InstalledSensor& sensor, const QDateTime& when, double stdCond,
                               const LeakageConversion& conversion, DemoRandom& draw);

}  // namespace varnek::demo
