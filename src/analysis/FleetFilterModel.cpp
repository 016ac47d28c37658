#include "analysis/FleetFilterModel.h"

#include "analysis/FleetColumns.h"
#include "analysis/FleetTableModel.h"

namespace varnek::analysis {

namespace {

// -1, 0 or 1 for two keys of the same column, which are of one kind.
int compareKeys(const QVariant& a, const QVariant& b) {
    switch (a.typeId()) {
    case QMetaType::QString: return QString::compare(a.toString(), b.toString());
    case QMetaType::QDate: {
        const qint64 x = a.toDate().toJulianDay(), y = b.toDate().toJulianDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

}  // namespace

FleetFilterModel::FleetFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {
    setSortRole(FleetTableModel::SortRole);
}

void FleetFilterModel::setStation(const QString& station) {
    if (station == station_) return;
    station_ = station;
    invalidateFilter();
}

bool FleetFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (station_.isEmpty()) return true;
    const QModelIndex cell = sourceModel()->index(sourceRow, static_cast<int>(FleetColumn::Station), sourceParent);
    return cell.data(Qt::DisplayRole).toString() == station_;
}

bool FleetFilterModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // Qt sorts descending by asking lessThan(right, left). Keys compare plainly, so that turns
    // them round; an empty cell and the order of equal keys are turned back, so that empty cells
    // stay last and equal keys keep the evaluation's order in either direction.
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    if (a.isValid() != b.isValid()) return a.isValid() == ascending;
    if (a.isValid()) {
        const int order = compareKeys(a, b);
        if (order != 0) return order < 0;
    }
    return ascending ? left.row() < right.row() : left.row() > right.row();
}

}  // namespace varnek::analysis
