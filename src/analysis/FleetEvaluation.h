#pragma once

#include "analysis/FleetRow.h"
#include "analysis/FleetSettings.h"

#include <QDate>
#include <QString>

#include <vector>

namespace varnek::db {
class Database;
class FleetReads;
}

namespace varnek::analysis {

// Judges every registered sensor (or those of one station) as of the end of the day `asOf`, from
// the readings the analysis windows show (strictly later than the sensor's UPDATED) up to that
// day:
// - the last resistive reading and its percentage of the recommended maximum;
// - the least-squares trend of StdCond over the `trendYears` before the last reading, when at
//   least 3 readings span at least 180 days, and the day the trend reaches the maximum;
// - the last reading against the median of its position's phases read on the same day (at least
//   3 of them);
// - the total leakage current and its change since the first shown reading;
// - the surges of the 365 days ending on `asOf` (days asOf-364 .. asOf), and those of >= 1000 A;
// - the days since the last visit, and from all this the status.
// Rows are sorted by status, then forecast day (rows without one last), then STAPOSPHA.
// The readings come in a few set-wide queries, each a walk along an index: no query per sensor.
std::vector<FleetRow> evaluateFleet(const db::Database& db, const QDate& asOf, const FleetSettings& settings,
                                    const QString& station = {});
// The same over other reads of the same data (the fleet server's).
std::vector<FleetRow> evaluateFleet(const db::FleetReads& reads, const QDate& asOf, const FleetSettings& settings,
                                    const QString& station = {});

// Least-squares line through (x, y); the slope, or nothing when all x are equal.
struct TrendLine {
    double slope = 0;
    double intercept = 0;  // at x = 0
};
std::optional<TrendLine> fitLine(const std::vector<double>& x, const std::vector<double>& y);

}  // namespace varnek::analysis
