#pragma once

namespace varnek {
class ProgramSettings;
}

namespace varnek::analysis {

// The thresholds of the fleet evaluation. Utilities differ in how early they want to be warned,
// so each is a setting ("Fleet/..." in the program's settings) with these defaults.
struct FleetSettings {
    int watchYears = 2;        // a forecast this close to as-of makes a "watch"
    double phaseRatio = 1.5;   // ... as does a reading this far above its position's median
    int overdueDays = 400;     // ... or no visit for longer than this
    int trendYears = 3;        // the trend looks this far back from the last reading
    int horizonYears = 20;     // forecasts beyond this are "over N years"

    static FleetSettings from(const ProgramSettings& settings);
};

}  // namespace varnek::analysis
