#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace varnek::analysis {

// The fleet table as the window shows it: the rows of one station or of all, in the evaluation's
// order until the user sorts by a column. Cells sort by their FleetTableModel::SortRole key;
// empty cells stay at the end in either direction, and equal keys keep the evaluation's order,
// so sorting by status ascending gives the evaluation's order back.
class FleetFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FleetFilterModel(QObject* parent = nullptr);

    // Empty for all stations.
    void setStation(const QString& station);
    const QString& station() const { return station_; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    QString station_;
};

}  // namespace varnek::analysis
