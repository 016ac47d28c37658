#pragma once

#include <QString>
#include <QStringList>

namespace varnek::db {
class Database;
}

namespace varnek::analysis {

// The station, location and phase lists of the analysis windows. Names reach the database as
// bound parameters, so quotes or any other letters in them find exactly their records.
class ArresterLists {
public:
    explicit ArresterLists(const db::Database& db) : db_(db) {}

    // Each station once, sorted.
    QStringList stations() const;
    // Each location of the station once, sorted.
    QStringList positions(const QString& station) const;
    // The phase of every arrester at the station and location, in key order.
    QStringList phases(const QString& station, const QString& pos) const;

private:
    const db::Database& db_;
};

}  // namespace varnek::analysis
