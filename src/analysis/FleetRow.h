#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace varnek::analysis {

// How urgently an arrester needs attention, most urgent first (the rows sort in this order).
enum class FleetStatus { Replace, Watch, Ok, NoData };

// "replace", "watch", "ok", "no data".
QString statusText(FleetStatus status);

// What the trend says about reaching the recommended maximum.
enum class Forecast {
    None,     // no rising trend, or no maximum known
    Date,     // the trend line reaches the maximum on forecastDate
    Beyond,   // ... but later than the horizon after as-of
    Reached,  // the last reading is at or above the maximum
};

// One registered sensor as the fleet evaluation judges it. Values a sensor has no data for stay
// empty.
struct FleetRow {
    std::int64_t id = 0;
    QString station;
    QString pos;
    QString phase;
    QString staPosPha;
    QString type;

    // The last resistive reading shown.
    QDate lastDate;  // invalid when there is none
    double stdCond = 0;
    double recommended = 0;
    std::optional<double> percent;  // StdCond / Recommended in %, only with a known maximum

    std::optional<double> slope;  // trend of StdCond, µA per year
    Forecast forecast = Forecast::None;
    QDate forecastDate;  // for Date and Beyond

    std::optional<double> phaseRatio;  // StdCond / median of the position's phases that day

    std::optional<double> totCurrent;  // last total leakage current, mA
    std::optional<double> totChange;   // its change against the first shown, %

    int surges = 0;      // in the 365 days up to as-of
    int surgesHigh = 0;  // of those, in the classes of 1000 A and above

    std::optional<int> lastVisitDays;  // days from the last reading of either kind to as-of

    FleetStatus status = FleetStatus::NoData;
};

}  // namespace varnek::analysis
