/*
 * Gives read access to one copied manufacturer row, using the shared layout to turn names into
 * positions and to locate the voltage-factor columns. Every read goes through value(int), which
 * checks the position against this row's own value count. All numeric accessors pass through
 * number(), so an empty cell reads as 0.
 */
#include "db/ManufacturerRow.h"

#include "db/DbError.h"

namespace varnek::db {

ManufacturerRow::ManufacturerRow(std::shared_ptr<const ManufacturerLayout> layout, QVariantList values)
    : layout_(std::move(layout)), values_(std::move(values)) {}

QString ManufacturerRow::type() const { return value(ManufacturerLayout::kTypeColumn).toString(); }

// The bounds are this row's values, not the layout's columns; a row shorter than its layout throws
// here instead of reading past the list.
QVariant ManufacturerRow::value(int column) const {
    if (column < 0 || column >= columnCount())
        throw DbError(QStringLiteral("The manufacturer table has no column %1.").arg(column));
    return values_.at(column);
}

QVariant ManufacturerRow::value(const QString& name) const {
    const int column = layout_->indexOf(name);
    // The index from the layout is checked again by value(int) against this row's length.
    if (column < 0) throw DbError(QStringLiteral("Field '%1' not found.").arg(name));
    return value(column);
}

double ManufacturerRow::number(int column) const {
    const QVariant v = value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

// Reads eight consecutive columns from first: columns 2–9 for kResTempColumn, 17–24 for
// kThirdTempColumn.
std::array<double, ManufacturerLayout::kTemperatureCount> ManufacturerRow::temperatureRun(int first) const {
    std::array<double, ManufacturerLayout::kTemperatureCount> f{};
    for (int i = 0; i < ManufacturerLayout::kTemperatureCount; ++i)
        f[static_cast<std::size_t>(i)] = number(first + i);
    return f;
}

std::array<double, ManufacturerLayout::kTemperatureCount> ManufacturerRow::resTempFactors() const {
    return temperatureRun(ManufacturerLayout::kResTempColumn);
}

std::array<double, ManufacturerLayout::kTemperatureCount> ManufacturerRow::thirdTempFactors() const {
    return temperatureRun(ManufacturerLayout::kThirdTempColumn);
}

std::array<double, ManufacturerLayout::kVoltageCount> ManufacturerRow::resVoltageFactors() const {
    std::array<double, ManufacturerLayout::kVoltageCount> f{};
    for (int i = 0; i < ManufacturerLayout::kVoltageCount; ++i)
        f[static_cast<std::size_t>(i)] = number(layout_->resVoltageColumn(i));
    return f;
}

std::array<double, ManufacturerLayout::kVoltageCount> ManufacturerRow::thirdVoltageFactors() const {
    std::array<double, ManufacturerLayout::kVoltageCount> f{};
    for (int i = 0; i < ManufacturerLayout::kVoltageCount; ++i)
        f[static_cast<std::size_t>(i)] = number(layout_->thirdVoltageColumn(i));
    return f;
}

}  // namespace varnek::db
