#pragma once

#include "SerialChooser.h"

namespace varnek::demo {

// The resistive current in standard conditions of one arrester over its history, without the
// scatter of single readings. x runs from 0 at the first campaign to 1 at the simulator's next
// reading, where the trend meets the value the simulator will report.
//   healthy:     creeps up by a few per cent;
//   ageing:      starts at about half its final value and climbs ever faster;
//   over limit:  flat until the heavy stroke at `heavyAt`, then climbs past the maximum.
class LeakageTrend {
public:
    LeakageTrend(const InstalledSensor& sensor, double start, double heavyAt);

    double at(double x) const;
    // Highest value a reading may show: the arresters that are not over their maximum stay
    // below it whatever the scatter.
    double ceiling() const { return ceiling_; }

private:
    Condition condition_;
    double start_;
    double end_;
    double heavyAt_;
    double ceiling_;
};

}  // namespace varnek::demo
