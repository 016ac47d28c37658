/*
 * Serves one mode's leakage history to a Qt view as a table. setHistory switches the mode and the
 * borrowed row lists inside a model reset, and rowCount and columnCount follow whichever mode is
 * set. data() answers three roles: display text from cellText, a provenance tool tip on resistive
 * rows, and an alignment chosen by laidOutByWindow. The header titles come from the same two lists
 * that fix the column count. Rows and provenance are held as pointers, so the owner must call
 * setHistory or setProvenance again whenever it replaces those vectors.
 */
#include "analysis/LeakageTableModel.h"

#include "db/Statement.h"
#include "reports/ReportFormat.h"

#include <cmath>

namespace varnek::analysis {

namespace {

// The nine titles set the resistive column count, which includes the hidden column 8; cellText
// returns empty text for that column.
const QStringList kResistiveTitles = {
    QStringLiteral("No."),
    QStringLiteral("Date and time"),
    QStringLiteral("T (°C)"),
    QStringLiteral("Operating voltage(kVrms)"),
    QStringLiteral("Measured (µApeak)"),
    QStringLiteral("Converted (µApeak)"),
    QStringLiteral("Percent of maximum recommended (%)"),
    QStringLiteral("Note"),
    QStringLiteral("Measurements"),
};

const QStringList kTotalTitles = {
    QStringLiteral("No."),
    QStringLiteral("Date and time"),
    QStringLiteral("T (°C)"),
    QStringLiteral("Total leakage current (mApeak)"),
    QStringLiteral("Note"),
};

// The stored text is parsed from its database form and then formatted as the reports format it, so
// the table and the reports show the same date.
QString dateText(const QString& stored) { return reports::dateTimeText(db::fromDbText(stored)); }

}  // namespace

QString percentOfRecommendedText(double stdCond, double recommended) {
    // The zero check comes before the division. For example, stdCond 50 and recommended 200 give
    // 25 and so "25.0". isfinite also turns a NaN or overflowing quotient into "error".
    if (recommended == 0) return QStringLiteral("error");
    const double percent = stdCond / recommended * 100.0;
    if (!std::isfinite(percent)) return QStringLiteral("error");
    return reports::oneDecimal(percent);
}

LeakageTableModel::LeakageTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void LeakageTableModel::setHistory(LeakageMode mode, const std::vector<ResistiveRow>* resistive,
                                   const std::vector<TotalRow>* total) {
    // The reset brackets the change because the column count as well as the rows depends on the
    // mode, and an attached view must drop both.
    beginResetModel();
    mode_ = mode;
    resistive_ = resistive;
    total_ = total;
    endResetModel();
}

int LeakageTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Before the first setHistory the pointers are null, so the model has zero rows.
    if (mode_ == LeakageMode::Resistive) return resistive_ ? static_cast<int>(resistive_->size()) : 0;
    return total_ ? static_cast<int>(total_->size()) : 0;
}

int LeakageTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>(mode_ == LeakageMode::Resistive ? kResistiveTitles.size() : kTotalTitles.size());
}

bool LeakageTableModel::laidOutByWindow(int column) const {
    // Resistive columns 0 and 2 to 6 and total columns 0 and 3 are aligned left and top. Every
    // other column gets the alignment a grid gives its kind.
    if (mode_ == LeakageMode::Resistive) return column == 0 || (column >= 2 && column <= 6);
    return column == 0 || column == 3;
}

QString LeakageTableModel::cellText(int row, int column) const {
    // The running number is 1-based and the same in both modes, so it needs no row data.
    if (column == 0) return QString::number(row + 1);
    if (mode_ == LeakageMode::Resistive) {
        // The index is not checked here; data() has already compared it with rowCount(), which is
        // the size of this vector.
        const ResistiveRow& r = (*resistive_)[static_cast<std::size_t>(row)];
        switch (column) {
        case 1: return dateText(r.myDate);
        case 2: return QString::number(r.temp);
        case 3: return QString::number(r.voltage);
        case 4: return reports::oneDecimal(r.resCurrent);
        case 5: return reports::oneDecimal(r.stdCond);
        case 6: return percentOfRecommendedText(r.stdCond, r.recommended);
        case 7: return r.note;
        default: return {};
        }
    }
    const TotalRow& r = (*total_)[static_cast<std::size_t>(row)];
    switch (column) {
    case 1: return dateText(r.myDate);
    case 2: return QString::number(r.temp);
    case 3: return reports::oneDecimal(r.totCurrent);
    case 4: return r.note;
    default: return {};
    }
}

QVariant LeakageTableModel::data(const QModelIndex& index, int role) const {
    // This guard keeps cellText's unchecked indexing inside the current mode's vector and its
    // column list.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role == Qt::DisplayRole) return cellText(index.row(), index.column());
    if (role == Qt::ToolTipRole) {
        // Only resistive rows get a tool tip. Rows beyond the end of a shorter provenance list, or
        // any row with no list set, get none.
        if (mode_ != LeakageMode::Resistive || !provenance_ || index.row() >= static_cast<int>(provenance_->size())) return {};
        return QStringLiteral("Evaluated with maker data %1").arg((*provenance_)[static_cast<std::size_t>(index.row())]);
    }
    if (role == Qt::TextAlignmentRole) {
        if (laidOutByWindow(index.column())) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
        // A grid right-aligns numbers and left-aligns texts and dates; only the total mode's
        // temperature is a number the window leaves to the grid.
        const bool number = mode_ == LeakageMode::Total && index.column() == 2;
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    }
    return {};
}

QVariant LeakageTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Roles other than display fall back to QAbstractTableModel's defaults.
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    // Rows get no header text because column 0 already carries the running number.
    if (orientation == Qt::Vertical) return {};
    const QStringList& titles = mode_ == LeakageMode::Resistive ? kResistiveTitles : kTotalTitles;
    if (section < 0 || section >= titles.size()) return {};
    return titles[section];
}

}  // namespace varnek::analysis
