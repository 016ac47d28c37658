/*
 * Produces a repeatable SensorSpec for one setup entry. The generator is seeded from the serial,
 * so a serial gets the same numbers on every run, while the timestamp and surge times follow index
 * and now. Values are drawn one after another from a single sequence, so reordering or adding a
 * draw changes every later value. The surges fall after the last downloaded surge, newest first.
 */
#include "ReadingGenerator.h"

#include "Scenario.h"
#include "SplitMix.h"

#include <cmath>

namespace varnek::sim {

namespace {

double roundTo(double value, double step) { return std::round(value / step) * step; }

// lastSurge holds the year in century, then month, day, hour, minute and second; a lastSeq of 0 or
// below means no surge was downloaded yet.
QDateTime lastSurgeTime(const SetupEntry& e) {
    const auto& s = e.lastSurge;
    const QDateTime dt(QDate(2000 + s[0], s[1], s[2]), QTime(s[3], s[4], s[5]));
    return e.lastSeq > 0 && dt.isValid() ? dt : QDateTime();
}

}  // namespace

SensorSpec generateSensor(const SetupEntry& entry, int index, const QDateTime& now) {
    // A sensor's numbers follow from its serial alone.
    SplitMix draw(0x5EED, entry.serial);
    SensorSpec s;
    s.serial = entry.serial.trimmed();
    s.frequency = frequencyHz(entry);
    s.mode = entry.mode == 1 ? 1 : 3;
    s.voltage = systemVoltageKv(entry);
    s.temperature = draw.whole(5, 30);
    // Three hours before now plus 7 minutes per index; index 4 lands 2 h 32 min before now.
    s.timestamp = timeFields(now.addSecs(-3 * 3600 + index * 7 * 60));

    s.probe.fundamental = roundTo(draw.between(0.01, 0.04), 0.0001);
    s.probe.fundamentalPhase = roundTo(draw.between(-180.0, 180.0), 0.1);
    s.probe.third = roundTo(s.probe.fundamental * draw.between(0.01, 0.04), 0.00001);
    s.probe.thirdPhase = roundTo(draw.between(-180.0, 180.0), 0.1);
    s.current.fundamental = roundTo(draw.between(0.6, 1.8), 0.01);
    const bool reversed = draw.whole(0, 3) == 0;
    // When reversed, the current's phase sits 180° off the probe's as well as by the small offset.
    s.current.fundamentalPhase = s.probe.fundamentalPhase + roundTo(draw.between(-8.0, 8.0), 0.1) + (reversed ? 180.0 : 0.0);
    s.current.resistiveThird = roundTo(draw.between(0.020, 0.150), 0.001);
    s.current.resistiveThirdPhase = roundTo(draw.between(-180.0, 180.0), 0.1);

    // Surges between the last downloaded one (or a month ago) and an hour ago, newest first.
    int count = draw.whole(0, 11);
    QDateTime from = lastSurgeTime(entry);
    // With no usable last surge, or one older than a year, the range starts 30 days back.
    if (!from.isValid() || from < now.addDays(-365)) from = now.addDays(-30);
    if (from > now.addSecs(-2 * 3600)) count = 0;  // downloaded just now: nothing new yet
    // span runs in seconds from `from` to an hour ago, but is at least count + 1; with count 3 and
    // span 4000, surges fall 3000, 2000 and 1000 s after `from`.
    const qint64 span = std::max<qint64>(from.secsTo(now.addSecs(-3600)), count + 1);
    for (int i = count; i >= 1; --i) {
        SurgeSpec surge;
        surge.time = timeFields(from.addSecs(span * i / (count + 1)));
        const int roll = draw.whole(1, 100);
        // Rolls 1..50 give class 1, 51..80 class 2, 81..93 class 3, 94..98 class 4 and 99..100
        // class 5.
        surge.ampereClass = roll <= 50 ? 1 : roll <= 80 ? 2 : roll <= 93 ? 3 : roll <= 98 ? 4 : 5;
        // Numbers continue from lastSeq and wrap at 10000, and the newest surge gets lastSeq +
        // count.
        surge.seq = (entry.lastSeq + i) % 10000;
        s.surges.push_back(surge);
    }
    return s;
}

}  // namespace varnek::sim
