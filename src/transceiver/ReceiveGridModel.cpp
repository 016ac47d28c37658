/*
 * Turns the received rows into a six-column Qt table model for the receive window. Each cell's
 * text is worked out on request by cellText from the stored ReceiveGridRow, with outcomeWord
 * mapping reading outcomes to words. The model always holds at least one row: the constructor and
 * reset start with a single empty row. The writer then fills rows through showRow or updateRow and
 * appends with advanceRow, which moves current_ to the new row. removeRows rebuilds the list
 * through a full model reset and keeps current_ inside the remaining rows.
 */
#include "transceiver/ReceiveGridModel.h"

#include "evaluation/MeasurementSaving.h"
#include "transceiver/ReceiveTexts.h"

#include <algorithm>
#include <array>

namespace varnek {

namespace {

// Indexed by ReceiveGridRow's column numbers; the last two headers are empty.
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
    // Rows or columns past the end, for example a stale index after removeRows, give an empty
    // value rather than reading outside rows_.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const ReceiveGridRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cellText(row, index.column());
    case Qt::ToolTipRole: {
        // The whole text of a cell narrower than it, and why a reading will not be shown.
        QString tip = cellText(row, index.column());
        if (row.hasUnshownReading()) {
            if (!tip.isEmpty()) tip += QLatin1Char('\n');
            tip += unshownNote(row);
        }
        // A cell with no text and no unshown reading gets no tooltip at all, not an empty one.
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case UnshownRole:
        return row.hasUnshownReading();
    default:
        return {};
    }
}

QVariant ReceiveGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString text = columnHeader(section);
        // Headerless columns still give an empty display text, but no tooltip.
        return role == Qt::ToolTipRole && text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

QString ReceiveGridModel::unshownNote(const ReceiveGridRow& row) {
    return QStringLiteral("Taken %1, not after the sensor's registration was last changed (%2): it will be stored, "
                          "but not shown, since a sensor's history starts there.")
        .arg(row.unshownReadingAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
             row.sensorUpdated.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

QString ReceiveGridModel::columnHeader(int column) {
    if (column < 0 || column >= ReceiveGridRow::kColumnCount) return {};
    return kHeaders[static_cast<std::size_t>(column)];
}

QString ReceiveGridModel::outcomeWord(ReadingOutcome outcome) {
    switch (outcome) {
    // Both NotReceived and UndefinedStatus show as an empty cell, so the two cannot be told apart
    // in the grid.
    case ReadingOutcome::NotReceived: return {};
    case ReadingOutcome::Ok: return receive::kOk;
    case ReadingOutcome::Error: return receive::kError;
    case ReadingOutcome::Instable: return QStringLiteral("INSTABLE");
    case ReadingOutcome::TemperatureLow: return QStringLiteral("TEMPERATURE LOW");
    case ReadingOutcome::TemperatureHigh: return QStringLiteral("TEMPERATURE HIGH");
    case ReadingOutcome::CurrentLow: return QStringLiteral("CURRENT LOW");
    case ReadingOutcome::CurrentHigh: return QStringLiteral("CURRENT HIGH");
    case ReadingOutcome::FieldLow: return QStringLiteral("FIELD LOW");
    case ReadingOutcome::FieldHigh: return QStringLiteral("FIELD HIGH");
    case ReadingOutcome::None: return receive::kNone;
    case ReadingOutcome::UndefinedStatus: return {};
    }
    return {};
}

QString ReceiveGridModel::cellText(const ReceiveGridRow& row, int column) {
    switch (column) {
    case ReceiveGridRow::Identification:
        // Until the resistive record has arrived the identification stays blank; afterwards a
        // missing station/position/phase shows as the not-recognized text.
        if (!row.hasResistiveRecord()) return {};
        return row.staPosPha ? *row.staPosPha : receive::kNotRecognized;
    case ReceiveGridRow::Resistive: return outcomeWord(row.resistive);
    case ReceiveGridRow::Total: return outcomeWord(row.total);
    case ReceiveGridRow::Surge: return outcomeWord(row.surge);
    case ReceiveGridRow::Serial: return row.serialText;
    // The receive number appears only together with a resistive record, even though the row
    // already has one.
    case ReceiveGridRow::ReceiveNo: return row.hasResistiveRecord() ? QString::number(row.receiveNo) : QString();
    default: return {};
    }
}

void ReceiveGridModel::reset() {
    beginResetModel();
    rows_.assign(1, ReceiveGridRow{});
    current_ = 0;
    endResetModel();
    // Emitted after the reset completes, so receivers already see the single empty row 0.
    emit currentRowChanged(current_);
}

void ReceiveGridModel::advanceRow() {
    // The new row's index is the old count: with 3 rows it is inserted at 3 and becomes current.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    rows_.emplace_back();
    endInsertRows();
    current_ = row;
    emit currentRowChanged(current_);
}

QString ReceiveGridModel::cell(int row, ReceiveGridRow::Column column) const {
    if (row < 0 || row >= rowCount()) return {};
    return cellText(rows_[static_cast<std::size_t>(row)], column);
}

void ReceiveGridModel::updateRow(int row, const std::function<void(ReceiveGridRow&)>& change) {
    if (row < 0 || row >= rowCount()) return;
    change(rows_[static_cast<std::size_t>(row)]);
    // Every column of the row is reported changed, because `change` may touch any field.
    emit dataChanged(index(row, 0), index(row, ReceiveGridRow::kColumnCount - 1), {Qt::DisplayRole});
}

void ReceiveGridModel::showRow(int index, const ReceiveGridRow& row) {
    // Only exactly one past the last row appends; any larger index is dropped by updateRow's range
    // check.
    if (index == rowCount()) advanceRow();
    updateRow(index, [&row](ReceiveGridRow& r) { r = row; });
}

void ReceiveGridModel::removeRows(const std::vector<int>& indices) {
    if (indices.empty()) return;
    beginResetModel();
    removeGridRows(rows_, indices);
    // Keeps the current row valid: with 3 rows and current 2, removing rows 0 and 2 leaves one row
    // and moves current to 0; removing every row gives 0.
    current_ = std::clamp(current_, 0, std::max(rowCount() - 1, 0));
    endResetModel();
}

}  // namespace varnek
