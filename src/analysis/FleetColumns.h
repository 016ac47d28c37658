#pragma once

#include "analysis/FleetRow.h"
#include "analysis/FleetSettings.h"

#include <QDate>
#include <QStringList>

#include <vector>

namespace varnek::analysis {

// The columns of the fleet table, shared by the fleet window, its reports and `varnek-cli fleet`,
// so all of them show the same texts.
enum class FleetColumn {
    StaPosPha,
    Sensor,
    Station,
    Position,
    Phase,
    Type,
    Status,
    LastReading,
    StdCond,
    Recommended,
    Percent,
    Slope,
    Forecast,
    PhaseRatio,
    TotCurrent,
    TotChange,
    Surges,
    SurgesHigh,
    LastVisit,
};
constexpr int kFleetColumnCount = static_cast<int>(FleetColumn::LastVisit) + 1;

QStringList fleetHeader();

// Whether a column holds numbers (aligned right on screen and paper).
bool fleetColumnNumeric(FleetColumn column);

// The cell texts of one row: dates "YYYY-MM-DD", numbers with a decimal point and fixed decimals,
// empty where the sensor has no value. The forecast reads as a date, "reached" or "over N years".
QString fleetCell(const FleetRow& row, FleetColumn column, const FleetSettings& settings);
QStringList fleetCells(const FleetRow& row, const FleetSettings& settings);

// The rows as comma-separated text with the header row: what `varnek-cli fleet --csv` prints and
// the fleet window saves.
QString fleetCsv(const std::vector<FleetRow>& rows, const FleetSettings& settings);

// "N sensor(s) as of YYYY-MM-DD" followed by the count of each status that occurs, most urgent
// first (", 2 replace, 5 watch").
QString fleetSummary(const std::vector<FleetRow>& rows, const QDate& asOf);

}  // namespace varnek::analysis
