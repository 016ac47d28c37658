#pragma once

#include "analysis/LeakageHistory.h"
#include "analysis/LeakageMode.h"

#include <QAbstractTableModel>

#include <vector>

namespace varnek::analysis {

// The measurement table of the leakage current window: the shown history of one mode, one row
// per reading, oldest first, with the fields of its table in their stored order. The display
// text of every cell is what the window shows:
//
//   column  resistive mode                        total mode
//   0       "No." running number (1 = oldest)     "No." running number
//   1       "Date and time"                       "Date and time"
//   2       "T (°C)" Temp                          "T (°C)" Temp
//   3       "Operating voltage(kVrms)" Voltage     "Total leakage current (mApeak)" one decimal
//   4       "Measured (µApeak)" one decimal        "Note"
//   5       "Converted (µApeak)" one decimal
//   6       "Percent of maximum recommended (%)": StdCond / Recommended x 100, one decimal, or
//           "error" when Recommended is 0
//   7       "Note"
//   8       "Measurements", never shown (hiddenColumn())
//
// The cells the window lays out itself (resistive 0 and 2-6, total 0 and 3) are aligned left and
// top; the others as a grid aligns a field of their kind.
class LeakageTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LeakageTableModel(QObject* parent = nullptr);

    // Shows the rows of `mode`; the model keeps pointers to both lists, which must outlive it or
    // be handed over again.
    void setHistory(LeakageMode mode, const std::vector<ResistiveRow>* resistive, const std::vector<TotalRow>* total);
    // Which maker data evaluated each resistive row (ReadingProvenance's text), told as the tool
    // tip of the row's cells: "Evaluated with maker data 3fa2c1d0 (first used ...), current".
    // Kept as a pointer as the histories are.
    void setProvenance(const std::vector<QString>* provenance) { provenance_ = provenance; }
    LeakageMode mode() const { return mode_; }

    // The column the view keeps hidden (the waveform blob), or -1.
    int hiddenColumn() const { return mode_ == LeakageMode::Resistive ? kMeasurementsColumn : -1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    static constexpr int kMeasurementsColumn = 8;

private:
    QString cellText(int row, int column) const;
    bool laidOutByWindow(int column) const;

    LeakageMode mode_ = LeakageMode::Total;
    const std::vector<ResistiveRow>* resistive_ = nullptr;
    const std::vector<TotalRow>* total_ = nullptr;
    const std::vector<QString>* provenance_ = nullptr;
};

// The percentage cell of a resistive row: "error" when Recommended is 0 (or the quotient is no
// number).
QString percentOfRecommendedText(double stdCond, double recommended);

}  // namespace varnek::analysis
