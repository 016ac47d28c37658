#pragma once

#include "db/ManufacturerLayout.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <memory>

namespace varnek::db {

// One arrester type of the manufacturer table: a copy of its values, valid after the data it came
// from is closed.
class ManufacturerRow {
public:
    ManufacturerRow(std::shared_ptr<const ManufacturerLayout> layout, QVariantList values);

    QString type() const;
    int columnCount() const { return static_cast<int>(values_.size()); }

    // By 0-based position (column 0 is the type text) or by case-insensitive column name.
    // Throws DbError for a column the table does not have.
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    // A number column as a real; an empty cell reads as 0, which the evaluation refuses as a
    // factor rather than dividing by it.
    double number(int column) const;

    // Maximum recommended resistive current in standard conditions, µA peak (column 1).
    double recommended() const { return number(ManufacturerLayout::kRecommendedColumn); }
    // Third-harmonic current in standard conditions that belongs to recommended() (column 16).
    double thirdStd() const { return number(ManufacturerLayout::kThirdStdColumn); }
    // Factors at ManufacturerLayout::kTemperatures (−10 … 60 °C): columns 2–9 and 17–24.
    std::array<double, ManufacturerLayout::kTemperatureCount> resTempFactors() const;
    std::array<double, ManufacturerLayout::kTemperatureCount> thirdTempFactors() const;
    // Factors at the voltage ratios 0.4 … 0.9 p.u., from the named columns.
    std::array<double, ManufacturerLayout::kVoltageCount> resVoltageFactors() const;
    std::array<double, ManufacturerLayout::kVoltageCount> thirdVoltageFactors() const;

    const ManufacturerLayout& layout() const { return *layout_; }

private:
    std::array<double, ManufacturerLayout::kTemperatureCount> temperatureRun(int first) const;

    std::shared_ptr<const ManufacturerLayout> layout_;
    QVariantList values_;
};

}  // namespace varnek::db
