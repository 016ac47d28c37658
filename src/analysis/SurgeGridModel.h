#pragma once

#include "db/Records.h"

#include <QAbstractTableModel>

#include <vector>

namespace varnek::analysis {

// The surge grid of the surge window, over the surge list in its order:
//   column 0 "No."                the running number (1 = first row) instead of the sensor
//   column 1 "Date and time"      MyDate as text
//   column 2 "Amplitude (Apeak)"  the class text of Ampere, or the stored number when it is none
//                                 of the five classes
//   column 3 "SeqNr"              never shown (kHiddenColumn)
class SurgeGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kHiddenColumn = 3;

    explicit SurgeGridModel(QObject* parent = nullptr);

    void setSurges(std::vector<db::SurgeRecord> surges);
    const std::vector<db::SurgeRecord>& surges() const { return surges_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<db::SurgeRecord> surges_;
};

}  // namespace varnek::analysis
