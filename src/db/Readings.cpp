/*
 * Reads and writes the saved readings (LCDATA, TOTALLEAKAGE) and the receive session's temporary
 * readings (LCDATATEMP, TOTALLEAKAGETEMP) through statements prepared on the shared Database. The
 * SQL that differs by ReadingKind comes from two statement sets, so each method runs the same
 * steps for either kind. Saving a reading takes two calls: firstPending yields a temporary row's
 * rowid, and moveToSaved copies that row into its saved table with a note and then deletes it. For
 * a resistive reading, moveToSaved also carries its manufacturer data version from
 * LCDATATEMPSOURCE to LCDATASOURCE in the attached `lcsource` schema.
 */
#include "db/Readings.h"

#include "db/Database.h"

namespace varnek::db {

namespace {

// The lower bound of a shown history. A record without UPDATED hides nothing: the empty text
// sorts before every stored time stamp.
QString historyStart(const QDateTime& updated) { return updated.isValid() ? toDbText(updated) : QStringLiteral(""); }

// What differs between the two readings in the receive session's tables.
struct KindStatements {
    // ?1 serial, ?2 TempID; ordering by rowid returns the earliest inserted row when several share
    // one receive number.
    const char* findTemporary;
    // ?1 serial, ?2 MyDate in its stored text; only whether a row exists is read.
    const char* findSaved;
    const char* copy;  // ?1 note, ?2 rowid of the temporary record
    // ?1 rowid of the temporary record.
    const char* removeTemporary;
    // ?1 TempID only: removes the rows of every sensor received under that number.
    const char* dropRow;
};

// Temporary rows have no Note, so the note is bound at save time; the Measurements blob is copied
// along.
const KindStatements kResistive{
    "SELECT rowid, MyDate FROM LCDATATEMP WHERE Arrester = ?1 AND TempID = ?2 ORDER BY rowid LIMIT 1",
    "SELECT 1 FROM LCDATA WHERE Arrester = ?1 AND MyDate = ?2 LIMIT 1",
    "INSERT INTO LCDATA (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note, Measurements) "
    "SELECT Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, ?1, Measurements "
    "FROM LCDATATEMP WHERE rowid = ?2",
    "DELETE FROM LCDATATEMP WHERE rowid = ?1",
    "DELETE FROM LCDATATEMP WHERE TempID = ?1",
};

// The temporary table's Voltage is not copied, because TOTALLEAKAGE has no such column.
const KindStatements kTotal{
    "SELECT rowid, MyDate FROM TOTALLEAKAGETEMP WHERE Arrester = ?1 AND TempID = ?2 ORDER BY rowid LIMIT 1",
    "SELECT 1 FROM TOTALLEAKAGE WHERE Arrester = ?1 AND MyDate = ?2 LIMIT 1",
    "INSERT INTO TOTALLEAKAGE (Arrester, MyDate, Temp, TotCurrent, Note) "
    "SELECT Arrester, MyDate, Temp, TotCurrent, ?1 FROM TOTALLEAKAGETEMP WHERE rowid = ?2",
    "DELETE FROM TOTALLEAKAGETEMP WHERE rowid = ?1",
    "DELETE FROM TOTALLEAKAGETEMP WHERE TempID = ?1",
};

// Any kind other than Resistive gets the total leakage statements.
const KindStatements& statements(ReadingKind kind) { return kind == ReadingKind::Resistive ? kResistive : kTotal; }

Statement prepare(const Database& db, const char* sql) { return db.prepare(QString::fromLatin1(sql)); }

}  // namespace

// MyDate is compared as text; the stored "yyyy-MM-dd HH:mm:ss" form sorts as time does. The
// comparison is strict, so with UPDATED at 2024-05-02 10:00:00 a reading stamped that same second
// is hidden.
std::vector<ResistiveHistoryRow> Readings::resistiveAfterUpdated(std::int64_t serial, const QDateTime& after) const {
    Statement s = db_.prepare(QStringLiteral(
        "SELECT Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, Note FROM LCDATA "
        "WHERE LCDATA.ARRESTER = :arrester AND LCDATA.MYDATE > :pArresterDate ORDER BY MYDATE"));
    s.bind(":arrester", serial).bind(":pArresterDate", historyStart(after));
    std::vector<ResistiveHistoryRow> rows;
    while (s.step()) {
        ResistiveHistoryRow r;
        r.arrester = s.integer(0);
        r.myDate = s.text(1);
        // Temp and Voltage are narrowed to int.
        r.temp = static_cast<int>(s.integer(2));
        r.voltage = static_cast<int>(s.integer(3));
        r.resCurrent = s.real(4);
        r.stdCond = s.real(5);
        r.recommended = s.real(6);
        r.note = s.text(7);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Same walk as resistiveAfterUpdated, over the total leakage columns.
std::vector<TotalHistoryRow> Readings::totalAfterUpdated(std::int64_t serial, const QDateTime& after) const {
    Statement s = db_.prepare(QStringLiteral(
        "SELECT Arrester, MyDate, Temp, TotCurrent, Note FROM TOTALLEAKAGE "
        "WHERE TOTALLEAKAGE.ARRESTER = :arrester AND TOTALLEAKAGE.MYDATE > :pArresterDate ORDER BY MYDATE"));
    s.bind(":arrester", serial).bind(":pArresterDate", historyStart(after));
    std::vector<TotalHistoryRow> rows;
    while (s.step()) {
        TotalHistoryRow r;
        r.arrester = s.integer(0);
        r.myDate = s.text(1);
        r.temp = static_cast<int>(s.integer(2));
        r.totCurrent = s.real(3);
        r.note = s.text(4);
        rows.push_back(std::move(r));
    }
    return rows;
}

// Reads the blob only for this one reading; the history queries leave it in the table. With
// duplicate keys, the first row returned is used.
QByteArray Readings::measurements(std::int64_t serial, const QString& myDate) const {
    Statement s = db_.prepare(QStringLiteral(
        "SELECT Measurements FROM LCDATA WHERE LCDATA.ARRESTER = :arrester AND LCDATA.MYDATE = :myDate"));
    s.bind(":arrester", serial).bind(":myDate", myDate);
    return s.step() ? s.blob(0) : QByteArray();
}

// Uses the kind's findSaved statement with positional parameters ?1 and ?2.
bool Readings::contains(ReadingKind kind, std::int64_t serial, const QString& myDate) const {
    Statement saved = prepare(db_, statements(kind).findSaved);
    saved.bind(1, serial).bind(2, myDate);
    return saved.step();
}

// Three separate statements in this order; the third addresses the `lcsource` schema and fails
// when that file is not attached. Rows in LCDATATEMPSOURCE are not touched.
void Readings::removeSensor(std::int64_t serial) const {
    for (const char* sql : {"DELETE FROM LCDATA WHERE ARRESTER = ?1", "DELETE FROM TOTALLEAKAGE WHERE ARRESTER = ?1",
                            "DELETE FROM lcsource.LCDATASOURCE WHERE Arrester = ?1"}) {
        Statement statement = prepare(db_, sql);
        statement.bind(1, serial);
        statement.run();
    }
}

// The record's tempId goes into TempID (?9), which firstPending and dropRowReadings later match
// on.
void TemporaryReadings::addResistive(const LCDataTempRecord& r) const {
    Statement insert = db_.prepare(QStringLiteral(
        "INSERT INTO LCDATATEMP (Arrester, MyDate, Temp, Voltage, ResCurrent, StdCond, Recommended, "
        "Measurements, TempID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    insert.bind(1, r.arrester)
        .bind(2, r.myDate)
        .bind(3, r.temp)
        .bind(4, r.voltage)
        .bind(5, r.resCurrent)
        .bind(6, r.stdCond)
        .bind(7, r.recommended)
        .bind(8, r.measurements)
        .bind(9, r.tempId);
    insert.run();
}

// Voltage is kept in the temporary row although moveToSaved does not carry it into TOTALLEAKAGE.
void TemporaryReadings::addTotal(const TotalLeakageTempRecord& r) const {
    Statement insert = db_.prepare(QStringLiteral(
        "INSERT INTO TOTALLEAKAGETEMP (Arrester, MyDate, Temp, Voltage, TotCurrent, TempID) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    insert.bind(1, r.arrester).bind(2, r.myDate).bind(3, r.temp).bind(4, r.voltage).bind(5, r.totCurrent).bind(6, r.tempId);
    insert.run();
}

// `receiveNo` is bound as the TempID.
void TemporaryReadings::dropRowReadings(ReadingKind kind, int receiveNo) const {
    Statement drop = prepare(db_, statements(kind).dropRow);
    drop.bind(1, receiveNo);
    drop.run();
}

std::optional<PendingReading> TemporaryReadings::firstPending(ReadingKind kind, std::int64_t serial,
                                                              int receiveNo) const {
    Statement find = prepare(db_, statements(kind).findTemporary);
    find.bind(1, serial).bind(2, receiveNo);
    if (!find.step()) return std::nullopt;
    // The rowid is what moveToSaved expects; MyDate stays in its stored text.
    return PendingReading{find.integer(0), find.text(1)};
}

void TemporaryReadings::moveToSaved(ReadingKind kind, std::int64_t rowid, const QString& note) const {
    // The source rows must be written while the temporary row still exists, because both
    // statements find it by rowid. The delete runs first, so a reading saved again under the same
    // key gets a single row. When no LCDATATEMPSOURCE row matches, the join inserts nothing and
    // the saved reading's version becomes unknown.
    if (kind == ReadingKind::Resistive) {
        // The saved reading takes the maker data version its evaluation recorded, or none.
        for (const char* sql : {"DELETE FROM lcsource.LCDATASOURCE WHERE (Arrester, MyDate) IN "
                                "(SELECT Arrester, MyDate FROM LCDATATEMP WHERE rowid = ?1)",
                                "INSERT INTO lcsource.LCDATASOURCE (Arrester, MyDate, Version) "
                                "SELECT t.Arrester, t.MyDate, s.Version FROM LCDATATEMP AS t JOIN lcsource.LCDATATEMPSOURCE AS s "
                                "ON s.Arrester = t.Arrester AND s.TempID = t.TempID WHERE t.rowid = ?1"}) {
            Statement source = prepare(db_, sql);
            source.bind(1, rowid);
            source.run();
        }
    }
    // The copy runs before the remove, which deletes the row the copy read.
    Statement copy = prepare(db_, statements(kind).copy);
    copy.bind(1, note).bind(2, rowid);
    copy.run();
    Statement remove = prepare(db_, statements(kind).removeTemporary);
    remove.bind(1, rowid);
    remove.run();
}

}  // namespace varnek::db
