/*
 * Defines the manufacturer table's column layout and checks a table's real column names against
 * it. The static helpers build the 31 standard names in order: the type, then the resistive
 * current's maximum, its eight temperature factors and six voltage factors, then the third
 * harmonic's standard value, eight and six. The constructor refuses any name list the readers
 * could not use. It records where the twelve voltage-factor columns stand, so callers read other
 * columns by fixed index and voltage factors by the positions found here.
 */
#include "db/ManufacturerLayout.h"

#include "db/ManufacturerError.h"

namespace varnek::db {

namespace {

[[noreturn]] void badLayout(const QString& why) {
    throw ManufacturerError(ManufacturerError::Reason::BadLayout, why);
}

// For i = 0 this gives "Ires 0.4 p.u.", since kVoltageTenths[0] is 4; at() throws
// std::out_of_range for i outside 0–5.
QString voltageName(const char* prefix, int i) {
    return QStringLiteral("%1 0.%2 p.u.")
        .arg(QLatin1String(prefix))
        .arg(ManufacturerLayout::kVoltageTenths.at(static_cast<std::size_t>(i)));
}

// For i = 0 this gives "I3rd TF -10"; the temperature is written as the plain integer from
// kTemperatures.
QString temperatureName(const char* prefix, int i) {
    return QStringLiteral("%1 TF %2")
        .arg(QLatin1String(prefix))
        .arg(ManufacturerLayout::kTemperatures.at(static_cast<std::size_t>(i)));
}

}  // namespace

QString ManufacturerLayout::typeColumnName() { return QStringLiteral("Arrester type"); }

QString ManufacturerLayout::resVoltageName(int i) { return voltageName("Ires", i); }

QString ManufacturerLayout::thirdVoltageName(int i) { return voltageName("I3rd", i); }

// The order must match the positional constants: type 0, Ires max 1, temperatures 2–9, voltages
// 10–15, I3rd std 16, temperatures 17–24, voltages 25–30.
QStringList ManufacturerLayout::standardColumns() {
    QStringList c{typeColumnName(), QStringLiteral("Ires max")};
    for (int i = 0; i < kTemperatureCount; ++i) c << temperatureName("Ires", i);
    for (int i = 0; i < kVoltageCount; ++i) c << resVoltageName(i);
    c << QStringLiteral("I3rd std");
    for (int i = 0; i < kTemperatureCount; ++i) c << temperatureName("I3rd", i);
    for (int i = 0; i < kVoltageCount; ++i) c << thirdVoltageName(i);
    return c;
}

// Example: 12 gives false and 20 gives true; -1, which indexOf returns for an absent name, fails
// both ranges.
bool ManufacturerLayout::isPositional(int column) {
    return (column >= kTypeColumn && column < kResTempColumn + kTemperatureCount) ||
           (column >= kThirdStdColumn && column < kThirdTempColumn + kTemperatureCount);
}

ManufacturerLayout::ManufacturerLayout(QStringList columns) : columns_(std::move(columns)) {
    // kMinimumColumns is 25, so every positional column exists before column 0 and the names are
    // read below.
    if (columnCount() < kMinimumColumns)
        badLayout(QStringLiteral("the manufacturer table has %1 columns; it needs at least %2")
                      .arg(columnCount())
                      .arg(kMinimumColumns));
    if (columns_.at(kTypeColumn).compare(typeColumnName(), Qt::CaseInsensitive) != 0)
        badLayout(QStringLiteral("column 0 of the manufacturer table is \"%1\", not \"%2\"")
                      .arg(columns_.at(kTypeColumn), typeColumnName()));
    for (int i = 0; i < columnCount(); ++i) {
        if (columns_.at(i).trimmed().isEmpty())
            badLayout(QStringLiteral("column %1 of the manufacturer table has no name").arg(i));
        for (const QChar ch : columns_.at(i))
            if (ch.category() == QChar::Other_Control)
                badLayout(QStringLiteral("the name of column %1 of the manufacturer table holds a "
                                         "control character")
                              .arg(i));
        // indexOf returns the first case-insensitive match, so "IRES MAX" after "Ires max" yields
        // a smaller index and is refused; this keeps each later lookup by name unambiguous.
        if (indexOf(columns_.at(i)) != i)
            badLayout(QStringLiteral("the manufacturer table names \"%1\" twice").arg(columns_.at(i)));
    }
    const auto find = [this](const QString& name) {
        const int at = indexOf(name);
        if (at < 0) badLayout(QStringLiteral("the manufacturer table has no column \"%1\"").arg(name));
        // A voltage name at a positional index would have one cell read as two different
        // quantities, so it is refused.
        if (isPositional(at))
            badLayout(QStringLiteral("column \"%1\" of the manufacturer table is at position %2, "
                                     "which holds a value read by position")
                          .arg(name)
                          .arg(at));
        return at;
    };
    // For standardColumns() these become 10–15 and 25–30; a file may place them anywhere outside
    // the positional ranges.
    for (int i = 0; i < kVoltageCount; ++i) {
        resVoltage_[static_cast<std::size_t>(i)] = find(resVoltageName(i));
        thirdVoltage_[static_cast<std::size_t>(i)] = find(thirdVoltageName(i));
    }
}

int ManufacturerLayout::indexOf(const QString& name) const {
    for (int i = 0; i < columnCount(); ++i)
        if (columns_.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

}  // namespace varnek::db
