#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace varnek::db {

// Where the program finds its values in the manufacturer table: the type, the recommended
// current, the third-harmonic current and the temperature factors by position; the voltage
// factors by name, wherever a file puts them outside the positional columns.
class ManufacturerLayout {
public:
    // The one table of a manufacturer data file.
    static constexpr const char* kTableName = "OZRDATA";
    static constexpr int kTypeColumn = 0;
    static constexpr int kRecommendedColumn = 1;
    static constexpr int kResTempColumn = 2;     // first of kTemperatureCount
    static constexpr int kThirdStdColumn = 16;
    static constexpr int kThirdTempColumn = 17;  // first of kTemperatureCount
    static constexpr int kTemperatureCount = 8;
    static constexpr int kVoltageCount = 6;
    static constexpr int kMinimumColumns = kThirdTempColumn + kTemperatureCount;
    // °C of the temperature factor columns; p.u. ratios, times ten, of the voltage factor columns.
    static constexpr std::array<int, kTemperatureCount> kTemperatures{-10, 0, 10, 20, 30, 40, 50, 60};
    static constexpr std::array<int, kVoltageCount> kVoltageTenths{4, 5, 6, 7, 8, 9};

    static QString typeColumnName();          // "Arrester type"
    static QString resVoltageName(int i);     // "Ires 0.4 p.u." … "Ires 0.9 p.u."
    static QString thirdVoltageName(int i);   // "I3rd 0.4 p.u." … "I3rd 0.9 p.u."
    // The columns this program writes: the voltage factors at 10–15 and 25–30.
    static QStringList standardColumns();
    // True for the columns read by position (0–9 and 16–24).
    static bool isPositional(int column);

    // Checks a table's column names and finds the named ones; throws ManufacturerError
    // (BadLayout) naming the first problem.
    explicit ManufacturerLayout(QStringList columns);

    const QStringList& columns() const { return columns_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    // Case-insensitive; -1 when absent.
    int indexOf(const QString& name) const;
    int resVoltageColumn(int i) const { return resVoltage_.at(static_cast<std::size_t>(i)); }
    int thirdVoltageColumn(int i) const { return thirdVoltage_.at(static_cast<std::size_t>(i)); }

private:
    QStringList columns_;
    std::array<int, kVoltageCount> resVoltage_{};
    std::array<int, kVoltageCount> thirdVoltage_{};
};

}  // namespace varnek::db
