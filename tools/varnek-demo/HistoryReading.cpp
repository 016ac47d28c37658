/*
 * Turns a chosen standard-condition current into the simulator's description of an earlier
 * reading. It starts from what the sensor will report next and changes only the weather, the
 * voltage, the phases and the resistive third harmonic.
 */
#include "HistoryReading.h"

#include "Scenario.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnek::demo {

int ambientTemperature(const QDateTime& when, DemoRandom& draw) {
    // The season term is zero at day 110 and peaks about 91 days later. With the afternoon bonus
    // of up to 3 °C from 14:00 on, a mid-July afternoon comes to about 9 + 10.5 + 3 = 22.5 °C
    // before scatter.
    const double season = std::sin(2.0 * std::numbers::pi * (when.date().dayOfYear() - 110) / 365.25);
    const double afternoon = 0.5 * std::clamp(when.time().hour() - 8, 0, 6);
    return static_cast<int>(std::lround(9.0 + 10.5 * season + afternoon + draw.normal(2.5)));
}

sim::SensorSpec historyReading(const InstalledSensor& sensor, const QDateTime& when, double stdCond,
                               const LeakageConversion& conversion, DemoRandom& draw) {
    const PlannedSensor& plan = sensor.plan;
    const sim::SensorSpec& next = sensor.next;
    sim::SensorSpec s = next;
    // A history reading carries no surges and no total record of its own.
    s.surges.clear();
    s.total.reset();
    s.timestamp = sim::timeFields(when);
    s.temperature = ambientTemperature(when, draw);
    const double load = std::sin(2.0 * std::numbers::pi * when.date().dayOfYear() / 365.25);
    const double relative = std::clamp(1.0 + 0.015 * load + draw.normal(0.01), 0.95, 1.05);
    s.voltage = static_cast<int>(std::lround(plan.sysVoltage * relative));
    // Currents scale with this day's voltage against the next reading's. This day's voltage stays
    // within 95..105 % of the system voltage.
    const double scale = static_cast<double>(s.voltage) / next.voltage;

    const LeakageConversion::Conditions c{plan.type, plan.ratVoltage, 3, s.temperature, s.voltage};
    const double i3res = conversion.thirdHarmonicFor(c, stdCond);

    // One random sampling start shifts every fundamental by turn and every third harmonic by three
    // times turn.
    const double turn = draw.between(-180.0, 180.0);
    // An arrester's capacitive current grows a little as it ages.
    const double ageing = 1.0 + 0.05 * (stdCond - sensor.nextStdCond) / sensor.recommended;
    s.current.fundamental = next.current.fundamental * scale * ageing * (1.0 + draw.normal(0.006));
    s.current.fundamentalPhase = next.current.fundamentalPhase + turn + draw.normal(0.4);
    s.current.resistiveThird = i3res / 1000.0;
    s.current.resistiveThirdPhase = next.current.resistiveThirdPhase + 3.0 * turn + draw.normal(2.0);
    s.probe.fundamental = next.probe.fundamental * scale * (1.0 + draw.normal(0.004));
    s.probe.fundamentalPhase = next.probe.fundamentalPhase + turn + draw.normal(0.3);
    s.probe.third = next.probe.third * std::max(0.3, 1.0 + draw.normal(0.15));
    s.probe.thirdPhase = next.probe.thirdPhase + 3.0 * turn + draw.normal(4.0);
    return s;
}

}  // namespace varnek::demo
