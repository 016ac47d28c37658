/*
 * Renders evaluated fleet rows as text: a fixed header, per-column cell texts, a CSV of all rows
 * and a one-line status summary. fleetCells walks the columns by their numeric enum values, so the
 * header list and FleetColumn must keep the same order and count.
 */
#include "analysis/FleetColumns.h"

#include "reports/CsvText.h"

#include <map>

namespace varnek::analysis {

namespace {

// QString::number ignores the locale, so the separator is always a point; 12.345 with one decimal
// reads "12.3".
QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// An absent value gives an empty cell.
QString fixed(const std::optional<double>& value, int decimals) {
    return value ? fixed(*value, decimals) : QString();
}

// An invalid date gives an empty cell.
QString day(const QDate& d) { return d.isValid() ? d.toString(Qt::ISODate) : QString(); }

}  // namespace

QStringList fleetHeader() {
    // Must stay in FleetColumn order: nineteen names for nineteen values.
    return {QStringLiteral("STAPOSPHA"),
            QStringLiteral("Sensor"),
            QStringLiteral("Station"),
            QStringLiteral("Position"),
            QStringLiteral("Phase"),
            QStringLiteral("Type"),
            QStringLiteral("Status"),
            QStringLiteral("Last reading"),
            QStringLiteral("StdCond (µA)"),
            QStringLiteral("Recommended (µA)"),
            QStringLiteral("Percent (%)"),
            QStringLiteral("Trend (µA/year)"),
            QStringLiteral("Forecast"),
            QStringLiteral("Phase ratio"),
            QStringLiteral("Total current (mA)"),
            QStringLiteral("Total change (%)"),
            QStringLiteral("Surges 365 days"),
            QStringLiteral("Surges >= 1000 A"),
            QStringLiteral("Days since visit")};
}

bool fleetColumnNumeric(FleetColumn column) {
    switch (column) {
    case FleetColumn::Sensor:
    case FleetColumn::StdCond:
    case FleetColumn::Recommended:
    case FleetColumn::Percent:
    case FleetColumn::Slope:
    case FleetColumn::PhaseRatio:
    case FleetColumn::TotCurrent:
    case FleetColumn::TotChange:
    case FleetColumn::Surges:
    case FleetColumn::SurgesHigh:
    case FleetColumn::LastVisit: return true;
    // Text columns, the date and the forecast.
    default: return false;
    }
}

QString fleetCell(const FleetRow& r, FleetColumn column, const FleetSettings& settings) {
    // Without a valid last reading date the conductivity and recommended cells stay blank.
    const bool read = r.lastDate.isValid();
    switch (column) {
    case FleetColumn::StaPosPha: return r.staPosPha;
    case FleetColumn::Sensor: return QString::number(r.id);
    case FleetColumn::Station: return r.station;
    case FleetColumn::Position: return r.pos;
    case FleetColumn::Phase: return r.phase;
    case FleetColumn::Type: return r.type;
    case FleetColumn::Status: return statusText(r.status);
    case FleetColumn::LastReading: return day(r.lastDate);
    case FleetColumn::StdCond: return read ? fixed(r.stdCond, 1) : QString();
    case FleetColumn::Recommended: return read ? fixed(r.recommended, 1) : QString();
    case FleetColumn::Percent: return fixed(r.percent, 1);
    case FleetColumn::Slope: return fixed(r.slope, 2);
    case FleetColumn::Forecast:
        switch (r.forecast) {
        case Forecast::None: return {};
        case Forecast::Date: return day(r.forecastDate);
        // With a horizon of 5 years this reads "over 5 years".
        case Forecast::Beyond: return QStringLiteral("over %1 years").arg(settings.horizonYears);
        case Forecast::Reached: return QStringLiteral("reached");
        }
        return {};
    case FleetColumn::PhaseRatio: return fixed(r.phaseRatio, 2);
    case FleetColumn::TotCurrent: return fixed(r.totCurrent, 2);
    case FleetColumn::TotChange: return fixed(r.totChange, 1);
    case FleetColumn::Surges: return QString::number(r.surges);
    case FleetColumn::SurgesHigh: return QString::number(r.surgesHigh);
    // Blank when no visit is known.
    case FleetColumn::LastVisit: return r.lastVisitDays ? QString::number(*r.lastVisitDays) : QString();
    }
    return {};
}

QStringList fleetCells(const FleetRow& row, const FleetSettings& settings) {
    QStringList cells;
    // Casting each index from 0 to kFleetColumnCount - 1 visits every column once, in header
    // order.
    for (int c = 0; c < kFleetColumnCount; ++c) cells << fleetCell(row, static_cast<FleetColumn>(c), settings);
    return cells;
}

QString fleetCsv(const std::vector<FleetRow>& rows, const FleetSettings& settings) {
    std::vector<QStringList> cells;
    cells.reserve(rows.size());
    for (const FleetRow& r : rows) cells.push_back(fleetCells(r, settings));
    // The header comes first, then one line per row in the order given.
    return reports::csvText(fleetHeader(), cells);
}

QString fleetSummary(const std::vector<FleetRow>& rows, const QDate& asOf) {
    // std::map keeps statuses in the order of their FleetStatus values, and only statuses that
    // occur get an entry; for example two rows of one status and one of another give the total 3
    // followed by those two counts.
    std::map<FleetStatus, int> counts;
    for (const FleetRow& r : rows) ++counts[r.status];
    QString text = QStringLiteral("%1 sensor(s) as of %2").arg(rows.size()).arg(asOf.toString(Qt::ISODate));
    for (const auto& [status, n] : counts) text += QStringLiteral(", %1 %2").arg(n).arg(statusText(status));
    return text;
}

}  // namespace varnek::analysis
