#pragma once

#include "db/Records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace varnek::db {
class Database;
}

namespace varnek::admin {

// What the arrester table offers at one station and position.
struct PositionValues {
    QStringList phases;  // of every record, in table order, repeats kept
    // Distinct texts, in table order.
    QStringList sysVoltages;
    QStringList ratVoltages;
    QStringList arresterSerials;
    QStringList opVoltages;
};

// The lists of the administration window's selection chain, read from `arrester.DB`. Names are
// bound parameters, so quotes, blanks or any other letters in them find exactly their records.
class SelectionLists {
public:
    explicit SelectionLists(const db::Database& db) : db_(db) {}

    QStringList stations() const;
    QStringList positions(const QString& station) const;
    PositionValues atPosition(const QString& station, const QString& pos) const;
    // The first record, in table order, at exactly this station, position and phase.
    std::optional<db::ArresterRecord> locate(const QString& station, const QString& pos,
                                             const QString& phase) const;
    // Serial numbers of every record, in table order.
    QStringList serials() const;

private:
    const db::Database& db_;
};

}  // namespace varnek::admin
