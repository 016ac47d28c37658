/*
 * Reads and writes the surge tables for one sensor at a time, each method preparing its own
 * statement. hasTemporary and addTemporary fill SURGE2TEMP for a receive row, and pending reads
 * those surges back. savedKeys gives the sequence number and stored date of every surge in SURGE2,
 * and add inserts into that table. last and rememberLast read and set a sensor's SURGE2LAST row,
 * and removeSensor deletes the sensor from SURGE2 and SURGE2LAST.
 */
#include "db/Surges.h"

#include "db/Database.h"

namespace varnek::db {

std::vector<SurgeRecord> Surges::historyAfterUpdated(std::int64_t serial, const QDateTime& after) const {
    // MyDate is compared as text, which follows time order in the stored form.
    Statement s = db_.prepare(QStringLiteral(
        "SELECT Arrester, MyDate, Ampere, SeqNr FROM SURGE2 "
        "WHERE SURGE2.ARRESTER = :arrester AND SURGE2.MYDATE > :pArresterDate ORDER BY MYDATE ASC, AMPERE DESC"));
    // A record without UPDATED hides nothing: the empty text sorts before every time stamp.
    s.bind(":arrester", serial).bind(":pArresterDate", after.isValid() ? toDbText(after) : QStringLiteral(""));
    std::vector<SurgeRecord> rows;
    while (s.step()) {
        SurgeRecord r;
        r.arrester = s.integer(0);
        r.myDate = fromDbText(s.text(1));
        r.ampere = static_cast<int>(s.integer(2));
        r.seqNr = static_cast<int>(s.integer(3));
        rows.push_back(r);
    }
    return rows;
}

SurgeKeys Surges::savedKeys(std::int64_t serial) const {
    Statement q = db_.prepare(QStringLiteral("SELECT SeqNr, MyDate FROM SURGE2 WHERE Arrester = ?1"));
    q.bind(1, serial);
    SurgeKeys keys;
    while (q.step()) keys.emplace(static_cast<int>(q.integer(0)), q.text(1));
    return keys;
}

void Surges::add(std::int64_t serial, const PendingSurge& s) const {
    Statement insert =
        db_.prepare(QStringLiteral("INSERT INTO SURGE2 (Arrester, MyDate, Ampere, SeqNr) VALUES (?1, ?2, ?3, ?4)"));
    // myDate is bound unchanged as text, so the saved row has the same key that savedKeys reports.
    insert.bind(1, serial).bind(2, s.myDate).bind(3, s.ampere).bind(4, s.seqNr);
    insert.run();
}

void Surges::removeSensor(std::int64_t serial) const {
    // Two separate statements, both run here one after the other.
    for (const char* sql : {"DELETE FROM SURGE2 WHERE ARRESTER = ?1", "DELETE FROM SURGE2LAST WHERE ARRESTER = ?1"}) {
        Statement statement = db_.prepare(QString::fromLatin1(sql));
        statement.bind(1, serial);
        statement.run();
    }
}

std::optional<SurgeLastRecord> Surges::last(std::int64_t serial) const {
    Statement s = db_.prepare(QStringLiteral("SELECT MyDate, SeqNr FROM SURGE2LAST WHERE Arrester = ?1"));
    s.bind(1, serial);
    if (!s.step()) return std::nullopt;
    SurgeLastRecord last;
    last.arrester = serial;
    // A NULL date leaves myDate invalid, while the row still counts as found.
    if (!s.isNull(0)) last.myDate = s.dateTime(0);
    last.seqNr = static_cast<int>(s.integer(1));
    return last;
}

void Surges::rememberLast(std::int64_t serial, const PendingSurge& first) const {
    // Only the first row by rowid is updated; any other rows of the same sensor stay as they are.
    Statement find = db_.prepare(QStringLiteral("SELECT rowid FROM SURGE2LAST WHERE Arrester = ?1 ORDER BY rowid LIMIT 1"));
    find.bind(1, serial);
    if (find.step()) {
        Statement update = db_.prepare(QStringLiteral("UPDATE SURGE2LAST SET MyDate = ?1, SeqNr = ?2 WHERE rowid = ?3"));
        update.bind(1, first.myDate).bind(2, first.seqNr).bind(3, find.integer(0));
        update.run();
    } else {
        Statement insert =
            db_.prepare(QStringLiteral("INSERT INTO SURGE2LAST (Arrester, MyDate, SeqNr) VALUES (?1, ?2, ?3)"));
        insert.bind(1, serial).bind(2, first.myDate).bind(3, first.seqNr);
        insert.run();
    }
}

std::vector<PendingSurge> Surges::pending(std::int64_t serial, int receiveNo) const {
    Statement q = db_.prepare(QStringLiteral(
        "SELECT MyDate, Ampere, SeqNr FROM SURGE2TEMP WHERE Arrester = ?1 AND ReceiveNo = ?2 "
        "ORDER BY SeqNrInternal DESC, rowid DESC"));
    q.bind(1, serial).bind(2, receiveNo);
    std::vector<PendingSurge> surges;
    while (q.step()) surges.push_back({q.text(0), static_cast<int>(q.integer(1)), static_cast<int>(q.integer(2))});
    return surges;
}

bool Surges::hasTemporary(std::int64_t serial, int seqNr, int receiveNo) const {
    Statement seen = db_.prepare(
        QStringLiteral("SELECT 1 FROM SURGE2TEMP WHERE Arrester = ?1 AND SeqNr = ?2 AND ReceiveNo = ?3 LIMIT 1"));
    seen.bind(1, serial).bind(2, seqNr).bind(3, receiveNo);
    // True when the query yields a row; LIMIT 1 stops at the first match.
    return seen.step();
}

void Surges::addTemporary(const SurgeTempRecord& surge) const {
    Statement insert = db_.prepare(QStringLiteral(
        "INSERT INTO SURGE2TEMP (Arrester, MyDate, Ampere, SeqNr, SeqNrInternal, ReceiveNo) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    insert.bind(1, surge.arrester)
        .bind(2, surge.myDate)
        .bind(3, surge.ampere)
        .bind(4, surge.seqNr)
        .bind(5, surge.seqNrInternal)
        .bind(6, surge.receiveNo);
    insert.run();
}

}  // namespace varnek::db
