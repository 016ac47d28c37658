#pragma once

#include <QString>

#include <cstdint>

namespace varnek::db {

// The validity rule on `arrester.DB` ID: a sensor serial number has eight decimal digits. Every
// store of a record is held to it; records of a table written before the rule stay readable.
inline bool isSerialNumber(std::int64_t id) { return id >= 10000000 && id <= 99999999; }

// The engine's message when a store breaks the rule.
inline QString serialNumberRuleText() {
    return QStringLiteral("Field value out of range: a sensor serial number has eight decimal digits "
                          "(10000000 to 99999999).");
}

}  // namespace varnek::db
