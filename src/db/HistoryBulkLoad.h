#pragma once

#include "db/Statement.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace varnek::db {

class Database;

// Fills the history tables of a new database with many rows at once (a generated installation of
// a utility's size): one prepared insert per table, reused for every row.
class HistoryBulkLoad {
public:
    // Drops the history indexes, far quicker to build once after the rows than to keep up to date
    // row by row (opening the database creates them again), and widens the page cache. Call
    // before the transaction of the load begins.
    static void prepareDatabase(const Database& db);

    explicit HistoryBulkLoad(const Database& db);

    void addResistive(std::int64_t serial, const QString& myDate, int temp, int voltage, double resCurrent,
                      double stdCond, double recommended, const QString& note, const QByteArray& measurements);
    void addTotal(std::int64_t serial, const QString& myDate, int temp, double totCurrent, const QString& note);
    void addSurge(std::int64_t serial, const QString& myDate, int ampere, int seqNr);
    // Each sensor's newest surge becomes the last one downloaded from it.
    void rememberNewestSurges();

private:
    const Database& db_;
    Statement resistive_;
    Statement total_;
    Statement surge_;
};

}  // namespace varnek::db
