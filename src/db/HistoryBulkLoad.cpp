/*
 * Loads history rows in bulk through three prepared INSERT statements that are reused for every
 * row. prepareDatabase is meant to run on the connection before loading, and rememberNewestSurges
 * fills SURGE2LAST from SURGE2 once the surges are in.
 */
#include "db/HistoryBulkLoad.h"

#include "db/Database.h"

namespace varnek::db {

void HistoryBulkLoad::prepareDatabase(const Database& db) {
    // Dropping these indexes spares each insert from updating them.
    for (const char* index : {"LCDATA_HISTORY", "TOTALLEAKAGE_HISTORY", "SURGE2_HISTORY", "SURGE2LAST_A"})
        db.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(index)));
    // A negative cache_size counts kibibytes, here about 200 MB of page cache.
    db.exec(QStringLiteral("PRAGMA cache_size = -200000"));
}

HistoryBulkLoad::HistoryBulkLoad(const Database& db)
    : db_(db),
      resistive_(db.prepare(QStringLiteral(
          "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"))),
      total_(db.prepare(QStringLiteral(
          "INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) VALUES (?1, ?2, ?3, ?4, ?5)"))),
      surge_(db.prepare(
          QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, ?3, ?4)"))) {}

void HistoryBulkLoad::addResistive(std::int64_t serial, const QString& myDate, int temp, int voltage,
                                   double resCurrent, double stdCond, double recommended, const QString& note,
                                   const QByteArray& measurements) {
    // The statement is reset before rebinding so that the one prepared statement can run again for
    // each row.
    resistive_.reset();
    resistive_.bind(1, serial).bind(2, myDate).bind(3, temp).bind(4, voltage).bind(5, resCurrent).bind(6, stdCond);
    resistive_.bind(7, recommended).bind(8, note).bind(9, measurements);
    resistive_.run();
}

void HistoryBulkLoad::addTotal(std::int64_t serial, const QString& myDate, int temp, double totCurrent,
                               const QString& note) {
    total_.reset();
    total_.bind(1, serial).bind(2, myDate).bind(3, temp).bind(4, totCurrent).bind(5, note);
    total_.run();
}

void HistoryBulkLoad::addSurge(std::int64_t serial, const QString& myDate, int ampere, int seqNr) {
    surge_.reset();
    surge_.bind(1, serial).bind(2, myDate).bind(3, ampere).bind(4, seqNr);
    surge_.run();
}

void HistoryBulkLoad::rememberNewestSurges() {
    // In SQLite, with a lone MAX aggregate the bare SeqNr is taken from the row holding each
    // sensor's latest MyDate.
    db_.exec(QStringLiteral(
        "INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) "
        "SELECT Arrester, MAX(MyDate), SeqNr FROM SURGE2 GROUP BY Arrester"));
}

}  // namespace varnek::db
