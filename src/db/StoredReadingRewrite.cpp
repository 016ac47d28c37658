/*
 * Reads the saved resistive readings in rowid order, a slice at a time, each with the maker data
 * version found for it in the attached source table, and writes recomputed values and versions
 * back. The three statements are prepared once in the constructor and reused; each use resets the
 * statement before binding. lastRow gives the upper end of the walk, and each further slice starts
 * after the rowid of the last row of the one before.
 */
#include "db/StoredReadingRewrite.h"

#include "db/Database.h"

namespace varnek::db {

// Held behind a pointer that the destructor deletes, so the header needs no Statement definition.
struct StoredReadingRewrite::Statements {
    Statement slice;
    Statement values;
    Statement version;
};

StoredReadingRewrite::StoredReadingRewrite(const Database& db)
    : db_(db),
      s_(new Statements{
          db.prepare(QStringLiteral(
              "SELECT l.rowid, l.Arrester, l.MyDate, l.Temp, l.Voltage, l.ResCurrent, l.StdCond, l.Recommended, "
              "l.Measurements, s.Version FROM LCDATA AS l LEFT JOIN lcsource.LCDATASOURCE AS s "
              "ON s.Arrester = l.Arrester AND s.MyDate = l.MyDate WHERE l.rowid > ?1 ORDER BY l.rowid LIMIT ?2")),
          db.prepare(QStringLiteral("UPDATE LCDATA SET ResCurrent = ?2, StdCond = ?3, Recommended = ?4 WHERE rowid = ?1")),
          db.prepare(QStringLiteral(
              "INSERT OR REPLACE INTO lcsource.LCDATASOURCE (Arrester, MyDate, Version) VALUES (?1, ?2, ?3)")),
      }) {}

StoredReadingRewrite::~StoredReadingRewrite() { delete s_; }

std::int64_t StoredReadingRewrite::lastRow() const {
    Statement s = db_.prepare(QStringLiteral("SELECT ifnull(MAX(rowid), 0) FROM LCDATA"));
    s.step();
    return s.integer(0);
}

std::vector<StoredResistive> StoredReadingRewrite::slice(std::int64_t after, int limit) {
    Statement& s = s_->slice;
    s.reset();
    s.bind(1, after).bind(2, limit);
    std::vector<StoredResistive> rows;
    rows.reserve(static_cast<std::size_t>(limit));
    while (s.step()) {
        StoredResistive r;
        r.rowid = s.integer(0);
        r.arrester = s.integer(1);
        r.myDate = s.text(2);
        r.temp = static_cast<int>(s.integer(3));
        r.voltage = static_cast<int>(s.integer(4));
        r.resCurrent = s.real(5);
        r.stdCond = s.real(6);
        r.recommended = s.real(7);
        r.measurements = s.blob(8);
        if (!s.isNull(9)) r.version = s.integer(9);
        rows.push_back(std::move(r));
    }
    // Leaves the statement idle between slices while the caller writes.
    s.reset();
    return rows;
}

void StoredReadingRewrite::setValues(std::int64_t rowid, double resCurrent, double stdCond, double recommended) {
    Statement& s = s_->values;
    s.reset();
    s.bind(1, rowid).bind(2, resCurrent).bind(3, stdCond).bind(4, recommended);
    s.run();
}

void StoredReadingRewrite::setVersion(std::int64_t arrester, const QString& myDate, std::int64_t version) {
    Statement& s = s_->version;
    s.reset();
    // OR REPLACE lets a row that conflicts on a unique key be overwritten instead of failing.
    s.bind(1, arrester).bind(2, myDate).bind(3, version);
    s.run();
}

}  // namespace varnek::db
