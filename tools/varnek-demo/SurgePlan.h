#pragma once

#include "CampaignCalendar.h"
#include "DemoPlant.h"

#include <QDateTime>

#include <vector>

namespace varnek::demo {

struct PlannedSurge {
    QDateTime time;
    int ampere = 10;  // class lower bound: 10, 100, 1000, 5000 or 10000
    int seqNr = 0;
};

// Surges the sensors counted between the first and the last campaign (later ones are still in
// the sensors, for the next download):
// - thunderstorms, mostly on summer afternoons, each reaching some of the stations and there
//   one to three strokes per phase;
// - switching surges of the lines (positions L...), small ones at any time of day;
// - one heavy stroke (">10000") on the arrester that is over its maximum, on the summer
//   afternoon nearest the middle of the history, after which it ages fast.
struct SurgePlan {
    std::vector<std::vector<PlannedSurge>> perSensor;  // plant order; oldest first, numbered on
    QDateTime heavyStroke;                             // invalid when no arrester is over its maximum
    int heavySensor = -1;
};

SurgePlan planSurges(std::uint64_t seed, const std::vector<PlannedSensor>& plant,
                     const std::vector<Campaign>& campaigns);

// Where in the history (first to last campaign) the heavy stroke falls, give or take a season.
inline constexpr double kHeavyStrokeAt = 0.55;

}  // namespace varnek::demo
