/*
 * Shapes each arrester's standard-condition current as a function of x, clamped to 0..1, according
 * to its condition. Healthy arresters ignore start.
 */
#include "LeakageTrend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varnek::demo {

LeakageTrend::LeakageTrend(const InstalledSensor& sensor, double start, double heavyAt)
    : condition_(sensor.plan.condition),
      start_(start),
      end_(sensor.nextStdCond),
      heavyAt_(heavyAt),
      ceiling_(sensor.plan.condition == Condition::OverLimit ? std::numeric_limits<double>::infinity()
                                                              : 0.95 * sensor.recommended) {}

double LeakageTrend::at(double x) const {
    x = std::clamp(x, 0.0, 1.0);
    switch (condition_) {
    case Condition::Healthy: return end_ * (0.94 + 0.06 * x);
    case Condition::Ageing: return start_ + (end_ - start_) * std::pow(x, 1.7);
    case Condition::OverLimit: {
        const double struck = start_ * 1.12;
        // The over-limit arrester rises linearly by 12 % up to heavyAt. From there it climbs to
        // end along a power of 1.3.
        if (x < heavyAt_) return start_ + (struck - start_) * x / heavyAt_;
        return struck + (end_ - struck) * std::pow((x - heavyAt_) / (1.0 - heavyAt_), 1.3);
    }
    }
    return end_;
}

}  // namespace varnek::demo
