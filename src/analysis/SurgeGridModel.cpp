/*
 * Backs the surge grid with a table model over a vector of surge records it holds by value.
 * setSurges replaces the whole list inside a model reset, so attached views drop their rows and
 * read them again. data turns each record into four text cells with one left, vertically centred
 * alignment, and headerData takes the horizontal titles from the same list that fixes the column
 * count.
 */
#include "analysis/SurgeGridModel.h"

#include "reports/AmplitudeClasses.h"
#include "reports/ReportFormat.h"

namespace varnek::analysis {

namespace {
// The column count is this list's size, so a title added here adds a column that data leaves empty
// until its switch gets a case.
const QStringList kTitles = {QStringLiteral("No."), QStringLiteral("Date and time"),
                             QStringLiteral("Amplitude (Apeak)"), QStringLiteral("SeqNr")};
}

SurgeGridModel::SurgeGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void SurgeGridModel::setSurges(std::vector<db::SurgeRecord> surges) {
    beginResetModel();
    surges_ = std::move(surges);
    endResetModel();
}

int SurgeGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(surges_.size());
}

int SurgeGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(kTitles.size());
}

QVariant SurgeGridModel::data(const QModelIndex& index, int role) const {
    // A row past the end gives an empty value, so the vector is never indexed out of range.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const db::SurgeRecord& s = surges_[static_cast<std::size_t>(index.row())];
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    // The number follows the model's own row order, so row 0 shows "1" and row 9 shows "10",
    // whatever the sensor.
    case 0: return QString::number(index.row() + 1);
    case 1: return reports::dateTimeText(s.myDate);
    case 2: return reports::amplitudeClassOrNumber(s.ampere);
    case 3: return QString::number(s.seqNr);
    default: return {};
    }
}

QVariant SurgeGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
    // A section outside the title list, negative or too large, gets no header text rather than an
    // out-of-range list access.
    if (section < 0 || section >= kTitles.size()) return {};
    return kTitles[section];
}

}  // namespace varnek::analysis
