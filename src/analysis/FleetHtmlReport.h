#pragma once

#include "analysis/FleetRow.h"
#include "analysis/FleetSettings.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

namespace varnek::analysis {

// What the fleet window reports: the rows it shows, in its order, and what they were judged by.
struct FleetReportInput {
    std::vector<FleetRow> rows;
    QDate asOf;
    QString station;  // empty: all stations
    FleetSettings settings;
};

// "Report of fleet health".
QString fleetReportTitle();

// The background of a status, on screen and on paper: light enough for black text.
QString fleetStatusColour(FleetStatus status);

// The report as an HTML page: title, as-of day, station, the count of each status, the table with
// the columns of FleetColumns (the status cell in its colour) and what the statuses mean with the
// thresholds used. The printed report is drawn from the same page.
QString fleetReportHtml(const FleetReportInput& input);

// The page as the bytes of the saved file: Windows-1252 with CR LF line ends, as the program's
// other report files; a character the code page lacks is written as a character reference.
QByteArray fleetReportFile(const FleetReportInput& input);

}  // namespace varnek::analysis
