/*
 * Serves the fleet window's table from a vector of FleetRow. setRows replaces all rows at once,
 * together with the as-of day and the settings. The display text comes from fleetCell with the
 * stored settings. For sorting, sortKey gives each cell a QVariant of its own kind, or an invalid
 * one when the cell is empty; FleetFilterModel keeps the empty cells last. A separate set of
 * sensor ids marks rows whose readings rest on superseded maker data, which shows as a tool tip.
 */
#include "analysis/FleetTableModel.h"

namespace varnek::analysis {

namespace {

// An empty optional gives an invalid QVariant, which makes the cell empty for sorting.
QVariant optional(const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); }

}  // namespace

FleetTableModel::FleetTableModel(QObject* parent) : QAbstractTableModel(parent), header_(fleetHeader()) {}

// The row count may change, so the model is reset rather than signalling a change. The settings
// are kept because the cell texts depend on them.
void FleetTableModel::setRows(std::vector<FleetRow> rows, const QDate& asOf, const FleetSettings& settings) {
    beginResetModel();
    rows_ = std::move(rows);
    asOf_ = asOf;
    settings_ = settings;
    endResetModel();
}

void FleetTableModel::setSuperseded(std::set<std::int64_t> sensors) {
    superseded_ = std::move(sensors);
    // Every cell is marked as changed so that views ask for the tool tips again. With no rows
    // there is no valid range, so nothing is emitted.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, kFleetColumnCount - 1));
}

QString FleetTableModel::supersededHint() {
    return QStringLiteral("Readings of this sensor were evaluated with maker data that have changed since. "
                          "\"Re-evaluate with current maker data\" in the Database menu of the administration window "
                          "evaluates them again.");
}

int FleetTableModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FleetTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kFleetColumnCount; }

QVariant FleetTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kFleetColumnCount) return {};
    const FleetRow& r = row(index.row());
    const auto column = static_cast<FleetColumn>(index.column());
    switch (role) {
    case Qt::DisplayRole: return fleetCell(r, column, settings_);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment((fleetColumnNumeric(column) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case SortRole: return sortKey(r, column);
    case StatusRole: return static_cast<int>(r.status);
    case SupersededRole: return superseded_.contains(r.id);
    case Qt::ToolTipRole: return superseded_.contains(r.id) ? QVariant(supersededHint()) : QVariant();
    default: return {};
    }
}

QVariant FleetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < header_.size() ? header_[section] : QVariant();
}

QVariant FleetTableModel::sortKey(const FleetRow& r, FleetColumn column) const {
    // Without a reading, stdCond and recommended are still 0. Their keys are left invalid so that
    // they do not sort as real zeros.
    const bool read = r.lastDate.isValid();
    switch (column) {
    case FleetColumn::StaPosPha: return r.staPosPha;
    case FleetColumn::Sensor: return QVariant::fromValue<qint64>(r.id);
    case FleetColumn::Station: return r.station;
    case FleetColumn::Position: return r.pos;
    case FleetColumn::Phase: return r.phase;
    case FleetColumn::Type: return r.type;
    // The enum is ordered by urgency, so an ascending sort puts Replace first and NoData last.
    case FleetColumn::Status: return static_cast<int>(r.status);
    case FleetColumn::LastReading: return read ? QVariant(r.lastDate) : QVariant();
    case FleetColumn::StdCond: return read ? QVariant(r.stdCond) : QVariant();
    case FleetColumn::Recommended: return read ? QVariant(r.recommended) : QVariant();
    case FleetColumn::Percent: return optional(r.percent);
    case FleetColumn::Slope: return optional(r.slope);
    case FleetColumn::Forecast:
        // Soonest first: already reached, then by day, then beyond the horizon (by day too).
        switch (r.forecast) {
        case Forecast::None: return {};
        // The three cases are kept in separate bands of numbers. A Julian day such as 2,460,000
        // gives the key 1,002,460,000 for Date and 2,002,460,000 for Beyond. Reached is 0, so it
        // comes before both.
        case Forecast::Reached: return QVariant::fromValue<qint64>(0);
        case Forecast::Date: return QVariant::fromValue<qint64>(1'000'000'000LL + r.forecastDate.toJulianDay());
        case Forecast::Beyond: return QVariant::fromValue<qint64>(2'000'000'000LL + r.forecastDate.toJulianDay());
        }
        return {};
    case FleetColumn::PhaseRatio: return optional(r.phaseRatio);
    case FleetColumn::TotCurrent: return optional(r.totCurrent);
    case FleetColumn::TotChange: return optional(r.totChange);
    // The surge counts always have a key, so a count of zero sorts as a number and not as an empty
    // cell.
    case FleetColumn::Surges: return r.surges;
    case FleetColumn::SurgesHigh: return r.surgesHigh;
    case FleetColumn::LastVisit: return r.lastVisitDays ? QVariant(*r.lastVisitDays) : QVariant();
    }
    return {};
}

}  // namespace varnek::analysis
