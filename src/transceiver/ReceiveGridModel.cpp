#include "transceiver/ReceiveGridModel.h"

#include "evaluation/MeasurementSaving.h"

#include <algorithm>
#include <array>

namespace varnek {

namespace {

const std::array<QString, ReceiveGridRow::kColumnCount> kHeaders = {
    QStringLiteral("Arrester identification"),
    QStringLiteral("Resistive leakage"),
    QStringLiteral("Total leakage"),
    QStringLiteral("Surge Counter"),
    QString(),
    QString(),
};

}  // namespace

ReceiveGridModel::ReceiveGridModel(QObject* parent) : QAbstractTableModel(parent) { rows_.resize(1); }

int ReceiveGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ReceiveGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ReceiveGridRow::kColumnCount;
}

QVariant ReceiveGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    return rows_[static_cast<std::size_t>(index.row())].cells[static_cast<std::size_t>(index.column())];
}

QVariant ReceiveGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return columnHeader(section);
}

QString ReceiveGridModel::columnHeader(int column) {
    if (column < 0 || column >= ReceiveGridRow::kColumnCount) return {};
    return kHeaders[static_cast<std::size_t>(column)];
}

void ReceiveGridModel::reset() {
    beginResetModel();
    rows_.assign(1, ReceiveGridRow{});
    current_ = 0;
    endResetModel();
    emit currentRowChanged(current_);
}

void ReceiveGridModel::advanceRow() {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.emplace_back();
    endInsertRows();
    current_ = row;
    emit currentRowChanged(current_);
}

QString ReceiveGridModel::cell(int row, ReceiveGridRow::Column column) const {
    if (row < 0 || row >= rowCount()) return {};
    return rows_[static_cast<std::size_t>(row)].cell(column);
}

void ReceiveGridModel::setCell(int row, ReceiveGridRow::Column column, const QString& text) {
    if (row < 0 || row >= rowCount()) return;
    rows_[static_cast<std::size_t>(row)].cell(column) = text;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void ReceiveGridModel::removeRows(const std::vector<int>& indices) {
    if (indices.empty()) return;
    beginResetModel();
    removeGridRows(rows_, indices);
    current_ = std::clamp(current_, 0, std::max(rowCount() - 1, 0));
    endResetModel();
}

}  // namespace varnek
