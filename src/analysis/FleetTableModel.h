#pragma once

#include "analysis/FleetColumns.h"
#include "analysis/FleetRow.h"
#include "analysis/FleetSettings.h"

#include <QAbstractTableModel>
#include <QDate>

#include <cstdint>
#include <set>
#include <vector>

namespace varnek::analysis {

// The table of the fleet window: one row per sensor in the evaluation's order, the columns of
// FleetColumns with their texts (so the window shows what `varnek-cli fleet` prints). Besides the
// text every cell has a sort key of its kind (numbers as numbers, dates as dates, the status by
// urgency, the forecast "reached" before dates before "over N years"; empty cells have none) and
// every row its status.
class FleetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        SortRole = Qt::UserRole + 1,  // QVariant of the cell's kind; invalid for an empty cell
        StatusRole,                   // the row's FleetStatus as int
        SupersededRole,               // whether the row's readings rest on superseded maker data
    };

    explicit FleetTableModel(QObject* parent = nullptr);

    void setRows(std::vector<FleetRow> rows, const QDate& asOf, const FleetSettings& settings);
    // The sensors whose shown readings rest on superseded maker data: their cells tell so as
    // their tool tip (the texts stay those of the command line).
    void setSuperseded(std::set<std::int64_t> sensors);
    static QString supersededHint();
    const std::vector<FleetRow>& rows() const { return rows_; }
    const FleetRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }
    const QDate& asOf() const { return asOf_; }
    const FleetSettings& settings() const { return settings_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant sortKey(const FleetRow& row, FleetColumn column) const;

    std::vector<FleetRow> rows_;
    QDate asOf_;
    FleetSettings settings_;
    QStringList header_;
    std::set<std::int64_t> superseded_;
};

}  // namespace varnek::analysis
